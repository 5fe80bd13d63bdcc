// The vertex layouts as GL reads them: small shaders take int16 positions,
// normalised RGBA bytes, float across values and 8-bit road directions from
// the builders' bytes, draw on GLES2, and each frame is compared with a
// coverage mask and colours computed here from the input geometry. Pixels
// within one pixel of an edge are left out.
#include <GLES2/gl2.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gl/egl_test_context.h"
#include "gtest/gtest.h"
#include "jni/vertex_data_builder.h"
#include "map/api/model/tessellator.h"
#include "map/internal/vector/gl/polygon_vertices.h"
#include "map/internal/vector/gl/road_vertices.h"

namespace vzd_map {
namespace {

// The shader text in kToNdc holds the same size as 64.0, so the two have to change together.
constexpr int kSize = 64;

struct Vec {
  double x, y;
};
using Outline = std::vector<Vec>;

// Vertex positions are in pixels: position p lands on the centre of pixel p.
constexpr char kToNdc[] =
    "vec4 ToNdc(vec2 p) { return vec4((p + 0.5) * (2.0 / 64.0) - 1.0, 0.0, 1.0); }\n";

// A compile error is reported as a test failure with the log, but the shader is still returned and
// the test runs on.
GLuint Compile(GLenum type, const std::string& source) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512];
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    ADD_FAILURE() << log;
  }
  return shader;
}

// Leaves the new program in use, so callers only set up attributes and draw. The precision line
// goes in front of each fragment shader because GLSL ES has no default float precision there.
GLuint Program(const std::string& vs, const std::string& fs,
               const std::vector<const char*>& attributes) {
  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, vs));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, "precision mediump float;\n" + fs));
  // Attribute i gets location i, which is why the tests enable 0 and 1 in the order of their name
  // list. A binding takes effect only at the next link, so this has to come before glLinkProgram.
  for (size_t i = 0; i < attributes.size(); ++i) {
    glBindAttribLocation(program, static_cast<GLuint>(i), attributes[i]);
  }
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok);
  glUseProgram(program);
  return program;
}

// Follows a ray from p towards larger x and flips the answer at each edge it crosses.
bool InsideEvenOdd(const Outline& o, Vec p) {
  bool inside = false;
  // Starting j at the last point includes the closing edge, so outlines need not repeat their
  // first point.
  for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
    // Comparing with > on both ends counts a corner shared by two edges consistently. It also
    // skips horizontal edges, so the division below never has a zero divisor.
    if ((o[i].y > p.y) != (o[j].y > p.y) &&
        p.x < (o[j].x - o[i].x) * (p.y - o[i].y) / (o[j].y - o[i].y) + o[i].x) {
      inside = !inside;
    }
  }
  return inside;
}

double SegmentDistance(Vec a, Vec b, Vec p) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // t is the position of the nearest point along the segment, clamped to its ends. A segment of
  // zero length takes t = 0 and measures to that point.
  double t = len2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Edges that lie inside the union of overlapping outlines count too, so pixels along those are
// left out of the comparison as well.
double EdgeDistance(const std::vector<Outline>& shape, Vec p) {
  double d = 1e9;
  for (const Outline& o : shape) {
    for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
      d = std::fmin(d, SegmentDistance(o[j], o[i], p));
    }
  }
  return d;
}

using Rgba = std::array<int, 4>;

class GeometryGlTest : public orv_testing::GlTest {
 protected:
  // The base class goes first because the GL calls below need a current context. The clear to all
  // zeros is what ExpectFrame expects outside a shape.
  void SetUp() override {
    GlTest::SetUp();
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  // Checks every pixel not within one pixel of an edge: inside the shape
  // (union of even-odd outlines) it has colour(x, y), outside it is clear. A
  // negative red from colour() leaves the pixel out.
  void ExpectFrame(const std::vector<Outline>& shape, const std::function<Rgba(Vec)>& colour) {
    // An error left by the drawing calls stops the check here, before a blank frame yields a long
    // list of wrong pixels.
    ASSERT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    const std::vector<uint8_t> pixels = gl_.ReadPixels();
    int inside_count = 0, failures = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const Vec p{static_cast<double>(x), static_cast<double>(y)};
        if (EdgeDistance(shape, p) <= 1.0) continue;
        bool inside = false;
        for (const Outline& o : shape) inside = inside || InsideEvenOdd(o, p);
        const Rgba want = inside ? colour(p) : Rgba{0, 0, 0, 0};
        if (want[0] < 0) continue;
        // Counts only the compared pixels inside the shape; the check after the loops then fails
        // if the shape left hardly anything to compare.
        inside_count += inside;
        const uint8_t* got = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
        for (int c = 0; c < 4; ++c) {
          // A difference of 1 allows for rounding to 8 bits. The counter limits the output to ten
          // messages per frame.
          if (std::abs(got[c] - want[c]) > 1 && failures++ < 10) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": " << int(got[c])
                          << " want " << want[c];
          }
        }
      }
    }
    EXPECT_GT(inside_count, 20);
  }
};

