#include "map/api/model/tessellator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "jni/refusal_log_for_test.h"
#include "map/api/model/glu_memory.h"
#include "map/api/model/loop_pieces.h"
#include "map/api/model/loop_shapes_for_test.h"
#include "map/api/model/sweep_work.h"

namespace vzd_map {
namespace {

// Twice the summed absolute area of the triangles, with synthetic vertices
// taken from `synthetic` numbered from `base`.
template <typename T>
double DoubleArea(const std::vector<int32_t>& indices, const std::vector<T>& points,
                  const std::vector<T>& synthetic, int32_t base) {
  auto at = [&](int32_t i, int k) -> double {
    if (i >= base) return synthetic.at(2 * (i - base) + k);
    return points.at(2 * i + k);
  };
  double sum = 0;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const int32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    sum += std::fabs((at(b, 0) - at(a, 0)) * (at(c, 1) - at(a, 1)) -
                     (at(c, 0) - at(a, 0)) * (at(b, 1) - at(a, 1)));
  }
  return sum;
}

TEST(TessellatorTest, SquareOpenOrClosed) {
  // Two points of another shape come first: the square's indices are 2 .. 5.
  const std::vector<int32_t> points{99, 99, 98, 98, 0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
  for (int32_t end : {6, 7}) {
    std::unique_ptr<Tessellator> t = Tessellator::Create();
    ASSERT_NE(nullptr, t);
    t->SetIntPoints(points.data(), static_cast<int32_t>(points.size() / 2));
    ASSERT_EQ(LoopResult::kAdded, t->AddLoop(2, end));
    ASSERT_EQ(6u, t->indices().size()) << end;
    for (int32_t i : t->indices()) {
      EXPECT_GE(i, 2);
      EXPECT_LE(i, 5);
    }
    EXPECT_EQ(200.0, DoubleArea(t->indices(), points, {}, 1000));
    EXPECT_TRUE(t->int_synthetic().empty());
  }
}

TEST(TessellatorTest, ShortLoopsAddNothingAndRangesAreChecked) {
  const std::vector<int32_t> points{0, 0, 10, 0, 10, 10};
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  t->SetIntPoints(points.data(), 3);
  EXPECT_EQ(LoopResult::kAdded, t->AddLoop(0, 2));
  EXPECT_EQ(LoopResult::kAdded, t->AddLoop(5, -7));
  EXPECT_TRUE(t->indices().empty());
  EXPECT_EQ(LoopResult::kBeyondPoints, t->AddLoop(0, 4));
  EXPECT_EQ(LoopResult::kBeyondPoints, t->AddLoop(-1, 3));
  EXPECT_TRUE(t->indices().empty());
  t->ClearPoints();
  EXPECT_EQ(LoopResult::kBeyondPoints, t->AddLoop(0, 3));
}

TEST(TessellatorTest, BowTieCreatesOneTruncatedSyntheticVertex) {
  const std::vector<int32_t> points{0, 0, 3, 3, 3, 0, 0, 3};
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  t->SetIntPoints(points.data(), 4);
  t->set_synthetic_base(100);
  ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, 4));
  EXPECT_EQ((std::vector<int32_t>{1, 1}), t->int_synthetic());
  EXPECT_TRUE(t->float_synthetic().empty());
  ASSERT_EQ(6u, t->indices().size());
  EXPECT_EQ(2, std::count(t->indices().begin(), t->indices().end(), 100));

  const std::vector<float> fpoints{0, 0, 3, 3, 3, 0, 0, 3};
  std::unique_ptr<Tessellator> f = Tessellator::Create();
  f->SetFloatPoints(fpoints.data(), 4);
  f->set_synthetic_base(7);
  ASSERT_EQ(LoopResult::kAdded, f->AddLoop(0, 4));
  EXPECT_EQ((std::vector<float>{1.5f, 1.5f}), f->float_synthetic());
  EXPECT_TRUE(f->int_synthetic().empty());
  EXPECT_EQ(2, std::count(f->indices().begin(), f->indices().end(), 7));
}

