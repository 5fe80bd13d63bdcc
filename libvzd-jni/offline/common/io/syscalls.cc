/*
 * Forwards file operations to the C library through virtual methods and builds the helpers the
 * rest of the I/O code calls. The helpers take a Syscalls reference, so a substitute passed in
 * sees their calls too. Most go through RetryEintr, while the full read and write loops handle
 * EINTR themselves because they must also keep their progress. Failures are reported as -1 with
 * the cause in errno, so helpers that clean up after a failure save errno first.
 */
#include "offline/common/io/syscalls.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace carmo_vzd_offline {
namespace common {

Syscalls::~Syscalls() = default;

// The 0600 counts only when `flags` creates a file; otherwise open ignores it.
int Syscalls::Open(const char* path, int flags) { return ::open(path, flags, 0600); }
int Syscalls::MakeTemp(char* path_template) { return ::mkstemp(path_template); }
ssize_t Syscalls::ReadAhead(int fd, int64_t offset, size_t count) {
  return ::readahead(fd, offset, count);
}
ssize_t Syscalls::PRead(int fd, void* buffer, size_t count, int64_t offset) {
  return ::pread(fd, buffer, count, offset);
}
ssize_t Syscalls::Write(int fd, const void* buffer, size_t count) {
  return ::write(fd, buffer, count);
}
int64_t Syscalls::Seek(int fd, int64_t offset, int whence) { return ::lseek(fd, offset, whence); }
int Syscalls::FSync(int fd) { return ::fsync(fd); }
int Syscalls::SyncFs(int fd) { return ::syncfs(fd); }
void Syscalls::Sync() { ::sync(); }
int Syscalls::Close(int fd) { return ::close(fd); }
int Syscalls::FStat(int fd, struct stat* st) { return ::fstat(fd, st); }
int Syscalls::Stat(const char* path, struct stat* st) { return ::stat(path, st); }
int Syscalls::StatFs(const char* path, struct statfs* st) { return ::statfs(path, st); }
int Syscalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int Syscalls::Unlink(const char* path) { return ::unlink(path); }
int Syscalls::RmDir(const char* path) { return ::rmdir(path); }
int Syscalls::MkDir(const char* path, mode_t mode) { return ::mkdir(path, mode); }
int Syscalls::Access(const char* path, int mode) { return ::access(path, mode); }
int Syscalls::LStat(const char* path, struct stat* st) { return ::lstat(path, st); }

DIR* Syscalls::OpenDir(const char* path, bool follow_symlink) {
  // O_DIRECTORY makes the open fail on anything but a directory. O_NOFOLLOW rejects a symbolic
  // link only as the last component of the path; links earlier in it are still followed.
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_symlink ? 0 : O_NOFOLLOW));
  if (fd < 0) return nullptr;
  // On success the stream owns the descriptor, and closedir closes it. On failure it is still ours
  // to close.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    // close may overwrite errno, and the caller needs the reason fdopendir failed.
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return dir;
}

struct dirent* Syscalls::ReadDir(DIR* dir) { return ::readdir(dir); }
int Syscalls::CloseDir(DIR* dir) { return ::closedir(dir); }

Syscalls& DefaultSyscalls() {
  // Initialization of a local static is thread-safe. As the object is never deleted, code running
  // during process exit can still use it.
  static Syscalls* const instance = new Syscalls();
  return *instance;
}

namespace {

// Calls `f` again while it fails with EINTR.
template <typename F>
auto RetryEintr(F f) -> decltype(f()) {
  // Takes the call's own result type, so one template serves int, ssize_t and int64_t results.
  // errno is looked at only after a -1, as a successful call need not reset it.
  decltype(f()) result;
  do {
    result = f();
  } while (result == -1 && errno == EINTR);
  return result;
}

}  // namespace

int OpenRetryingEintr(Syscalls& sys, const char* path, int flags) {
  return RetryEintr([&] { return sys.Open(path, flags); });
}

int MakeTempRetryingEintr(Syscalls& sys, char* path_template) {
  return RetryEintr([&] { return sys.MakeTemp(path_template); });
}

ssize_t ReadAheadRetryingEintr(Syscalls& sys, int fd, int64_t offset, size_t count) {
  return RetryEintr([&] { return sys.ReadAhead(fd, offset, count); });
}

