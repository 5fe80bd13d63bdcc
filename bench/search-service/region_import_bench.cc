// One downloaded region processed into a search store that already holds N
// regions, at N = 2, 20 and 100 (a handful of offline areas, a well-used
// account, the most an account keeps in practice). Each region is the test
// region of two shards (an index, two feature-source tiles and a shard
// descriptor each: eight resource files) under ids of its own, stored by the
// data processor. Three calls:
//   BM_ProcessResourceFile: one feature-source tile through the controller;
//   BM_ImportRegion: the transaction Java runs for a region through the
//     controller (begin, the eight files, region processed with its index
//     reload, commit);
//   BM_ImportRegionData: the same on the data processor alone, without the
//     reload.
// The store is put back to its N regions between iterations, outside the
// timing.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/io/file_manager.h"
#include "offline/search/data/index_descriptor.h"
#include "offline/search/data/offline_search_data_processor.h"
#include "offline/search/data/testing/search_resources.h"
#include "offline/search/service/offline_search_controller.h"
#include "offline/search/service/testing/stored_region.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using common::testing_support::ScopedTempDir;

struct RegionFiles {
  std::string id;
  std::vector<std::string> ids;
  std::vector<data_testing::Download> downloads;
  // A feature-source tile: the most common kind of a region's files.
  size_t tile = 0;
};

const RegionFixture& Fixture() {
  static const RegionFixture* const fixture = RegionFixture::Create().value().release();
  return *fixture;
}

RegionFiles WriteRegion(const std::string& dir, int r) {
  RegionFiles files;
  files.id = "region" + std::to_string(r);
  const std::string prefix = "r" + std::to_string(r) + "-";
  std::vector<RegionResource> resources = RegionResources(Fixture(), prefix).value();
  for (const RegionResource& resource : resources) {
    if (resource.kind == kFeatureSourceResource && files.ids.size() > files.tile) {
      files.tile = files.ids.size();
    }
    files.ids.push_back(resource.id);
    files.downloads.push_back(data_testing::WriteDownload(
        dir, resource.id,
        data_testing::SearchHeader(resource.kind, kSupportedFormatVersion, resource.shard + 1),
        resource.payload));
  }
  return files;
}

std::unique_ptr<OfflineSearchDataProcessor> ProcessorOver(const std::string& secure,
                                                          const std::string& bulk) {
  return std::make_unique<OfflineSearchDataProcessor>(
      std::make_unique<common::PosixFileManager>(secure),
      std::make_unique<common::PosixFileManager>(bulk), kIndexDescriptorFileName,
      std::make_unique<ResourceProcessor>());
}

// N regions stored by the data processor, as after N downloads.
struct Store {
  ScopedTempDir dir;
  std::string secure, bulk, downloads;
  RegionFiles next;

  explicit Store(int regions)
      : secure(dir.Join("secure")), bulk(dir.Join("bulk")), downloads(dir.Join("downloads")) {
    for (const std::string& d : {secure, bulk, downloads}) std::filesystem::create_directories(d);
    auto processor = ProcessorOver(secure, bulk);
    for (int r = 0; r < regions; ++r) {
      const RegionFiles files = WriteRegion(downloads, r);
      for (size_t i = 0; i < files.ids.size(); ++i) {
        if (!processor
                 ->ProcessResourceFile(files.ids[i], files.downloads[i].path, "",
                                       files.downloads[i].verification, OfflineSearchParameters())
                 .ok()) {
          abort();
        }
      }
      if (!processor->OnRegionProcessed(files.id, files.ids).ok()) abort();
    }
    next = WriteRegion(downloads, regions);
  }
};

Store& StoreOf(int regions) {
  static std::map<int, std::unique_ptr<Store>>* const stores =
      new std::map<int, std::unique_ptr<Store>>;
  std::unique_ptr<Store>& store = (*stores)[regions];
  if (store == nullptr) store = std::make_unique<Store>(regions);
  return *store;
}

std::unique_ptr<OfflineSearchController> ControllerOver(const Store& store) {
  auto controller = OfflineSearchController::Create(store.secure, store.bulk);
  controller->SetProcessingParameters(vzd::OfflineRizuParametersProto());
  if (!controller->Init().ok()) abort();
  return controller;
}

