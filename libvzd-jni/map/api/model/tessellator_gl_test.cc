// The triangles of large loops cut into pieces, drawn as a GPU draws them
// (vertices snapped to a fraction of a pixel, each pixel filled by the
// triangles that hold its centre under the top-left rule): every pixel away
// from the outline is covered exactly once inside the loop by the odd rule
// and not at all outside it. Triangles beside a seam that do not share their
// corners leave pixels uncovered or covered twice along it, which no check
// of the indices alone shows. The views are close ones centred on cut points.
#include <GLES2/gl2.h>
#include <stdint.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "gl/egl_test_context.h"
#include "gtest/gtest.h"
#include "map/api/model/loop_shapes_for_test.h"
#include "map/api/model/tessellator.h"

namespace vzd_map {
namespace {

constexpr int kFrame = 512;
// Pixels a unit in the close views: a cut point rounded to whole units then
// lies within a third of a pixel of the outline, inside the margin below.
constexpr double kCloseScale = 0.67;
constexpr int kCloseViews = 16;
// Pixels whose centre lies within this many pixels of the outline may go
// either way.
constexpr double kMargin = 1;

double Degrees(double d) { return d * M_PI / 180; }

// A loop and its triangles as the tessellator gave them, in doubles.
struct Drawn {
  std::vector<double> xy;         // the loop's points
  std::vector<int32_t> indices;   // three a triangle
  std::vector<double> synthetic;  // the synthetic vertices' x, y
  int32_t base = 0;

  int32_t point_count() const { return static_cast<int32_t>(xy.size() / 2); }
  double X(int32_t i) const { return i < base ? xy[2 * i] : synthetic[2 * (i - base)]; }
  double Y(int32_t i) const { return i < base ? xy[2 * i + 1] : synthetic[2 * (i - base) + 1]; }
};

// A loop's points either as integers or as floats.
struct LoopInput {
  std::vector<int32_t> ints;
  std::vector<float> floats;
};

Drawn Tessellate(const LoopInput& in) {
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  EXPECT_NE(t, nullptr);
  Drawn d;
  if (t == nullptr) return d;
  const bool ints = !in.ints.empty();
  const int32_t n = static_cast<int32_t>((ints ? in.ints.size() : in.floats.size()) / 2);
  if (ints) {
    d.xy.assign(in.ints.begin(), in.ints.end());
    t->SetIntPoints(in.ints.data(), n);
  } else {
    d.xy.assign(in.floats.begin(), in.floats.end());
    t->SetFloatPoints(in.floats.data(), n);
  }
  d.base = n;
  t->set_synthetic_base(n);
  EXPECT_EQ(LoopResult::kAdded, t->AddLoop(0, n));
  d.indices = t->indices();
  if (ints) {
    d.synthetic.assign(t->int_synthetic().begin(), t->int_synthetic().end());
  } else {
    d.synthetic.assign(t->float_synthetic().begin(), t->float_synthetic().end());
  }
  return d;
}

// A square of kFrame pixels centred on (cx, cy) in loop units.
struct View {
  double cx, cy, scale;  // scale: pixels a unit
  double PixelX(double x) const { return (x - cx) * scale + kFrame / 2; }
  double PixelY(double y) const { return (y - cy) * scale + kFrame / 2; }
  double WorldX(double px) const { return cx + (px - kFrame / 2) / scale; }
  double WorldY(double py) const { return cy + (py - kFrame / 2) / scale; }
};

// The loop's edges bucketed by rows of y, for the crossings of a line
// across the loop; and the pixels of a view near its edges.
class Outline {
 public:
  explicit Outline(const std::vector<double>& xy) : xy_(xy), n_(xy.size() / 2) {
    lo_y_ = hi_y_ = xy_[1];
    for (size_t i = 0; i < n_; ++i) lo_y_ = std::min(lo_y_, Y(i)), hi_y_ = std::max(hi_y_, Y(i));
    row_h_ = std::max((hi_y_ - lo_y_) / kRows, 1e-9);
    rows_.assign(kRows, {});
    for (size_t i = 0; i < n_; ++i) {
      const double y0 = Y(i), y1 = Y((i + 1) % n_);
      for (int r = Row(std::min(y0, y1)); r <= Row(std::max(y0, y1)); ++r) {
        rows_[r].push_back(static_cast<uint32_t>(i));
      }
    }
  }

