/*
 * Feeds hand-built path messages to the converter and checks the resulting meshes, or the exact
 * log lines of a refusal. A capture collects the log, so a test can tell a refusal for the
 * intended reason from any other, and can also require silence. Two tests call
 * PopulateBezierForPath directly to look at the points before they become a mesh.
 */
#include "engine/processing/element_converters/bezier_path_converter.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ReportCapture;

struct Segment {
  proto::SegmentType type;
  uint32_t count;
};

// Does not compare the counts with the arguments, so tests can build paths that contradict
// themselves.
proto::Path PathOf(std::initializer_list<Segment> segments, std::vector<double> args) {
  proto::Path path;
  for (const Segment& s : segments) {
    path.add_segment_type(s.type);
    path.add_segment_count(s.count);
  }
  for (double a : args) path.add_segment_arg(a);
  return path;
}

// A square outline: move, three lines, close.
proto::Path Square() {
  return PathOf({{proto::MOVE_TO, 1}, {proto::LINE_TO, 3}, {proto::CLOSE, 1}},
                {0, 0, 100, 0, 100, 100, 0, 100});
}

std::unique_ptr<ProcessedLine> Convert(const proto::Path& path) {
  return BezierPathConverter(path).CreateProcessedElement(ElementId(5));
}

TEST(BezierPathConverterTest, MalformedPathsGiveNothingWithTheirLine) {
  proto::Path no_colour = Square();
  proto::Path too_many_args = Square();
  too_many_args.set_stroke_rgba(0xff0000ffu);
  too_many_args.clear_segment_type();
  too_many_args.clear_segment_count();
  too_many_args.clear_segment_arg();
  // 20002 is over the cap but even, and with the segments cleared the path would otherwise be a
  // plain polyline, so only the cap can refuse it.
  for (int i = 0; i < 20002; ++i) too_many_args.add_segment_arg(i);
  proto::Path too_many_types = Square();
  // The added types have no counts, yet the size line is expected: the cap is checked before the
  // two lists are compared.
  for (int i = 0; i < 20001; ++i) too_many_types.add_segment_type(proto::LINE_TO);
  proto::Path odd = Square();
  odd.add_segment_arg(1);
  proto::Path mismatch = Square();
  mismatch.add_segment_count(1);
  proto::Path unknown = Square();
  unknown.set_segment_type(1, proto::UNKNOWN_SEGMENT);
  // The segments ask for five points and the arguments hold three.
  proto::Path short_args = PathOf({{proto::MOVE_TO, 1}, {proto::LINE_TO, 4}}, {0, 0, 1, 1, 2, 2});
  // Closes read no arguments, so the argument check cannot stop this one; the cap on closes must.
  proto::Path endless_close =
      PathOf({{proto::MOVE_TO, 1}, {proto::LINE_TO, 1}, {proto::CLOSE, 0xffffffffu}}, {0, 0, 1, 1});
  proto::Path zero_radius = Square();
  zero_radius.set_stroke_rgba(0xff0000ffu);
  zero_radius.set_radius(0);
  // No radius is set: the case relies on the default being above zero, or it would log the radius
  // error instead.
  proto::Path one_point = PathOf({{proto::MOVE_TO, 1}}, {5, 5});
  one_point.set_stroke_rgba(0xff0000ffu);
  // With a fill colour set, a missing colour cannot be the reason for the null result.
  for (proto::Path* p : {&too_many_types, &odd, &mismatch, &unknown, &short_args, &endless_close}) {
    p->set_fill_rgba(0x00ff00ffu);
  }
  struct Case {
    const char* name;
    proto::Path path;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no colour", no_colour, {"Path proto did not specify anything to add."}},
      {"no arguments", proto::Path(), {"Path proto did not specify anything to add."}},
      {"20002 arguments", too_many_args, {"Invalid path: suspiciously large"}},
      {"20001 segment types", too_many_types, {"Invalid path: suspiciously large"}},
      {"odd", odd, {"Invalid path: Odd number of segment arguments."}},
      {"mismatch", mismatch, {"Invalid path: Segment types size does not match segment counts size"}},
      {"unknown", unknown, {"Invalid path: Unknown path segment type"}},
      {"short", short_args, {"args_index goes out of bounds."}},
      {"endless close", endless_close, {"Invalid path: suspiciously large"}},
      {"radius", zero_radius, {"Illegal radius"}},
      {"one point", one_point, {"Attempted to stroke with <2 vertices", "Degenerate path"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case keeps one case's lines out of the next.
    ReportCapture capture;
    EXPECT_EQ(Convert(c.path), nullptr);
    // Compares the whole list, so an extra line fails the case as much as a missing one.
    EXPECT_EQ(capture.TakeTexts(), c.lines);
  }
}

TEST(BezierPathConverterTest, NaNGivesNothingSilentlyAndInfinityIsClamped) {
  ReportCapture capture;
  proto::Path nan = Square();
  nan.set_fill_rgba(0xffffffffu);
  // Argument 3 is the y of the second point.
  nan.set_segment_arg(3, std::nan(""));
  EXPECT_EQ(Convert(nan), nullptr);
  proto::Path leftover = Square();
  leftover.set_fill_rgba(0xffffffffu);
  // Two extra values keep the count even, so the path passes the early checks and fails only at
  // the end, when arguments are left over.
  leftover.add_segment_arg(1);
  leftover.add_segment_arg(1);
  EXPECT_EQ(Convert(leftover), nullptr);
  EXPECT_THAT(capture.TakeTexts(), IsEmpty());

  // With no segments the arguments form a polyline, here of two points.
  proto::Path infinite = PathOf({}, {0, 0, HUGE_VAL, 1});
  Bezier bezier;
  ASSERT_TRUE(PopulateBezierForPath(infinite, &bezier));
  ASSERT_EQ(bezier.subpaths().size(), 1u);
  EXPECT_EQ(bezier.subpaths()[0].back(), glm::vec2(FLT_MAX, 1));
}

TEST(BezierPathConverterTest, TwentyThousandArgumentsAreAccepted) {
  // A move and 3333 cubics: 20000 arguments, some 66000 points.
  std::vector<double> args = {0, 0};
  for (int i = 0; i < 3333; ++i) {
    const double x = 30.0 * i;
    args.insert(args.end(), {x + 10, 0, x + 20, 0, x + 30, 0});
  }
  proto::Path path = PathOf({{proto::MOVE_TO, 1}, {proto::CUBIC_TO, 3333}}, args);
  // Exactly at the cap, 2 + 3333 * 6, which is still accepted because only larger sizes are
  // refused.
  ASSERT_EQ(path.segment_arg_size(), 20000);
  Bezier bezier;
  bezier.set_num_segments(20);
  ASSERT_TRUE(PopulateBezierForPath(path, &bezier));
  // One point for the move and 20 for each cubic make 66661, more than 16 bits can number.
  EXPECT_EQ(bezier.subpaths()[0].size(), 1u + 3333 * 20);
  // Stroked, the line needs more vertices than 16-bit indices reach: it
  // fails instead of wrapping its indices.
  path.set_stroke_rgba(0xff0000ffu);
  ReportCapture capture;
  EXPECT_EQ(Convert(path), nullptr);
  // Only requires that the line is among those logged, as this test does not fix the others.
  EXPECT_THAT(capture.TakeTexts(), ::testing::Contains("Degenerate mesh"));
}

TEST(BezierPathConverterTest, FillWinsOverStrokeAndUsesThePremultipliedFillColour) {
  proto::Path path = Square();
  path.set_fill_rgba(0xff000080u);  // red at alpha 128/255
  path.set_stroke_rgba(0x00ff00ffu);
  const auto line = Convert(path);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->meshes[0]->shader_type, SingleColorShader);
  EXPECT_EQ(line->attributes, ElementAttributes(true, true, false, false));
  const Mesh mesh = line->meshes[0]->ToMesh();
  // Two triangles cover the four corners.
  EXPECT_EQ(mesh.idx.size(), 6u);
  const float a = 128.0f / 255;
  // Premultiplying full red by the alpha leaves red equal to the alpha, about 0.502.
  EXPECT_FLOAT_EQ(line->meshes[0]->color.r, a);
  EXPECT_FLOAT_EQ(line->meshes[0]->color.g, 0);
  EXPECT_FLOAT_EQ(line->meshes[0]->color.a, a);
}

TEST(BezierPathConverterTest, StrokedSubpathsOfOnePointAreSkipped) {
  // The repeated move starts a second subpath at (10, 10), leaving (0, 0) alone in the first. The
  // two lines then extend the second.
  proto::Path path =
      PathOf({{proto::MOVE_TO, 2}, {proto::LINE_TO, 2}}, {0, 0, 10, 10, 60, 10, 110, 10});
  path.set_stroke_rgba(0x0000ffffu);
  path.set_radius(4);
  path.set_end_cap(proto::SQUARE);
  ReportCapture capture;
  const auto line = Convert(path);
  ASSERT_NE(line, nullptr);
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("Attempted to stroke with <2 vertices"));
  EXPECT_EQ(line->meshes[0]->shader_type, SingleColorShader);
  EXPECT_FLOAT_EQ(line->meshes[0]->color.b, 1);
  const Mesh mesh = line->meshes[0]->ToMesh();
  // Starts inside out, so the first vertex sets both corners.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const vertex& v : mesh.verts) {
    // The mesh stores positions in its own coordinates; the object matrix takes them back to those
    // of the path.
    const glm::vec4 w = mesh.object_matrix * glm::vec4(v.position, 0, 1);
    lo = glm::min(lo, glm::vec2(w));
    hi = glm::max(hi, glm::vec2(w));
  }
  // The stroked subpath runs from x 10 to 110 with radius 4.
  EXPECT_NEAR(lo.y, 6, 0.5);
  EXPECT_NEAR(hi.y, 14, 0.5);
  // The x bounds are one-sided: the caps may reach past the ends, but the stroke must not stop
  // short of them by more than half a unit.
  EXPECT_LT(lo.x, 10.5);
  EXPECT_GT(hi.x, 109.5);
}

}  // namespace
}  // namespace quillora
