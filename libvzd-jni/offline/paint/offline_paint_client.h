// OfflinePaintClient: the tile store of one account as Java sees it. Imports
// downloaded resource files into the region, frustum and archive databases,
// completes and deletes regions, serves tiles through a cache that prefetches
// the neighbours of every stored group it reads, and wipes the store.
#ifndef VZD_OFFLINE_PAINT_OFFLINE_PAINT_CLIENT_H_
#define VZD_OFFLINE_PAINT_OFFLINE_PAINT_CLIENT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/port/mutex.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/offline_data_processor_interface.h"
#include "offline/paint/frustum_database.h"
#include "offline/paint/region_database.h"
#include "offline/paint/resource_archive_database.h"
#include "util/cache/simple_lru_cache.h"

namespace carmo_vzd_offline {
namespace paint {

class OfflinePaintClient : public common::OfflineDataProcessorInterface {
 public:
  // Tile keys: zoom, x and y; the tile size plays no part.
  struct TileCoordinateProtoHash {
    size_t operator()(const carmo_util::TileCoordinateProto& tile) const;
  };
  struct TileCoordinateProtoEq {
    bool operator()(const carmo_util::TileCoordinateProto& a,
                    const carmo_util::TileCoordinateProto& b) const;
  };
  using TileCache = SimpleLRUCache<carmo_util::TileCoordinateProto, std::string,
                                   TileCoordinateProtoHash, TileCoordinateProtoEq>;

  // What the JNI layer passes.
  static constexpr int32_t kTileCacheUnits = 0x80000;
  static constexpr uint32_t kNeighbourBudget = 0x20000;

  // `sys` serves the whole-file work and directory walks under both roots.
  OfflinePaintClient(std::unique_ptr<common::FileManager> a, std::unique_ptr<common::FileManager> b,
                     common::Syscalls& sys, int32_t cache_units, uint32_t neighbour_budget);
  ~OfflinePaintClient() override;

  void SetProcessingParameters(const vzd::OfflineRizuParametersProto& parameters) override;
  common::Status TransactionBegin() override;
  common::Status TransactionCommit() override;
  common::Status ProcessResourceFile(const std::string& resource_key, const std::string& path,
                                     const std::string& key,
                                     const std::string& file_verification) override;
  common::StatusOr<int64_t> OnRegionProcessed(const std::string& region_id,
                                              const std::vector<std::string>& keys) override;
  common::Status DeleteRegion(const std::string& region_id) override;
  common::Status DeleteResources(const std::vector<std::string>& keys) override;
  common::Status OnProcessingFinished() override;
  common::Status DeleteAllData() override;
  common::StatusOr<bool> IsEmpty() override;

  // The tile's payload; null when the store has no data for it, among them
  // every tile outside zooms 0 to 30 or outside the grid of its zoom.
  common::StatusOr<std::unique_ptr<std::string>> FetchTile(
      const carmo_util::TileCoordinateProto& tile);

  ResourceArchiveDatabase* archive_database() { return archive_database_.get(); }

  // For the tests: the cached payload of a tile (pinned and released), or
  // null when it is not cached.
  std::unique_ptr<std::string> CachedTile(const carmo_util::TileCoordinateProto& tile);
  int64_t TileCacheUnits();

 private:
  common::Status ImportFrustum(const std::string& key, common::ResourceInputStream* input);
  void PrefetchNeighbours(size_t hit, std::vector<TileEntry>* entries);
  // Removes the store's own files at the root of `files` (never following a
  // link, never entering a directory) and creates the root again.
  common::Status ResetRoot(common::FileManager& files);

  bool transaction_open_ = false;
  std::unique_ptr<PaintRegionDatabase> region_database_;
  std::unique_ptr<PaintFrustumDatabase> frustum_database_;
  std::unique_ptr<ResourceArchiveDatabase> archive_database_;
  std::unique_ptr<common::FileManager> a_;
  std::unique_ptr<common::FileManager> b_;
  common::Syscalls& sys_;
  base::Mutex mutex_;
  TileCache tile_cache_;
  uint32_t neighbour_budget_;
  bool emptiness_checked_ = false;
};

// Whether `name`, at a root of the tile store, is one of the store's files:
// a list file, a file named after a key, or a temporary of either.
bool IsStoreFileName(const std::string& name);

}  // namespace paint
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_PAINT_OFFLINE_PAINT_CLIENT_H_
