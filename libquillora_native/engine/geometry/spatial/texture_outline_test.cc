/*
 * Draws small pictures as rows of text and checks the stages of the outline code on them: the
 * grown mask, the traced corners, and hits against the finished index. Rows run downwards while
 * outlines and queries have y up, so row r of an image h high spans y from h - r - 1 to h - r.
 * Hits supplies the matrix to the index's packed space, which lets the tests name points in
 * texture pixels.
 */
#include "engine/geometry/spatial/texture_outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/geometry/spatial/rtree.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace spatial {
namespace {

// Little-endian words of r, g, b, a bytes.
constexpr uint32_t kOpaque = 0xFF0000FFu;
constexpr uint32_t kFaint = 0x01000000u;

// Rows as text, first row first; '#' opaque, '.' transparent.
TexturePixels Picture(const std::vector<std::string>& rows, uint32_t word = kOpaque) {
  TexturePixels image;
  image.width = static_cast<int32_t>(rows[0].size());
  image.height = static_cast<int32_t>(rows.size());
  for (const std::string& row : rows) {
    // Transparent pixels keep full colour bytes, so only alpha can decide the mask. Every row must
    // be as long as the first, which sets the width.
    for (char c : row) image.pixels.push_back(c == '#' ? word : 0x00FFFFFFu);
  }
  return image;
}

TexturePixels Filled(int32_t w, int32_t h, uint32_t word) {
  return Picture(std::vector<std::string>(h, std::string(w, '#')), word);
}

// Queries in texture pixels (y up) carried into the packed space.
bool Hits(SpatialIndex& index, const TexturePixels& image, glm::vec2 at, float size = 0.2f) {
  // Maps 0..width and 0..height onto 0..4095; in a picture 5 wide, x = 2.5 goes to 2047.5.
  const glm::mat4 to_packed = glm::scale(
      glm::mat4(1.0f), glm::vec3(4095.0f / image.width, 4095.0f / image.height, 1.0f));
  return index.Intersects(rect::CreateAtPoint(at, size, size), to_packed);
}

using Outlines = std::vector<std::vector<glm::vec2>>;

TEST(TextureOutlineTest, OnePixelGrowsIntoAThreeByThreeSquare) {
  const TexturePixels image = Picture({".....", ".....", "..#..", ".....", "....."});
  const std::vector<uint32_t> mask = BuildOutlineMask(image);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      const bool in = x >= 1 && x <= 3 && y >= 1 && y <= 3;
      EXPECT_EQ(mask[x + 5 * y], in ? kOutlineMaskWord : 0u) << x << "," << y;
    }
  }
  // Lattice (1, 1), (4, 1), (4, 4), (1, 4), flipped.
  EXPECT_EQ(TraceOutlines(image), (Outlines{{{1, 4}, {4, 4}, {4, 1}, {1, 1}}}));
  const auto index = BuildTextureOutlineIndex(image);
  EXPECT_TRUE(Hits(*index, image, {2.5f, 2.5f}));
  // Close to the corner (1, 4), which only the grown square covers.
  EXPECT_TRUE(Hits(*index, image, {1.2f, 3.8f}));
  EXPECT_FALSE(Hits(*index, image, {0.5f, 0.5f}));
  EXPECT_FALSE(Hits(*index, image, {4.5f, 2.5f}));
}

TEST(TextureOutlineTest, AnyOpacityFillsTheImageWithTwoTriangles) {
  for (uint32_t word : {kOpaque, kFaint}) {
    // Growth stops at the image border, so the outline is still the 6 x 4 rectangle, and its four
    // corners make two triangles. An alpha of 1 counts like 255.
    const TexturePixels image = Filled(6, 4, word);
    EXPECT_EQ(TraceOutlines(image), (Outlines{{{0, 4}, {6, 4}, {6, 0}, {0, 0}}}));
    const auto index = BuildTextureOutlineIndex(image);
    EXPECT_EQ(dynamic_cast<RTree&>(*index).size(), 2u);
    EXPECT_TRUE(Hits(*index, image, {5.9f, 0.1f}, 0.1f));
  }
}

