/*
 * Implements file reading and writing over a raw descriptor, with each system call going through
 * the given Syscalls. The reader takes an offset per call, while the writer sends bytes on in the
 * order of its Write calls until Close. Whoever holds the object owns the descriptor, and the
 * destructors close it. The Open and Adopt writer factories wrap the Create forms and turn an
 * error status into null.
 */
#include "offline/common/io/posix_file.h"

#include <fcntl.h>

#include <utility>

namespace carmo_vzd_offline {
namespace common {

PosixFileReader::~PosixFileReader() {
  if (fd_ >= 0) CloseFile(sys_, fd_);
}

Status PosixFileReader::Read(int64_t offset, int64_t length, void* buffer) {
  if (offset < 0 || length < 0) return Status(kUnknown, 49);
  const ssize_t n = PReadFully(sys_, fd_, buffer, static_cast<size_t>(length), offset);
  if (n < 0) return MakeErrnoStatus(50);
  // A short count means the file ended early: 10 bytes asked at offset 95 of a 100-byte file give
  // 5, hence code 51. errno says nothing here, so it is not used.
  if (n < length) return Status(kUnknown, 51);
  return Status();
}

std::unique_ptr<MemBlock> PosixFileReader::ReadBlock(int64_t offset, int64_t length) {
  // When the size cannot be had, Size() is -1 and no offset passes the check, so the result is
  // null.
  if (!IsValidReadRange(offset, length, Size())) return nullptr;
  auto bytes = std::make_unique<std::string>(static_cast<size_t>(length), '\0');
  if (!Read(offset, length, &(*bytes)[0]).ok()) return nullptr;
  return std::make_unique<StringDataMemBlock>(std::move(bytes));
}

int64_t PosixFileReader::Size() { return GetFileLength(sys_, fd_); }

PosixFileWriter::~PosixFileWriter() { Close(); }

Status PosixFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0) return Status(kUnknown, 6);
  if (WriteFully(sys_, fd_, data, size) != static_cast<ssize_t>(size)) return MakeErrnoStatus(7);
  return Status();
}

Status PosixFileWriter::Close() {
  if (fd_ < 0) return Status();
  const int fd = fd_;
  // Cleared before the close, so that neither a second Close nor the destructor closes a
  // descriptor number that may since have been reused.
  fd_ = -1;
  if (CloseFile(sys_, fd) != 0) return MakeErrnoStatus(8);
  return Status();
}

std::unique_ptr<Reader> OpenPosixFileReader(const std::string& path, Syscalls& sys) {
  const int fd = OpenRetryingEintr(sys, path.c_str(), O_RDONLY);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFileReader>(fd, sys);
}

StatusOr<std::unique_ptr<Writer>> CreatePosixFileWriter(const std::string& path, int mode,
                                                        Syscalls& sys) {
  int flags = O_RDONLY;
  if (mode == kWriterTruncate) flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (mode == kWriterAppend) flags = O_WRONLY | O_CREAT | O_APPEND;
  const int fd = OpenRetryingEintr(sys, path.c_str(), flags);
  if (fd < 0) return MakeErrnoStatus(9);
  return std::unique_ptr<Writer>(std::make_unique<PosixFileWriter>(fd, sys));
}

std::unique_ptr<Writer> OpenPosixFileWriter(const std::string& path, int mode, Syscalls& sys) {
  auto writer = CreatePosixFileWriter(path, mode, sys);
  return writer.ok() ? std::move(writer).value() : nullptr;
}

StatusOr<std::unique_ptr<Writer>> CreateAdoptedPosixFileWriter(int fd, Syscalls& sys) {
  if (fd == -1) return Status(kUnknown, 10);
  return std::unique_ptr<Writer>(std::make_unique<PosixFileWriter>(fd, sys));
}

std::unique_ptr<Writer> AdoptPosixFileWriter(int fd, Syscalls& sys) {
  auto writer = CreateAdoptedPosixFileWriter(fd, sys);
  return writer.ok() ? std::move(writer).value() : nullptr;
}

}  // namespace common
}  // namespace carmo_vzd_offline