  // Whether the centres of row `py` (pixels) of the view lie inside by the
  // odd rule, one flag a pixel.
  void InsideRow(const View& v, int py, std::vector<uint8_t>* inside) const {
    const double y = v.WorldY(py + 0.5);
    inside->assign(kFrame, 0);
    if (y < lo_y_ || y > hi_y_) return;
    std::vector<double> xs;  // crossings, in pixels
    for (uint32_t i : rows_[Row(y)]) {
      const double ax = X(i), ay = Y(i), bx = X((i + 1) % n_), by = Y((i + 1) % n_);
      if ((ay > y) != (by > y)) xs.push_back(v.PixelX(ax + (y - ay) * (bx - ax) / (by - ay)));
    }
    std::sort(xs.begin(), xs.end());
    size_t k = 0;
    bool in = false;
    for (int px = 0; px < kFrame; ++px) {
      for (; k < xs.size() && xs[k] < px + 0.5; ++k) in = !in;
      (*inside)[px] = in;
    }
  }

  // Marks the pixels of the view whose centre lies within `margin` pixels
  // of an edge: each edge near the view marks the pixels of its rows that
  // are within reach of it.
  void MarkNear(const View& v, double margin, std::vector<uint8_t>* near) const {
    near->assign(kFrame * kFrame, 0);
    for (size_t i = 0; i < n_; ++i) {
      const double ax = v.PixelX(X(i)), ay = v.PixelY(Y(i));
      const double bx = v.PixelX(X((i + 1) % n_)), by = v.PixelY(Y((i + 1) % n_));
      if (std::max(ax, bx) < -margin || std::min(ax, bx) > kFrame + margin ||
          std::max(ay, by) < -margin || std::min(ay, by) > kFrame + margin) {
        continue;
      }
      const int r0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - margin)));
      const int r1 = std::min(kFrame - 1, static_cast<int>(std::ceil(std::max(ay, by) + margin)));
      for (int py = r0; py <= r1; ++py) {
        const double yc = py + 0.5;
        // The part of the edge within `margin` of the row, widened by it.
        double t0 = 0, t1 = 1;
        if (ay != by) {
          t0 = (yc - margin - ay) / (by - ay), t1 = (yc + margin - ay) / (by - ay);
          if (t0 > t1) std::swap(t0, t1);
          t0 = std::max(0.0, t0), t1 = std::min(1.0, t1);
          if (t0 > t1) continue;
        }
        const double xa = ax + t0 * (bx - ax), xb = ax + t1 * (bx - ax);
        const int c0 = std::max(0, static_cast<int>(std::floor(std::min(xa, xb) - margin)));
        const int c1 = std::min(kFrame - 1, static_cast<int>(std::ceil(std::max(xa, xb) + margin)));
        for (int px = c0; px <= c1; ++px) {
          if (SegmentDistance(ax, ay, bx, by, px + 0.5, yc) <= margin) {
            (*near)[py * kFrame + px] = 1;
          }
        }
      }
    }
  }

 private:
  static constexpr int kRows = 4096;
  static double SegmentDistance(double ax, double ay, double bx, double by, double x, double y) {
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 == 0 ? 0 : ((x - ax) * dx + (y - ay) * dy) / len2;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
  }
  double X(size_t i) const { return xy_[2 * i]; }
  double Y(size_t i) const { return xy_[2 * i + 1]; }
  int Row(double y) const {
    const double r = std::floor((y - lo_y_) / row_h_);
    return static_cast<int>(std::min<double>(kRows - 1, std::max<double>(0, r)));
  }

  const std::vector<double>& xy_;
  size_t n_;
  double lo_y_, hi_y_, row_h_ = 1;
  std::vector<std::vector<uint32_t>> rows_;
};

