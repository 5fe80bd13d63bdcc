/*
 * Pins down the numbers behind the packed formats and the vertex layout: byte offsets, coordinate
 * ranges, rounding, clamping and the place of each field within a word. The packing tests send one
 * vertex through the identity matrix, so the given position already counts as packed space, and
 * read it back by UnpackVertex or straight from the storage. An index outside the list is reported
 * and survived, while packing, unpacking or sizing an unknown format ends the process and so needs
 * death tests.
 */
#include "engine/geometry/mesh/packed_vert_list.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "engine/geometry/mesh/mesh.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

TEST(VertexLayoutTest, FieldOffsetsAreTheBufferFormat) {
  EXPECT_EQ(sizeof(vertex), 88u);
  const size_t offsets[] = {offsetof(vertex, position),      offsetof(vertex, color),
                            offsetof(vertex, texture_coords), offsetof(vertex, position_from),
                            offsetof(vertex, color_from),     offsetof(vertex, motion_texture_coords),
                            offsetof(vertex, position_timings), offsetof(vertex, color_timings)};
  // The last field, reserved_timings, is not listed, but the total fixes its place: 72 + 8 bytes
  // of color_timings + 8 = 88.
  const size_t expected[] = {0, 8, 24, 32, 40, 56, 64, 72};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(offsets[i], expected[i]) << i;
}

TEST(PackedVertListTest, FormatTables) {
  const struct {
    VertFormat format;
    float max;
    int bits;
  } cases[] = {{VertFormat::x32y32, 4095, 12},
               {VertFormat::x12y12, 4095, 12},
               {VertFormat::x11a7r6y11g7b6, 2047, 11},
               {VertFormat::uncompressed, 4095, 12}};
  for (const auto& c : cases) {
    EXPECT_EQ(PackedVertList::GetMaxCoordinateForFormat(c.format), c.max);
    EXPECT_EQ(PackedVertList::CoordinateBits(c.format), c.bits);
    EXPECT_EQ(PackedVertList::CoordinateRect(c.format),
              rect::FromCorners({0, 0}, {c.max, c.max}));
  }
  testing::ReportCapture capture;
  // The enum has a fixed underlying type, so casting 4, the first value past its members, is well
  // defined. This lookup reports and returns 0 instead of exiting.
  EXPECT_EQ(PackedVertList::GetMaxCoordinateForFormat(static_cast<VertFormat>(4)), 0.0f);
  EXPECT_EQ(capture.TakeReports(), 1);
  ASSERT_FALSE(capture.TakeTexts().empty());
  EXPECT_EQ(PackedVertList().GetFormat(), VertFormat::x32y32);
  EXPECT_TRUE(PackedVertList().empty());
}

TEST(PackedVertListTest, VertFormatForShaderType) {
  const struct {
    int type;
    // The types 5 and -1 are no ShaderType members and fall back to x12y12.
    VertFormat format;
  } cases[] = {{0, VertFormat::x12y12},         {1, VertFormat::x11a7r6y11g7b6},
               {2, VertFormat::x12y12},         {3, VertFormat::x12y12},
               {4, VertFormat::uncompressed},   {5, VertFormat::x12y12},
               {-1, VertFormat::x12y12}};
  for (const auto& c : cases) {
    EXPECT_EQ(OptimizedMesh::VertFormatForShaderType(static_cast<ShaderType>(c.type)), c.format)
        << c.type;
  }
}

std::vector<vertex> OneVertex(glm::vec2 p, glm::vec4 color = glm::vec4(0)) {
  vertex v(p);
  v.color = color;
  // Nonzero texture coordinates show whether a format carries them along.
  v.texture_coords = {0.25f, 0.75f};
  return {v};
}

TEST(PackedVertListTest, IntegerFormatsRoundThenClamp) {
  const glm::mat4 id(1.0f);
  // -3.2 rounds to -3 and is raised to 0; 5000 is lowered to 4095.
  PackedVertList l = PackedVertList::PackVerts(OneVertex({-3.2f, 5000}), id, VertFormat::x12y12);
  ASSERT_EQ(l.size(), 1u);
  vertex out;
  l.UnpackVertex(0, &out);
  EXPECT_EQ(out.position, glm::vec2(0, 4095));
  // Halves round away from zero.
  l = PackedVertList::PackVerts(OneVertex({10.5f, 2.49f}), id, VertFormat::x12y12);
  l.UnpackVertex(0, &out);
  EXPECT_EQ(out.position, glm::vec2(11, 2));
  // The word is 11 * 4096 + 2 = 45058, stored divided by 2^24. It has at most 24 bits, so a float
  // holds the quotient exactly.
  EXPECT_EQ(l.floats()[0], static_cast<float>((11 << 12 | 2) / 16777216.0));
  // Float formats clamp and keep fractions.
  l = PackedVertList::PackVerts(OneVertex({-3.2f, 100.25f}), id, VertFormat::x32y32);
  l.UnpackVertex(0, &out);
  EXPECT_EQ(out.position, glm::vec2(0, 100.25f));
  l = PackedVertList::PackVerts(OneVertex({5000, 7.75f}, {1, 1, 1, 1}), id,
                                VertFormat::uncompressed);
  // Starts from a fresh vertex, so the colour and texture coordinates checked below must come from
  // this unpacking.
  out = vertex();
  l.UnpackVertex(0, &out);
  EXPECT_EQ(out.position, glm::vec2(4095, 7.75f));
  EXPECT_EQ(out.texture_coords, glm::vec2(0.25f, 0.75f));
  EXPECT_EQ(out.color, glm::vec4(1));
}

