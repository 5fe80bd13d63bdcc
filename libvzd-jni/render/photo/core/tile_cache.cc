#include "render/photo/core/tile_cache.h"

#include <tuple>

namespace vzd_photo {
namespace core {

bool SamePhoto(const api::PhotoId& a, const api::PhotoId& b) {
  return a.type() == b.type() && a.id() == b.id();
}

bool operator<(const TileKey& a, const TileKey& b) {
  const int32_t ta = a.photo_id.type(), tb = b.photo_id.type();
  if (ta != tb) return ta < tb;
  const int text = a.photo_id.id().compare(b.photo_id.id());
  if (text != 0) return text < 0;
  return std::make_tuple(a.coord.x, a.coord.y, a.coord.level) <
         std::make_tuple(b.coord.x, b.coord.y, b.coord.level);
}

}  // namespace core
}  // namespace vzd_photo
