/*
 * Resolves paths against a base directory and runs file and directory operations on them through a
 * shared Syscalls reference. Public methods take unresolved paths; the private recursive helpers
 * take full ones and do not resolve them again. Recursive delete, disk usage and ListDirectory
 * walk directories with the same iterator, which marks the end with an empty name. A failing
 * system call becomes a status built from errno right after it, or a plain false where the method
 * returns bool.
 */
#include "offline/common/io/file_manager.h"

#include <dirent.h>
#include <errno.h>
#include <unistd.h>

#include <utility>

#include "offline/common/io/posix_file.h"
#include "ovra/strings/path.h"

namespace carmo_vzd_offline {
namespace common {

std::string FileManager::Resolve(const std::string& path) {
  return JoinPathAllowAbsolute(BasePath(), path);
}

bool IsSafePathComponent(StringPiece name) {
  if (name.empty() || name == StringPiece(".")) return false;
  if (name.find('/') != StringPiece::npos) return false;
  // A C string ends at its first NUL, so "a\0b" would be checked as three bytes here but reach a
  // system call as "a".
  if (name.find('\0') != StringPiece::npos) return false;
  return name.find("..") == StringPiece::npos;
}

namespace {

// The entries of one directory, "." and ".." left out. The handle is closed
// when the lister goes.
class DirectoryLister {
 public:
  // An open failure is turned into a status while errno still belongs to it, and the first Next()
  // reports it.
  DirectoryLister(Syscalls& sys, const std::string& path, bool follow_symlink) : sys_(sys) {
    dir_ = sys_.OpenDir(path.c_str(), follow_symlink);
    if (dir_ == nullptr) open_status_ = MakeErrnoStatus(68);
  }
  DirectoryLister(const DirectoryLister&) = delete;
  DirectoryLister& operator=(const DirectoryLister&) = delete;
  ~DirectoryLister() {
    if (dir_ != nullptr) sys_.CloseDir(dir_);
  }

  // The next name; an empty name at the end of the directory.
  StatusOr<std::string> Next() {
    // The stored status is moved out, so a caller has to stop at the first error.
    if (dir_ == nullptr) return MakeErrorStatus(std::move(open_status_));
    for (;;) {
      // ReadDir returns null both at the end and on failure; an errno cleared beforehand is what
      // tells the two apart.
      errno = 0;
      const struct dirent* entry = sys_.ReadDir(dir_);
      if (entry == nullptr) {
        if (errno != 0) return MakeErrnoStatus(69);
        return std::string();
      }
      const std::string name = entry->d_name;
      if (name != "." && name != "..") return name;
    }
  }

