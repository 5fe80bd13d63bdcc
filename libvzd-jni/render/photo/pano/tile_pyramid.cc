/*
 * Computes the geometry of the tile pyramid: how many levels an image needs, where each tile lies
 * as a fraction of the image, and which tile holds a given region. Make fixes the sizes and top
 * level, and the other functions derive everything from Scale, the number of full-resolution
 * pixels per level pixel. Positions are computed in doubles and turned into integers only through
 * ToTileIndex.
 */
#include "render/photo/pano/tile_pyramid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vzd_photo {
namespace pano {

namespace {
// Sizes are 32-bit, so no image needs more levels.
constexpr int32_t kMaxLevel = 31;

// Sizes come from photo metadata and may be zero or negative, which makes
// tile positions infinite or NaN: those become 0 and large ones saturate.
int32_t ToTileIndex(double v) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}
}  // namespace

TilePyramid TilePyramid::Make(int32_t width, int32_t height, int32_t tile_width,
                              int32_t tile_height) {
  TilePyramid p;
  p.width = width;
  p.height = height;
  // One zero dimension replaces both: 256 × 0 becomes 512 × 512.
  if (tile_width == 0 || tile_height == 0) {
    tile_width = 512;
    tile_height = 512;
  }
  p.tile_width = tile_width;
  p.tile_height = tile_height;
  const double ratio = std::max(static_cast<double>(width) / tile_width,
                                static_cast<double>(height) / tile_height);
  // The divisor is ln 2, so this is log2 rounded up: 13312 / 512 = 26 gives 4.70 and so 5 levels
  // above level 0.
  const double z = std::ceil(std::log(ratio) / 0.6931471805599453);
  // Images no larger than a tile (or malformed sizes) have the one level 0.
  p.max_level = std::isfinite(z) && z > 0 ? static_cast<int32_t>(std::min<double>(z, kMaxLevel)) : 0;
  return p;
}

double TilePyramid::Scale(int32_t level) const { return std::ldexp(1.0, max_level - level); }

math::Vector2 TilePyramid::LevelSize(int32_t level) const {
  const double s = Scale(level);
  return {width / s, height / s};
}

std::array<int32_t, 2> TilePyramid::TileCount(int32_t level) const {
  const double s = Scale(level);
  return {ToTileIndex(std::ceil(width / (tile_width * s))),
          ToTileIndex(std::ceil(height / (tile_height * s)))};
}

math::Vector2 TilePyramid::TileSize(int32_t level) const {
  const double s = Scale(level);
  return {tile_width * s / width, tile_height * s / height};
}

math::Vector2 TilePyramid::Origin(const TileCoord& c) const {
  const math::Vector2 ls = LevelSize(c.level);
  return {static_cast<double>(c.x) * tile_width / ls.x, static_cast<double>(c.y) * tile_height / ls.y};
}

math::Vector2 TilePyramid::Extent(const TileCoord& c) const {
  const math::Vector2 ls = LevelSize(c.level);
  const double x0 = static_cast<double>(c.x) * tile_width;
  const double y0 = static_cast<double>(c.y) * tile_height;
  return {(std::min(ls.x, x0 + tile_width) - x0) / ls.x, (std::min(ls.y, y0 + tile_height) - y0) / ls.y};
}

TileCoord TileForBounds(const TilePyramid& pyramid, const math::Box& bounds, int32_t level) {
  // Half a full-resolution pixel, so that bounds ending on a tile edge do not slip into a
  // neighbour through rounding.
  const double half_u = 0.5 / pyramid.width, half_v = 0.5 / pyramid.height;
  int32_t z = level;
  TileCoord c;
  for (;;) {
    const math::Vector2 ts = pyramid.TileSize(z);
    c = {ToTileIndex(std::floor((bounds.min.x + half_u) / ts.x)),
         ToTileIndex(std::floor((bounds.min.y + half_v) / ts.y)), z};
    const math::Vector2 o = pyramid.Origin(c), e = pyramid.Extent(c);
    const double end_u = o.x + e.x + half_u, end_v = o.y + e.y + half_v;
    if (z < 1) break;
    // The level drops before the test, but `c` keeps the level it was computed at, so leaving here
    // returns the tile just checked. Level 0 is accepted above without a check.
    z = z - 1;
    if (!(bounds.max.x > end_u || bounds.max.y > end_v)) break;
  }
  return c;
}

std::array<float, 4> TileTransform(const TileCoord& tile, bool trimmed_last_column,
                                   const TilePyramid& pyramid) {
  const math::Vector2 ts = pyramid.TileSize(tile.level);
  const math::Vector2 o = pyramid.Origin(tile);
  double w = ts.x;
  const double h = ts.y;
  // Widens the tile about its left edge so that u = 1 lands 1.5 pixels short of the level's edge.
  // For column 3 of a 1664-pixel level, w grows by 128 / 126.5 and u = 1 maps to 126.5 / 512
  // instead of 128 / 512.
  if (trimmed_last_column && tile.x == pyramid.TileCount(tile.level)[0] - 1) {
    const double ls = pyramid.LevelSize(tile.level).x;
    w = w * (1 - o.x) / ((ls - 1.5) / ls - o.x);
  }
  return {static_cast<float>(1 / w), static_cast<float>(1 / h), static_cast<float>(-o.x / w),
          static_cast<float>(-o.y / h)};
}

}  // namespace pano
}  // namespace vzd_photo
