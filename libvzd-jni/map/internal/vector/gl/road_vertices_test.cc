/*
 * Checks the road writers down to single bytes, and refusals down to the log line and the
 * unchanged builder. The tests set up a VertexDataBuilder whose stride fits the layout, add roads,
 * and read fields back through VertexBytes at the layout's offsets. The roads are short or
 * parallel to an axis, so the expected numbers can be worked out by hand, and a change of
 * encoding, vertex order or run handling shows up in a literal. Tests that compare refusals empty
 * the list with TakeRefusals first, because they compare it whole.
 */
#include "map/internal/vector/gl/road_vertices.h"

#include <string.h>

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

// Formats whose strides match the road layouts.
constexpr int kFormat12 = 0x61;
constexpr int kFormat16 = 0x21;
constexpr int kFormat20 = 0x11;   // 12 + 8
constexpr int kFormat28 = 0x311;  // 12 + 8 + 4 + 4

// Runs along +x, so its normal N is (0, 255) and the 8-bit directions are 127 for x and 217 or 37
// for y.
const std::vector<RoadPoint> kStraight{{0.0f, 0.0f}, {10.0f, 0.0f}};
// Also used with longer roads below: without a second run the limit has no effect. The value shows
// its byte order, 0x34 before 0x12.
const std::vector<RoadRun> kOneRun{{2, 0x1234, 0.0f, 1.0f}};

using Bytes = std::vector<uint8_t>;

TEST(RoadEncodingTest, DirectionsDistancesAndColours) {
  const uint32_t bits = 0x3AB5BAAE;
  float scale;
  memcpy(&scale, &bits, 4);
  // Builds the scale from its bits and repeats the formula, independent of how the hexadecimal
  // literal in the code is read.
  EXPECT_EQ(static_cast<uint8_t>(static_cast<int>(((255.0f * scale) + 0.5f) * 255.0f)),
            EncodeDirection8(255.0f));
  // (0.35355 + 0.5) × 255 = 217.66, and truncation leaves 217; for -255 it is 0.14645 × 255 =
  // 37.3.
  EXPECT_EQ(217, EncodeDirection8(255.0f));
  EXPECT_EQ(127, EncodeDirection8(0.0f));
  EXPECT_EQ(37, EncodeDirection8(-255.0f));
  // Just inside the low end of the range, -255√2 or about -360.624, so almost nothing is left
  // before truncation.
  EXPECT_EQ(0, EncodeDirection8(-360.62f));
  // 0x7fff with its bytes exchanged; 55937 = 0xDA81 likewise.
  EXPECT_EQ(0xff7f, EncodeDirection16Stored(0.0f));
  // 0.853553 × 65535 = 55937.6, truncated before the bytes are exchanged.
  EXPECT_EQ(0x81DA, EncodeDirection16Stored(255.0f));
  // 4 gives 131072 / 4 = 32768, while -1 gives 32766.75 and drops to 32766. 1e9 is clamped and so
  // packs like 131068.
  struct Packed {
    double v;
    uint16_t packed;
  } packed[] = {{0, 32767}, {-1, 32766}, {4, 32768}, {131068, 65534}, {1e9, 65534},
                {-131068, 0}, {-1e9, 0}};
  for (const Packed& p : packed) EXPECT_EQ(p.packed, PackDistance(p.v)) << p.v;
  // Full, negative, half and above the range. Times 257 these are 0xFFFF, 0, 0x7FFF and 0x1FFFE,
  // of which 0xFFFE is kept. The first width fills the lowest byte, so the words below read from
  // right to left.
  const float widths[4] = {255.0f, -3.0f, 127.5f, 510.0f};
  const RoadColourWords words = ColourWordsOfWidths(widths);
  EXPECT_EQ(0xff7f00ffu, words.high);
  EXPECT_EQ(0xfeff00ffu, words.low);
}

