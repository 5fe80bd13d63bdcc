// Loops tessellated whole give what the GLU sweep gives them alone; larger or
// costlier loops, cut into pieces, cover exactly their interior by the odd
// rule; loops that no cuts make cheap enough are refused.
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "jni/refusal_log_for_test.h"
#include "map/api/model/cut_checks_for_test.h"
#include "map/api/model/loop_pieces.h"
#include "map/api/model/loop_shapes_for_test.h"
#include "map/api/model/pieces_checks_for_test.h"
#include "map/api/model/sweep_work.h"
#include "map/api/model/tessellator.h"

namespace vzd_map {
namespace {

using loop_shapes::Comb;
using loop_shapes::FigureEight;
using loop_shapes::Pentagram;
using loop_shapes::SmoothStar;
using loop_shapes::Snowflake;
using loop_shapes::StarPolygon;

struct Tessellation {
  std::vector<int32_t> indices;
  std::vector<int32_t> synthetic;
  bool operator==(const Tessellation& o) const {
    return indices == o.indices && synthetic == o.synthetic;
  }
};

// The loop through all of `xy` handed to GLU alone as one contour, its
// intersections numbered from `base` and kept as truncated integers.
class WholeLoop {
 public:
  static Tessellation Of(const std::vector<int32_t>& xy, int32_t base) {
    WholeLoop w(base);
    for (size_t i = 0; i < xy.size(); i += 2) w.records_.push_back({double(xy[i]), double(xy[i + 1]), 0});
    if (w.records_.front() == w.records_.back()) w.records_.pop_back();
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(&IgnoreFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessNormal(tess, 0, 0, 1);
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessBeginPolygon(tess, &w);
    gluTessBeginContour(tess);
    for (auto& r : w.records_) gluTessVertex(tess, r.data(), &r);
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return w.out_;
  }

 private:
  using Record = std::array<double, 3>;
  explicit WholeLoop(int32_t base) : base_(base) {}
  static void GLAPIENTRY IgnoreFlag(GLboolean) {}
  static void GLAPIENTRY OnVertex(void* data, void* polygon) {
    WholeLoop* w = static_cast<WholeLoop*>(polygon);
    const Record* r = static_cast<const Record*>(data);
    if (r >= w->records_.data() && r < w->records_.data() + w->records_.size()) {
      w->out_.indices.push_back(static_cast<int32_t>(r - w->records_.data()));
    } else {
      w->out_.indices.push_back(w->created_.at(data));
    }
  }
  static void GLAPIENTRY OnCombine(GLdouble c[3], void*[4], GLfloat[4], void** out,
                                   void* polygon) {
    WholeLoop* w = static_cast<WholeLoop*>(polygon);
    w->made_.push_back(std::make_unique<Record>(Record{c[0], c[1], c[2]}));
    w->created_[w->made_.back().get()] = w->base_ + static_cast<int32_t>(w->created_.size());
    w->out_.synthetic.push_back(static_cast<int32_t>(std::trunc(c[0])));
    w->out_.synthetic.push_back(static_cast<int32_t>(std::trunc(c[1])));
    *out = w->made_.back().get();
  }

  int32_t base_;
  std::vector<Record> records_;
  std::map<const void*, int32_t> created_;
  std::vector<std::unique_ptr<Record>> made_;
  Tessellation out_;
};

Tessellation Tessellate(const std::vector<int32_t>& xy, int32_t base, LoopResult* result) {
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  t->SetIntPoints(xy.data(), n);
  t->set_synthetic_base(base);
  *result = t->AddLoop(0, n);
  return {t->indices(), t->int_synthetic()};
}

SweepWork WorkOf(const std::vector<int32_t>& xy) {
  std::vector<LoopPoint> loop;
  for (size_t i = 0; i < xy.size(); i += 2) loop.push_back({double(xy[i]), double(xy[i + 1]), 0});
  return CountSweepWork(loop, Tessellator::kMaxWholeSweepSteps, Tessellator::kMaxLoopCrossings);
}

// The loop's points, for cut_checks::LoopIndex.
std::vector<cut_checks::Point2> Points2(const std::vector<int32_t>& xy) {
  std::vector<cut_checks::Point2> out;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) out.push_back({double(xy[i]), double(xy[i + 1])});
  return out;
}

// Checks a cut loop's triangles against the loop: they name only its points
// and the synthetic vertices after the base; for simple loops they add up to
// its area; and sampled points away from its edges lie in one triangle when
// inside it by the odd rule, else in none.
void ExpectCoversTheLoop(const std::vector<int32_t>& xy, const Tessellation& got, int32_t base,
                         bool simple, int samples) {
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  const int32_t made = static_cast<int32_t>(got.synthetic.size() / 2);
  const cut_checks::LoopIndex loop(Points2(xy));
  ASSERT_FALSE(got.indices.empty());
  ASSERT_EQ(0u, got.indices.size() % 3);
  for (int32_t i : got.indices) {
    ASSERT_TRUE((i >= 0 && i < n) || (i >= base && i < base + made)) << i;
  }
  auto x = [&](int32_t i) -> double { return i < n ? xy[2 * i] : got.synthetic[2 * (i - base)]; };
  auto y = [&](int32_t i) -> double {
    return i < n ? xy[2 * i + 1] : got.synthetic[2 * (i - base) + 1];
  };
  double lo_x = 1e300, lo_y = 1e300, hi_x = -1e300, hi_y = -1e300;
  for (int32_t i = 0; i < n; ++i) {
    lo_x = std::min(lo_x, x(i)), hi_x = std::max(hi_x, x(i));
    lo_y = std::min(lo_y, y(i)), hi_y = std::max(hi_y, y(i));
  }
  if (simple) {
    double loop_area = 0, triangle_area = 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t j = (i + 1) % n;
      loop_area += x(i) * y(j) - x(j) * y(i);
    }
    for (size_t t = 0; t < got.indices.size(); t += 3) {
      const int32_t a = got.indices[t], b = got.indices[t + 1], c = got.indices[t + 2];
      triangle_area += std::fabs((x(b) - x(a)) * (y(c) - y(a)) - (x(c) - x(a)) * (y(b) - y(a)));
    }
    EXPECT_NEAR(std::fabs(loop_area), triangle_area, 1e-6 * std::fabs(loop_area));
  }
  // Triangles by the cells of a grid over the loop's bounds.
  constexpr int kCells = 128;
  const double cw = (hi_x - lo_x) / kCells, ch = (hi_y - lo_y) / kCells;
  auto cell = [&](double v, double lo, double size) {
    return std::min(kCells - 1, std::max(0, static_cast<int>((v - lo) / size)));
  };
  std::vector<std::vector<size_t>> grid(kCells * kCells);
  for (size_t t = 0; t < got.indices.size(); t += 3) {
    double tx[3], ty[3];
    for (int k = 0; k < 3; ++k) tx[k] = x(got.indices[t + k]), ty[k] = y(got.indices[t + k]);
    const int x0 = cell(std::min({tx[0], tx[1], tx[2]}), lo_x, cw);
    const int x1 = cell(std::max({tx[0], tx[1], tx[2]}), lo_x, cw);
    const int y0 = cell(std::min({ty[0], ty[1], ty[2]}), lo_y, ch);
    const int y1 = cell(std::max({ty[0], ty[1], ty[2]}), lo_y, ch);
    for (int cx = x0; cx <= x1; ++cx) {
      for (int cy = y0; cy <= y1; ++cy) grid[cy * kCells + cx].push_back(t);
    }
  }
  // Half the points anywhere in the bounds, half near the loop's points,
  // where thin shapes have their inside.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> ux(lo_x, hi_x), uy(lo_y, hi_y), near(-1500, 1500);
  std::uniform_int_distribution<int32_t> point(0, n - 1);
  int inside_samples = 0, checked = 0;
  for (int s = 0; s < samples; ++s) {
    const int32_t p = point(rng);
    const double px = s % 2 ? ux(rng) : x(p) + near(rng);
    const double py = s % 2 ? uy(rng) : y(p) + near(rng);
    // Synthetic vertices are truncated to whole units.
    if (loop.DistanceWithin(px, py, 4) < 4) continue;
    const bool inside = loop.OddInside(px, py);
    int containing = 0;
    for (size_t t : grid[cell(py, lo_y, ch) * kCells + cell(px, lo_x, cw)]) {
      double o[3];
      for (int k = 0; k < 3; ++k) {
        const int32_t a = got.indices[t + k], b = got.indices[t + (k + 1) % 3];
        o[k] = (x(b) - x(a)) * (py - y(a)) - (y(b) - y(a)) * (px - x(a));
      }
      containing += (o[0] > 0 && o[1] > 0 && o[2] > 0) || (o[0] < 0 && o[1] < 0 && o[2] < 0);
    }
    ++checked;
    inside_samples += inside;
    ASSERT_EQ(inside ? 1 : 0, containing) << "at " << px << ", " << py;
  }
  EXPECT_GE(inside_samples, 5);
  EXPECT_LE(inside_samples, checked - 5);
}

TEST(TessellatorPiecesTest, LoopsTessellatedWholeGiveWhatTheSweepGivesThemAlone) {
  // Loops within the whole-loop budgets, up to them.
  struct Case {
    const char* name;
    std::vector<int32_t> xy;
  } cases[] = {
      {"snowflake of 3072 points", Snowflake(5)},
      {"snowflake of 3072 points, turned", Snowflake(5, 0.3)},
      {"smooth star of 20000 points (the largest whole loop)", SmoothStar(20000)},
      {"comb of 5790 points (at the face work's budget)", Comb(5790)},
      {"figure eight of 20000 points", FigureEight(20000)},
      {"pentagram of 20000 points", Pentagram(20000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t base = static_cast<int32_t>(c.xy.size() / 2) + 5;
    LoopResult result;
    const Tessellation got = Tessellate(c.xy, base, &result);
    ASSERT_EQ(LoopResult::kAdded, result);
    EXPECT_TRUE(WholeLoop::Of(c.xy, base) == got);
  }
}

TEST(TessellatorPiecesTest, LoopsBeyondTheWholeLoopPointsAreCut) {
  const std::vector<int32_t> whole = SmoothStar(Tessellator::kMaxWholeLoopPoints);
  const std::vector<int32_t> cut = SmoothStar(Tessellator::kMaxWholeLoopPoints + 1);
  LoopResult result;
  const int32_t base = 1 << 20;
  EXPECT_TRUE(WholeLoop::Of(whole, base) == Tessellate(whole, base, &result));
  // The sweep alone makes no vertex in either; cut, the larger one has them.
  EXPECT_TRUE(WholeLoop::Of(cut, base).synthetic.empty());
  const Tessellation pieces = Tessellate(cut, base, &result);
  ASSERT_EQ(LoopResult::kAdded, result);
  EXPECT_FALSE(pieces.synthetic.empty());
  ExpectCoversTheLoop(cut, pieces, base, true, 400);
}

// Of the loops family(k) for k in lo .. hi, the largest within the
// whole-loop face work and the next past it: the first is tessellated
// whole, as the sweep alone does it, and the second is cut, its cut points
// synthetic vertices beside those the sweep makes at its crossings, and
// covers its interior.
template <typename Family>
void ExpectWholeUpToTheFaceWorkThenCut(const Family& family, int lo, int hi, bool simple) {
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (FaceWork(WorkOf(family(mid))) <= Tessellator::kMaxWholeFaceWork ? lo : hi) = mid;
  }
  const std::vector<int32_t> largest = family(lo);
  const std::vector<int32_t> next = family(hi);
  const SweepWork within = WorkOf(largest);
  const SweepWork work = WorkOf(next);
  ASSERT_LE(FaceWork(within), Tessellator::kMaxWholeFaceWork);
  ASSERT_GT(FaceWork(work), Tessellator::kMaxWholeFaceWork);
  ASSERT_LE(within.steps, Tessellator::kMaxWholeSweepSteps);
  ASSERT_LE(largest.size() / 2, static_cast<size_t>(Tessellator::kMaxWholeLoopPoints));
  const int32_t base = 1 << 20;
  LoopResult result;
  EXPECT_TRUE(WholeLoop::Of(largest, base) == Tessellate(largest, base, &result));
  EXPECT_EQ(LoopResult::kAdded, result);
  const Tessellation pieces = Tessellate(next, base, &result);
  ASSERT_EQ(LoopResult::kAdded, result);
  // The sweep alone makes a vertex at each crossing; cut, the loop has
  // those and its cut points.
  EXPECT_GT(pieces.synthetic.size(), WholeLoop::Of(next, base).synthetic.size());
  ExpectCoversTheLoop(next, pieces, base, simple, 1500);
}

TEST(TessellatorPiecesTest, LoopsBeyondTheFaceWorkAreCut) {
  // A comb at 45 degrees splits a face of nearly all its points at every
  // tooth (k teeth).
  ExpectWholeUpToTheFaceWorkThenCut([](int k) { return Comb(4 * k + 2, M_PI / 4); }, 1000, 5000,
                                    true);
}

TEST(TessellatorPiecesTest, CrossingLoopsBeyondTheFaceWorkAreCut) {
  // At every crossing the sweep walks a face's ring too: loops of 8,000
  // points wound twice round, crossing themselves 2 k + 1 times, are cut
  // past the face work though their turns alone would keep them whole.
  auto wound = [](int k) { return loop_shapes::WoundTwice(8000, 2 * k + 1); };
  const SweepWork work = WorkOf(wound(1000));
  ASSERT_GT(FaceWork(work), Tessellator::kMaxWholeFaceWork);
  ASSERT_LE(work.turns * work.points, Tessellator::kMaxWholeFaceWork);
  ExpectWholeUpToTheFaceWorkThenCut(wound, 100, 1000, false);
}

TEST(TessellatorPiecesTest, CutLoopsCoverExactlyTheirInterior) {
  struct Case {
    const char* name;
    std::vector<int32_t> xy;
    bool simple;
  } cases[] = {
      {"snowflake of 49152 points", Snowflake(7), true},
      {"snowflake of 196608 points", Snowflake(8), true},
      {"smooth star of 50000 points", SmoothStar(50000), true},
      {"smooth star of 200000 points", SmoothStar(200000), true},
      {"comb of 100002 points", Comb(100002), true},
      {"comb of 262138 points turned by 45 degrees", Comb(262138, M_PI / 4), true},
      {"zigzag of 2^18 points turned by 0.3 radians", loop_shapes::Zigzag(1 << 18, 0.3), true},
      {"figure eight of 200000 points", FigureEight(200000), false},
      {"pentagram of 200000 points", Pentagram(200000), false},
      // 60,000 crossings, each of them a face walk over all the points: 33 s
      // whole.
      {"star polygon {10000/7}", StarPolygon(10000, 7), false},
      {"star polygon {2000/33}, its sides across a tenth of the circle", StarPolygon(2000, 33),
       false},
  };
  TakeRefusals();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t base = static_cast<int32_t>(c.xy.size() / 2);
    LoopResult result;
    const Tessellation got = Tessellate(c.xy, base, &result);
    ASSERT_EQ(LoopResult::kAdded, result);
    ExpectCoversTheLoop(c.xy, got, base, c.simple, 300);
  }
  EXPECT_TRUE(TakeRefusals().empty());
}

// A loop's triangles as read back: their corners' coordinates, from the
// loop's points and the synthetic vertices after the base.
template <typename T>
cut_checks::Triangles TrianglesOf(const std::vector<T>& xy, const std::vector<int32_t>& indices,
                                  const std::vector<T>& synthetic, int32_t base) {
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  cut_checks::Triangles out;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    std::array<cut_checks::Point2, 3> c;
    for (int k = 0; k < 3; ++k) {
      const int32_t i = indices[t + k];
      const T* p = i < n ? &xy[2 * i] : &synthetic.at(2 * static_cast<size_t>(i - base));
      c[k] = {double(p[0]), double(p[1])};
    }
    out.corners.push_back(c);
  }
  return out;
}

