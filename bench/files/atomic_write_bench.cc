// WriteFileAtomically (temporary file, fsync, rename, directory sync) against
// a bare write, fsync and rename of the same bytes.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "benchmark/benchmark.h"
#include "offline/common/io/file_util.h"
#include "offline/common/io/syscalls.h"

namespace {

// Times the repeated replacement of one target file, through WriteFileAtomically and through
// direct system calls. Each benchmark works in its own fresh directory under TMPDIR, or /tmp when
// that is unset, and creates and removes it outside the timed loop. mkdtemp fills in the X's
// inside the string itself, so the same string then holds the real name.
std::string MakeTempDir() {
  const char* root = getenv("TMPDIR");
  std::string t = std::string(root != nullptr ? root : "/tmp") + "/files_bench_XXXXXX";
  return mkdtemp(&t[0]) != nullptr ? t : std::string();
}

void BM_WriteFileAtomically(benchmark::State& state) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/target";
  const std::string data(static_cast<size_t>(state.range(0)), 'd');
  auto& sys = carmo_vzd_offline::common::DefaultSyscalls();
  for (auto _ : state) {
    if (!carmo_vzd_offline::common::WriteFileAtomically(sys, path, data.data(), data.size()).ok()) {
      state.SkipWithError("write failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  std::filesystem::remove_all(dir);
}
// Wall time, because waiting for the disk in fsync uses hardly any CPU time.
BENCHMARK(BM_WriteFileAtomically)->Arg(4096)->Arg(1 << 20)->UseRealTime();

void BM_BareWriteFsyncRename(benchmark::State& state) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/target";
  const std::string temp = dir + "/target.tmp";
  const std::string data(static_cast<size_t>(state.range(0)), 'd');
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The chain stops at the first failing call, and a short write counts as a failure. fsync
    // comes before rename so that the target name never points at data not yet flushed.
    if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
      state.SkipWithError("write failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BareWriteFsyncRename)->Arg(4096)->Arg(1 << 20)->UseRealTime();

}  // namespace
