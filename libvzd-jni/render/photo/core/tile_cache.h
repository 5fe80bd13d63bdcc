// Where the renderer keeps the panorama tiles of all its photos, most recently
// used first. Photos reach it only through this interface; the renderer owns
// the real cache, tests use testing/fake_tile_cache.h.
#ifndef VZD_RENDER_PHOTO_CORE_TILE_CACHE_H_
#define VZD_RENDER_PHOTO_CORE_TILE_CACHE_H_

#include <memory>
#include <string>

#include "render/photo/pano/tile_pyramid.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"

namespace vzd_photo {
namespace pano {
class Tile;
}  // namespace pano

namespace core {

struct TileKey {
  api::PhotoId photo_id;
  pano::TileCoord coord;
};

// Photo ids by type, then id text byte-wise; then level, row, column.
bool operator<(const TileKey& a, const TileKey& b);
bool SamePhoto(const api::PhotoId& a, const api::PhotoId& b);

// The order of every map of photo ids: type (signed), then id text byte-wise.
struct PhotoIdLess {
  bool operator()(const api::PhotoId& a, const api::PhotoId& b) const;
};

class TileCache {
 public:
  virtual ~TileCache() = default;
  // The tile under `key`, moved to the most recent end; null when absent.
  virtual pano::Tile* Find(const TileKey& key) = 0;
  // Adds `tile` at the most recent end (replacing one under the same key) and
  // returns it.
  virtual pano::Tile* Insert(const TileKey& key, std::unique_ptr<pano::Tile> tile) = 0;
  // Destroys every tile of the photo.
  virtual void RemovePhoto(const api::PhotoId& photo_id) = 0;
};

}  // namespace core
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_CORE_TILE_CACHE_H_
