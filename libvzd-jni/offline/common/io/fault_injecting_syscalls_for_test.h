// Test support: a Syscalls that passes every call to the real one except
// those it was told to fail. Failures are chosen per operation (the n-th
// call of Open) or over all operations (the k-th call of any kind), with the
// errno to report. A failed Close still closes the descriptor, as the kernel
// does.
//
// For crash tests, a DurabilityModel follows what the calls made durable,
// and StopAfter(k) ends the process right after call k, leaving on disk only
// what the model says survives a power cut at that point.
#ifndef VZD_OFFLINE_COMMON_IO_FAULT_INJECTING_SYSCALLS_FOR_TEST_H_
#define VZD_OFFLINE_COMMON_IO_FAULT_INJECTING_SYSCALLS_FOR_TEST_H_

#include <errno.h>
#include <unistd.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// What survives a crash of the watched directories (regular files only): a
// file system sync (syncfs, sync) makes everything durable; an fsync makes a
// file's bytes durable when its name already is. Names created, renamed or
// removed since the last sync, and bytes written since, are lost.
class DurabilityModel {
 public:
  explicit DurabilityModel(std::vector<std::string> dirs) : dirs_(std::move(dirs)) { SyncAll(); }

  void OnOpen(int fd, const std::string& path) { paths_[fd] = path; }
  void OnClose(int fd) { paths_.erase(fd); }
  void OnFSync(int fd) {
    auto p = paths_.find(fd);
    if (p == paths_.end()) return;
    auto d = durable_.find(p->second);
    if (d != durable_.end()) d->second = Contents(p->second);
  }
  // The state of every watched file becomes durable.
  void SyncAll() {
    durable_.clear();
    for (const std::string& dir : dirs_) {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.is_regular_file()) durable_[e.path().string()] = Contents(e.path().string());
      }
    }
  }
  // Puts the watched directories into their durable state.
  void Restore() const {
    for (const std::string& dir : dirs_) {
      std::error_code ec;
      std::vector<std::string> present;
      for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.is_regular_file()) present.push_back(e.path().string());
      }
      for (const std::string& p : present) {
        if (durable_.count(p) == 0) std::filesystem::remove(p, ec);
      }
    }
    for (const auto& d : durable_) {
      if (Contents(d.first) == d.second && std::filesystem::exists(d.first)) continue;
      std::ofstream(d.first, std::ios::binary | std::ios::trunc) << d.second;
    }
  }

 private:
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::vector<std::string> dirs_;
  std::map<int, std::string> paths_;
  std::map<std::string, std::string> durable_;
};

class FaultInjectingSyscalls : public Syscalls {
 public:
  // The exit status of a process that StopAfter ended.
  static constexpr int kStoppedExitCode = 77;

  // Follows the calls with `model` (not owned).
  void SetDurabilityModel(DurabilityModel* model) { model_ = model; }
  // Right after call k (from 0) returns, the model's durable state is put on
  // disk and the process ends with kStoppedExitCode. Meant for a forked child.
  void StopAfter(int k) { stop_after_ = k; }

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
    const int fd = Fails(Op::kOpen) ? -1 : Syscalls::Open(path, flags);
    if (fd >= 0 && model_ != nullptr) model_->OnOpen(fd, path);
    return Done(fd);
  }
  int MakeTemp(char* t) override {
    const int fd = Fails(Op::kMakeTemp) ? -1 : Syscalls::MakeTemp(t);
    if (fd >= 0 && model_ != nullptr) model_->OnOpen(fd, t);
    return Done(fd);
  }
  ssize_t ReadAhead(int fd, int64_t offset, size_t count) override {
    return Done(Fails(Op::kReadAhead) ? -1 : Syscalls::ReadAhead(fd, offset, count));
  }
  ssize_t PRead(int fd, void* buffer, size_t count, int64_t offset) override {
    if (Fails(Op::kPRead)) return Done(errno == 0 ? 0 : -1);
    return Done(Syscalls::PRead(fd, buffer, count, offset));
  }
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    return Done(Fails(Op::kWrite) ? -1 : Syscalls::Write(fd, buffer, count));
  }
  int64_t Seek(int fd, int64_t offset, int whence) override {
    return Done(Fails(Op::kSeek) ? -1 : Syscalls::Seek(fd, offset, whence));
  }
  int FSync(int fd) override {
    const int r = Fails(Op::kFSync) ? -1 : Syscalls::FSync(fd);
    if (r == 0 && model_ != nullptr) model_->OnFSync(fd);
    return Done(r);
  }
  int SyncFs(int fd) override {
    const int r = Fails(Op::kSyncFs) ? -1 : Syscalls::SyncFs(fd);
    if (r == 0 && model_ != nullptr) model_->SyncAll();
    return Done(r);
  }
  void Sync() override {
    if (!Fails(Op::kSync)) {
      Syscalls::Sync();
      if (model_ != nullptr) model_->SyncAll();
    }
    Done(0);
  }
  int Close(int fd) override {
    if (model_ != nullptr) model_->OnClose(fd);
    if (Fails(Op::kClose)) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return Done(-1);
    }
    return Done(Syscalls::Close(fd));
  }
  int FStat(int fd, struct stat* st) override {
    return Done(Fails(Op::kFStat) ? -1 : Syscalls::FStat(fd, st));
  }
  int Stat(const char* path, struct stat* st) override {
    return Done(Fails(Op::kStat) ? -1 : Syscalls::Stat(path, st));
  }
  int StatFs(const char* path, struct statfs* st) override {
    return Done(Fails(Op::kStatFs) ? -1 : Syscalls::StatFs(path, st));
  }
  int Rename(const char* from, const char* to) override {
    return Done(Fails(Op::kRename) ? -1 : Syscalls::Rename(from, to));
  }
  int Unlink(const char* path) override {
    return Done(Fails(Op::kUnlink) ? -1 : Syscalls::Unlink(path));
  }
  int RmDir(const char* path) override {
    return Done(Fails(Op::kRmDir) ? -1 : Syscalls::RmDir(path));
  }
  int MkDir(const char* path, mode_t mode) override {
    return Done(Fails(Op::kMkDir) ? -1 : Syscalls::MkDir(path, mode));
  }
  int Access(const char* path, int mode) override {
    return Done(Fails(Op::kAccess) ? -1 : Syscalls::Access(path, mode));
  }
  int LStat(const char* path, struct stat* st) override {
    return Done(Fails(Op::kLStat) ? -1 : Syscalls::LStat(path, st));
  }
  DIR* OpenDir(const char* path, bool follow_symlink) override {
    return Done(Fails(Op::kOpenDir) ? nullptr : Syscalls::OpenDir(path, follow_symlink));
  }
  struct dirent* ReadDir(DIR* dir) override {
    return Done(Fails(Op::kReadDir) ? nullptr : Syscalls::ReadDir(dir));
  }
  int CloseDir(DIR* dir) override {
    const bool fails = Fails(Op::kCloseDir);
    const int result = Syscalls::CloseDir(dir);  // the handle goes either way
    return Done(fails ? -1 : result);
  }

 private:
  // Ends the process when the call just made is the one to stop after;
  // otherwise hands the result back with errno as the call left it.
  template <typename T>
  T Done(T result) {
    if (stop_after_ >= 0 && total_calls() - 1 == stop_after_) {
      if (model_ != nullptr) model_->Restore();
      _exit(kStoppedExitCode);
    }
    return result;
  }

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
  DurabilityModel* model_ = nullptr;
  int stop_after_ = -1;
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