TEST(TextureOutlineTest, ARingKeepsItsHole) {
  // The one-pixel frame grows inwards to two, leaving a hole from 2 to 9 on both axes; x = 1.5
  // lies in the grown part.
  std::vector<std::string> rows(11, "#.........#");
  rows.front() = rows.back() = std::string(11, '#');
  const TexturePixels image = Picture(rows);
  EXPECT_EQ(TraceOutlines(image).size(), 2u);
  const auto index = BuildTextureOutlineIndex(image);
  EXPECT_FALSE(Hits(*index, image, {5.5f, 5.5f}, 2.0f));
  EXPECT_TRUE(Hits(*index, image, {1.5f, 5.5f}));
  EXPECT_TRUE(Hits(*index, image, {5.5f, 9.5f}));
}

TEST(TextureOutlineTest, PixelsTouchingAtACornerAreOneRegion) {
  const TexturePixels image = Picture({".....", ".#...", "..#..", ".....", "....."});
  EXPECT_EQ(TraceOutlines(image).size(), 1u);
  const auto index = BuildTextureOutlineIndex(image);
  // Between the two pixels, where their grown squares overlap.
  EXPECT_TRUE(Hits(*index, image, {2.0f, 3.0f}));
  // Column 3 of row 0 lies outside both grown squares.
  EXPECT_FALSE(Hits(*index, image, {3.5f, 4.5f}));
}

TEST(TextureOutlineTest, NothingOpaqueMatchesNothing) {
  testing::ReportCapture capture;
  const TexturePixels clear = Picture({"...", "..."});
  EXPECT_TRUE(TraceOutlines(clear).empty());
  const auto index = BuildTextureOutlineIndex(clear);
  EXPECT_FALSE(Hits(*index, clear, {1.5f, 1.0f}, 3.0f));
  EXPECT_FALSE(Hits(*BuildTextureOutlineIndex(TexturePixels()), clear, {1.5f, 1.0f}, 3.0f));
  // Short pixel data is not read.
  TexturePixels short_data = Filled(4, 4, kOpaque);
  // One word fewer than 4 x 4 needs.
  short_data.pixels.resize(15);
  EXPECT_TRUE(BuildOutlineMask(short_data).empty());
  EXPECT_EQ(capture.TakeReports(), 2);  // each empty mesh
}

TEST(TextureOutlineTest, OutlinesBeyondOneMeshesIndicesKeepEveryTriangle) {
  // 130 x 130 isolated pixels, 4 apart: 16900 squares of 4 vertices each,
  // more than 16-bit indices address.
  std::vector<std::string> rows(520, std::string(520, '.'));
  // Each pixel grows to columns 4j to 4j + 2, leaving a gap of one, and the 67600 corners force a
  // split. The first cut, at column 260, runs between two squares, so none is divided and the
  // count stays at two triangles each.
  for (int i = 0; i < 130; ++i) {
    for (int j = 0; j < 130; ++j) rows[4 * i + 1][4 * j + 1] = '#';
  }
  const TexturePixels image = Picture(rows);
  const auto index = BuildTextureOutlineIndex(image);
  EXPECT_EQ(dynamic_cast<RTree&>(*index).size(), 2u * 16900u);
  int hit = 0, gap = 0;
  for (int i = 0; i < 130; ++i) {
    for (int j = 0; j < 130; ++j) {
      // Pixel (4j + 1, 4i + 1) has its centre at y = 520 - 4i - 1.5.
      const glm::vec2 centre(4 * j + 1.5f, 520 - 4 * i - 1.5f);
      hit += Hits(*index, image, centre) ? 1 : 0;
      // Two to the right is the middle of the gap column 4j + 3.
      gap += Hits(*index, image, centre + glm::vec2(2.0f, 0.0f)) ? 1 : 0;
    }
  }
  EXPECT_EQ(hit, 16900);
  EXPECT_EQ(gap, 0);
}

}  // namespace
}  // namespace spatial
}  // namespace quillora
