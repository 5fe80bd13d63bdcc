/*
 * Reads and writes whole files with the descriptor calls of a Syscalls, giving each step that can
 * fail its own logged code. Error paths build the status first and clean up afterwards, because
 * closing or unlinking may change errno. The atomic write goes through a temporary file, and the
 * retrying variant simply runs that sequence again from the start.
 */
#include "offline/common/io/file_util.h"

#include <fcntl.h>
#include <libgen.h>

#include <vector>

namespace carmo_vzd_offline {
namespace common {

Status ReadFileToString(Syscalls& sys, const std::string& path, std::string* out) {
  const int fd = OpenRetryingEintr(sys, path.c_str(), O_RDONLY);
  if (fd < 0) return MakeErrnoStatus(53);
  const int64_t length = GetFileLength(sys, fd);
  if (length < 0) {
    Status status = MakeErrnoStatus(54);
    CloseFile(sys, fd);
    return status;
  }
  if (length == 0) {
    out->clear();
  } else {
    out->resize(static_cast<size_t>(length));
    const ssize_t n = PReadFully(sys, fd, &(*out)[0], out->size(), 0);
    if (n < 0) {
      Status status = MakeErrnoStatus(55);
      CloseFile(sys, fd);
      return status;
    }
    // Fewer bytes than measured means the file shrank in between; errno says nothing about that,
    // so the status is built without it.
    if (n < length) {
      CloseFile(sys, fd);
      return Status(kUnknown, 56);
    }
  }
  if (CloseFile(sys, fd) != 0) return MakeErrnoStatus(57);
  return Status();
}

Status WriteFile(Syscalls& sys, const std::string& path, const void* data, size_t size) {
  // O_TRUNC drops the old content at once, so a later failure cannot bring it back.
  const int fd = OpenRetryingEintr(sys, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return MakeErrnoStatus(58);
  if (WriteFully(sys, fd, data, size) < 0) {
    Status status = MakeErrnoStatus(59);
    CloseFile(sys, fd);
    UnlinkRetryingEintr(sys, path.c_str());
    return status;
  }
  if (CloseFile(sys, fd) != 0) {
    Status status = MakeErrnoStatus(60);
    UnlinkRetryingEintr(sys, path.c_str());
    return status;
  }
  return Status();
}

Status WriteFileAtomically(Syscalls& sys, const std::string& path, const void* data, size_t size) {
  // The X characters are replaced in place by the chosen name. Being beside the target keeps the
  // rename within one directory.
  std::string temp = path + ".XXXXXX";
  const int fd = MakeTempRetryingEintr(sys, &temp[0]);
  if (fd < 0) return MakeErrnoStatus(61);
  // Each failure keeps its errno status, then cleans up.
  if (WriteFully(sys, fd, data, size) < 0) {
    Status status = MakeErrnoStatus(62);
    CloseFile(sys, fd);
    UnlinkRetryingEintr(sys, temp.c_str());
    return status;
  }
  // The data must be on disk before the rename, or a crash could leave the target name pointing at
  // incomplete content.
  if (FSyncRetryingEintr(sys, fd) != 0) {
    Status status = MakeErrnoStatus(63);
    CloseFile(sys, fd);
    UnlinkRetryingEintr(sys, temp.c_str());
    return status;
  }
  if (CloseFile(sys, fd) != 0) {
    Status status = MakeErrnoStatus(64);
    UnlinkRetryingEintr(sys, temp.c_str());
    return status;
  }
  if (RenameRetryingEintr(sys, temp.c_str(), path.c_str()) != 0) {
    Status status = MakeErrnoStatus(65);
    UnlinkRetryingEintr(sys, temp.c_str());
    return status;
  }
  // dirname may modify its argument, so it gets a writable, NUL-terminated copy.
  std::vector<char> dir(temp.begin(), temp.end());
  dir.push_back('\0');
  // The rename is already done here, so this error can come back with the new content in place.
  if (SyncDirectory(sys, ::dirname(dir.data())) != 0) return MakeErrnoStatus(66);
  return Status();
}

Status WriteFileAtomicallyWithRetry(Syscalls& sys, const std::string& path, const void* data,
                                    size_t size) {
  Status first = WriteFileAtomically(sys, path, data, size);
  if (first.ok()) return first;
  return WriteFileAtomically(sys, path, data, size);
}

}  // namespace common
}  // namespace carmo_vzd_offline
