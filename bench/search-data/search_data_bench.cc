// StoreResource of a 64 MiB resource stored as received (verify, encrypt in
// 4080-byte GCM chunks, write, fsync the file, sync the directory, record)
// against its floor: the resource stream read to its end, then one write of
// the same bytes, an fsync of the file and an fsync of its directory.
#include <fcntl.h>
#include <string.h>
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

void BM_ReadThenWriteAndSyncFileAndDirectory(benchmark::State& state) {
  const Fixture& f = TheFixture();
  ScopedTempDir out;
  const std::string path = out.Join("copy");
  // Allocated and touched once, so that no iteration pays for fresh pages.
  static std::string* const bytes = new std::string(kPayloadSize, '\0');
  for (auto _ : state) {
    common::ResourceInputStream stream(f.download.path, "", f.download.verification);
    const void* data;
    int size;
    size_t filled = 0;
    while (stream.Next(&data, &size) && static_cast<size_t>(size) <= kPayloadSize - filled) {
      memcpy(&(*bytes)[filled], data, static_cast<size_t>(size));
      filled += static_cast<size_t>(size);
    }
    if (!stream.status().ok() || filled != kPayloadSize) state.SkipWithError("read failed");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, bytes->data(), filled) != static_cast<ssize_t>(filled)) {
      state.SkipWithError("write failed");
    }
    if (fd >= 0 && fsync(fd) != 0) state.SkipWithError("file sync failed");
    if (fd >= 0) close(fd);
    const int dir = open(out.path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0 || fsync(dir) != 0) state.SkipWithError("directory sync failed");
    if (dir >= 0) close(dir);
    // As the store's copy is deleted between iterations: no iteration
    // truncates the last one's blocks.
    state.PauseTiming();
    unlink(path.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPayloadSize);
}
BENCHMARK(BM_ReadThenWriteAndSyncFileAndDirectory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
