/*
 * Derives the names of a cell's two data files and appends bytes to such a file. The ids are
 * fingerprints of the format, version, square and level, so cells of one square arrive at the same
 * files without any lookup. A sink takes its starting size from the end of the file and advances
 * it after each complete write, so size() tells where the next append lands. One failed write ends
 * appending for good, while Close() still works.
 */
#include "offline/routing/store/data_sink.h"

#include <fcntl.h>
#include <stdio.h>

#include "offline/common/io/posix_file.h"
#include "util/hash/hash.h"

namespace carmo_vzd_offline {
namespace routing {

using common::kUnknown;

void CellDataFileIds(const RoutingDB::PrimaryKey& key, int mode, std::vector<std::string>* ids,
                     std::vector<bool>* read_ahead) {
  int32_t x = key.x, y = key.y;
  const int d = key.level - kDataFileSquareLevel;
  if (d > 0) {
    // Clears the low d bits to get the square's corner: at level 11, d is 2 and x = 13 becomes 12.
    // A shift by 32 or more would be undefined, hence the zero mask.
    const uint32_t mask = d >= 32 ? 0u : ~((uint32_t{1} << d) - 1);
    x = static_cast<int32_t>(static_cast<uint32_t>(x) & mask);
    y = static_cast<int32_t>(static_cast<uint32_t>(y) & mask);
  }
  for (int i = 0; i < 2; ++i) {
    char text[96];
    snprintf(text, sizeof(text), "%d-%d-%d-%d-z%d-%d", kConvertedCellFormat, key.version, x, y,
             key.level, i);
    char id[17];
    snprintf(id, sizeof(id), "%016llx", static_cast<unsigned long long>(Fingerprint64(text)));
    ids->push_back(id);
    if (read_ahead != nullptr) read_ahead->push_back(mode == 1 && i == 1);
  }
}

StatusOr<std::unique_ptr<FileDataSinkImpl>> FileDataSinkImpl::Create(const std::string& path,
                                                                      common::Syscalls& sys) {
  const int fd = common::OpenRetryingEintr(sys, path.c_str(), O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) return common::MakeNamedErrnoStatus(path, "open", 2010);
  const int64_t end = common::EndPosition(sys, fd);
  if (end < 0) {
    // Built before the file is closed, since closing may overwrite errno.
    Status status = common::MakeNamedErrnoStatus(path, "lseek", 2010);
    common::CloseFile(sys, fd);
    return status;
  }
  return std::unique_ptr<FileDataSinkImpl>(new FileDataSinkImpl(
      std::make_unique<common::PosixFileWriter>(fd, sys), path, static_cast<uint64_t>(end), sys));
}

FileDataSinkImpl::~FileDataSinkImpl() {
  if (writer_ != nullptr) writer_->Close();
}

Status FileDataSinkImpl::Append(const char* bytes, int64_t length) {
  if (bytes == nullptr || length < 0 || writer_ == nullptr) return Status(kUnknown, 2000);
  // After a failed write the file's end is unknown: nothing may follow.
  if (failed_) return Status(kUnknown, 2011);
  if (length == 0) return Status();
  Status status = writer_->Write(bytes, static_cast<size_t>(length));
  if (!status.ok()) {
    failed_ = true;
    return Status(status.code(), 2011);
  }
  size_ += static_cast<uint64_t>(length);
  return Status();
}

Status FileDataSinkImpl::Close() {
  if (writer_ == nullptr) return Status();
  Status status = writer_->Close();
  writer_.reset();
  // size_ includes what the file held when it was opened, so a file with earlier content stays
  // even if nothing was appended.
  if (size_ == 0) common::UnlinkRetryingEintr(sys_, path_.c_str());
  if (!status.ok()) return Status(status.code(), 2012);
  return Status();
}

}  // namespace routing
}  // namespace carmo_vzd_offline