// The measured calls, apart from the fixture's (names callgrind can collect
// alone: --toggle-collect='*Measured*').
template <typename Processor>
__attribute__((noinline)) bool MeasuredImport(Processor& processor, const RegionFiles& files) {
  if (!processor.TransactionBegin().ok()) return false;
  for (size_t i = 0; i < files.ids.size(); ++i) {
    if (!processor
             .ProcessResourceFile(files.ids[i], files.downloads[i].path, "",
                                  files.downloads[i].verification, OfflineSearchParameters())
             .ok()) {
      return false;
    }
  }
  if (!processor.OnRegionProcessed(files.id, files.ids).ok()) return false;
  return processor.TransactionCommit().ok();
}

__attribute__((noinline)) bool MeasuredProcessFile(OfflineSearchController& controller,
                                                   const RegionFiles& files) {
  const size_t i = files.tile;
  return controller
      .ProcessResourceFile(files.ids[i], files.downloads[i].path, "",
                           files.downloads[i].verification, OfflineSearchParameters())
      .ok();
}

// Removes the region again: its shards released, emptied and deleted.
template <typename Processor>
bool RemoveRegion(Processor& processor, const RegionFiles& files) {
  return processor.DeleteRegion(files.id).ok() && processor.OnProcessingFinished().ok() &&
         processor.DeleteResources(files.ids).ok();
}

void BM_ProcessResourceFile(benchmark::State& state) {
  Store& store = StoreOf(static_cast<int>(state.range(0)));
  auto controller = ControllerOver(store);
  const std::vector<std::string> tile = {store.next.ids[store.next.tile]};
  for (auto _ : state) {
    if (!MeasuredProcessFile(*controller, store.next)) {
      state.SkipWithError("processing failed");
      break;
    }
    state.PauseTiming();
    const bool removed = controller->DeleteResources(tile).ok();
    state.ResumeTiming();
    if (!removed) {
      state.SkipWithError("removal failed");
      break;
    }
  }
}
BENCHMARK(BM_ProcessResourceFile)
    ->Arg(2)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ImportRegion(benchmark::State& state) {
  Store& store = StoreOf(static_cast<int>(state.range(0)));
  auto controller = ControllerOver(store);
  for (auto _ : state) {
    if (!MeasuredImport(*controller, store.next)) {
      state.SkipWithError("import failed");
      break;
    }
    state.PauseTiming();
    const bool removed = RemoveRegion(*controller, store.next);
    state.ResumeTiming();
    if (!removed) {
      state.SkipWithError("removal failed");
      break;
    }
  }
}
BENCHMARK(BM_ImportRegion)->Arg(2)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The data processor has no transaction of its own (the controller's do
// nothing): these stand in for it.
struct DataProcessor {
  OfflineSearchDataProcessor* processor;
  common::Status TransactionBegin() { return common::Status(); }
  common::Status TransactionCommit() { return common::Status(); }
  common::Status ProcessResourceFile(const std::string& id, const std::string& path,
                                     const std::string& key, const std::string& verification,
                                     const OfflineSearchParameters& parameters) {
    return processor->ProcessResourceFile(id, path, key, verification, parameters);
  }
  common::StatusOr<int64_t> OnRegionProcessed(const std::string& id,
                                              const std::vector<std::string>& ids) {
    return processor->OnRegionProcessed(id, ids);
  }
  common::Status DeleteRegion(const std::string& id) { return processor->DeleteRegion(id); }
  common::Status OnProcessingFinished() { return processor->OnProcessingFinished(); }
  common::Status DeleteResources(const std::vector<std::string>& ids) {
    return processor->DeleteResources(ids);
  }
};

void BM_ImportRegionData(benchmark::State& state) {
  Store& store = StoreOf(static_cast<int>(state.range(0)));
  auto processor = ProcessorOver(store.secure, store.bulk);
  if (!processor->LoadState().ok()) abort();
  DataProcessor data{processor.get()};
  for (auto _ : state) {
    if (!MeasuredImport(data, store.next)) {
      state.SkipWithError("import failed");
      break;
    }
    state.PauseTiming();
    const bool removed = RemoveRegion(data, store.next);
    state.ResumeTiming();
    if (!removed) {
      state.SkipWithError("removal failed");
      break;
    }
  }
}
BENCHMARK(BM_ImportRegionData)
    ->Arg(2)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
