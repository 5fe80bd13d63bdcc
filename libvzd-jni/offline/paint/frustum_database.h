// The stored frustum files of one account under the second storage root:
// one file per frustum resource, written from the download form, encrypted
// with a fresh key when the two roots differ, read back a stored group at a
// time through the trailer's offsets.
#ifndef VZD_OFFLINE_PAINT_FRUSTUM_DATABASE_H_
#define VZD_OFFLINE_PAINT_FRUSTUM_DATABASE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/port/mutex.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/resource/resource_input_stream.h"
#include "offline/common/statusor.h"
#include "offline/paint/frustum_tile_index.h"
#include "offline/paint/proto/paint_protos.sx.h"
#include "util/cache/simple_lru_cache.h"

namespace carmo_vzd_offline {
namespace paint {

// One tile of a stored group and its payload (empty when the group holds no
// data for it).
using TileEntry = std::pair<carmo_util::TileCoordinateProto, std::string>;

class PaintFrustumDatabase {
 public:
  static constexpr int32_t kGcmChunkSize = 4080;
  static constexpr int32_t kMaxGroupTiles = 400;
  static constexpr int32_t kMaxGroupBytes = 0x40000;

  // `files` is borrowed and outlives the database.
  PaintFrustumDatabase(common::FileManager* files, bool encrypt_frustums);
  PaintFrustumDatabase(const PaintFrustumDatabase&) = delete;
  PaintFrustumDatabase& operator=(const PaintFrustumDatabase&) = delete;
  virtual ~PaintFrustumDatabase();

  // Appends every tile of the stored group that holds `tile`; a group of
  // more than kMaxGroupTiles tiles is refused as a damaged trailer.
  virtual common::Status LoadTileGroup(const OfflinePaintFrustumResource& resource,
                                       const carmo_util::TileCoordinateProto& tile,
                                       std::vector<TileEntry>* out);
  // Writes the frustum file of `key` from `input`, whose download form is a
  // delta against the stored `base` when one is given.
  virtual common::StatusOr<OfflinePaintFrustumResource> WriteFrustum(
      const OfflinePaintFrustumResource* base, const std::string& key,
      common::ResourceInputStream* input);
  virtual common::Status DeleteFrustum(const std::string& key);
  void ClearMetadataCache();

  common::Status GetFrustumMetadata(const OfflinePaintFrustumResource& resource,
                                    OfflineTileFrustumMetadata* out);
  common::StatusOr<std::unique_ptr<common::Reader>> OpenFrustumReader(
      const OfflinePaintFrustumResource& resource);
  common::Status ReadFrustumTrailer(const OfflinePaintFrustumResource& resource,
                                    OfflineTileFrustumMetadata* out);
  // False when the stored group of `tile` holds no data.
  common::StatusOr<bool> ReadStoredGroup(const OfflinePaintFrustumResource& resource,
                                         const carmo_util::TileCoordinateProto& tile,
                                         const OfflineTileFrustumMetadata& metadata,
                                         const FrustumTileIndex& index, TileGroup* group);

 private:
  common::FileManager* files_;
  bool encrypt_frustums_;
  base::Mutex mutex_;
  SimpleLRUCache<std::string, OfflineTileFrustumMetadata> metadata_cache_;
};

// The reader of a stored frustum's plain bytes (decrypting when the record
// carries a key), opened on `files`.
common::StatusOr<std::unique_ptr<common::Reader>> OpenStoredFrustum(
    common::FileManager& files, const OfflinePaintFrustumResource& resource);
// The trailer of a stored frustum read through `reader`.
common::Status ReadStoredTrailer(common::Reader& reader, OfflineTileFrustumMetadata* out);

}  // namespace paint
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_PAINT_FRUSTUM_DATABASE_H_