TEST(TessellatorTest, LoopsAreSeparateAndClearRenumbers) {
  // An outer square and an inner one: the inner is not a hole.
  const std::vector<int32_t> points{0, 0, 10, 0, 10, 10, 0, 10, 2, 2, 8, 2, 8, 8, 2, 8};
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  t->SetIntPoints(points.data(), 8);
  ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, 4));
  ASSERT_EQ(LoopResult::kAdded, t->AddLoop(4, 8));
  ASSERT_EQ(12u, t->indices().size());
  EXPECT_EQ(200.0 + 72.0, DoubleArea(t->indices(), points, {}, 1000));
  for (size_t i = 6; i < 12; ++i) EXPECT_GE(t->indices()[i], 4);

  const std::vector<int32_t> bow{0, 0, 4, 4, 4, 0, 0, 4};
  t->SetIntPoints(bow.data(), 4);
  t->set_synthetic_base(50);
  ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, 4));
  t->Clear();
  EXPECT_TRUE(t->indices().empty());
  EXPECT_TRUE(t->int_synthetic().empty());
  EXPECT_EQ(nullptr, t->int_points());
  t->SetIntPoints(bow.data(), 4);
  t->set_synthetic_base(20);
  ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, 4));
  EXPECT_EQ((std::vector<int32_t>{2, 2}), t->int_synthetic());
  EXPECT_EQ(2, std::count(t->indices().begin(), t->indices().end(), 20));
  EXPECT_EQ(16.0, DoubleArea(t->indices(), bow, t->int_synthetic(), 20));
}

using Lines = std::vector<std::string>;
Lines OneRefusal(const char* reason) {
  return {std::string("NativeTessellator: refused, ") + reason};
}

// Twice the absolute area of the polygon through `xy`.
double DoublePolygonArea(const std::vector<float>& xy) {
  double sum = 0;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    sum += static_cast<double>(xy[2 * i]) * xy[2 * j + 1] -
           static_cast<double>(xy[2 * j]) * xy[2 * i + 1];
  }
  return std::fabs(sum);
}

std::vector<float> Circle(int n) {
  std::vector<float> xy;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    xy.push_back(static_cast<float>(1000 * std::cos(a)));
    xy.push_back(static_cast<float>(1000 * std::sin(a)));
  }
  return xy;
}

// A simple polygon of n = 4 t + 2 points: t teeth from x = 10 to 1000 on a
// spine at x = 0. Every tooth spans the whole sweep: its work is about n^2/4.
std::vector<float> Comb(int n) {
  std::vector<float> xy;
  for (int i = 0; i < n - 2; ++i) {
    const int k = i / 4, r = i % 4;
    xy.push_back(r == 0 || r == 3 ? 10.0f : 1000.0f);
    xy.push_back(4.0f * k + (r >= 2 ? 1.0f : 0.0f));
  }
  xy.insert(xy.end(), {0.0f, 4.0f * ((n - 2) / 4), 0.0f, 0.0f});
  return xy;
}

// The star polygon {n / ((n - 1) / 2)}: about n^2 / 2 crossings.
std::vector<float> Floats(const std::vector<int32_t>& xy) { return {xy.begin(), xy.end()}; }

std::vector<float> Star(int n) {
  std::vector<float> xy;
  const int64_t step = (n - 1) / 2;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * ((i * step) % n) / n;
    xy.push_back(static_cast<float>(1000 * std::cos(a)));
    xy.push_back(static_cast<float>(1000 * std::sin(a)));
  }
  return xy;
}

std::vector<std::array<double, 3>> Records(const std::vector<double>& xy) {
  std::vector<std::array<double, 3>> r;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) r.push_back({xy[i], xy[i + 1], 0.0});
  return r;
}

TEST(SweepWorkTest, StepsAndCrossingsOfSmallLoops) {
  const SweepWork square = CountSweepWork(Records({0, 0, 10, 0, 10, 10, 0, 10}), 100, 100);
  EXPECT_EQ(5, square.steps);
  EXPECT_EQ(0, square.crossings);
  const SweepWork bow = CountSweepWork(Records({0, 0, 3, 3, 3, 0, 0, 3}), 100, 100);
  EXPECT_EQ(7, bow.steps);
  EXPECT_EQ(1, bow.crossings);
  // Counting stops once past a budget.
  EXPECT_EQ(5, CountSweepWork(Records({0, 0, 3, 3, 3, 0, 0, 3}), 4, 100).steps);
  EXPECT_EQ(1, CountSweepWork(Records({0, 0, 3, 3, 3, 0, 0, 3}), 100, 0).crossings);
  // A point visited twice makes its four edges touch; a repeated point adds
  // nothing.
  EXPECT_EQ(4, CountSweepWork(Records({0, 0, 5, 0, 5, 5, 0, 0, 0, -5, -5, -5}), 100, 100)
                   .crossings);
  EXPECT_EQ(square.steps,
            CountSweepWork(Records({0, 0, 10, 0, 10, 0, 10, 10, 0, 10}), 100, 100).steps);
}

