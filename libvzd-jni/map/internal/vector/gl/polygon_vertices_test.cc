/*
 * Exercises the polygon vertex writers by appending to builders set up with a matching vertex
 * size, then reading single fields back by vertex number and byte offset. The first tests pin down
 * triangle lists, byte layouts, shifts and index order for accepted calls. The later ones provoke
 * refusals and compare both the builder sizes and the logged lines. These begin with TakeRefusals,
 * which empties the log so that only lines from the test itself are compared.
 */
#include "map/internal/vector/gl/polygon_vertices.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "jni/refusal_log_for_test.h"
#include "jni/vertex_data_builder_for_test.h"
#include "map/internal/vector/gl/vertex_bytes_for_test.h"

namespace vzd_map {
namespace {

// Formats whose strides match the writers' layouts.
constexpr int kFormat8Coloured = 0x62;  // 4 + 4, colour
// Makes AddIndexedPolygon fall back to position-only vertices.
constexpr int kFormat4 = 0x42;          // 4, no colour
constexpr int kFormat12 = 0x61;         // 8 + 4
constexpr int kFormat16 = 0x21;         // 12 + 4

TEST(TriangleCornersTest, CountsAndRanges) {
  std::vector<int32_t> corners;
  // 13 / 6 gives two triangles; the thirteenth value is ignored.
  EXPECT_TRUE(TriangleCorners(nullptr, 0, 13, &corners));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5}), corners);
  // 5 / 3 gives one triangle, so the trailing 2 and 1 are dropped.
  const int32_t five[] = {0, 2, 1, 2, 1};
  EXPECT_TRUE(TriangleCorners(five, 5, 6, &corners));
  EXPECT_EQ((std::vector<int32_t>{0, 2, 1}), corners);
  const int32_t beyond[] = {0, 1, 3};
  EXPECT_FALSE(TriangleCorners(beyond, 3, 7, &corners));  // 3 points
  // The bad index sits in the middle, after a valid one has already been pushed; only the return
  // value is checked, as the corners are unspecified on failure.
  const int32_t negative[] = {0, -1, 2};
  EXPECT_FALSE(TriangleCorners(negative, 3, 6, &corners));
}

TEST(AddPolygonTest, BothBuildersKindsAndReverse) {
  const int32_t coords[] = {10, 20, 30, 40, 50, 60};
  std::vector<int32_t> corners;
  ASSERT_TRUE(TriangleCorners(nullptr, 0, 6, &corners));
  for (bool reverse : {false, true}) {
    // New builders for each pass, so vertex numbers start at 0 both times.
    VertexDataBuilder fill, second;
    fill.Setup(kFormat8Coloured, 1);
    // A shift of 0 here against 1 in `fill` lets the x values read from `second` show which of the
    // two was applied.
    second.Setup(kFormat8Coloured, 0);
    AddPolygon(coords, corners, 10, 10, reverse, 0xa5, &fill, &second);
    ASSERT_EQ(3, fill.vertex_count());
    ASSERT_EQ(3, second.vertex_count());
    VertexBytes f(fill), s(second);
    // x of point i relative to 10 is 20i, shifted by the first builder's 1.
    for (int v = 0; v < 3; ++v) {
      const int point = reverse ? 2 - v : v;
      EXPECT_EQ(10 * point, f.I16(v, 0));
      // y of point i relative to 10 is 10 + 20i, and the shift by 1 halves it: point 2 has 60 - 10
      // = 50, stored as 25.
      EXPECT_EQ(5 + 10 * point, f.I16(v, 2));
      EXPECT_EQ(0xa5, f.U8(v, 4));
      EXPECT_EQ(kPolygonFill, f.U8(v, 5));
      // The two bytes after the kind must be zero.
      EXPECT_EQ(0, f.U16(v, 6));
      EXPECT_EQ(10 * v, s.I16(v, 0));  // never reversed, same shift
      EXPECT_EQ(kPolygonFillCopy, s.U8(v, 5));
    }
  }
}