// The doubled ends make vertices 0 and 1 equal, and vertex 5 is the last. The distance 10 is 32769
// in the compact rows, bytes 0x01 0x80, and 10.0f in the float rows, bytes 0, 0, 0x20, 0x41. The
// direction -255 is 0x257D in 16 bits and has its high byte first, unlike the run value.
TEST(RoadStripTest, GoldenBytesOfEachLayout) {
  const float widths[4] = {255.0f, -3.0f, 127.5f, 510.0f};
  const RoadColourWords words = ColourWordsOfWidths(widths);
  struct Case {
    int format;
    RoadLayout layout;
    bool colours;
    Bytes first;  // (P0, -N, 3, 0)
    Bytes last;   // (P1, N, 2, 10)
  } cases[] = {
      {kFormat12, RoadLayout::kCompact, false,
       {0, 0, 0, 0, 0x34, 0x12, 0x56, 3, 0xff, 0x7f, 127, 37},
       {10, 0, 0, 0, 0x34, 0x12, 0x56, 2, 0x01, 0x80, 127, 217}},
      {kFormat20, RoadLayout::kCompact, true,
       {0, 0, 0, 0, 0x34, 0x12, 0x56, 3, 0xff, 0x7f, 127, 37, 0xff, 0, 0x7f, 0xff, 0xff, 0,
        0xff, 0xfe},
       {10, 0, 0, 0, 0x34, 0x12, 0x56, 2, 0x01, 0x80, 127, 217, 0xff, 0, 0x7f, 0xff, 0xff, 0,
        0xff, 0xfe}},
      {kFormat20, RoadLayout::kFloat, false,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0x56, 3, 0x7f, 0xff, 0x25, 0x7d},
       {0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0x20, 0x41, 0x34, 0x12, 0x56, 2, 0x7f, 0xff, 0xda,
        0x81}},
      {kFormat28, RoadLayout::kFloat, true,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0x56, 3, 0x7f, 0xff, 0x25, 0x7d, 0xff,
        0, 0x7f, 0xff, 0xff, 0, 0xff, 0xfe},
       {0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0x20, 0x41, 0x34, 0x12, 0x56, 2, 0x7f, 0xff, 0xda,
        0x81, 0xff, 0, 0x7f, 0xff, 0xff, 0, 0xff, 0xfe}},
  };
  for (const Case& c : cases) {
    VertexDataBuilder b;
    b.Setup(c.format, 0);
    ASSERT_EQ(RoadLayoutSize(c.layout, c.colours), b.stride());
    AddRoadStrip(kStraight, kOneRun, 0, 0, c.layout, 0x56, c.colours ? &words : nullptr, &b);
    ASSERT_EQ(6, b.vertex_count());
    VertexBytes v(b);
    EXPECT_EQ(c.first, v.Vertex(0)) << b.stride();
    EXPECT_EQ(c.first, v.Vertex(1)) << b.stride();
    EXPECT_EQ(c.last, v.Vertex(5)) << b.stride();
    ASSERT_EQ(1u, b.object_ends().size());
    EXPECT_EQ(6u, b.object_ends()[0]);
  }
  VertexDataBuilder sampled;
  sampled.Setup(kFormat16, 0);
  // Samples fall at 0, 4 and 8; the next, 12, lies past the end at 10. The sampler does not set
  // the last byte of a vertex, which is expected to be 0.
  AddSampledRoad(kStraight, kOneRun, 4.0f, 0x56, &sampled);
  ASSERT_EQ(3, sampled.vertex_count());
  VertexBytes s(sampled);
  EXPECT_EQ((Bytes{0, 0, 0x80, 0x40, 0, 0, 0, 0, 0, 0, 0x80, 0x40, 0x34, 0x12, 0x56, 0}),
            s.Vertex(1));
  EXPECT_EQ(8.0f, s.F32(2, 0));
  EXPECT_EQ(8.0f, s.F32(2, 8));
}