// The places to look beside: the cut points, and points along the seams
// between them (pieces' edges that lie on no loop edge).
std::vector<cut_checks::Point2> CutPlaces(const std::vector<LoopPoint>& loop, CutRounding rounding,
                                          size_t most) {
  const LoopPieces pieces = CutLoop(loop, Tessellator::kMaxPiecePoints, rounding);
  std::vector<cut_checks::Point2> places;
  const size_t stride = cut_checks::Stride(pieces.cut_points.size(), most);
  for (size_t k = 0; k < pieces.cut_points.size(); k += stride) {
    places.push_back({pieces.cut_points[k][0], pieces.cut_points[k][1]});
  }
  size_t seam_edges = 0;
  for (const pieces_checks::PlacedEdge& e : pieces_checks::PlacedEdges(loop, pieces)) {
    if (!e.seam || seam_edges++ % stride != 0) continue;
    for (double f : {0.25, 0.5, 0.75}) {
      places.push_back({e.place[0] + f * (e.place[2] - e.place[0]),
                        e.place[1] + f * (e.place[3] - e.place[1])});
    }
  }
  EXPECT_GT(seam_edges, 0u);
  return places;
}

TEST(TessellatorPiecesTest, CutLoopsFitTogetherBesideTheirSeams) {
  // Triangles beside a seam share their corners with those across it, and
  // points beside every cut point and along the seams are covered once
  // inside the loop, and not at all outside, up to the outline's rounding.
  struct Case {
    const char* name;
    std::vector<int32_t> xy;
    bool floats;  // the coordinates divided by 1000, as floats
    bool crossing;
  } cases[] = {
      {"snowflake of 196608 points", Snowflake(8), false, false},
      {"circle of 2^18 points", loop_shapes::Rounded([] {
         std::vector<double> p;
         for (int i = 0; i < (1 << 18); ++i) {
           p.push_back(1e6 * std::cos(2 * M_PI * i / (1 << 18)));
           p.push_back(1e6 * std::sin(2 * M_PI * i / (1 << 18)));
         }
         return p;
       }()),
       false, false},
      {"smooth star of 200000 points turned by 17 degrees", [] {
         const std::vector<int32_t> star = SmoothStar(200000);
         return loop_shapes::Rounded(std::vector<double>(star.begin(), star.end()), 17 * M_PI / 180);
       }(),
       false, false},
      {"comb of 100002 points turned by 63 degrees", Comb(100002, 63 * M_PI / 180), false, false},
      {"zigzag of 2^18 points turned by 0.3 radians", loop_shapes::Zigzag(1 << 18, 0.3), false,
       false},
      {"circle wound twice, 100000 points", loop_shapes::WoundTwice(100000, 1001), false, true},
      {"smooth star of 50000 points turned, floats", [] {
         const std::vector<int32_t> star = SmoothStar(50000);
         return loop_shapes::Rounded(std::vector<double>(star.begin(), star.end()), 0.4);
       }(),
       true, false},
      {"comb of 40002 points turned by 33 degrees, floats", Comb(40002, 33 * M_PI / 180), true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t n = static_cast<int32_t>(c.xy.size() / 2);
    const int32_t base = n + 7;
    std::unique_ptr<Tessellator> t = Tessellator::Create();
    t->set_synthetic_base(base);
    std::vector<float> fxy;
    std::vector<cut_checks::Point2> points;
    std::vector<LoopPoint> loop;
    for (int32_t i = 0; i < n; ++i) {
      if (c.floats) {
        fxy.push_back(static_cast<float>(c.xy[2 * i] / 1000.0));
        fxy.push_back(static_cast<float>(c.xy[2 * i + 1] / 1000.0));
        points.push_back({fxy[2 * i], fxy[2 * i + 1]});
      } else {
        points.push_back({double(c.xy[2 * i]), double(c.xy[2 * i + 1])});
      }
      loop.push_back({points.back()[0], points.back()[1], 0});
    }
    if (c.floats) {
      t->SetFloatPoints(fxy.data(), n);
    } else {
      t->SetIntPoints(c.xy.data(), n);
    }
    ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, n));
    const cut_checks::Triangles triangles =
        c.floats ? TrianglesOf(fxy, t->indices(), t->float_synthetic(), base)
                 : TrianglesOf(c.xy, t->indices(), t->int_synthetic(), base);
    ASSERT_FALSE(triangles.corners.empty());
    // What rounding can move: half a unit or half a float step in each
    // coordinate, more where the sweep truncates its own crossings.
    float largest = 0;
    for (float v : fxy) largest = std::max(largest, std::fabs(v));
    const double unit = c.floats ? std::nextafter(largest, 1e30f) - largest : 1.0;
    const double band = (c.crossing ? 2.0 : 0.75) * unit;
    const cut_checks::LoopIndex index(points);
    cut_checks::ExpectEdgesShared(index, triangles, band);
    const std::vector<cut_checks::Point2> places =
        CutPlaces(loop, c.floats ? CutRounding::kFloat : CutRounding::kWhole, 400);
    EXPECT_GT(cut_checks::ExpectCoveredOnceBeside(index, triangles, places, unit, band), 5000);
  }
}

