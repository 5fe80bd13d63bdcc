// Reader and Writer over a file descriptor, with their factories. The
// factories give null where the file cannot be opened; the Create* forms keep
// the error status.
#ifndef VZD_OFFLINE_COMMON_IO_POSIX_FILE_H_
#define VZD_OFFLINE_COMMON_IO_POSIX_FILE_H_

#include <memory>
#include <string>

#include "offline/common/io/reader.h"
#include "offline/common/io/syscalls.h"
#include "offline/common/statusor.h"

namespace carmo_vzd_offline {
namespace common {

// Every read is positional: the reader keeps no position and reads do not
// change its state.
class PosixFileReader : public Reader {
 public:
  // Takes the open descriptor.
  PosixFileReader(int fd, Syscalls& sys) : fd_(fd), sys_(sys) {}
  ~PosixFileReader() override;

  Status Read(int64_t offset, int64_t length, void* buffer) override;
  std::unique_ptr<MemBlock> ReadBlock(int64_t offset, int64_t length) override;
  int64_t Size() override;

 private:
  int fd_;
  Syscalls& sys_;
};

class PosixFileWriter : public Writer {
 public:
  // Takes the open descriptor.
  PosixFileWriter(int fd, Syscalls& sys) : fd_(fd), sys_(sys) {}
  // Closes an open writer; the close status is dropped.
  ~PosixFileWriter() override;

  Status Write(const void* data, size_t size) override;
  // The writer is closed afterwards even when the close failed. Closing a
  // closed writer is OK.
  Status Close() override;

 private:
  int fd_;
  Syscalls& sys_;
};

// How OpenPosixFileWriter opens: truncate (0) or append (1); any other value
// opens read-only, so that every write fails.
enum WriterMode : int { kWriterTruncate = 0, kWriterAppend = 1 };

std::unique_ptr<Reader> OpenPosixFileReader(const std::string& path, Syscalls& sys);
StatusOr<std::unique_ptr<Writer>> CreatePosixFileWriter(const std::string& path, int mode,
                                                        Syscalls& sys);
std::unique_ptr<Writer> OpenPosixFileWriter(const std::string& path, int mode, Syscalls& sys);
// Wraps a descriptor already open; -1 is refused.
StatusOr<std::unique_ptr<Writer>> CreateAdoptedPosixFileWriter(int fd,
                                                               Syscalls& sys = DefaultSyscalls());
std::unique_ptr<Writer> AdoptPosixFileWriter(int fd, Syscalls& sys = DefaultSyscalls());

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_POSIX_FILE_H_