TEST(AddPolygonTest, ShiftUsesItsLowFiveBitsAndWraps) {
  const int32_t coords[] = {INT32_MIN, 0x20000, 4, 8, 0, 0};
  std::vector<int32_t> corners{0, 1, 2};
  VertexDataBuilder b;
  b.Setup(kFormat8Coloured, 33);  // shifts by 1
  // With no fill builder the shift comes from `second`. Point 1 has x = 4 - 1 = 3, and 3 >> 1 is
  // the 1 expected at the end.
  AddPolygon(coords, corners, 1, 0, false, 0, nullptr, &b);
  VertexBytes v(b);
  // INT32_MIN - 1 wraps to INT32_MAX; >> 1 = 0x3fffffff, low 16 bits -1.
  EXPECT_EQ(-1, v.I16(0, 0));
  EXPECT_EQ(0, v.I16(0, 2));  // 0x10000 truncated
  EXPECT_EQ(1, v.I16(1, 0));
}

TEST(AddIndexedPolygonTest, ColourBytesAndVertexSizeByFormat) {
  const int32_t coords[] = {0, 0, 8, 0, 0, 8};
  std::vector<int32_t> corners{0, 1, 2};
  VertexDataBuilder coloured, plain, second;
  coloured.Setup(kFormat8Coloured, 0);
  plain.Setup(kFormat4, 0);
  second.Setup(kFormat8Coloured, 0);
  // Reversal makes point 2, at (0, 8), the first vertex in `coloured`, while `second` still starts
  // with point 0.
  AddIndexedPolygon(coords, corners, 0, 0, true, 0x80FF0000u, 0x11223344u, &coloured, &second);
  // The second colour is 0 and has no effect, since there is no second builder.
  AddIndexedPolygon(coords, corners, 0, 0, false, 0x80FF0000u, 0, &plain, nullptr);
  // Three vertices of 8 bytes here and three of 4 bytes in the plain builder.
  ASSERT_EQ(24, coloured.used());
  ASSERT_EQ(12, plain.used());
  VertexBytes c(coloured), p(plain), s(second);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 8, 0, 0xFF, 0x00, 0x00, 0x80}), c.Vertex(0));  // reversed
  EXPECT_EQ((std::vector<uint8_t>{8, 0, 0, 0}), p.Vertex(1));
  // Alpha, the top byte 0x11 of the ARGB value, moves to the end.
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0x22, 0x33, 0x44, 0x11}), s.Vertex(0));
}

TEST(OutlineTest, LineListOfThreePoints) {
  const int32_t coords[] = {1, 2, 3, 4, 5, 6};
  VertexDataBuilder styled, coloured;
  styled.Setup(kFormat8Coloured, 0);
  coloured.Setup(kFormat8Coloured, 0);
  AddPolyEdges(coords, 3, 0, 0, 7, &styled);
  // An origin of (1, 1) turns x = 1 + 2i into 2i, which is why the two builders expect different
  // positions.
  AddPolygonEdges(coords, 3, 1, 1, 0xff0000ffu, &coloured);
  ASSERT_EQ(4, styled.vertex_count());
  ASSERT_EQ(4, coloured.vertex_count());
  VertexBytes s(styled), c(coloured);
  // Three points make two segments, so the interior point 1 ends one and starts the next.
  const int expected_points[] = {0, 1, 1, 2};
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(1 + 2 * expected_points[v], s.I16(v, 0));
    EXPECT_EQ(7, s.U8(v, 4));
    EXPECT_EQ(kPolygonOutline, s.U8(v, 5));
    EXPECT_EQ(2 * expected_points[v], c.I16(v, 0));
    EXPECT_EQ(0xffff0000u, c.U32(v, 4));  // bytes R 0, G 0, B ff, A ff
  }
  // A single point has no segment, so the count stays at the 4 from before.
  AddPolyEdges(coords, 1, 0, 0, 7, &styled);
  EXPECT_EQ(4, styled.vertex_count());
}