TEST(SweepWorkTest, RepeatedPointsCountAsTheSweepSeesThem) {
  // A run of equal points is one vertex to the sweep: repeats, at a turn, at
  // the loop's end or all round, change none of the counts.
  const std::vector<double> zigzag{0, 0, 4, 10, 8, 0, 12, 10, 16, 0, 16, -5, 0, -5};
  const SweepWork plain = CountSweepWork(Records(zigzag), 1000, 1000);
  ASSERT_EQ(1, plain.turns);  // at (16, 0), after both its neighbours
  auto repeated = [&](const std::vector<size_t>& twice) {
    std::vector<double> xy;
    for (size_t i = 0; i < zigzag.size() / 2; ++i) {
      const int copies = std::count(twice.begin(), twice.end(), i) + 1;
      for (int k = 0; k < copies; ++k) xy.insert(xy.end(), {zigzag[2 * i], zigzag[2 * i + 1]});
    }
    return xy;
  };
  const std::vector<size_t> cases[] = {{4}, {5}, {4, 4, 4}, {0, 6}, {0, 1, 2, 3, 4, 5, 6}};
  for (const std::vector<size_t>& twice : cases) {
    SCOPED_TRACE(twice.size());
    const SweepWork work = CountSweepWork(Records(repeated(twice)), 1000, 1000);
    EXPECT_EQ(plain.turns, work.turns);
    EXPECT_EQ(plain.points, work.points);
    EXPECT_EQ(plain.steps, work.steps);
    EXPECT_EQ(plain.crossings, work.crossings);
  }
}

TEST(TessellatorTest, TheSweepTakesItsMemoryFromARegionUsedAgain) {
  // Each polygon's sweep takes its memory from the thread's region, which
  // the next one uses again from its start: the same loops leave it as it
  // was, and it keeps no more than 8 MiB between polygons.
  const std::vector<int32_t> star = loop_shapes::SmoothStar(50000);
  const int32_t n = static_cast<int32_t>(star.size() / 2);
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  std::vector<size_t> kept;
  for (int round = 0; round < 3; ++round) {
    t->SetIntPoints(star.data(), n);
    t->set_synthetic_base(n);
    ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, n));
    kept.push_back(GluPolygonMemory::RegionBytes());
    t->Clear();
  }
  EXPECT_GT(kept[0], 0u);
  EXPECT_LE(kept[0], size_t{8} << 20);
  EXPECT_EQ(kept[0], kept[1]);
  EXPECT_EQ(kept[0], kept[2]);
}

TEST(TessellatorTest, CoordinatesThatAreNotFiniteAreRefused) {
  TakeRefusals();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  for (float bad : {nan, inf, -inf}) {
    for (int k = 0; k < 8; ++k) {
      std::vector<float> square{0, 0, 10, 0, 10, 10, 0, 10};
      square[k] = bad;
      t->SetFloatPoints(square.data(), 4);
      EXPECT_EQ(LoopResult::kRefused, t->AddLoop(0, 4)) << k;
      EXPECT_EQ(OneRefusal("coordinate is not finite"), TakeRefusals());
    }
  }
  EXPECT_TRUE(t->indices().empty());
  EXPECT_TRUE(t->float_synthetic().empty());
  // The largest floats and integers tessellate as any square does.
  const float big = std::numeric_limits<float>::max();
  const std::vector<float> wide{-big, -big, big, -big, big, big, -big, big};
  t->SetFloatPoints(wide.data(), 4);
  EXPECT_EQ(LoopResult::kAdded, t->AddLoop(0, 4));
  const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  const std::vector<int32_t> ints{lo, lo, hi, lo, hi, hi, lo, hi};
  t->SetIntPoints(ints.data(), 4);
  EXPECT_EQ(LoopResult::kAdded, t->AddLoop(0, 4));
  EXPECT_EQ(12u, t->indices().size());
  EXPECT_TRUE(TakeRefusals().empty());
}

