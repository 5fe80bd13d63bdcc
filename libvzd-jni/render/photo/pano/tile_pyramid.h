// The image pyramid of a panorama: level Z is full resolution, each lower
// level halves both dimensions, and each level is cut into tiles.
#ifndef VZD_RENDER_PHOTO_PANO_TILE_PYRAMID_H_
#define VZD_RENDER_PHOTO_PANO_TILE_PYRAMID_H_

#include <stdint.h>

#include <array>

#include "render/photo/math/vector.h"

namespace vzd_photo {
namespace pano {

struct TileCoord {
  int32_t x = 0, y = 0, level = 0;
};

struct TilePyramid {
  int32_t width = 0, height = 0, tile_width = 512, tile_height = 512, max_level = 0;

  // From image and tile size; a zero tile dimension means 512 × 512.
  static TilePyramid Make(int32_t width, int32_t height, int32_t tile_width, int32_t tile_height);

  double Scale(int32_t level) const;
  math::Vector2 LevelSize(int32_t level) const;
  // Columns and rows.
  std::array<int32_t, 2> TileCount(int32_t level) const;
  // Tile size as a fraction of the image.
  math::Vector2 TileSize(int32_t level) const;
  math::Vector2 Origin(const TileCoord& c) const;
  // The last column and row may be narrower.
  math::Vector2 Extent(const TileCoord& c) const;
};

// The finest tile at or above `level` that holds the texture bounds (u, v
// extents of `bounds`), with half-pixel margins.
TileCoord TileForBounds(const TilePyramid& pyramid, const math::Box& bounds, int32_t level);

// (su, sv, ou, ov) mapping image coordinates to the tile's texture coordinates.
// With `trimmed_last_column`, u = 1 of a last-column tile falls 1.5 level
// pixels left of the level's right edge.
std::array<float, 4> TileTransform(const TileCoord& tile, bool trimmed_last_column,
                                   const TilePyramid& pyramid);

}  // namespace pano
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_PANO_TILE_PYRAMID_H_