TEST(AreaPolygonTest, PlainAndTexturedVertices) {
  const std::vector<float> positions{0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
  const std::vector<int32_t> corners{0, 1, 2};
  VertexDataBuilder plain, textured;
  plain.Setup(kFormat12, 0);
  textured.Setup(kFormat16, 0);
  ASSERT_TRUE(AddAreaPolygon(positions, nullptr, 0, corners, true, 9, &plain));
  // Pairs follow the point order, so corner 1 owns 0.5 and 0.75, as read back from bytes 8 and 12
  // below.
  const float tex[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f};
  ASSERT_TRUE(AddAreaPolygon(positions, tex, 6, corners, false, 9, &textured));
  VertexBytes p(plain), t(textured);
  EXPECT_EQ(4.5f, p.F32(0, 0));  // reversed: C first
  EXPECT_EQ(5.5f, p.F32(0, 4));
  EXPECT_EQ(9, p.U8(0, 8));
  // The three bytes after the style pad the vertex to 12 and must be zero.
  EXPECT_EQ(0u, p.U8(0, 9) | p.U16(0, 10));
  EXPECT_EQ(2.5f, t.F32(1, 0));
  EXPECT_EQ(0.5f, t.F32(1, 8));
  EXPECT_EQ(0.75f, t.F32(1, 12));
  // Texture coordinates that miss a corner's pair write nothing.
  EXPECT_FALSE(AddAreaPolygon(positions, tex, 5, corners, false, 9, &textured));
  EXPECT_EQ(3, textured.vertex_count());
}

TEST(ExtrudedPolylineTest, OpenAndClosedCounts) {
  const int32_t open[] = {0, 0, 100, 0, 100, 100};
  const int32_t closed[] = {0, 0, 100, 0, 100, 100, 0, 0};
  VertexDataBuilder a, b;
  a.Setup(kFormat12, 0);
  b.Setup(kFormat12, 0);
  AddExtrudedPolyline(open, 3, 10.0f, 0, 0, 1.0f, 0.0f, true, &a);
  AddExtrudedPolyline(closed, 4, 10.0f, 0, 0, 1.0f, 0.0f, true, &b);
  // Two segments give 2 * 5 vertices, and 2 * 2 + 1 triangles, so 15 indices.
  EXPECT_EQ(10, a.vertex_count());
  EXPECT_EQ(15, a.index_count());
  // Three segments give 15 vertices. Six segment triangles, two joins and the closing join make 9
  // triangles, so 27 indices.
  EXPECT_EQ(15, b.vertex_count());
  EXPECT_EQ(27, b.index_count());
  // Left turn at (100, 0): the join fills between the segments' outer sides.
  const std::vector<uint16_t> join(a.indices().begin() + 12, a.indices().end());
  // The four segment triangles take up the first 12 indices, so the join is what follows them.
  EXPECT_EQ((std::vector<uint16_t>{2, 6, 4}), join);
  // Closing join at the first point, from segment 2 (vertex 10) to segment 0.
  const std::vector<uint16_t> closing(b.indices().begin() + 24, b.indices().end());
  // Joins are added after the segment triangles and the closing one comes last, so it occupies the
  // final three of 27 indices.
  EXPECT_EQ((std::vector<uint16_t>{12, 1, 14}), closing);
  VertexDataBuilder one;
  one.Setup(kFormat12, 0);
  AddExtrudedPolyline(open, 1, 10.0f, 0, 0, 1.0f, 0.0f, true, &one);
  EXPECT_EQ(0, one.vertex_count());
}

TEST(ExtrudedPolylineTest, SegmentVerticesAndAlongValues) {
  const int32_t coords[] = {5, 5, 8, 9, 8, 19};  // lengths 5 and 10
  VertexDataBuilder acc, fixed;
  acc.Setup(kFormat12, 0);
  fixed.Setup(kFormat12, 0);
  // Together with the padding vertex below, this gives the builder earlier content, so polyline
  // vertex k is found at 1 + k and the new indices must be offset by 1.
  acc.AddTriangle(0, 0, 0);
  const uint8_t pad[12] = {};
  acc.Append(pad, 12);  // base 1
  // The origin equals the first point, so segment 0 starts at (0, 0). Its length and the half
  // width are both 5, which makes the offset factor exactly 1.
  AddExtrudedPolyline(coords, 3, 5.0f, 5, 5, 0.1f, 0.0f, true, &acc);
  // Without accumulation the length scale has no effect and the vertices carry 7.
  AddExtrudedPolyline(coords, 3, 5.0f, 5, 5, 0.1f, 7.0f, false, &fixed);
  VertexBytes v(acc), f(fixed);
  // Segment 0: d = (3, 4), off = (trunc(-4 × 1), trunc(3 × 1)) = (-4, 3).
  struct Expect {
    int x, y;
    float across;
  } seg0[] = {{-4, 3, 0.0f}, {4, -3, 1.0f}, {7, 1, 1.0f}, {-1, 7, 0.0f}, {3, 4, 0.5f}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(seg0[k].x, v.I16(1 + k, 0)) << k;
    EXPECT_EQ(seg0[k].y, v.I16(1 + k, 2)) << k;
    EXPECT_EQ(seg0[k].across, v.F32(1 + k, 4)) << k;
    EXPECT_EQ(7.0f, f.F32(k, 8));
  }
  // Computed with fma just as the writer does, because the comparison is exact and a separate
  // multiply and add could round differently.
  const float first = std::fma(5.0f, 0.1f, 0.0f);
  const float second = std::fma(10.0f, 0.1f, first);
  // With the base of 1, vertices 1 to 5 belong to segment 0 and 6 to 10 to segment 1. Vertex 3
  // ends segment 0 and vertex 6 starts the next, so both hold the same value.
  EXPECT_EQ(0.0f, v.F32(1, 8));
  EXPECT_EQ(first, v.F32(3, 8));
  EXPECT_EQ(first, v.F32(6, 8));
  EXPECT_EQ(second, v.F32(10, 8));
  // Triangles are numbered from the base.
  EXPECT_EQ((std::vector<uint16_t>{0, 0, 0, 1, 2, 3, 1, 3, 4}),
            std::vector<uint16_t>(acc.indices().begin(), acc.indices().begin() + 9));
}

using Lines = std::vector<std::string>;
// Returns a list of one line, so a comparison also fails if a refusal was logged twice or not at
// all.
Lines OneRefusal(const char* reason) {
  return {std::string("GeometryUtil polygon: refused, ") + reason};
}

TEST(AreaPolygonTest, ValuesThatAreNotFiniteAreRefused) {
  TakeRefusals();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<int32_t> corners{0, 1, 2};
  // The fourth pair belongs to a point that no corner names; it is used only in the accepted call
  // at the end.
  const float tex[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f, nan, nan};
  for (float bad : {nan, inf, -inf}) {
    for (int k = 0; k < 6; ++k) {
      // Point 3 is NaN and infinite throughout. The loop replaces x or y of one named point at a
      // time, covering all six values.
      std::vector<float> positions{0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, nan, inf};
      positions[k] = bad;
      VertexDataBuilder b;
      b.Setup(kFormat12, 0);
      EXPECT_FALSE(AddAreaPolygon(positions, nullptr, 0, corners, false, 9, &b));
      EXPECT_EQ(0, b.used());
      EXPECT_EQ(OneRefusal("coordinate is not finite"), TakeRefusals());
      float bad_tex[6] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f};
      bad_tex[k] = bad;
      // Sets the same builder up again with 16-byte vertices for the textured call.
      b.Setup(kFormat16, 0);
      // The positions are all finite here, so the expected reason can only come from the texture
      // check.
      EXPECT_FALSE(AddAreaPolygon({0, 0, 1, 0, 0, 1}, bad_tex, 6, corners, false, 9, &b));
      EXPECT_EQ(0, b.used());
      EXPECT_EQ(OneRefusal("texture coordinate is not finite"), TakeRefusals());
    }
  }
  // Points no triangle names are not read; the largest floats are kept.
  const float big = std::numeric_limits<float>::max();
  VertexDataBuilder b;
  b.Setup(kFormat16, 0);
  // The largest float is finite and passes the check, and the unnamed fourth point is bad in both
  // arrays without causing a refusal.
  ASSERT_TRUE(AddAreaPolygon({big, -big, 1, 0, 0, 1, nan, inf}, tex, 8, corners, false, 9, &b));
  EXPECT_EQ(big, VertexBytes(b).F32(0, 0));
  EXPECT_EQ(-big, VertexBytes(b).F32(0, 4));
  EXPECT_TRUE(TakeRefusals().empty());
}

