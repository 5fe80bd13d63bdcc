/*
 * Defines how photo ids and tile keys compare, photo first and tile coordinates only within one
 * photo, so an ordered container keeps the tiles of a photo side by side.
 */
#include "render/photo/core/tile_cache.h"

#include <tuple>

namespace vzd_photo {
namespace core {

bool SamePhoto(const api::PhotoId& a, const api::PhotoId& b) {
  return a.type() == b.type() && a.id() == b.id();
}

bool PhotoIdLess::operator()(const api::PhotoId& a, const api::PhotoId& b) const {
  const int32_t ta = a.type(), tb = b.type();
  if (ta != tb) return ta < tb;
  return a.id().compare(b.id()) < 0;
}

bool operator<(const TileKey& a, const TileKey& b) {
  const PhotoIdLess less;
  if (less(a.photo_id, b.photo_id)) return true;
  if (less(b.photo_id, a.photo_id)) return false;
  // Level 1, row 5, column 0 sorts before level 2, row 0, column 0: a later field counts only on a
  // tie.
  return std::make_tuple(a.coord.level, a.coord.y, a.coord.x) <
         std::make_tuple(b.coord.level, b.coord.y, b.coord.x);
}

}  // namespace core
}  // namespace vzd_photo