TEST(RoadStripTest, ButtEndsAndCaps) {
  VertexDataBuilder butt, capped, capped_float;
  butt.Setup(kFormat12, 0);
  capped.Setup(kFormat12, 0);
  capped_float.Setup(kFormat20, 0);
  // End cap 3 is written like 0, without a cap.
  AddRoadStrip(kStraight, kOneRun, 0, 3, RoadLayout::kCompact, 1, nullptr, &butt);
  AddRoadStrip(kStraight, kOneRun, 1, 4, RoadLayout::kCompact, 1, nullptr, &capped);
  AddRoadStrip(kStraight, kOneRun, 2, 1, RoadLayout::kFloat, 1, nullptr, &capped_float);
  VertexBytes b(butt), c(capped), f(capped_float);
  ASSERT_EQ(6, butt.vertex_count());
  const uint8_t butt_codes[] = {3, 3, 2, 3, 2, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(butt_codes[i], b.U8(i, 7)) << i;
  EXPECT_EQ(b.Vertex(4), b.Vertex(5));

  ASSERT_EQ(10, capped.vertex_count());
  ASSERT_EQ(10, capped_float.vertex_count());
  // The first five vertices are the start cap and the last five the end cap. Codes 1 and 0 are the
  // outer corners, 3 and 2 the -N and N sides.
  const uint8_t codes[] = {1, 1, 0, 3, 2, 3, 2, 1, 0, 0};
  // Each is (v + 131068) / 4, truncated: -1 gives 32766.75, 10 gives 32769.5 and -12 gives 32764.
  const uint16_t distances[] = {32766, 32766, 32766, 32767, 32767, 32769, 32769, 32764, 32764,
                                32764};  // -1, 0, 10, -(10 + 2)
  const float float_distances[] = {-1, -1, -1, 0, 0, 10, 10, -12, -12, -12};
  // The compact codes plus 8, since with two points and two caps every vertex belongs to a cap.
  const uint8_t float_codes[] = {9, 9, 8, 11, 10, 11, 10, 9, 8, 8};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(codes[i], c.U8(i, 7)) << i;
    EXPECT_EQ(distances[i], c.U16(i, 8)) << i;
    EXPECT_EQ(float_codes[i], f.U8(i, 15)) << i;
    EXPECT_EQ(float_distances[i], f.F32(i, 8)) << i;
  }
  // The start cap's first corner points backwards and to -N: (-255, -255).
  EXPECT_EQ(EncodeDirection8(-255.0f), c.U8(0, 10));
  EXPECT_EQ(EncodeDirection8(-255.0f), c.U8(0, 11));
  // The end cap's corners point forwards.
  EXPECT_EQ(EncodeDirection8(255.0f), c.U8(8, 10));
  // Vertex 8 is forward + N = (255, 0) + (0, 255).
  EXPECT_EQ(EncodeDirection8(255.0f), c.U8(8, 11));
}

TEST(RoadStripTest, JoinsMitersAndRunChanges) {
  // A right angle with long legs: the compact layout's miter stands in for the
  // join's six vertices.
  const std::vector<RoadPoint> corner{{0, 0}, {1000, 0}, {1000, 1000}};
  // The first run ends at point 1, the corner, so the change falls on the join.
  const std::vector<RoadRun> two_runs{{1, 7, 0.0f, 1.0f}, {3, 9, 0.0f, 1.0f}};
  struct Case {
    RoadLayout layout;
    int format;
    const std::vector<RoadRun>* runs;
    int vertices;
  } cases[] = {{RoadLayout::kCompact, kFormat12, &kOneRun, 8},
               {RoadLayout::kCompact, kFormat12, &two_runs, 10},
               {RoadLayout::kFloat, kFormat20, &kOneRun, 12},
               {RoadLayout::kFloat, kFormat20, &two_runs, 14}};
  // The two ends take 3 + 3 vertices. The miter adds 2 and the full join 6, and a run change adds
  // 2 to either, which gives 8, 10, 12 and 14.
  for (const Case& c : cases) {
    VertexDataBuilder b;
    b.Setup(c.format, 0);
    AddRoadStrip(corner, *c.runs, 0, 0, c.layout, 0, nullptr, &b);
    ASSERT_EQ(c.vertices, b.vertex_count());
    VertexBytes v(b);
    const int value_at = c.layout == RoadLayout::kCompact ? 4 : 12;
    if (c.runs == &two_runs) {
      EXPECT_EQ(7, v.U16(0, value_at));
      EXPECT_EQ(9, v.U16(c.vertices - 1, value_at));
    }
  }
  // The compact miter vertices carry the miter direction (-255, 255) scaled.
  VertexDataBuilder b;
  // The normals (0, 255) and (-255, 0) add up to (-255, 255), which needs no stretching. Three
  // start vertices come first, so the miter pair is at 3 and 4.
  b.Setup(kFormat12, 0);
  AddRoadStrip(corner, kOneRun, 0, 0, RoadLayout::kCompact, 0, nullptr, &b);
  VertexBytes v(b);
  EXPECT_EQ(5, v.U8(3, 7));
  EXPECT_EQ(4, v.U8(4, 7));
  EXPECT_EQ(EncodeDirection8(-255.0f), v.U8(4, 10));
  EXPECT_EQ(EncodeDirection8(255.0f), v.U8(4, 11));
  EXPECT_EQ(PackDistance(1000.0), v.U16(4, 8));
}

