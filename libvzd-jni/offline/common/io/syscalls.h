// Syscalls: one virtual operation per C library file call, so that a test can
// put a failing implementation in place of the real one. The base class is
// the real implementation; every operation returns the C library's result
// unchanged (and leaves errno as the call set it).
//
// Below it, the retrying wrappers: a call that fails with EINTR is made again.
#ifndef VZD_OFFLINE_COMMON_IO_SYSCALLS_H_
#define VZD_OFFLINE_COMMON_IO_SYSCALLS_H_

#include <dirent.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

namespace carmo_vzd_offline {
namespace common {

class Syscalls {
 public:
  Syscalls() = default;
  Syscalls(const Syscalls&) = delete;
  Syscalls& operator=(const Syscalls&) = delete;
  virtual ~Syscalls();

  // Files are always created with owner read and write permission only.
  virtual int Open(const char* path, int flags);
  virtual int MakeTemp(char* path_template);
  virtual ssize_t ReadAhead(int fd, int64_t offset, size_t count);
  virtual ssize_t PRead(int fd, void* buffer, size_t count, int64_t offset);
  virtual ssize_t Write(int fd, const void* buffer, size_t count);
  virtual int64_t Seek(int fd, int64_t offset, int whence);
  virtual int FSync(int fd);
  virtual int SyncFs(int fd);
  virtual void Sync();
  virtual int Close(int fd);
  virtual int FStat(int fd, struct stat* st);
  virtual int Stat(const char* path, struct stat* st);
  virtual int StatFs(const char* path, struct statfs* st);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int RmDir(const char* path);
  virtual int MkDir(const char* path, mode_t mode);
  virtual int Access(const char* path, int mode);
  // The directory walks: an entry is examined without following a symbolic
  // link, and a directory is opened through a link only when asked.
  virtual int LStat(const char* path, struct stat* st);
  virtual DIR* OpenDir(const char* path, bool follow_symlink);
  virtual struct dirent* ReadDir(DIR* dir);
  virtual int CloseDir(DIR* dir);
};

// The process-wide instance, made on first use and never destroyed.
Syscalls& DefaultSyscalls();

int OpenRetryingEintr(Syscalls& sys, const char* path, int flags);
int MakeTempRetryingEintr(Syscalls& sys, char* path_template);
ssize_t ReadAheadRetryingEintr(Syscalls& sys, int fd, int64_t offset, size_t count);
// Reads until `count` bytes are in or the file ends; -1 on a failure other
// than EINTR, else the bytes read.
ssize_t PReadFully(Syscalls& sys, int fd, void* buffer, size_t count, int64_t offset);
// -1 on a failure other than EINTR, else `count`.
ssize_t WriteFully(Syscalls& sys, int fd, const void* data, size_t count);
int64_t SeekRetryingEintr(Syscalls& sys, int fd, int64_t offset, int whence);
int64_t CurrentPosition(Syscalls& sys, int fd);
int64_t EndPosition(Syscalls& sys, int fd);
int FSyncRetryingEintr(Syscalls& sys, int fd);
// Not retried: the descriptor is gone after an interrupted close.
int CloseFile(Syscalls& sys, int fd);
int FStatRetryingEintr(Syscalls& sys, int fd, struct stat* st);
int StatRetryingEintr(Syscalls& sys, const char* path, struct stat* st);
int LStatRetryingEintr(Syscalls& sys, const char* path, struct stat* st);
int RenameRetryingEintr(Syscalls& sys, const char* from, const char* to);
int UnlinkRetryingEintr(Syscalls& sys, const char* path);
int RmDirRetryingEintr(Syscalls& sys, const char* path);
int MkDirRetryingEintr(Syscalls& sys, const char* path, mode_t mode);
int AccessRetryingEintr(Syscalls& sys, const char* path, int mode);
// Bytes available to unprivileged users on the file system of `path`, or -1.
int64_t AvailableBytes(Syscalls& sys, const char* path);
// The size of the open file, or -1.
int64_t GetFileLength(Syscalls& sys, int fd);
// Flushes the file system holding the directory `path` (a global sync where
// the kernel lacks syncfs). 0 on success, else -1 with errno set.
int SyncDirectory(Syscalls& sys, const char* path);
// Makes the bytes of the closed file `path` durable: an fsync through a new
// descriptor flushes the file and reports write-back errors no one has seen
// yet. 0 on success, else -1 with errno set.
int SyncFile(Syscalls& sys, const char* path);

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_SYSCALLS_H_