TEST(TessellatorTest, LoopPointsUpToTheBudget) {
  TakeRefusals();
  const int n = Tessellator::kMaxLoopPoints;
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  // One point more than the budget is refused, given open or closed.
  for (bool closed : {false, true}) {
    std::vector<float> beyond = Circle(n + 1);
    if (closed) beyond.insert(beyond.end(), {beyond[0], beyond[1]});
    const int32_t count = static_cast<int32_t>(beyond.size() / 2);
    t->SetFloatPoints(beyond.data(), count);
    EXPECT_EQ(LoopResult::kRefused, t->AddLoop(0, count));
    EXPECT_EQ(OneRefusal("loop of more points than the budget"), TakeRefusals());
    EXPECT_TRUE(t->indices().empty());
  }
  // The largest loop is cut into pieces that cover it, and given closed,
  // with its first point again at the end, it gives the same.
  std::vector<float> largest = Circle(n);
  t->SetFloatPoints(largest.data(), n);
  t->set_synthetic_base(n + 1);
  ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, n));
  const std::vector<int32_t> indices = t->indices();
  const std::vector<float> synthetic = t->float_synthetic();
  EXPECT_NEAR(DoublePolygonArea(largest), DoubleArea(indices, largest, synthetic, n + 1),
              1e-6 * DoublePolygonArea(largest));
  t->Clear();
  largest.insert(largest.end(), {largest[0], largest[1]});
  t->SetFloatPoints(largest.data(), n + 1);
  t->set_synthetic_base(n + 1);
  ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, n + 1));
  EXPECT_EQ(indices, t->indices());
  EXPECT_EQ(synthetic, t->float_synthetic());
  EXPECT_TRUE(TakeRefusals().empty());
}

TEST(TessellatorTest, SweepWorkAndCrossingsUpToTheirBudgets) {
  TakeRefusals();
  enum Outcome { kWhole, kCut, kRefused };
  struct Case {
    std::vector<float> xy;
    Outcome outcome;
  } cases[] = {
      // Within the whole-loop budget whole; the next comb is cut instead.
      {Comb(5790), kWhole},
      {Comb(5794), kCut},
      // Cuts cannot help with crossings: 2^16 of them, spread along a braid,
      // are taken; a braid of 1,000 more is refused (counted in the pieces,
      // a cut next to a crossing may part its edges by their rounding).
      {Floats(loop_shapes::Braid(32768)), kCut},
      {Floats(loop_shapes::Braid(33768)), kRefused},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Tessellator> t = Tessellator::Create();
    const int n = static_cast<int>(c.xy.size() / 2);
    t->SetFloatPoints(c.xy.data(), n);
    t->set_synthetic_base(n);
    if (c.outcome == kRefused) {
      EXPECT_EQ(LoopResult::kRefused, t->AddLoop(0, n)) << n;
      EXPECT_TRUE(t->indices().empty());
      EXPECT_TRUE(t->float_synthetic().empty());
      EXPECT_EQ(OneRefusal("loop of more crossings than the budget"), TakeRefusals());
      continue;
    }
    ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, n)) << n;
    if (n == 6 * 32768 + 2) {
      // A synthetic vertex for each crossing, besides the cut points.
      EXPECT_LT(2u * 65536, t->float_synthetic().size());
      EXPECT_EQ(n + static_cast<int32_t>(t->float_synthetic().size() / 2) - 1,
                *std::max_element(t->indices().begin(), t->indices().end()));
    } else {
      // Whole, the comb is its n - 2 triangles; cut, more, with the points
      // where the cuts cross its teeth.
      EXPECT_EQ(c.outcome == kWhole, 3u * (n - 2) == t->indices().size()) << n;
      EXPECT_EQ(c.outcome == kWhole, t->float_synthetic().empty()) << n;
      EXPECT_NEAR(DoublePolygonArea(c.xy),
                  DoubleArea(t->indices(), c.xy, t->float_synthetic(), n), 1e-4 * DoublePolygonArea(c.xy));
    }
    EXPECT_TRUE(TakeRefusals().empty());
  }
}

TEST(TessellatorTest, SyntheticIndicesStopAtTheLargestInt) {
  TakeRefusals();
  const std::vector<float> pentagram = Star(5);  // five crossings
  const int32_t largest = std::numeric_limits<int32_t>::max();
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  t->SetFloatPoints(pentagram.data(), 5);
  t->set_synthetic_base(largest - 4);
  ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, 5));
  EXPECT_EQ(10u, t->float_synthetic().size());
  EXPECT_EQ(largest, *std::max_element(t->indices().begin(), t->indices().end()));
  const size_t indices = t->indices().size();
  t->Clear();
  t->SetFloatPoints(pentagram.data(), 5);
  t->set_synthetic_base(largest - 3);
  EXPECT_EQ(LoopResult::kRefused, t->AddLoop(0, 5));
  EXPECT_TRUE(t->indices().empty());
  EXPECT_TRUE(t->float_synthetic().empty());
  EXPECT_EQ(OneRefusal("synthetic vertices beyond the budget or the index range"), TakeRefusals());
  // The tessellator is as good as new for the next loop.
  t->set_synthetic_base(0);
  ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, 5));
  EXPECT_EQ(indices, t->indices().size());
}

