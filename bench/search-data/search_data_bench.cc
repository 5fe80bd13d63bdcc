// StoreResource of a 64 MiB resource stored as received (verify, encrypt in
// 4080-byte GCM chunks, write, sync the directory, record) against its floor:
// the resource stream read to its end, then one write of the same bytes and
// the same directory sync (the store does not fsync the file itself).
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "benchmark/benchmark.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/resource/resource_input_stream.h"
#include "offline/search/data/offline_search_data_processor.h"
#include "offline/search/data/testing/search_resources.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using common::testing_support::ScopedTempDir;

constexpr size_t kPayloadSize = size_t{64} << 20;
// One digest per block the resource stream reads.
constexpr int kVerificationChunk = 65536;

struct Fixture {
  ScopedTempDir dir;
  data_testing::Download download;
};

const Fixture& TheFixture() {
  static const Fixture* const f = [] {
    auto* f = new Fixture;
    std::mt19937 rng(11);
    std::string payload(kPayloadSize, '\0');
    for (char& c : payload) c = static_cast<char>(rng() % 64 + ' ');
    f->download = data_testing::WriteDownload(f->dir.path(), "download",
                                              data_testing::SearchHeader(2, 5), payload,
                                              kVerificationChunk);
    return f;
  }();
  return *f;
}

void BM_StoreResource(benchmark::State& state) {
  const Fixture& f = TheFixture();
  ScopedTempDir roots;
  const std::string secure = roots.Join("secure"), bulk = roots.Join("bulk");
  std::filesystem::create_directories(secure);
  std::filesystem::create_directories(bulk);
  OfflineSearchDataProcessor processor(std::make_unique<common::PosixFileManager>(secure),
                                       std::make_unique<common::PosixFileManager>(bulk),
                                       "index_descriptor", std::make_unique<ResourceProcessor>());
  for (auto _ : state) {
    common::Status s = processor.ProcessResourceFile("resource", f.download.path, "",
                                                     f.download.verification,
                                                     OfflineSearchParameters());
    if (!s.ok()) state.SkipWithError("store failed");
    state.PauseTiming();
    if (!processor.DeleteResources({"resource"}).ok()) state.SkipWithError("delete failed");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPayloadSize);
}
BENCHMARK(BM_StoreResource)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadThenWriteAndSyncDirectory(benchmark::State& state) {
  const Fixture& f = TheFixture();
  ScopedTempDir out;
  const std::string path = out.Join("copy");
  std::string bytes;
  for (auto _ : state) {
    bytes.clear();
    common::ResourceInputStream stream(f.download.path, "", f.download.verification);
    const void* data;
    int size;
    while (stream.Next(&data, &size)) bytes.append(static_cast<const char*>(data), size);
    if (!stream.status().ok() || bytes.size() != kPayloadSize) state.SkipWithError("read failed");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("write failed");
    }
    if (fd >= 0) close(fd);
    const int dir = open(out.path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0 || fsync(dir) != 0) state.SkipWithError("directory sync failed");
    if (dir >= 0) close(dir);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPayloadSize);
}
BENCHMARK(BM_ReadThenWriteAndSyncDirectory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