TEST(ExtrudedPolylineTest, ValuesThatAreNotFiniteAreRefused) {
  TakeRefusals();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const int32_t coords[] = {0, 0, 100, 0, 100, 100};
  for (float bad : {nan, inf, -inf}) {
    // Each row puts the bad value in one of half width, length scale and fixed along value. The
    // last row is refused even though accumulation would leave that value unused.
    const float args[3][3] = {{bad, 1.0f, 0.0f}, {5.0f, bad, 0.0f}, {5.0f, 1.0f, bad}};
    for (const auto& a : args) {
      VertexDataBuilder b;
      b.Setup(kFormat12, 0);
      EXPECT_FALSE(AddExtrudedPolyline(coords, 3, a[0], 0, 0, a[1], a[2], true, &b));
      EXPECT_EQ(0, b.used());
      EXPECT_EQ(0, b.index_count());
      EXPECT_EQ(OneRefusal("width, length scale or along value is not finite"), TakeRefusals());
    }
  }
  // A length scale whose running along value passes the largest float.
  const float big = std::numeric_limits<float>::max();
  VertexDataBuilder b;
  b.Setup(kFormat12, 0);
  // About 0.75 of the largest float per 100 units: one segment of length 100 stays finite, while a
  // second would reach about 1.5 times the largest float and become infinite.
  const float scale = big / 100 * 0.75f;
  ASSERT_TRUE(AddExtrudedPolyline(coords, 2, 5.0f, 0, 0, scale, 0.0f, true, &b));
  // Vertex 2 is at the end of the segment, so it holds the accumulated value.
  EXPECT_EQ(std::fma(100.0f, scale, 0.0f), VertexBytes(b).F32(2, 8));
  EXPECT_TRUE(TakeRefusals().empty());
  const int used = b.used();
  // The third point adds the overflowing segment. The first segment's five vertices were appended
  // before that was found, so the unchanged size shows they were taken back.
  EXPECT_FALSE(AddExtrudedPolyline(coords, 3, 5.0f, 0, 0, scale, 0.0f, true, &b));
  EXPECT_EQ(used, b.used());
  // The two triangles of the accepted call, with none from the refused one.
  EXPECT_EQ(6, b.index_count());
  EXPECT_EQ(OneRefusal("along value is not finite"), TakeRefusals());
}