// int16 x, y at 0 and RGBA bytes at 4 of 8-byte coloured vertices.
void DrawColoured(const VertexDataBuilder& b, GLenum mode) {
  Program(std::string("attribute vec2 pos; attribute vec4 colour; varying vec4 c;\n") + kToNdc +
              "void main() { c = colour; gl_Position = ToNdc(pos); }",
          "varying vec4 c; void main() { gl_FragColor = c; }", {"pos", "colour"});
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_SHORT, GL_FALSE, 8, b.data());
  // GL_TRUE scales the bytes 0 .. 255 to 0 .. 1. The positions above use GL_FALSE, so a stored 8
  // reaches the shader as 8.0.
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 8, b.data() + 4);
  glDrawArrays(mode, 0, b.vertex_count());
}

TEST_F(GeometryGlTest, FilledColouredPolygons) {
  // Two triangles around an origin of (100, 100).
  const int32_t coords[] = {108, 108, 150, 108, 108, 150, 160, 160, 160, 120, 120, 160};
  std::vector<int32_t> corners;
  // Without indices the six points are taken in order, three to a triangle.
  ASSERT_TRUE(TriangleCorners(nullptr, 0, 12, &corners));
  VertexDataBuilder b;
  b.Setup(0x62, 0);
  // The colour is given as ARGB and read back as RGBA: 0x80FF2000 becomes FF, 20, 00, 80. The
  // origin turns (108, 108) into pixel (8, 8).
  AddIndexedPolygon(coords, corners, 100, 100, false, 0x80FF2000u, 0, &b, nullptr);
  DrawColoured(b, GL_TRIANGLES);
  ExpectFrame({{{8, 8}, {50, 8}, {8, 50}}, {{60, 60}, {60, 20}, {20, 60}}},
              [](Vec) { return Rgba{0xFF, 0x20, 0x00, 0x80}; });
}

TEST_F(GeometryGlTest, OutlinesAsLines) {
  const int32_t line[] = {10, 20, 50, 20, 50, 54};
  VertexDataBuilder b;
  b.Setup(0x62, 0);
  AddPolygonEdges(line, 3, 0, 0, 0xFF00FF00u, &b);
  // Three points make two edges with two vertices each, as GL_LINES needs. The path is not closed
  // back to its first point.
  ASSERT_EQ(4, b.vertex_count());
  DrawColoured(b, GL_LINES);
  ASSERT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
  const std::vector<uint8_t> pixels = gl_.ReadPixels();
  auto green = [&](int x, int y) { return pixels[(y * kSize + x) * 4 + 1]; };
  // The range stops two pixels short of each end, so the check does not depend on how GL draws
  // line ends and the corner.
  for (int x = 12; x < 48; ++x) EXPECT_EQ(255, green(x, 20)) << x;
  for (int y = 22; y < 52; ++y) EXPECT_EQ(255, green(50, y)) << y;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const Vec p{double(x), double(y)};
      // Pixels further than 1.5 from both segments have to be empty; the margin leaves room for
      // pixels lit beside a line.
      if (SegmentDistance({10, 20}, {50, 20}, p) > 1.5 && SegmentDistance({50, 20}, {50, 54}, p) > 1.5) {
        ASSERT_EQ(0, green(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(GeometryGlTest, ExtrudedPolylineWithJoin) {
  const int32_t coords[] = {8, 8, 40, 8, 40, 40};
  VertexDataBuilder b;
  b.Setup(0x61, 0);
  // The half width of 4 puts the first band at y 4 .. 12 around the line y = 8.
  AddExtrudedPolyline(coords, 3, 4.0f, 0, 0, 1.0f, 0.0f, true, &b);
  Program(std::string("attribute vec2 pos; attribute float across; varying float a;\n") + kToNdc +
              "void main() { a = across; gl_Position = ToNdc(pos); }",
          "varying float a; void main() { gl_FragColor = vec4(a, 0.0, 0.0, 1.0); }",
          {"pos", "across"});
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_SHORT, GL_FALSE, 12, b.data());
  // Each 12-byte vertex holds its position in the first four bytes and the across value as a float
  // at byte 4.
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 12, b.data() + 4);
  glDrawElements(GL_TRIANGLES, b.index_count(), GL_UNSIGNED_SHORT, b.indices().data());
  // Across runs from 0 on the left of the direction of travel to 1 on its
  // right: the first segment's band is y 4 .. 12, across (12 - y) / 8; the
  // second's x 36 .. 44, across (x - 36) / 8; the join fills the outer corner.
  const std::vector<Outline> shape{{{8, 4}, {40, 4}, {40, 12}, {8, 12}},
                                   {{36, 8}, {44, 8}, {44, 40}, {36, 40}},
                                   {{40, 4}, {44, 8}, {40, 8}}};
  ExpectFrame(shape, [](Vec p) {
    double across;
    // This test has to come first, because pixels in the overlap also satisfy both conditions
    // after it.
    if (p.x >= 36 && p.x <= 40 && p.y >= 8 && p.y <= 12) {
      return Rgba{-1, 0, 0, 0};  // both bands overlap: drawing order decides
    } else if (p.x >= 36 && p.y >= 8) {
      across = (p.x - 36) / 8;
    } else if (p.x <= 40 && p.y <= 12) {
      across = (12 - p.y) / 8;
    } else {
      // The join between (40, 4) and (44, 8), both 1, and the pivot (40, 8), 0.5.
      across = 1 + 0.125 * (p.x - 40) - 0.125 * (p.y - 4);
    }
    // Red carries the across value: at (20, 10) it is (12 - 10) / 8 = 0.25, which rounds to 64.
    return Rgba{static_cast<int>(std::lround(across * 255)), 0, 0, 255};
  });
}

TEST_F(GeometryGlTest, StraightCompactRoadWidenedByItsDirection) {
  VertexDataBuilder b;
  b.Setup(0x61, 0);
  // One run whose limit is 2 covers both points of the road.
  const std::vector<RoadRun> runs{{2, 1, 0.0f, 1.0f}};
  AddRoadStrip({{8, 30}, {56, 30}}, runs, 0, 0, RoadLayout::kCompact, 0, nullptr, &b);
  // Directions decode from bytes d / 255 to ((d / 255) - 0.5) / k, k =
  // 1 / (510 √2); the strip is widened by 10 / 255 of the decoded vector.
  Program(std::string("attribute vec2 pos; attribute vec2 dir;\n") + kToNdc +
              "void main() { vec2 v = (dir - 0.5) / 0.0013864839;\n"
              "  gl_Position = ToNdc(pos + v * (10.0 / 255.0)); }",
          "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }", {"pos", "dir"});
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_SHORT, GL_FALSE, 12, b.data());
  // The direction is the two bytes at offset 10 of each 12-byte vertex, scaled to 0 .. 1 so that
  // the shader can subtract the middle, 0.5.
  glVertexAttribPointer(1, 2, GL_UNSIGNED_BYTE, GL_TRUE, 12, b.data() + 10);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, b.vertex_count());
  // The band y 20 .. 40 is 10 pixels on each side of the line y = 30, so the decoded vectors have
  // to be about 255 long.
  ExpectFrame({{{8, 20}, {56, 20}, {56, 40}, {8, 40}}},
              [](Vec) { return Rgba{0, 0, 255, 255}; });
}