TEST(RoadStripTest, OffsetsAndScales) {
  VertexDataBuilder compact, floats;
  compact.Setup(kFormat12, 1);
  floats.Setup(kFormat20, 1);
  // With a single run there is no run change, so the float layout does not take up the offset,
  // while the compact one starts with it: 4 × 0.5 = 2.
  const std::vector<RoadRun> offset{{2, 0, 4.0f, 1.0f}};
  AddRoadStrip({{0, 0}, {100, 0}}, offset, 0, 0, RoadLayout::kCompact, 0, nullptr, &compact);
  AddRoadStrip({{0, 0}, {100, 0}}, offset, 0, 0, RoadLayout::kFloat, 0, nullptr, &floats);
  VertexBytes c(compact), f(floats);
  // Compact: the first run's offset along N = (0, 255), halved by the shift.
  EXPECT_EQ(2, c.I16(0, 2));
  EXPECT_EQ(50, c.I16(5, 0));
  EXPECT_EQ(PackDistance(50.0), c.U16(5, 8));  // texture scale 0.5
  // Float: no offset on the first run; the distance is not scaled.
  EXPECT_EQ(0.0f, f.F32(0, 4));
  EXPECT_EQ(50.0f, f.F32(5, 0));
  EXPECT_EQ(100.0f, f.F32(5, 8));
}

TEST(RoadPiecesTest, BreaksCutTheRoad) {
  using Pieces = std::vector<std::pair<int32_t, int32_t>>;
  auto pieces_of = [](const int32_t* breaks, int32_t count) {
    Pieces pieces;
    EXPECT_TRUE(RoadBreaksWithin(breaks, count, 5));
    ForEachRoadPiece(breaks, count, 5,
                     [&](int32_t begin, int32_t end) { pieces.push_back({begin, end}); });
    return pieces;
  };
  const int32_t three[] = {3};
  EXPECT_EQ((Pieces{{0, 3}, {3, 5}}), pieces_of(three, 1));
  // The break 1 lies before the previous one, 3. The second piece is empty, and the third starts
  // again at 1 and shares points 1 and 2 with the first.
  const int32_t backwards[] = {3, 1};
  EXPECT_EQ((Pieces{{0, 3}, {3, 3}, {1, 5}}), pieces_of(backwards, 2));
  const int32_t beyond[] = {6};
  EXPECT_FALSE(RoadBreaksWithin(beyond, 1, 5));
  const int32_t negative[] = {-1};
  EXPECT_FALSE(RoadBreaksWithin(negative, 1, 5));
}

TEST(RoadObjectsTest, OnePointIsAnEmptyObjectAndCopiesRestyle) {
  struct Case {
    int format;
    RoadLayout layout;
    int style_offset;
  } cases[] = {{kFormat12, RoadLayout::kCompact, 6}, {kFormat20, RoadLayout::kFloat, 14}};
  for (const Case& c : cases) {
    VertexDataBuilder b;
    b.Setup(c.format, 0);
    // One point has no segment, so this is an object without vertices and its end is 0.
    AddRoadStrip({{5, 5}}, kOneRun, 0, 0, c.layout, 1, nullptr, &b);
    AddRoadStrip(kStraight, kOneRun, 0, 0, c.layout, 1, nullptr, &b);
    // Comes after the road that is copied, so the copy must find its range through the object ends
    // and not at the end of the data.
    AddRoadStrip({{0, 0}, {3, 4}, {6, 0}}, kOneRun, 1, 1, c.layout, 2, nullptr, &b);
    ASSERT_EQ((std::vector<uint32_t>{0, 6}), std::vector<uint32_t>(b.object_ends().begin(),
                                                                    b.object_ends().begin() + 2));
    const int before = b.vertex_count();
    // Object 1 covers vertices 0 to 5, because object 0 is empty.
    ASSERT_TRUE(CopyRoadObjects(1, 1, 0x77, c.style_offset, nullptr, 0, &b));
    ASSERT_EQ(4u, b.object_ends().size());
    EXPECT_EQ(static_cast<uint32_t>(before + 6), b.object_ends()[3]);
    VertexBytes v(b);
    for (int i = 0; i < 6; ++i) {
      Bytes original = v.Vertex(i);
      original[c.style_offset] = 0x77;
      EXPECT_EQ(original, v.Vertex(before + i)) << i;
    }
    // Objects 3 and 4 are asked for and only 0 to 3 exist: a range that is partly there is refused
    // whole.
    EXPECT_FALSE(CopyRoadObjects(3, 2, 0, c.style_offset, nullptr, 0, &b));
    EXPECT_FALSE(CopyRoadObjects(-1, 1, 0, c.style_offset, nullptr, 0, &b));
    EXPECT_EQ(4u, b.object_ends().size());
  }
}

