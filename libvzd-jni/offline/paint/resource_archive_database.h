// The resource archives of one account: one file per archive under the first
// storage root, listed in "paint-resources.data" (committed and pending), and
// named resources served from the newest committed archive holding them.
#ifndef VZD_OFFLINE_PAINT_RESOURCE_ARCHIVE_DATABASE_H_
#define VZD_OFFLINE_PAINT_RESOURCE_ARCHIVE_DATABASE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/port/mutex.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/proto/offline_api_protos.sx.h"
#include "offline/common/resource/resource_input_stream.h"
#include "offline/common/statusor.h"

namespace carmo_vzd_offline {
namespace paint {

extern const char kResourceListFileName[];

class ResourceArchiveDatabase {
 public:
  // `files` and `sys` are borrowed; `sys` serves the whole-file reads and
  // writes of the list under files' base path.
  ResourceArchiveDatabase(common::FileManager* files, common::Syscalls& sys);
  ResourceArchiveDatabase(const ResourceArchiveDatabase&) = delete;
  ResourceArchiveDatabase& operator=(const ResourceArchiveDatabase&) = delete;
  virtual ~ResourceArchiveDatabase() = default;

  // An empty type means any type.
  virtual common::StatusOr<bool> HasResource(const std::string& name, const std::string& type);
  // Not held: code 5, logged code 1056.
  virtual common::StatusOr<std::string> FetchResource(const std::string& name,
                                                      const std::string& type);
  virtual common::Status AddArchive(const std::string& key, common::ResourceInputStream* input);
  virtual common::Status DeleteResources(const std::vector<std::string>& keys);
  virtual common::Status Commit();
  virtual void Clear();
  // True when the list file did not parse.
  virtual bool LoadFailed();
  virtual common::StatusOr<bool> IsEmpty();

  common::StatusOr<int64_t> TotalArchiveBytes(const std::vector<std::string>& keys);

 private:
  // Reads the list once. A read error leaves it unread (and is returned),
  // so a later write never replaces a list that could not be read.
  common::Status EnsureLoaded();
  common::Status WriteList(const PaintResourceArchiveList& list);
  common::Status ReadArchiveEntry(const std::string& file_name,
                                  const PaintResourceArchiveEntry& entry, std::string* out);

  common::FileManager* files_;
  common::Syscalls& sys_;
  bool loaded_ = false;
  bool load_failed_ = false;
  base::Mutex mutex_;
  PaintResourceArchiveList list_;
};

}  // namespace paint
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_PAINT_RESOURCE_ARCHIVE_DATABASE_H_