// A failed ASSERT only leaves this helper; the calling test goes on to ExpectFrame, where the
// missing drawing shows up too.
void DrawTessellated(const std::vector<int32_t>& points, int32_t loop_end) {
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  const int32_t n = static_cast<int32_t>(points.size() / 2);
  t->SetIntPoints(points.data(), n);
  // Points that the tessellator adds are numbered from n. They are appended right after the n
  // input points below, so the indices fit the joined array without any change.
  t->set_synthetic_base(n);
  ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, loop_end));
  std::vector<int16_t> vertices(points.begin(), points.end());
  vertices.insert(vertices.end(), t->int_synthetic().begin(), t->int_synthetic().end());
  // Copied to 16 bits because the draw call reads GL_UNSIGNED_SHORT.
  const std::vector<uint16_t> indices(t->indices().begin(), t->indices().end());
  Program(std::string("attribute vec2 pos;\n") + kToNdc + "void main() { gl_Position = ToNdc(pos); }",
          "void main() { gl_FragColor = vec4(1.0, 1.0, 0.0, 1.0); }", {"pos"});
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_SHORT, GL_FALSE, 4, vertices.data());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                 indices.data());
}

TEST_F(GeometryGlTest, TessellatedConcavePolygon) {
  // The sixth point repeats the first and is part of the loop. The expected outline leaves it out,
  // since InsideEvenOdd closes outlines itself.
  const std::vector<int32_t> arrow{4, 4, 60, 4, 60, 60, 32, 20, 4, 60, 4, 4};
  DrawTessellated(arrow, 6);
  ExpectFrame({{{4, 4}, {60, 4}, {60, 60}, {32, 20}, {4, 60}}},
              [](Vec) { return Rgba{255, 255, 0, 255}; });
}

TEST_F(GeometryGlTest, TessellatedBowTie) {
  // The diagonals cross at (32, 32), which is not an input point, so an exact fill needs a vertex
  // added by the tessellator. By the even-odd rule the left and right triangles are filled and the
  // top and bottom stay empty.
  const std::vector<int32_t> bow{6, 6, 58, 58, 58, 6, 6, 58};
  DrawTessellated(bow, 4);
  ExpectFrame({{{6, 6}, {58, 58}, {58, 6}, {6, 58}}}, [](Vec) { return Rgba{255, 255, 0, 255}; });
}

}  // namespace
}  // namespace vzd_map