// A band wound as a square spiral of n points: every line through its middle
// crosses all its turns.
std::vector<int32_t> Spiral(int n) {
  const int turns = n / 8;
  std::vector<int32_t> out, in;
  for (int k = 0; k < 4 * turns; ++k) {
    const int32_t r = 100 * (k + 2), d = k % 4;
    const int32_t sx = d == 0 || d == 3 ? 1 : -1, sy = d < 2 ? 1 : -1;
    out.insert(out.end(), {sx * r, sy * r});
    in.insert(in.end(), {sx * (r - 50), sy * (r - 50)});
  }
  for (size_t i = in.size(); i >= 2; i -= 2) out.insert(out.end(), {in[i - 2], in[i - 1]});
  return out;
}

TEST(TessellatorPiecesTest, LoopsThatNoCutsMakeCheapEnoughAreRefusedAlone) {
  struct Case {
    const char* name;
    std::vector<int32_t> xy;
    const char* reason;
  } cases[] = {
      {"spiral of 20000 points", Spiral(20000), "loop beyond the sweep's budget"},
      {"star of 2^18 points at random radii", loop_shapes::RandomRadii(1 << 18, 5),
       "loop beyond the sweep's budget"},
  };
  const std::vector<int32_t> square{0, 0, 10, 0, 10, 10, 0, 10};
  TakeRefusals();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Tessellator> t = Tessellator::Create();
    t->SetIntPoints(square.data(), 4);
    ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, 4));
    const std::vector<int32_t> kept = t->indices();
    const int32_t n = static_cast<int32_t>(c.xy.size() / 2);
    t->SetIntPoints(c.xy.data(), n);
    t->set_synthetic_base(n);
    EXPECT_EQ(LoopResult::kRefused, t->AddLoop(0, n));
    EXPECT_EQ(kept, t->indices());
    EXPECT_TRUE(t->int_synthetic().empty());
    EXPECT_EQ(std::vector<std::string>{std::string("NativeTessellator: refused, ") + c.reason},
              TakeRefusals());
  }
}

}  // namespace
}  // namespace vzd_map