TEST(AddPolygonTest, BeyondEitherBuildersBudgetNeitherIsWritten) {
  TakeRefusals();
  const int32_t coords[] = {0, 0, 10, 0, 0, 10, 1, 1, 2, 2, 3, 3};
  std::vector<int32_t> corners;
  ASSERT_TRUE(TriangleCorners(nullptr, 0, 12, &corners));
  VertexDataBuilder fill, second;
  fill.Setup(kFormat8Coloured, 0);
  second.Setup(kFormat8Coloured, 0);
  // Room for exactly two triangles in the second builder.
  FillTo(&second, VertexDataBuilder::kMaxBytes - 48);
  // Two triangles of three 8-byte vertices need 48 bytes, so the second builder ends exactly at
  // its limit, which is still accepted.
  ASSERT_TRUE(AddPolygon(coords, corners, 0, 0, false, 1, &fill, &second));
  EXPECT_EQ(6, fill.vertex_count());
  EXPECT_EQ(VertexDataBuilder::kMaxBytes, second.used());
  EXPECT_TRUE(TakeRefusals().empty());
  // `fill` has room left and only `second` is full, yet `fill` must stay at 6 vertices.
  EXPECT_FALSE(AddIndexedPolygon(coords, corners, 0, 0, false, 0, 0, &fill, &second));
  EXPECT_FALSE(AddPolygon(coords, corners, 0, 0, false, 1, &fill, &second));
  EXPECT_EQ(6, fill.vertex_count());
  EXPECT_EQ(VertexDataBuilder::kMaxBytes, second.used());
  // One line for each refused call, although each call spans two builders.
  EXPECT_EQ((Lines{"GeometryUtil polygon: refused, beyond the builder's budget",
                   "GeometryUtil polygon: refused, beyond the builder's budget"}),
            TakeRefusals());
}

}  // namespace
}  // namespace vzd_map