// Draws triangles into an RGBA8 texture with additive blending, each adding
// one to red, so that a pixel's red is the number of triangles covering it.
class CoverageRenderer {
 public:
  bool Init() {
    if (!gl_.Create(8, 8, 0)) return Fail(gl_.error());
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kFrame, kFrame, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      return Fail("incomplete framebuffer");
    }
    program_ = glCreateProgram();
    if (!Attach(GL_VERTEX_SHADER,
                "attribute vec2 a_position;\n"
                "void main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n") ||
        !Attach(GL_FRAGMENT_SHADER,
                "precision mediump float;\n"
                "void main() { gl_FragColor = vec4(1.0 / 255.0, 0.0, 0.0, 0.0); }\n")) {
      return false;
    }
    glBindAttribLocation(program_, 0, "a_position");
    glLinkProgram(program_);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) return Fail("program link");
    glUseProgram(program_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glViewport(0, 0, kFrame, kFrame);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    return glGetError() == GL_NO_ERROR || Fail("GL setup");
  }

  // The number of triangles covering each pixel, bottom row first. The
  // corners are placed relative to the view's centre in doubles, so that
  // only the last step to clip coordinates rounds to float.
  std::vector<uint8_t> Draw(const Drawn& d, const View& v) {
    std::vector<float> clip;
    const double lo = -kMargin, hi = kFrame + kMargin;
    for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
      double px[3], py[3];
      for (int k = 0; k < 3; ++k) {
        px[k] = v.PixelX(d.X(d.indices[t + k]));
        py[k] = v.PixelY(d.Y(d.indices[t + k]));
      }
      if (std::max({px[0], px[1], px[2]}) < lo || std::min({px[0], px[1], px[2]}) > hi ||
          std::max({py[0], py[1], py[2]}) < lo || std::min({py[0], py[1], py[2]}) > hi) {
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        clip.push_back(static_cast<float>((px[k] - kFrame / 2) / (kFrame / 2)));
        clip.push_back(static_cast<float>((py[k] - kFrame / 2) / (kFrame / 2)));
      }
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBufferData(GL_ARRAY_BUFFER, clip.size() * sizeof(float), clip.data(), GL_STREAM_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(clip.size() / 2));
    std::vector<uint8_t> rgba(kFrame * kFrame * 4);
    glReadPixels(0, 0, kFrame, kFrame, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    EXPECT_EQ(GLenum{GL_NO_ERROR}, glGetError());
    std::vector<uint8_t> count(kFrame * kFrame);
    for (size_t i = 0; i < count.size(); ++i) count[i] = rgba[4 * i];
    return count;
  }

  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& what) {
    error_ = what;
    return false;
  }
  bool Attach(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) return Fail("shader compile");
    glAttachShader(program_, shader);
    glDeleteShader(shader);
    return true;
  }

  orv_testing::EglTestContext gl_;
  GLuint texture_ = 0, fbo_ = 0, program_ = 0, buffer_ = 0;
  std::string error_;
};

// What the pixels of some views showed.
struct Coverage {
  int64_t inside = 0, outside = 0;  // pixels checked
  int64_t failed = 0;
  // Of them: inside but uncovered, inside and covered more than once,
  // outside but covered.
  int64_t gaps = 0, overlaps = 0, spills = 0;
  // Pixels drawn wrong only because snapping flipped a sliver: the
  // triangles themselves cover their centre as they should.
  int64_t snapped = 0;
  int failed_views = 0;
  std::string first_failures;  // the first few, with where they are
};

constexpr int kReportedFailures = 8;

// The triangles that reach into a view, as offsets into the indices.
std::vector<size_t> TrianglesIn(const Drawn& d, const View& v) {
  const double x0 = v.WorldX(0), x1 = v.WorldX(kFrame), y0 = v.WorldY(0), y1 = v.WorldY(kFrame);
  std::vector<size_t> out;
  for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
    const int32_t a = d.indices[t], b = d.indices[t + 1], c = d.indices[t + 2];
    if (std::max({d.X(a), d.X(b), d.X(c)}) < x0 || std::min({d.X(a), d.X(b), d.X(c)}) > x1 ||
        std::max({d.Y(a), d.Y(b), d.Y(c)}) < y0 || std::min({d.Y(a), d.Y(b), d.Y(c)}) > y1) {
      continue;
    }
    out.push_back(t);
  }
  return out;
}

// How many of the triangles, unsnapped, hold (x, y) strictly inside: tells
// a fault of the triangles from one of snapping their corners.
int ExactCover(const Drawn& d, const std::vector<size_t>& triangles, double x, double y) {
  int n = 0;
  for (size_t t : triangles) {
    double o[3];
    for (int k = 0; k < 3; ++k) {
      const int32_t a = d.indices[t + k], b = d.indices[t + (k + 1) % 3];
      o[k] = (d.X(b) - d.X(a)) * (y - d.Y(a)) - (d.Y(b) - d.Y(a)) * (x - d.X(a));
    }
    n += (o[0] > 0 && o[1] > 0 && o[2] > 0) || (o[0] < 0 && o[1] < 0 && o[2] < 0);
  }
  return n;
}