TEST(RoadObjectsTest, CopyReplacesColourWords) {
  VertexDataBuilder b;
  b.Setup(kFormat20, 0);
  const float old_widths[4] = {1, 2, 3, 4};
  // 255 becomes 0xFFFF, so all bytes of both new words are 0xFF.
  const float new_widths[4] = {255, 255, 255, 255};
  const RoadColourWords old_words = ColourWordsOfWidths(old_widths);
  const RoadColourWords new_words = ColourWordsOfWidths(new_widths);
  AddRoadStrip(kStraight, kOneRun, 0, 0, RoadLayout::kCompact, 1, &old_words, &b);
  ASSERT_TRUE(CopyRoadObjects(0, 1, 2, 6, &new_words, 12, &b));
  VertexBytes v(b);
  // The original keeps its words; the copy starts at vertex 6.
  EXPECT_EQ(old_words.high, v.U32(0, 12));
  EXPECT_EQ(0xffffffffu, v.U32(6, 12));
  EXPECT_EQ(0xffffffffu, v.U32(6, 16));
  EXPECT_EQ(2, v.U8(6, 6));
}

TEST(SampledRoadTest, SpacingRunsAndEnds) {
  VertexDataBuilder b;
  b.Setup(kFormat16, 0);
  // Two runs: spacing 3 until segment 1 starts, then 6.
  const std::vector<RoadPoint> road{{0, 0}, {5, 0}, {5, 20}};
  const std::vector<RoadRun> runs{{1, 1, 0.0f, 1.0f}, {2, 2, 0.0f, 2.0f}};
  AddSampledRoad(road, runs, 3.0f, 0, &b);
  VertexBytes v(b);
  // s = 0, 3 (segment 0), 6 (segment 1, run changes), 12, 18, 24; 30 > 25 ends.
  const float expect_s[] = {0, 3, 6, 12, 18, 24};
  ASSERT_EQ(6, b.vertex_count());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expect_s[i], v.F32(i, 8)) << i;
  // The sample at 6 lies 1 past the corner at 5, hence (5, 1).
  EXPECT_EQ(5.0f, v.F32(2, 0));
  EXPECT_EQ(1.0f, v.F32(2, 4));
  // The run changes only after the vertex that reaches segment 1 is written, so vertex 2 has the
  // old value and vertex 3 the new one.
  EXPECT_EQ(1, v.U16(2, 12));
  EXPECT_EQ(2, v.U16(3, 12));
  ASSERT_EQ(1u, b.object_ends().size());
  // A spacing that is not positive samples only the first point.
  AddSampledRoad(road, runs, 0.0f, 0, &b);
  AddSampledRoad(road, runs, -1.0f, 0, &b);
  // Each of the two calls adds one vertex and one object.
  EXPECT_EQ((std::vector<uint32_t>{6, 7, 8}), b.object_ends());
}

using Lines = std::vector<std::string>;
// The complete list expected from TakeRefusals, so an extra line fails the comparison as well.
const Lines kOneRefusal(const char* reason) {
  return {std::string("GeometryUtil road: refused, ") + reason};
}

