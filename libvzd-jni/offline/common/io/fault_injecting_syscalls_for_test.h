// Test support: a Syscalls that passes every call to the real one except
// those it was told to fail. Failures are chosen per operation (the n-th
// call of Open) or over all operations (the k-th call of any kind), with the
// errno to report. A failed Close still closes the descriptor, as the kernel
// does.
#ifndef VZD_OFFLINE_COMMON_IO_FAULT_INJECTING_SYSCALLS_FOR_TEST_H_
#define VZD_OFFLINE_COMMON_IO_FAULT_INJECTING_SYSCALLS_FOR_TEST_H_

#include <errno.h>
#include <unistd.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "offline/common/io/syscalls.h"

namespace carmo_vzd_offline {
namespace common {
namespace testing_support {

enum class Op {
  kOpen, kMakeTemp, kReadAhead, kPRead, kWrite, kSeek, kFSync, kSyncFs, kSync, kClose,
  kFStat, kStat, kStatFs, kRename, kUnlink, kRmDir, kMkDir, kAccess, kLStat, kOpenDir,
  kReadDir, kCloseDir,
};

class FaultInjectingSyscalls : public Syscalls {
 public:
  // Fails the `nth` call (from 0) of `op` with `error`. For PRead an error of
  // 0 means "end of file": the call returns 0.
  void FailCall(Op op, int nth, int error) { per_op_[{op, nth}] = error; }
  // Fails the `k`-th call (from 0) of any operation with `error`.
  void FailOperation(int k, int error) { overall_[k] = error; }

  int calls(Op op) const {
    int n = 0;
    for (Op o : log_) n += o == op;
    return n;
  }
  int total_calls() const { return static_cast<int>(log_.size()); }
  const std::vector<Op>& log() const { return log_; }

  int Open(const char* path, int flags) override {
    return Fails(Op::kOpen) ? -1 : Syscalls::Open(path, flags);
  }
  int MakeTemp(char* t) override { return Fails(Op::kMakeTemp) ? -1 : Syscalls::MakeTemp(t); }
  ssize_t ReadAhead(int fd, int64_t offset, size_t count) override {
    return Fails(Op::kReadAhead) ? -1 : Syscalls::ReadAhead(fd, offset, count);
  }
  ssize_t PRead(int fd, void* buffer, size_t count, int64_t offset) override {
    if (Fails(Op::kPRead)) return errno == 0 ? 0 : -1;
    return Syscalls::PRead(fd, buffer, count, offset);
  }
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    return Fails(Op::kWrite) ? -1 : Syscalls::Write(fd, buffer, count);
  }
  int64_t Seek(int fd, int64_t offset, int whence) override {
    return Fails(Op::kSeek) ? -1 : Syscalls::Seek(fd, offset, whence);
  }
  int FSync(int fd) override { return Fails(Op::kFSync) ? -1 : Syscalls::FSync(fd); }
  int SyncFs(int fd) override { return Fails(Op::kSyncFs) ? -1 : Syscalls::SyncFs(fd); }
  void Sync() override {
    if (!Fails(Op::kSync)) Syscalls::Sync();
  }
  int Close(int fd) override {
    if (Fails(Op::kClose)) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return -1;
    }
    return Syscalls::Close(fd);
  }
  int FStat(int fd, struct stat* st) override {
    return Fails(Op::kFStat) ? -1 : Syscalls::FStat(fd, st);
  }
  int Stat(const char* path, struct stat* st) override {
    return Fails(Op::kStat) ? -1 : Syscalls::Stat(path, st);
  }
  int StatFs(const char* path, struct statfs* st) override {
    return Fails(Op::kStatFs) ? -1 : Syscalls::StatFs(path, st);
  }
  int Rename(const char* from, const char* to) override {
    return Fails(Op::kRename) ? -1 : Syscalls::Rename(from, to);
  }
  int Unlink(const char* path) override { return Fails(Op::kUnlink) ? -1 : Syscalls::Unlink(path); }
  int RmDir(const char* path) override { return Fails(Op::kRmDir) ? -1 : Syscalls::RmDir(path); }
  int MkDir(const char* path, mode_t mode) override {
    return Fails(Op::kMkDir) ? -1 : Syscalls::MkDir(path, mode);
  }
  int Access(const char* path, int mode) override {
    return Fails(Op::kAccess) ? -1 : Syscalls::Access(path, mode);
  }
  int LStat(const char* path, struct stat* st) override {
    return Fails(Op::kLStat) ? -1 : Syscalls::LStat(path, st);
  }
  DIR* OpenDir(const char* path, bool follow_symlink) override {
    return Fails(Op::kOpenDir) ? nullptr : Syscalls::OpenDir(path, follow_symlink);
  }
  struct dirent* ReadDir(DIR* dir) override {
    return Fails(Op::kReadDir) ? nullptr : Syscalls::ReadDir(dir);
  }
  int CloseDir(DIR* dir) override {
    const bool fails = Fails(Op::kCloseDir);
    const int result = Syscalls::CloseDir(dir);  // the handle goes either way
    return fails ? -1 : result;
  }

 private:
  // Records the call; true (with errno set) when it is to fail.
  bool Fails(Op op) {
    const int k = static_cast<int>(log_.size());
    int nth = 0;
    for (Op o : log_) nth += o == op;
    log_.push_back(op);
    auto a = per_op_.find({op, nth});
    if (a != per_op_.end()) {
      errno = a->second;
      return true;
    }
    auto b = overall_.find(k);
    if (b != overall_.end()) {
      errno = b->second;
      return true;
    }
    return false;
  }

  std::map<std::pair<Op, int>, int> per_op_;
  std::map<int, int> overall_;
  std::vector<Op> log_;
};

// A fresh directory under the test's temporary directory, removed with
// everything in it at the end of the scope.
class ScopedTempDir {
 public:
  ScopedTempDir() {
    const char* root = getenv("TEST_TMPDIR");
    if (root == nullptr) root = getenv("TMPDIR");
    std::string t = std::string(root != nullptr ? root : "/tmp") + "/vzd_io_XXXXXX";
    if (mkdtemp(&t[0]) != nullptr) path_ = t;
  }
  ~ScopedTempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string Join(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace testing_support
}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_FAULT_INJECTING_SYSCALLS_FOR_TEST_H_
