// MD5 throughput, and the system's md5sum run over the same bytes for
// comparison (timed as a whole process, so its start-up is included; the
// input is large enough for that to be small).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/util/md5/md5.h"

extern char** environ;

namespace {

constexpr size_t kLargeInput = 64 << 20;

const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(kLargeInput);
    uint32_t x = 12345;
    for (uint8_t& b : d) {
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>(x >> 24);
    }
    return d;
  }();
  return data;
}

// The same bytes in a file for md5sum; removed at exit.
const std::string& DataFile() {
  static const std::string path = [] {
    char name[] = "/tmp/engine_base_md5_bench_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return std::string();
    const std::vector<uint8_t>& d = Data();
    size_t written = 0;
    while (written < d.size()) {
      const ssize_t n = write(fd, d.data() + written, d.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    close(fd);
    std::atexit([] { unlink(DataFile().c_str()); });
    return written == d.size() ? std::string(name) : std::string();
  }();
  return path;
}

void BM_Md5(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t>& data = Data();
  uint8_t digest[kMd5DigestSize];
  for (auto _ : state) {
    Md5Hash(data.data(), size, digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Md5)->Arg(64)->Arg(4 << 10)->Arg(1 << 20);
BENCHMARK(BM_Md5)->Arg(kLargeInput)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Md5IncrementalSmallPieces(benchmark::State& state) {
  const size_t piece = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t>& data = Data();
  constexpr size_t kSize = 1 << 20;
  for (auto _ : state) {
    Md5Context context;
    Md5Init(&context);
    for (size_t at = 0; at < kSize; at += piece) Md5Update(&context, data.data() + at, piece);
    benchmark::DoNotOptimize(Md5Final(&context));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_Md5IncrementalSmallPieces)->Arg(4)->Arg(16);

// The system's md5sum over the same 64 MiB, one process per iteration.
void BM_SystemMd5sum(benchmark::State& state) {
  const std::string& path = DataFile();
  if (path.empty() || access("/usr/bin/md5sum", X_OK) != 0) {
    state.SkipWithError("md5sum or the data file is not available");
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char program[] = "/usr/bin/md5sum";
  std::string file = path;
  char* argv[] = {program, &file[0], nullptr};
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start md5sum");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("md5sum failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kLargeInput));
}
BENCHMARK(BM_SystemMd5sum)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