 private:
  Syscalls& sys_;
  DIR* dir_ = nullptr;
  Status open_status_;
};

}  // namespace

// Names found before a failing read stay in the vector, so its contents are complete only on an ok
// status.
Status ListDirectory(Syscalls& sys, const std::string& path, std::vector<std::string>* names) {
  DirectoryLister lister(sys, path, /*follow_symlink=*/true);
  for (;;) {
    StatusOr<std::string> name = lister.Next();
    if (!name.ok()) return std::move(name).status();
    if (name->empty()) return Status();
    names->push_back(std::move(name).value());
  }
}

std::unique_ptr<FileManager> PosixFileManager::NewSubManager(const std::string& path) {
  return std::make_unique<PosixFileManager>(Resolve(path), sys_);
}

std::unique_ptr<Reader> PosixFileManager::OpenReader(const std::string& path) {
  return OpenPosixFileReader(Resolve(path), sys_);
}

std::unique_ptr<Writer> PosixFileManager::OpenWriter(const std::string& path, int mode) {
  return OpenPosixFileWriter(Resolve(path), mode, sys_);
}

// Cleaning folds "a//b/./c/../c/" into "a/b/c", so that stepping up by dirname removes one real
// component at a time.
Status PosixFileManager::CreateDirectories(const std::string& path) {
  return CreateDirectoriesResolved(CleanPath(Resolve(path)));
}

// Climbs until it meets an existing ancestor, then creates directories on the way back down. With
// only "/r" present, "/r/a/b" checks "/r/a/b", "/r/a" and "/r", then makes "/r/a" and "/r/a/b".
Status PosixFileManager::CreateDirectoriesResolved(const std::string& p) {
  if (p == "/" || p == "." || p.empty()) return Status();
  if (AccessRetryingEintr(sys_, p.c_str(), F_OK) == 0) {
    struct stat st;
    // Stat follows links, so a link to a directory is accepted as an existing directory.
    if (StatRetryingEintr(sys_, p.c_str(), &st) != 0) return MakeErrnoStatus(44);
    if (S_ISDIR(st.st_mode)) return Status();
    // Something other than a directory is in the way. No call failed here, so the status is not
    // built from errno.
    return Status(kUnknown, 45);
  }
  VZD_RETURN_IF_ERROR(CreateDirectoriesResolved(std::string(PathDirname(p))));
  if (MkDirRetryingEintr(sys_, p.c_str(), 0700) != 0) return MakeErrnoStatus(43);
  return Status();
}

bool PosixFileManager::Exists(const std::string& path) {
  return AccessRetryingEintr(sys_, Resolve(path).c_str(), F_OK) == 0;
}

bool PosixFileManager::DeleteFile(const std::string& path) {
  return UnlinkRetryingEintr(sys_, Resolve(path).c_str()) == 0;
}

bool PosixFileManager::DeleteEmptyDirectory(const std::string& path) {
  return RmDirRetryingEintr(sys_, Resolve(path).c_str()) == 0;
}

bool PosixFileManager::DeleteRecursively(const std::string& path) {
  return DeleteRecursivelyResolved(Resolve(path), /*follow_top=*/true);
}

// Entries are examined with lstat and nested directories opened without
// following links, so a link to a directory elsewhere is removed itself and
// nothing outside the tree is touched.
bool PosixFileManager::DeleteRecursivelyResolved(const std::string& p, bool follow_top) {
  DirectoryLister lister(sys_, p, follow_top);
  for (;;) {
    StatusOr<std::string> name = lister.Next();
    if (!name.ok()) return false;
    if (name->empty()) break;
    const std::string entry = JoinPath(p, *name);
    struct stat st;
    if (LStatRetryingEintr(sys_, entry.c_str(), &st) != 0) return false;
    const bool deleted = S_ISDIR(st.st_mode)
                             ? DeleteRecursivelyResolved(entry, /*follow_top=*/false)
                             : UnlinkRetryingEintr(sys_, entry.c_str()) == 0;
    if (!deleted) return false;
  }
  // Reached once the listing has ended and the entries it returned are gone, as rmdir refuses a
  // directory that still has any.
  return RmDirRetryingEintr(sys_, p.c_str()) == 0;
}

bool PosixFileManager::Rename(const std::string& from, const std::string& to) {
  if (RenameRetryingEintr(sys_, Resolve(from).c_str(), Resolve(to).c_str()) != 0) return false;
  // The parent is taken from the unresolved path because SyncDirectory resolves its argument
  // itself: "to/c" syncs "to" below the base.
  return SyncDirectory(std::string(PathDirname(to))).ok();
}

Status PosixFileManager::SyncDirectory(const std::string& path) {
  // The qualifier is needed: inside the class the plain name finds this method, not the free
  // function.
  if (common::SyncDirectory(sys_, Resolve(path).c_str()) != 0) return MakeErrnoStatus(40);
  return Status();
}

StatusOr<int64_t> PosixFileManager::FileSize(const std::string& path) {
  struct stat st;
  if (StatRetryingEintr(sys_, Resolve(path).c_str(), &st) != 0) return MakeErrnoStatus(41);
  return static_cast<int64_t>(st.st_size);
}

StatusOr<int64_t> PosixFileManager::FreeSpace(const std::string& path) {
  const int64_t bytes = AvailableBytes(sys_, Resolve(path).c_str());
  if (bytes < 0) return MakeErrnoStatus(67);
  return bytes;
}

StatusOr<uint64_t> PosixFileManager::DiskUsage(const std::string& path) {
  return DiskUsageResolved(Resolve(path), /*follow_top=*/true);
}

// Adds up st_size of the entries that are not directories; a directory contributes just what lies
// below it, so an empty one gives 0. The first failure discards the partial total.
StatusOr<uint64_t> PosixFileManager::DiskUsageResolved(const std::string& p, bool follow_top) {
  DirectoryLister lister(sys_, p, follow_top);
  uint64_t total = 0;
  for (;;) {
    StatusOr<std::string> name = lister.Next();
    if (!name.ok()) return std::move(name).status();
    if (name->empty()) return total;
    const std::string entry = JoinPath(p, *name);
    struct stat st;
    if (LStatRetryingEintr(sys_, entry.c_str(), &st) != 0) return MakeErrnoStatus(41);
    if (S_ISDIR(st.st_mode)) {
      StatusOr<uint64_t> nested = DiskUsageResolved(entry, /*follow_top=*/false);
      if (!nested.ok()) return std::move(nested).status();
      total += *nested;
    } else {
      total += static_cast<uint64_t>(st.st_size);
    }
  }
}

}  // namespace common
}  // namespace carmo_vzd_offline
