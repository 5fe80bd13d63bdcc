// RegionConverter: the write side of the routing store. It holds the open
// store while data processing runs, brackets every change in a transaction,
// keeps the data-file sinks opened during it, and commits: data files
// closed and synced, then the changed superblock files, then the index,
// then the removal of files nothing references.
//
// The operations that feed the store (resource files, regions, tiles) live
// here too; the owner serialises every call.
#ifndef VZD_OFFLINE_ROUTING_STORE_REGION_CONVERTER_H_
#define VZD_OFFLINE_ROUTING_STORE_REGION_CONVERTER_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "offline/common/io/syscalls.h"
#include "offline/common/status.h"
#include "offline/common/statusor.h"
#include "offline/routing/proto/routing_protos.sx.h"
#include "offline/routing/store/data_sink.h"
#include "offline/routing/store/routing_db.h"
#include "wendric/offline/client/proto/routile_snaptile.sx.h"
#include "wendric/offline/client/proto/routile_tiles.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// What the data-file naming is told: the rerouting controller's tile intake
// or the routing controller's region processing.
enum ConverterMode : int { kTileIntakeMode = 0, kRegionProcessingMode = 1 };

class RegionConverter {
 public:
  RegionConverter(RoutingStoreHolder* holder, const std::string& first_root,
                  const std::string& second_root, int mode,
                  common::Syscalls& sys = common::DefaultSyscalls());
  RegionConverter(const RegionConverter&) = delete;
  RegionConverter& operator=(const RegionConverter&) = delete;

  // ---- Transactions ----
  Status Begin();
  Status Commit();
  // Drops the transaction: its sinks are destroyed, every pending change is
  // gone, and the next commit removes data files no cell references.
  Status Abort();
  Status ReleaseStore();
  Status DeleteUnusedFiles();

  // ---- Intake ----
  // `resource_path`, `key` and `verification` are handed to the resource
  // stream.
  Status ProcessResourceFile(const std::string& identifier_bytes, const std::string& resource_path,
                             const std::string& key, const std::string& verification);
  Status ProcessRoutingResource(const RoutingResourceIdentifier& identifier,
                                const RoutingResource& resource);
  StatusOr<int64_t> OnRegionProcessed(const std::string& region_id,
                                      const std::vector<std::string>& identifiers);
  Status DeleteRegion(const std::string& region_id);
  Status DeleteResources(const std::vector<std::string>& identifiers);
  Status DeleteTile(const RoutingDB::PrimaryKey& key);
  StatusOr<int64_t> FindRegionDataSize(const std::string& region_id);
  Status ConvertRoutilesForCell(const RoutingDB::PrimaryKey& key,
                                const wendric::RoutilesForCell& routiles, int64_t time_stamp);
  Status ConvertSnaptile(const RoutingDB::PrimaryKey& key, const wendric::Snaptile& snaptile,
                         int64_t time_stamp);
  Status AddRoutileDataset(const RoutingMetadataRequest& request,
                           const wendric::RoutileDatasetMetadata& metadata);
  StatusOr<DataSink*> OpenDataSink(const std::string& id);

  bool is_open() const { return open_; }
  // Data files nothing references may exist: the next commit scans for them.
  bool dirty() const { return dirty_; }
  RoutingDB* db() const { return db_.get(); }

 private:
  Status UpdateRCellTimestamp(const RoutingDB::PrimaryKey& key, int64_t time_stamp);
  // Opens the cell's two sinks; fills ids, flags and sinks.
  Status OpenCellSinks(const RoutingDB::PrimaryKey& key, std::vector<std::string>* ids,
                       std::vector<bool>* read_ahead, std::vector<DataSink*>* sinks);
  StatusOr<int32_t> MarkRegionResources(const std::string& region_id,
                                        const std::vector<std::string>& identifiers);

  std::string data_dir_;
  int mode_;
  RoutingStoreHolder* holder_;
  std::shared_ptr<RoutingDB> db_;
  bool open_ = false;
  bool dirty_ = false;
  std::map<std::string, std::unique_ptr<DataSink>> writers_;
  int roots_relation_;
  common::Syscalls& sys_;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_REGION_CONVERTER_H_