void CheckView(const Drawn& d, const Outline& outline, const View& v, int view_number,
               const std::vector<uint8_t>& count, Coverage* c) {
  std::vector<uint8_t> near, inside;
  outline.MarkNear(v, kMargin, &near);
  const std::vector<size_t> in_view = TrianglesIn(d, v);
  const int64_t failed_before = c->failed;
  for (int py = 0; py < kFrame; ++py) {
    outline.InsideRow(v, py, &inside);
    for (int px = 0; px < kFrame; ++px) {
      if (near[py * kFrame + px]) continue;
      const int want = inside[px];
      const int got = count[py * kFrame + px];
      (want ? c->inside : c->outside)++;
      if (got == want) continue;
      const double x = v.WorldX(px + 0.5), y = v.WorldY(py + 0.5);
      const int exact = ExactCover(d, in_view, x, y);
      if (exact == want) {
        ++c->snapped;
        continue;
      }
      (!want ? c->spills : got == 0 ? c->gaps : c->overlaps)++;
      if (c->failed++ < kReportedFailures) {
        std::ostringstream s;
        s.precision(10);
        s << "  view " << view_number << " pixel (" << px << ", " << py << ") at (" << x << ", "
          << y << "): covered " << got << " times (unsnapped " << exact << "), "
          << (want ? "inside" : "outside") << "\n";
        c->first_failures += s.str();
      }
    }
  }
  c->failed_views += c->failed > failed_before;
}

// Close views centred on synthetic vertices taken evenly, where the seams
// are. Zoomed out to the whole loop, a 1/256-pixel snap moves a corner by
// thousands of units and flips long thin triangles, whole loops' as much as
// cut ones': that is the drawing's precision, not the triangles'.
std::vector<View> ViewsOf(const Drawn& d) {
  std::vector<View> views;
  const size_t made = d.synthetic.size() / 2;
  for (int k = 0; k < kCloseViews && made > 0; ++k) {
    const size_t s = (2 * k + 1) * made / (2 * kCloseViews);
    views.push_back({d.synthetic[2 * s], d.synthetic[2 * s + 1], kCloseScale});
  }
  return views;
}

Coverage DrawAndCheck(CoverageRenderer* r, const Drawn& d, const std::vector<View>& views) {
  const Outline outline(d.xy);
  Coverage c;
  for (size_t i = 0; i < views.size(); ++i) {
    CheckView(d, outline, views[i], static_cast<int>(i), r->Draw(d, views[i]), &c);
  }
  return c;
}

struct LargeLoop {
  const char* name;
  std::function<LoopInput()> make;
};
void PrintTo(const LargeLoop& loop, std::ostream* os) { *os << loop.name; }

std::vector<double> Doubles(const std::vector<int32_t>& xy) { return {xy.begin(), xy.end()}; }

LoopInput Ints(std::vector<int32_t> xy) { return {std::move(xy), {}}; }

LoopInput Circle(int n, double radius) {
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) {
    xy.push_back(radius * std::cos(2 * M_PI * i / n));
    xy.push_back(radius * std::sin(2 * M_PI * i / n));
  }
  return Ints(loop_shapes::Rounded(xy));
}

// The smooth star turned, a seventh of its size in floats: points off the
// whole units, and cut points rounded to floats.
LoopInput FloatStar() {
  const std::vector<double> star = Doubles(loop_shapes::SmoothStar(200000));
  LoopInput in;
  for (int32_t v : loop_shapes::Rounded(star, Degrees(41))) in.floats.push_back(v / 7.0f);
  return in;
}

const LargeLoop kLargeLoops[] = {
    {"SmoothStarTurned17Degrees",
     [] {
       return Ints(loop_shapes::Rounded(Doubles(loop_shapes::SmoothStar(200000)), Degrees(17)));
     }},
    {"Snowflake8", [] { return Ints(loop_shapes::Snowflake(8)); }},
    {"CircleOf2To18Points", [] { return Circle(1 << 18, 1e6); }},
    {"Comb100002Turned63Degrees", [] { return Ints(loop_shapes::Comb(100002, Degrees(63))); }},
    {"FloatSmoothStar", FloatStar},
};

class GlCoverageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(renderer_.Init()) << renderer_.error(); }
  CoverageRenderer renderer_;
};

class TessellatorGlTest : public GlCoverageTest, public ::testing::WithParamInterface<LargeLoop> {};

std::string Describe(const Coverage& c, size_t views) {
  std::ostringstream s;
  s << c.failed << " pixels in " << c.failed_views << " of " << views
    << " views covered wrongly: " << c.gaps << " uncovered, " << c.overlaps
    << " covered more than once inside, " << c.spills << " covered outside (" << c.inside
    << " inside and " << c.outside << " outside checked; " << c.snapped
    << " more drawn wrong by snapping only); the first:\n"
    << c.first_failures;
  return s.str();
}

TEST_P(TessellatorGlTest, CutLoopCoversItsInteriorOncePixelByPixel) {
  const Drawn d = Tessellate(GetParam().make());
  ASSERT_FALSE(d.indices.empty());
  ASSERT_EQ(0u, d.indices.size() % 3);
  const int32_t made = static_cast<int32_t>(d.synthetic.size() / 2);
  ASSERT_GT(made, 0) << "the loop was not cut";
  for (int32_t i : d.indices) {
    ASSERT_TRUE((i >= 0 && i < d.point_count()) || (i >= d.base && i < d.base + made)) << i;
  }
  const std::vector<View> close = ViewsOf(d);
  const Coverage c = DrawAndCheck(&renderer_, d, close);
  EXPECT_EQ(0, c.failed) << "close to " << kCloseViews << " of the " << made
                         << " synthetic vertices: " << Describe(c, close.size());
  EXPECT_GT(c.inside, 100000);
  EXPECT_GT(c.outside, 100000);
}

// The checker sees a triangle dropped beside a cut point, and a cut point
// moved by two units in one triangle only, as a T-junction would leave it:
// pixels uncovered or covered twice, whichever way it moves.
TEST_F(GlCoverageTest, SeesFaultsBesideACutPoint) {
  const Drawn d = Tessellate(Ints(loop_shapes::SmoothStar(30000)));
  const int32_t made = static_cast<int32_t>(d.synthetic.size() / 2);
  ASSERT_GT(made, 0) << "the loop was not cut";
  const int32_t s = made / 2;
  const std::vector<View> view{{d.synthetic[2 * s], d.synthetic[2 * s + 1], kCloseScale}};
  const Coverage as_cut = DrawAndCheck(&renderer_, d, view);
  ASSERT_EQ(0, as_cut.failed) << "wrong before any fault was made: " << Describe(as_cut, 1);
  size_t largest = d.indices.size();
  double largest_area = 0;
  for (size_t t = 0; t < d.indices.size(); t += 3) {
    const int32_t a = d.indices[t], b = d.indices[t + 1], c = d.indices[t + 2];
    if (a != d.base + s && b != d.base + s && c != d.base + s) continue;
    const double area =
        std::fabs((d.X(b) - d.X(a)) * (d.Y(c) - d.Y(a)) - (d.X(c) - d.X(a)) * (d.Y(b) - d.Y(a)));
    if (area > largest_area) largest = t, largest_area = area;
  }
  ASSERT_LT(largest, d.indices.size());
  Drawn dropped = d;
  dropped.indices.erase(dropped.indices.begin() + largest, dropped.indices.begin() + largest + 3);
  const Coverage c = DrawAndCheck(&renderer_, dropped, view);
  EXPECT_GT(c.gaps, 0) << Describe(c, 1);
  for (const std::array<double, 2> by : {std::array<double, 2>{2, 2}, {2, -2}, {-2, 2}, {-2, -2}}) {
    Drawn moved = d;
    moved.synthetic.insert(moved.synthetic.end(),
                           {d.synthetic[2 * s] + by[0], d.synthetic[2 * s + 1] + by[1]});
    for (int k = 0; k < 3; ++k) {
      if (moved.indices[largest + k] == d.base + s) moved.indices[largest + k] = d.base + made;
    }
    const Coverage m = DrawAndCheck(&renderer_, moved, view);
    EXPECT_GT(m.gaps + m.overlaps, 0) << by[0] << ", " << by[1] << ": " << Describe(m, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(LargeLoops, TessellatorGlTest, ::testing::ValuesIn(kLargeLoops),
                         [](const ::testing::TestParamInfo<LargeLoop>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace vzd_map
