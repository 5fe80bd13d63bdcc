/*
 * Builds the tile's request message before the base class is constructed, and settles from the
 * photo's type whether its last column is trimmed.
 */
#include "render/photo/pano/tile.h"

namespace vzd_photo {
namespace pano {
namespace {

// Zero coordinates are set explicitly too, so that tile (0, 0, 0) still has x, y and zoom marked
// present.
api::Tile TileMessage(const api::PhotoId& photo_id, const TileCoord& coord) {
  api::Tile tile;
  tile.set_x(static_cast<uint32_t>(coord.x));
  tile.set_y(static_cast<uint32_t>(coord.y));
  tile.set_zoom(static_cast<uint32_t>(coord.level));
  api::PhotoId* id = tile.mutable_photo_id();
  id->set_type(photo_id.type());
  id->set_id(photo_id.id());
  return tile;
}

}  // namespace

Tile::Tile(const api::PhotoId& photo_id, const TileCoord& coord)
    : core::ImageRequestFor<api::Tile>(TileMessage(photo_id, coord)),
      coord_(coord),
      trimmed_last_column_(photo_id.type() != api::PhotoId::TYPE_1) {}

}  // namespace pano
}  // namespace vzd_photo
