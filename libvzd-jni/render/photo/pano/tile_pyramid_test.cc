/*
 * Checks the pyramid's arithmetic, mostly on a 13312 × 6656 image with 512-pixel tiles, which is
 * 26 × 13 tiles at level 5. Since 13 is odd, the lower levels have partly filled last columns and
 * rows, and those are the cases of interest. The tests cover level and tile counts, the search for
 * a tile holding given bounds, malformed sizes, and the texture transform.
 */
#include "render/photo/pano/tile_pyramid.h"

#include "gtest/gtest.h"

namespace vzd_photo {
namespace pano {
namespace {

// The level count steps up just past a power of two: 1024 / 512 = 2 needs level 1, while 1025 /
// 512 already needs level 2. An image smaller than a tile stays at level 0.
TEST(TilePyramidTest, MaxLevelAndTileCounts) {
  struct Case {
    int32_t w, h, tw, th;
    int32_t max_level, tile_width;
  } cases[] = {
      {13312, 6656, 512, 512, 5, 512}, {13312, 6656, 0, 0, 5, 512}, {13312, 6656, 256, 0, 5, 512},
      {1024, 512, 512, 512, 1, 512},   {1025, 512, 512, 512, 2, 512}, {300, 200, 512, 512, 0, 512},
      {0, 0, 512, 512, 0, 512},        {-5, 7, 512, 512, 0, 512},     {4096, 4096, 1, 1, 12, 1},
  };
  for (const Case& c : cases) {
    const TilePyramid p = TilePyramid::Make(c.w, c.h, c.tw, c.th);
    EXPECT_EQ(p.max_level, c.max_level) << c.w << "x" << c.h << " " << c.tw;
    EXPECT_EQ(p.tile_width, c.tile_width) << c.w << "x" << c.h << " " << c.tw;
  }
  const TilePyramid p = TilePyramid::Make(13312, 6656, 512, 512);
  EXPECT_EQ(p.TileCount(5), (std::array<int32_t, 2>{26, 13}));
  EXPECT_EQ(p.TileCount(2), (std::array<int32_t, 2>{4, 2}));
  EXPECT_EQ(p.TileCount(0), (std::array<int32_t, 2>{1, 1}));
  // A level-2 tile spans 512 · 8 = 4096 full-resolution pixels; 13312 / 4096 = 3.25, so column 3
  // has only 1024 left.
  EXPECT_DOUBLE_EQ(p.Extent({3, 0, 2}).x, 1024.0 / 13312);  // the narrow last column
  EXPECT_DOUBLE_EQ(p.Extent({2, 0, 2}).x, 4096.0 / 13312);
  EXPECT_DOUBLE_EQ(p.Origin({3, 1, 2}).x, 12.0 / 13);
  EXPECT_DOUBLE_EQ(p.Origin({3, 1, 2}).y, 8.0 / 13);
  EXPECT_DOUBLE_EQ(p.TileSize(5).x, 512.0 / 13312);
}

// Only x and y matter to TileForBounds; the 1 in z is filler.
math::Box UvBox(double u0, double v0, double u1, double v1) { return {{u0, v0, 1}, {u1, v1, 1}}; }

TEST(TilePyramidTest, TileForBoundsIsTheFinestTileHoldingTheBounds) {
  const TilePyramid p = TilePyramid::Make(13312, 6656, 512, 512);
  const double tu = 512.0 / 13312, tv = 512.0 / 6656;  // level-5 tile size
  struct Case {
    math::Box bounds;
    int32_t level;
    int32_t x, y, l;
  } cases[] = {
      {UvBox(3 * tu, 2 * tv, 4 * tu, 3 * tv), 5, 3, 2, 5},                 // exactly one tile
      {UvBox(3 * tu + 1e-6, 2 * tv, 4 * tu + 1e-5, 3 * tv), 5, 3, 2, 5},  // rounding absorbed
      {UvBox(2.5 * tu, 2 * tv, 3.5 * tu, 3 * tv), 5, 1, 1, 4},             // straddles 2|3: parent
      {UvBox(3.5 * tu, 2 * tv, 4.5 * tu, 3 * tv), 5, 0, 0, 2},             // 3|4 is a seam up to level 2
      {UvBox(0.4, 0.1, 0.6, 0.2), 5, 1, 0, 2},
      {UvBox(0.5, 0.1, 0.7, 0.2), 5, 0, 0, 0},  // across the level-1 seam at 8/13
      {UvBox(0.1, 0.1, 0.2, 0.2), 0, 0, 0, 0},
      {UvBox(0.1, 0.6, 0.2, 0.7), 1, 0, 0, 1},  // level 1 has one row
  };
  // The fifth case, 0.4 to 0.6, is traced like this: at level 3 tiles are 2/13 wide and column 2
  // ends at 0.46, too early. At level 2 they are 4/13 wide and column 1 ends at 0.615, so the
  // search stops there.
  for (const Case& c : cases) {
    const TileCoord t = TileForBounds(p, c.bounds, c.level);
    EXPECT_EQ(t.x, c.x) << c.bounds.min.x << " " << c.level;
    EXPECT_EQ(t.y, c.y) << c.bounds.min.x << " " << c.level;
    EXPECT_EQ(t.level, c.l) << c.bounds.min.x << " " << c.level;
  }
}

// Malformed metadata sizes give infinite or NaN tile positions: they come out
// as 0 or saturated, never as an undefined conversion.
TEST(TilePyramidTest, MalformedSizesGiveBoundedTiles) {
  struct Case {
    int32_t width, height, tile_width, tile_height;
  } cases[] = {{0, 0, 512, 512}, {0, 6656, 512, 512}, {-5, 100, 512, 512}, {13312, 6656, -512, 512},
               {1 << 30, 1 << 30, 1, 1}};
  for (const Case& c : cases) {
    const TilePyramid p = TilePyramid::Make(c.width, c.height, c.tile_width, c.tile_height);
    const TileCoord t = TileForBounds(p, UvBox(0.25, 0.25, 0.75, 0.75), p.max_level);
    EXPECT_GE(t.level, 0) << c.width;
    EXPECT_LE(t.level, p.max_level) << c.width;
    p.TileCount(p.max_level);  // no undefined conversion (the sanitizers check)
  }
  // With both sizes 0, the half-pixel margin and the tile size are infinite and their quotient is
  // NaN, which becomes index 0. The end positions are NaN as well, so no comparison asks for a
  // coarser level.
  const TilePyramid zero = TilePyramid::Make(0, 0, 512, 512);
  const TileCoord t = TileForBounds(zero, UvBox(0.1, 0.1, 0.2, 0.2), 0);
  EXPECT_EQ(0, t.x);
  EXPECT_EQ(0, t.y);
}

TEST(TilePyramidTest, LastColumnTileIsTrimmedByOneAndAHalfPixels) {
  const TilePyramid p = TilePyramid::Make(13312, 6656, 512, 512);
  const TileCoord last{3, 0, 2};
  // Applies the transform as a shader would: scale in element 0, offset in element 2.
  auto texture_u = [](const std::array<float, 4>& t, double u) { return u * t[0] + t[2]; };
  const auto trimmed = TileTransform(last, true, p);
  const auto full = TileTransform(last, false, p);
  // Level 2 is 1664 pixels wide; the last tile starts at pixel 1536.
  EXPECT_NEAR(texture_u(trimmed, 1.0), (1664 - 1.5 - 1536) / 512.0, 1e-6);
  EXPECT_NEAR(texture_u(full, 1.0), 128 / 512.0, 1e-6);
  // Trimming stretches the tile about its left edge, so the tile's origin, 1536 / 1664 = 12/13,
  // still maps to 0.
  EXPECT_NEAR(texture_u(trimmed, 12.0 / 13), 0, 1e-6);
  // Other columns are never trimmed.
  const auto inner = TileTransform({1, 1, 2}, true, p);
  // Exact float equality holds because an untrimmed column goes through identical arithmetic.
  EXPECT_EQ(inner, TileTransform({1, 1, 2}, false, p));
  EXPECT_NEAR(texture_u(inner, 4.0 / 13), 0, 1e-6);
  EXPECT_NEAR(8.0 / 13 * inner[1] + inner[3], 0, 1e-6);  // row 1 starts at v = 8/13
}

}  // namespace
}  // namespace pano
}  // namespace vzd_photo