TEST(PackedVertListTest, ColourFormat) {
  const PackedVertList l = PackedVertList::PackVerts(OneVertex({2047.4f, 3000}, {1, 0.5f, 0, 1}),
                                                     glm::mat4(1.0f), VertFormat::x11a7r6y11g7b6);
  // Multiplying by 2^24 in double gives back the integer word without rounding. Each word holds 11
  // bits of coordinate, then 7 and 6 bits of colour.
  const uint32_t w0 = static_cast<uint32_t>(static_cast<double>(l.float_pairs()[0].x) * 16777216.0);
  const uint32_t w1 = static_cast<uint32_t>(static_cast<double>(l.float_pairs()[0].y) * 16777216.0);
  EXPECT_EQ(w0 >> 13, 2047u);
  EXPECT_EQ((w0 >> 6) & 127, 127u);  // A
  EXPECT_EQ(w0 & 63, 63u);           // R
  EXPECT_EQ(w1 >> 13, 2047u);        // Y clamped
  // 0.5 * 127 = 63.5 rounds to 64, so green comes back as 64 / 127 and not as 0.5.
  EXPECT_EQ((w1 >> 6) & 127, 64u);   // G
  EXPECT_EQ(w1 & 63, 0u);            // B
  vertex out;
  l.UnpackVertex(0, &out);
  EXPECT_EQ(out.color, glm::vec4(1, 64.0f / 127, 0, 1));
  EXPECT_EQ(out.position, glm::vec2(2047, 2047));
}

TEST(PackedVertListTest, UnpackOutsideTheListIsReportedAndWritesNothing) {
  testing::ReportCapture capture;
  const PackedVertList l =
      PackedVertList::PackVerts(OneVertex({1, 2}), glm::mat4(1.0f), VertFormat::x12y12);
  // The list holds (1, 2), so a stray write would change the 7s. Index 1 is the first one past its
  // end.
  vertex out(glm::vec2(7, 7));
  l.UnpackVertex(1, &out);
  EXPECT_EQ(capture.TakeReports(), 1);
  const auto texts = capture.TakeTexts();
  ASSERT_FALSE(texts.empty());
  // The report quotes the condition as written in UnpackVertex, so renaming idx there breaks this
  // test.
  EXPECT_NE(texts[0].find("expected idx < size()"), std::string::npos) << texts[0];
  EXPECT_EQ(out.position, glm::vec2(7, 7));
}

TEST(PackedVertListDeathTest, UnknownFormatExits) {
  const auto bad = static_cast<VertFormat>(9);
  // The statement runs in a child process, so neither the exit nor the hook it sets reaches the
  // other tests.
  EXPECT_EXIT(
      {
        SetExitHook([] {});
        PackedVertList::PackVerts(OneVertex({1, 2}), glm::mat4(1.0f), bad);
      },
      ::testing::ExitedWithCode(1), "Unknown format 9 in .*PackVerts");
  // Constructing a list with an unknown format does not fail; the first call of size() does.
  EXPECT_EXIT(
      {
        SetExitHook([] {});
        PackedVertList l(bad);
        l.size();
      },
      ::testing::ExitedWithCode(1), "Unknown format 9 in .*PackedVertList::size");
}

TEST(PackedVertListDeathTest, UnknownFormatExitsOnUnpack) {
  // The pattern names no function because the exit comes from size(), which UnpackVertex calls
  // before its own switch.
  EXPECT_EXIT(
      {
        SetExitHook([] {});
        PackedVertList l(static_cast<VertFormat>(-1));
        vertex out;
        l.UnpackVertex(0, &out);
      },
      ::testing::ExitedWithCode(1), "Unknown format -1");
}

TEST(PackedVertListTest, ReleaseStorageKeepsTheFormat) {
  PackedVertList l = PackedVertList::PackVerts(OneVertex({1, 2}), glm::mat4(1.0f),
                                               VertFormat::x11a7r6y11g7b6);
  l.ReleaseStorage();
  EXPECT_TRUE(l.empty());
  // The format must survive, as it also selects the vector that size() reads.
  EXPECT_EQ(l.GetFormat(), VertFormat::x11a7r6y11g7b6);
}

}  // namespace
}  // namespace quillora