TEST(SampledRoadTest, VertexBudgetFromBothSides) {
  TakeRefusals();
  // Spacing 1 along a straight road of length L writes L + 1 vertices.
  const float longest = kMaxSampledRoadVertices - 1;
  VertexDataBuilder b;
  b.Setup(kFormat16, 0);
  ASSERT_TRUE(AddSampledRoad({{0, 0}, {longest, 0}}, kOneRun, 1.0f, 3, &b));
  ASSERT_EQ(kMaxSampledRoadVertices, b.vertex_count());
  VertexBytes v(b);
  for (int i : {0, 1, 4097, kMaxSampledRoadVertices - 1}) {
    EXPECT_EQ(static_cast<float>(i), v.F32(i, 0)) << i;
    EXPECT_EQ(0.0f, v.F32(i, 4)) << i;
    EXPECT_EQ(static_cast<float>(i), v.F32(i, 8)) << i;
    EXPECT_EQ(0x1234, v.U16(i, 12)) << i;
  }
  EXPECT_TRUE(TakeRefusals().empty());
  const int used = b.used();
  // One unit more needs one vertex more. 2^20 steps are below the early limit of twice the budget,
  // so the count inside the loop refuses the road, and the vertices written by then must be gone
  // again.
  EXPECT_FALSE(AddSampledRoad({{0, 0}, {longest + 1, 0}}, kOneRun, 1.0f, 3, &b));
  EXPECT_EQ(used, b.used());
  EXPECT_EQ(1u, b.object_ends().size());
  EXPECT_EQ(kOneRefusal("more sampled vertices than a road may take"), TakeRefusals());
}

TEST(SampledRoadTest, TheWidestRoadAtSpacingOneIsRefusedAtOnce) {
  TakeRefusals();
  // The 32-bit range: 2^32 units at spacing 1, in pieces of 8 breaks.
  const std::vector<RoadPoint> road{{-2147483648.0f, 0}, {2147483648.0f, 0}};
  // Eight breaks at 0 ask for nine pieces. The first sampling is already refused by the estimate,
  // as 2^32 steps exceed twice the budget, so no vertex is sampled.
  const int32_t breaks[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  VertexDataBuilder b;
  b.Setup(kFormat16, 0);
  EXPECT_EQ(0, AddRoadPieces(road, breaks, 8, {2, 1, 0.0f, 1.0f}, 0, 0, RoadLayout::kCompact,
                             true, 1.0f, 0, nullptr, &b));
  EXPECT_EQ(0, b.used());
  EXPECT_TRUE(b.object_ends().empty());
  EXPECT_EQ(kOneRefusal("more sampled vertices than a road may take"), TakeRefusals());
}

TEST(SampledRoadTest, ADistanceThatStopsAdvancingIsRefused) {
  TakeRefusals();
  VertexDataBuilder b;
  b.Setup(kFormat16, 0);
  // The second run's step is far below the float precision at 1e6.
  const std::vector<RoadRun> runs{{0, 1, 0.0f, 1e6f}, {2, 2, 0.0f, 1e-9f}};
  // The limit 0 is reached by the first sampled vertex after the start, at 1e6, and the step drops
  // to 1e-9. The estimate uses the longest step, 1e7 / 1e6 = 10, and lets the road through, so the
  // check in the loop has to catch it.
  EXPECT_FALSE(AddSampledRoad({{0, 0}, {1e7f, 0}}, runs, 1.0f, 0, &b));
  EXPECT_EQ(0, b.used());
  EXPECT_EQ(kOneRefusal("spacing below the precision of the distance"), TakeRefusals());
  // A step the distance still resolves is kept.
  const std::vector<RoadRun> fine{{0, 1, 0.0f, 1e6f}, {2, 2, 0.0f, 0.125f}};
  // Floats near 1e6 are 0.0625 apart, so steps of 0.125 are exact; the fourth lands on the road's
  // end and is kept.
  EXPECT_TRUE(AddSampledRoad({{0, 0}, {1000000.5f, 0}}, fine, 1.0f, 0, &b));
  EXPECT_EQ(6, b.vertex_count());  // 0, 1e6 and four steps of 1/8
  EXPECT_TRUE(TakeRefusals().empty());
}

TEST(SampledRoadTest, PiecesAreCopiesOfOneSampling) {
  const std::vector<RoadPoint> road{{0, 0}, {10, 0}, {10, 10}};
  const int32_t breaks[2] = {1, 2};
  VertexDataBuilder one, three;
  one.Setup(kFormat16, 0);
  three.Setup(kFormat16, 0);
  // The step is 1.5 × 2 = 3 on a length of 20, so the samples are 0, 3 .. 18, seven vertices.
  ASSERT_TRUE(AddSampledRoad(road, {{3, 6, 0.0f, 2.0f}}, 1.5f, 4, &one));
  // When sampling, the breaks decide only the number of copies: two breaks give three pieces, each
  // the whole road.
  ASSERT_EQ(3, AddRoadPieces(road, breaks, 2, {3, 6, 0.0f, 2.0f}, 0, 0, RoadLayout::kCompact,
                             true, 1.5f, 4, nullptr, &three));
  const Bytes bytes = VertexBytes(one).all();
  Bytes thrice = bytes;
  thrice.insert(thrice.end(), bytes.begin(), bytes.end());
  thrice.insert(thrice.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(thrice, VertexBytes(three).all());
  const uint32_t n = static_cast<uint32_t>(one.vertex_count());
  EXPECT_EQ((std::vector<uint32_t>{n, 2 * n, 3 * n}), three.object_ends());
}

TEST(RoadPiecesTest, PiecesUpToTheBuildersObjects) {
  TakeRefusals();
  const int32_t breaks[3] = {1, 1, 2};
  VertexDataBuilder b;
  b.Setup(kFormat12, 0);
  // Empty objects use up the object budget without taking bytes, leaving room for three.
  for (int i = 0; i < VertexDataBuilder::kMaxObjects - 3; ++i) b.FinishObject();
  const std::vector<RoadPoint> road{{0, 0}, {10, 0}, {20, 0}};
  const RoadRun run{3, 0, 0.0f, 1.0f};
  // Three breaks make four pieces, one more than fits, so none is written.
  EXPECT_EQ(0, AddRoadPieces(road, breaks, 3, run, 0, 0, RoadLayout::kCompact, false, 0.0f, 0,
                             nullptr, &b));
  EXPECT_EQ(kOneRefusal("more pieces than the builder has objects left"), TakeRefusals());
  EXPECT_EQ(0, b.used());
  // Two breaks: three pieces, of one, one and none... the last two points.
  EXPECT_EQ(3, AddRoadPieces(road, breaks, 2, run, 0, 0, RoadLayout::kCompact, false, 0.0f, 0,
                             nullptr, &b));
  EXPECT_EQ(static_cast<size_t>(VertexDataBuilder::kMaxObjects), b.object_ends().size());
  EXPECT_EQ(6, b.vertex_count());
  // The pieces [0, 1) and [1, 1) are empty objects that end at 0; [1, 3) is an uncapped strip of
  // six vertices.
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 6}),
            std::vector<uint32_t>(b.object_ends().end() - 3, b.object_ends().end()));
  EXPECT_TRUE(TakeRefusals().empty());
}