ssize_t PReadFully(Syscalls& sys, int fd, void* buffer, size_t count, int64_t offset) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    // pread may return less than requested, so the next call continues after what has arrived.
    // With 10 bytes wanted and 7 left in the file, the first call can give 7, the next gives 0,
    // and the result is 7.
    const ssize_t n = sys.PRead(fd, out + done, count - done, offset + static_cast<int64_t>(done));
    if (n < 0) {
      // `done` is unchanged, so the same piece is requested again.
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;  // end of file
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

ssize_t WriteFully(Syscalls& sys, int fd, const void* data, size_t count) {
  const char* in = static_cast<const char*>(data);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = sys.Write(fd, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A partial write moves the start forward: if 4 of 10 bytes are accepted, the next call sends
    // the remaining 6 from in + 4.
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(count);
}

int64_t SeekRetryingEintr(Syscalls& sys, int fd, int64_t offset, int whence) {
  return RetryEintr([&] { return sys.Seek(fd, offset, whence); });
}
// Seeking by 0 from the current position reports it without moving it.
int64_t CurrentPosition(Syscalls& sys, int fd) { return SeekRetryingEintr(sys, fd, 0, SEEK_CUR); }
// Unlike CurrentPosition, this leaves the file offset at the end.
int64_t EndPosition(Syscalls& sys, int fd) { return SeekRetryingEintr(sys, fd, 0, SEEK_END); }

int FSyncRetryingEintr(Syscalls& sys, int fd) {
  return RetryEintr([&] { return sys.FSync(fd); });
}

int CloseFile(Syscalls& sys, int fd) { return sys.Close(fd); }

int FStatRetryingEintr(Syscalls& sys, int fd, struct stat* st) {
  return RetryEintr([&] { return sys.FStat(fd, st); });
}
int StatRetryingEintr(Syscalls& sys, const char* path, struct stat* st) {
  return RetryEintr([&] { return sys.Stat(path, st); });
}
int LStatRetryingEintr(Syscalls& sys, const char* path, struct stat* st) {
  return RetryEintr([&] { return sys.LStat(path, st); });
}
int RenameRetryingEintr(Syscalls& sys, const char* from, const char* to) {
  return RetryEintr([&] { return sys.Rename(from, to); });
}
int UnlinkRetryingEintr(Syscalls& sys, const char* path) {
  return RetryEintr([&] { return sys.Unlink(path); });
}
int RmDirRetryingEintr(Syscalls& sys, const char* path) {
  return RetryEintr([&] { return sys.RmDir(path); });
}
int MkDirRetryingEintr(Syscalls& sys, const char* path, mode_t mode) {
  return RetryEintr([&] { return sys.MkDir(path, mode); });
}
int AccessRetryingEintr(Syscalls& sys, const char* path, int mode) {
  return RetryEintr([&] { return sys.Access(path, mode); });
}

int64_t AvailableBytes(Syscalls& sys, const char* path) {
  struct statfs st;
  if (RetryEintr([&] { return sys.StatFs(path, &st); }) != 0) return -1;
  // Both factors are widened before multiplying, since the fields can be 32 bits wide: 2,000,000
  // blocks of 4096 bytes make 8,192,000,000, which 32 bits cannot hold.
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_bsize);
}

int64_t GetFileLength(Syscalls& sys, int fd) {
  struct stat st;
  if (FStatRetryingEintr(sys, fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int SyncDirectory(Syscalls& sys, const char* path) {
  const int fd = OpenRetryingEintr(sys, path, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return -1;
  const int synced = RetryEintr([&] { return sys.SyncFs(fd); });
  // A failed close also makes the whole sync fail.
  if (synced == 0) return CloseFile(sys, fd);
  // sync reports no errors, so on this path the result depends on the close alone.
  if (errno == ENOSYS) {
    sys.Sync();
    return CloseFile(sys, fd);
  }
  // The sync error is the one to report, so it is kept across the close, whose own result is
  // dropped.
  const int saved = errno;
  CloseFile(sys, fd);
  errno = saved;
  return -1;
}

int SyncFile(Syscalls& sys, const char* path) {
  // A read-only descriptor is enough for fsync, and without O_CREAT a missing file is an error.
  const int fd = OpenRetryingEintr(sys, path, O_RDONLY);
  if (fd < 0) return -1;
  if (FSyncRetryingEintr(sys, fd) == 0) return CloseFile(sys, fd);
  const int saved = errno;
  CloseFile(sys, fd);
  errno = saved;
  return -1;
}

}  // namespace common
}  // namespace carmo_vzd_offline
