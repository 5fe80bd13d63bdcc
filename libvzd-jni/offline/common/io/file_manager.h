// FileManager: the file-system root an offline store is given. Paths are
// relative to its base directory unless they begin with "/".
#ifndef VZD_OFFLINE_COMMON_IO_FILE_MANAGER_H_
#define VZD_OFFLINE_COMMON_IO_FILE_MANAGER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/common/io/reader.h"
#include "offline/common/io/syscalls.h"
#include "offline/common/statusor.h"
#include "ovra/strings/stringpiece.h"

namespace carmo_vzd_offline {
namespace common {

class FileManager {
 public:
  FileManager() = default;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;
  virtual ~FileManager() = default;

  virtual std::unique_ptr<FileManager> NewSubManager(const std::string& path) = 0;
  virtual std::unique_ptr<Reader> OpenReader(const std::string& path) = 0;
  // `mode` as OpenPosixFileWriter: 0 truncates, 1 appends.
  virtual std::unique_ptr<Writer> OpenWriter(const std::string& path, int mode) = 0;
  virtual Status CreateDirectories(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  virtual bool DeleteEmptyDirectory(const std::string& path) = 0;
  // Never follows a symbolic link inside the tree: a link is removed itself.
  virtual bool DeleteRecursively(const std::string& path) = 0;
  // True only when the rename and the sync of the destination directory
  // succeed.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  virtual std::string BasePath() = 0;
  // A path beginning with "/" unchanged, any other joined to BasePath().
  virtual std::string Resolve(const std::string& path);
  virtual Status SyncDirectory(const std::string& path) = 0;
  virtual StatusOr<int64_t> FileSize(const std::string& path) = 0;
  virtual StatusOr<int64_t> FreeSpace(const std::string& path) = 0;
  // Sum of the sizes below `path`; symbolic links count as themselves.
  virtual StatusOr<uint64_t> DiskUsage(const std::string& path) = 0;
};

class PosixFileManager : public FileManager {
 public:
  explicit PosixFileManager(std::string base_path, Syscalls& sys = DefaultSyscalls())
      : base_path_(std::move(base_path)), sys_(sys) {}

  std::unique_ptr<FileManager> NewSubManager(const std::string& path) override;
  std::unique_ptr<Reader> OpenReader(const std::string& path) override;
  std::unique_ptr<Writer> OpenWriter(const std::string& path, int mode) override;
  Status CreateDirectories(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  bool DeleteEmptyDirectory(const std::string& path) override;
  bool DeleteRecursively(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  std::string BasePath() override { return base_path_; }
  Status SyncDirectory(const std::string& path) override;
  StatusOr<int64_t> FileSize(const std::string& path) override;
  StatusOr<int64_t> FreeSpace(const std::string& path) override;
  StatusOr<uint64_t> DiskUsage(const std::string& path) override;

 private:
  Status CreateDirectoriesResolved(const std::string& p);
  bool DeleteRecursivelyResolved(const std::string& p, bool follow_top);
  StatusOr<uint64_t> DiskUsageResolved(const std::string& p, bool follow_top);

  std::string base_path_;
  Syscalls& sys_;
};

// Appends the names in the directory `path` (opened through a link), "." and
// ".." left out. Errnos of the open (logged code 68) and of a read (69).
Status ListDirectory(Syscalls& sys, const std::string& path, std::vector<std::string>* names);

// Whether a name taken from data may be used as one path component: not
// empty, not ".", and free of '/', ".." and NUL.
bool IsSafePathComponent(StringPiece name);

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_FILE_MANAGER_H_