TEST(RoadStripTest, OffsetsAndSpacingsThatAreNotFiniteAreRefused) {
  TakeRefusals();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<RoadPoint> road{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (RoadLayout layout : {RoadLayout::kCompact, RoadLayout::kFloat}) {
    for (float bad : {nan, inf, -inf}) {
      // The bad offset is put in either run. A bad second run is refused before the strip gets
      // there, and a bad first one also in the float layout, which would start without it.
      for (int run = 0; run < 2; ++run) {
        std::vector<RoadRun> runs{{1, 1, 0.0f, 1.0f}, {4, 2, 0.0f, 1.0f}};
        runs[run].offset = bad;
        VertexDataBuilder b;
        b.Setup(layout == RoadLayout::kCompact ? kFormat12 : kFormat20, 0);
        EXPECT_FALSE(AddRoadStrip(road, runs, 1, 1, layout, 0, nullptr, &b));
        EXPECT_EQ(0, b.used());
        EXPECT_TRUE(b.object_ends().empty());
        EXPECT_EQ(kOneRefusal("run offset is not finite"), TakeRefusals());
      }
    }
  }
  VertexDataBuilder s;
  s.Setup(kFormat16, 0);
  for (float bad : {nan, inf, -inf}) {
    EXPECT_FALSE(AddSampledRoad(road, kOneRun, bad, 0, &s));
    EXPECT_EQ(kOneRefusal("spacing is not finite"), TakeRefusals());
    EXPECT_FALSE(AddSampledRoad(road, {{4, 1, 0.0f, bad}}, 1.0f, 0, &s));
    EXPECT_EQ(kOneRefusal("spacing factor is not finite"), TakeRefusals());
    // Refused although sampling makes no use of the offset, since RunsRefusal checks it in both
    // modes.
    EXPECT_FALSE(AddSampledRoad(road, {{4, 1, bad, 1.0f}}, 1.0f, 0, &s));
    EXPECT_EQ(kOneRefusal("run offset is not finite"), TakeRefusals());
  }
  EXPECT_EQ(0, s.used());
}

TEST(RoadStripTest, VerticesThatWouldNotBeFiniteAreRefused) {
  TakeRefusals();
  const float largest = std::numeric_limits<float>::max();
  const std::vector<RoadPoint> road{{0, 0}, {10, 0}, {10, 10}};
  const std::vector<RoadRun> runs{{1, 1, 0.0f, 1.0f}, {3, 2, largest, 1.0f}};
  // The largest offset still gives finite positions at scale 1...
  VertexDataBuilder b;
  b.Setup(kFormat20, 0);
  // The float layout takes the second run's offset at the corner. The last segment runs along +y,
  // so its normal is (-255, 0) and the offset points along -x.
  ASSERT_TRUE(AddRoadStrip(road, runs, 0, 0, RoadLayout::kFloat, 0, nullptr, &b));
  VertexBytes v(b);
  // The 10 is far below the precision of so large a float, so the sum stays -largest.
  EXPECT_EQ(-largest, v.F32(b.vertex_count() - 1, 0));  // 10 + the offset along -x
  EXPECT_TRUE(TakeRefusals().empty());
  // ...and none at scale 2.
  const int used = b.used();
  // q itself stays finite; the scaled position overflows, which Emit tests separately in the float
  // layout.
  b.set_coord_scale(2.0f);
  EXPECT_FALSE(AddRoadStrip(road, runs, 0, 0, RoadLayout::kFloat, 0, nullptr, &b));
  EXPECT_EQ(used, b.used());
  EXPECT_EQ(1u, b.object_ends().size());
  EXPECT_EQ(kOneRefusal("a vertex would not be finite"), TakeRefusals());
  // Points that are not finite never get through either.
  VertexDataBuilder c;
  c.Setup(kFormat12, 0);
  // The NaN spreads from the segment's length to its normal, so the very first vertex clears the
  // finite flag.
  EXPECT_FALSE(AddRoadStrip({{0, 0}, {std::nanf(""), 0}}, kOneRun, 0, 0, RoadLayout::kCompact, 0,
                            nullptr, &c));
  EXPECT_EQ(0, c.used());
  EXPECT_EQ(kOneRefusal("a vertex would not be finite"), TakeRefusals());
}

TEST(RoadObjectsTest, CopiesUpToTheBuildersBytes) {
  TakeRefusals();
  VertexDataBuilder b;
  b.Setup(kFormat12, 0);
  ASSERT_TRUE(AddRoadStrip(kStraight, kOneRun, 0, 0, RoadLayout::kCompact, 1, nullptr, &b));
  const int object = b.used();  // 6 vertices of 12 bytes
  // Leaves exactly the room of one copy: the first copy fills the builder to its last byte, and
  // the second finds none left.
  FillTo(&b, VertexDataBuilder::kMaxBytes - object);
  ASSERT_TRUE(CopyRoadObjects(0, 1, 9, 6, nullptr, 0, &b));
  EXPECT_EQ(VertexDataBuilder::kMaxBytes, b.used());
  // The copy begins `object` bytes before the end, and its first style byte is at offset 6.
  EXPECT_EQ(9, b.data()[VertexDataBuilder::kMaxBytes - object + 6]);
  EXPECT_TRUE(TakeRefusals().empty());
  EXPECT_FALSE(CopyRoadObjects(0, 1, 9, 6, nullptr, 0, &b));
  EXPECT_EQ(VertexDataBuilder::kMaxBytes, b.used());
  // The road and its one copy; the filling adds bytes but no object.
  EXPECT_EQ(2u, b.object_ends().size());
  EXPECT_EQ(kOneRefusal("beyond the builder's budget"), TakeRefusals());
}

}  // namespace
}  // namespace vzd_map