TEST(TessellatorTest, CutPointsPastTheLargestIndexRefuseTheLoopWhole) {
  // A cut loop's cut points are numbered before any piece is tessellated:
  // when the last would be 2^31 - 1 the loop gives what it gives at any
  // base, one higher and it is refused, adding nothing.
  TakeRefusals();
  const std::vector<int32_t> star = loop_shapes::SmoothStar(50000);
  const int32_t n = static_cast<int32_t>(star.size() / 2);
  auto tessellate = [&](int32_t base, LoopResult* result) {
    std::unique_ptr<Tessellator> t = Tessellator::Create();
    t->SetIntPoints(star.data(), n);
    t->set_synthetic_base(base);
    *result = t->AddLoop(0, n);
    return std::make_pair(t->indices(), t->int_synthetic());
  };
  LoopResult result;
  const auto plain = tessellate(n, &result);
  ASSERT_EQ(LoopResult::kAdded, result);
  std::vector<LoopPoint> loop;
  for (int32_t i = 0; i < n; ++i) loop.push_back({double(star[2 * i]), double(star[2 * i + 1]), 0});
  const int32_t cuts = static_cast<int32_t>(
      CutLoop(loop, Tessellator::kMaxPiecePoints, CutRounding::kWhole).cut_points.size());
  ASSERT_GT(cuts, 0);
  ASSERT_EQ(2u * cuts, plain.second.size());  // no crossings: the cut points only

  const int32_t highest = std::numeric_limits<int32_t>::max() - cuts + 1;
  const auto at_highest = tessellate(highest, &result);
  ASSERT_EQ(LoopResult::kAdded, result);
  EXPECT_EQ(plain.second, at_highest.second);
  ASSERT_EQ(plain.first.size(), at_highest.first.size());
  for (size_t i = 0; i < plain.first.size(); ++i) {
    const int32_t was = plain.first[i];
    ASSERT_EQ(was < n ? was : was - n + highest, at_highest.first[i]) << i;
  }
  EXPECT_TRUE(TakeRefusals().empty());

  const auto past = tessellate(highest + 1, &result);
  EXPECT_EQ(LoopResult::kRefused, result);
  EXPECT_TRUE(past.first.empty());
  EXPECT_TRUE(past.second.empty());
  EXPECT_EQ(OneRefusal("synthetic vertices beyond the budget or the index range"), TakeRefusals());
}

TEST(TessellatorTest, BatchBudgetsDropTheLoopThatPassesThem) {
  TakeRefusals();
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  // A loop of n identical points (the last dropped as the first's repeat)
  // merges them in n - 3 synthetic vertices.
  const int n = Tessellator::kMaxLoopPoints;
  const std::vector<int32_t> same(2 * n, 7);
  t->SetIntPoints(same.data(), n);
  for (int k = 0; k < 2; ++k) ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, n)) << k;
  ASSERT_EQ(2u * 2 * (n - 3), t->int_synthetic().size());
  ASSERT_LE(2u * (n - 3), Tessellator::kMaxBatchSyntheticVertices);
  ASSERT_GT(3u * (n - 3), Tessellator::kMaxBatchSyntheticVertices);
  const std::vector<int32_t> kept = t->int_synthetic();
  EXPECT_EQ(LoopResult::kRefused, t->AddLoop(0, n));
  EXPECT_EQ(kept, t->int_synthetic());
  EXPECT_EQ(OneRefusal("synthetic vertices beyond the budget or the index range"), TakeRefusals());

  // Loops of 20000 points: as many as fit the batch's indices are kept, the
  // next is not.
  t->Clear();
  const int points = Tessellator::kMaxWholeLoopPoints;
  const std::vector<float> circle = Circle(points);
  t->SetFloatPoints(circle.data(), points);
  const size_t per_loop = 3 * (points - 2);
  const size_t fit = Tessellator::kMaxBatchIndices / per_loop;
  for (size_t k = 0; k < fit; ++k) ASSERT_EQ(LoopResult::kAdded, t->AddLoop(0, points)) << k;
  ASSERT_EQ(fit * per_loop, t->indices().size());
  EXPECT_EQ(LoopResult::kRefused, t->AddLoop(0, points));
  EXPECT_EQ(fit * per_loop, t->indices().size());
  EXPECT_EQ(OneRefusal("indices beyond the batch's budget"), TakeRefusals());
}

}  // namespace
}  // namespace vzd_map
