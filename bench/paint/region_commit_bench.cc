// One region downloaded into a tile store that already holds N complete
// regions: a transaction that imports the region resource, its two frustums
// and its resource archive, completes the region and commits, at N = 2, 20
// and 100 (a handful of offline areas, a well-used account, the most an
// account keeps in practice). The store is put back to its N regions between iterations,
// outside the timing.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/io/file_manager.h"
#include "offline/paint/offline_paint_client.h"
#include "offline/paint/testing/paint_testing.h"

namespace {

using namespace carmo_vzd_offline;
using common::testing_support::ScopedTempDir;

// Frustums of 21 tiles (root zoom 10, zooms 10 to 12) of 512 mixed bytes.
constexpr int kRootZoom = 10;
const std::vector<int> kZooms = {10, 11, 12};
constexpr int kTilesPerFrustum = 21;
constexpr int kFrustumsPerRegion = 2;
// Archives of 40 named resources of 64 bytes, stored.
constexpr int kArchiveEntries = 40;
constexpr int kArchiveEntryBytes = 64;

std::string Payload(std::mt19937& random) {
  std::string t(512, '\0');
  for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char>(i % 7 == 0 ? random() : i);
  return t;
}

// Region r: a row of two frustums at (4r, 0) and (4r + 1, 0), apart from
// every other region.
struct RegionFiles {
  std::string id;
  std::string region_key;
  paint::testing::ResourceFile region;
  std::vector<std::string> frustum_keys;
  std::vector<paint::testing::ResourceFile> frustums;
  std::string archive_key;
  paint::testing::ResourceFile archive;
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys = frustum_keys;
    keys.push_back(region_key);
    keys.push_back(archive_key);
    return keys;
  }
};

RegionFiles WriteRegion(const std::string& dir, int r) {
  std::mt19937 random(r + 1);
  RegionFiles files;
  files.id = "region" + std::to_string(r);
  files.region_key = files.id + "-region";
  paint::OfflinePaintRegion region;
  region.set_region_id(files.id);
  region.set_version(1);
  auto* group = region.add_frustum_groups();
  *group->mutable_frustum_id() = paint::testing::Frustum(kRootZoom, 4 * r, 0, kZooms);
  group->set_width(kFrustumsPerRegion);
  group->set_height(1);
  files.region = paint::testing::WriteResourceFile(
      dir, files.region_key, paint::testing::RegionHeader(), region.SerializeAsString());
  for (int f = 0; f < kFrustumsPerRegion; ++f) {
    const paint::TileFrustumId frustum = paint::testing::Frustum(kRootZoom, 4 * r + f, 0, kZooms);
    std::vector<std::string> tiles;
    for (int t = 0; t < kTilesPerFrustum; ++t) tiles.push_back(Payload(random));
    const std::string key = files.id + "-frustum" + std::to_string(f);
    files.frustum_keys.push_back(key);
    files.frustums.push_back(
        paint::testing::WriteResourceFile(dir, key, paint::testing::FrustumHeader(frustum),
                                          paint::testing::CanonicalDownload(frustum, 16, tiles)));
  }
  paint::PaintResourceArchive archive;
  archive.set_archive_name("style");
  archive.set_version(r);
  std::string payload;
  for (int e = 0; e < kArchiveEntries; ++e) {
    char name[16];
    snprintf(name, sizeof(name), "icon/%03d", e);
    auto* entry = archive.add_entries();
    entry->set_name(name);
    entry->set_offset(static_cast<uint32_t>(payload.size()));
    entry->set_length(kArchiveEntryBytes);
    for (int b = 0; b < kArchiveEntryBytes; ++b) payload += static_cast<char>(random());
  }
  files.archive_key = files.id + "-archive";
  files.archive = paint::testing::WriteResourceFile(
      dir, files.archive_key, paint::testing::ArchiveHeader(archive), payload);
  return files;
}

// The transaction a download of one region runs.
bool ImportRegion(paint::OfflinePaintClient& client, const RegionFiles& files) {
  if (!client.TransactionBegin().ok()) return false;
  if (!client
           .ProcessResourceFile(files.region_key, files.region.path, "", files.region.verification)
           .ok()) {
    return false;
  }
  for (size_t f = 0; f < files.frustums.size(); ++f) {
    if (!client
             .ProcessResourceFile(files.frustum_keys[f], files.frustums[f].path, "",
                                  files.frustums[f].verification)
             .ok()) {
      return false;
    }
  }
  if (!client
           .ProcessResourceFile(files.archive_key, files.archive.path, "",
                                files.archive.verification)
           .ok()) {
    return false;
  }
  if (!client.OnRegionProcessed(files.id, files.Keys()).ok()) return false;
  return client.TransactionCommit().ok();
}

// The measured call, apart from the fixture's imports (a name callgrind can
// collect alone: --toggle-collect='*MeasuredImport*').
__attribute__((noinline)) bool MeasuredImport(paint::OfflinePaintClient& client,
                                              const RegionFiles& files) {
  return ImportRegion(client, files);
}

// N complete regions in two roots (frustum files encrypted), made by the
// client's own imports; the regions' download files stay for reuse.
struct Store {
  ScopedTempDir a, b, downloads;
  std::unique_ptr<paint::OfflinePaintClient> client;
  RegionFiles next;

  explicit Store(int regions) {
    client = std::make_unique<paint::OfflinePaintClient>(
        std::make_unique<common::PosixFileManager>(a.path()),
        std::make_unique<common::PosixFileManager>(b.path()), common::DefaultSyscalls(),
        paint::OfflinePaintClient::kTileCacheUnits, paint::OfflinePaintClient::kNeighbourBudget);
    for (int r = 0; r < regions; ++r) {
      if (!ImportRegion(*client, WriteRegion(downloads.path(), r))) abort();
    }
    next = WriteRegion(downloads.path(), regions);
  }
};

Store& StoreOf(int regions) {
  static std::map<int, std::unique_ptr<Store>>* const stores =
      new std::map<int, std::unique_ptr<Store>>;
  std::unique_ptr<Store>& store = (*stores)[regions];
  if (store == nullptr) store = std::make_unique<Store>(regions);
  return *store;
}

void BM_ImportRegionAndCommit(benchmark::State& state) {
  Store& store = StoreOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!MeasuredImport(*store.client, store.next)) {
      state.SkipWithError("import failed");
      break;
    }
    state.PauseTiming();
    const bool removed = store.client->DeleteRegion(store.next.id).ok() &&
                         store.client->DeleteResources(store.next.Keys()).ok();
    state.ResumeTiming();
    if (!removed) {
      state.SkipWithError("removal failed");
      break;
    }
  }
}
BENCHMARK(BM_ImportRegionAndCommit)
    ->Arg(2)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
