// One panorama tile: a request of Java's tile service whose image becomes a
// texture. Owned by the renderer's tile cache, or embedded in its photo as the
// preview tile (0, 0, 0).
#ifndef VZD_RENDER_PHOTO_PANO_TILE_H_
#define VZD_RENDER_PHOTO_PANO_TILE_H_

#include "render/photo/core/image_request.h"
#include "render/photo/pano/tile_pyramid.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"

namespace vzd_photo {
namespace pano {

class Tile final : public core::ImageRequestFor<api::Tile> {
 public:
  Tile(const api::PhotoId& photo_id, const TileCoord& coord);
  ~Tile() override { Detach(); }

  const TileCoord& coord() const { return coord_; }
  // Photos of type 1 keep their full last column.
  bool trimmed_last_column() const { return trimmed_last_column_; }

 private:
  const TileCoord coord_;
  const bool trimmed_last_column_;
};

}  // namespace pano
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_PANO_TILE_H_
