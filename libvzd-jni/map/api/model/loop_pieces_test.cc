#include "map/api/model/loop_pieces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "gtest/gtest.h"
#include "map/api/model/loop_shapes_for_test.h"
#include "map/api/model/pieces_checks_for_test.h"

namespace vzd_map {
namespace {

using Loop = std::vector<LoopPoint>;

Loop FromXY(const std::vector<double>& xy) {
  Loop loop;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) loop.push_back({xy[i], xy[i + 1], 0.0});
  return loop;
}

// Whether p lies inside the closed polygon through `points` by the odd rule,
// and how far it lies from its nearest edge.
bool OddInside(const std::vector<const LoopPoint*>& points, double px, double py,
               double* distance) {
  return loop_shapes::OddInside(
      points.size(), [&](size_t i) { return *points[i]; }, px, py, distance);
}

std::vector<const LoopPoint*> Points(const Loop& loop) {
  std::vector<const LoopPoint*> p;
  for (const LoopPoint& q : loop) p.push_back(&q);
  return p;
}

// Whether (x, y) lies inside exactly one piece (a piece's contours count
// together by the odd rule): 1, 0, or the number of pieces holding it.
int PiecesHolding(const Loop& loop, const LoopPieces& pieces, double x, double y) {
  auto at = [&](uint32_t id) {
    return id < loop.size() ? &loop[id] : &pieces.cut_points.at(id - loop.size());
  };
  int containing = 0;
  for (const LoopPieces::Piece& piece : pieces.pieces) {
    bool in_piece = false;
    for (const LoopPieces::Contour& c : piece) {
      std::vector<const LoopPoint*> contour;
      for (uint32_t id : c) contour.push_back(at(id));
      double ignored = 1e300;
      in_piece ^= OddInside(contour, x, y, &ignored);
    }
    containing += in_piece;
  }
  return containing;
}

// The pieces hold what they must (pieces_checks_for_test.h), and sampled
// points farther than `near` from every loop edge, anywhere and just beside
// every cut point, lie inside the loop by the odd rule exactly when inside
// one piece, and then inside no other.
void ExpectPiecesPartitionTheLoop(const Loop& loop, const LoopPieces& pieces, int samples,
                                  unsigned seed, double near, CutRounding rounding) {
  EXPECT_EQ("", pieces_checks::PointsFault(loop, pieces, rounding));
  EXPECT_EQ("", pieces_checks::SeamsFault(loop, pieces));
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (const LoopPoint& p : loop) {
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  std::vector<std::array<double, 2>> at;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(lo[0], hi[0]), uy(lo[1], hi[1]);
  for (int s = 0; s < samples; ++s) at.push_back({ux(rng), uy(rng)});
  // Beside the cut points, off the axes, at a few times the rounding.
  const double unit = std::max(near, 1e-3 * (hi[0] - lo[0]));
  for (const LoopPoint& c : pieces.cut_points) {
    for (int k = 0; k < 8; ++k) {
      const double a = M_PI / 8 + k * M_PI / 4;
      for (double d : {0.4, 1.3}) at.push_back({c[0] + d * unit * std::cos(a), c[1] + d * unit * std::sin(a)});
    }
  }
  int inside_samples = 0;
  for (const auto& p : at) {
    double distance = 1e300;
    const bool inside = OddInside(Points(loop), p[0], p[1], &distance);
    // Rounded cut points lie off the edges they cut by up to the rounding.
    if (distance < std::max(near, 1e-6 * (hi[0] - lo[0]))) continue;
    inside_samples += inside;
    ASSERT_EQ(inside ? 1 : 0, PiecesHolding(loop, pieces, p[0], p[1])) << "at " << p[0] << ", " << p[1];
  }
  EXPECT_GT(inside_samples, samples / 20);
}

// The star polygon {n/k} of `radius`, rounded to whole units.
std::vector<double> StarPolygon(int n, int k, double radius) {
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * ((i * k) % n) / n;
    xy.push_back(std::round(radius * std::cos(a)));
    xy.push_back(std::round(radius * std::sin(a)));
  }
  return xy;
}

// The values as floats hold them, as a float loop's points are.
std::vector<double> Floats(std::vector<double> xy) {
  for (double& v : xy) v = static_cast<float>(v);
  return xy;
}

// The loop with each edge split into `k` equal steps.
std::vector<double> Subdivided(const std::vector<double>& xy, int k) {
  std::vector<double> out;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    for (int s = 0; s < k; ++s) {
      out.push_back(xy[2 * i] + (xy[2 * j] - xy[2 * i]) * s / k);
      out.push_back(xy[2 * i + 1] + (xy[2 * j + 1] - xy[2 * i + 1]) * s / k);
    }
  }
  return out;
}

size_t PieceSize(const LoopPieces::Piece& piece) {
  size_t size = 0;
  for (const LoopPieces::Contour& c : piece) size += c.size();
  return size;
}

std::vector<double> Comb(int n, double angle) {
  const std::vector<int32_t> xy = loop_shapes::Comb(n, angle);
  return std::vector<double>(xy.begin(), xy.end());
}

std::vector<double> RandomStar(int n, unsigned seed, bool grid) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> r(0.3, 1.0);
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    double x = 1000 * r(rng) * std::cos(t), y = 1000 * r(rng) * std::sin(t);
    // On a coarse grid many points share their coordinates.
    if (grid) x = 50 * std::round(x / 50), y = 50 * std::round(y / 50);
    xy.push_back(x);
    xy.push_back(y);
  }
  return xy;
}

TEST(LoopPiecesTest, ASmallLoopIsOnePieceOfItsPoints) {
  const Loop square = FromXY({0, 0, 10, 0, 10, 10, 0, 10});
  const LoopPieces pieces = CutLoop(square, 4, CutRounding::kWhole);
  ASSERT_EQ(1u, pieces.pieces.size());
  EXPECT_EQ((LoopPieces::Piece{{0, 1, 2, 3}}), pieces.pieces[0]);
  EXPECT_TRUE(pieces.cut_points.empty());
}

TEST(LoopPiecesTest, AUShapeIsCutIntoPiecesOfTheSize) {
  const Loop u = FromXY(Subdivided({0, 0, 30, 0, 30, 90, 20, 90, 20, 10, 10, 10, 10, 90, 0, 90}, 4));
  const LoopPieces pieces = CutLoop(u, 20, CutRounding::kWhole);
  ASSERT_GE(pieces.pieces.size(), 2u);
  for (const LoopPieces::Piece& piece : pieces.pieces) EXPECT_LE(PieceSize(piece), 20u);
  for (const LoopPoint& c : pieces.cut_points) {
    // Whole-number lines between whole-number coordinates.
    EXPECT_TRUE(c[0] == std::floor(c[0]) || c[1] == std::floor(c[1]));
  }
  ExpectPiecesPartitionTheLoop(u, pieces, 2000, 1, 1.0, CutRounding::kWhole);
}

TEST(LoopPiecesTest, PiecesPartitionTheLoopByTheOddRule) {
  struct Case {
    const char* name;
    std::vector<double> xy;
    size_t max_points;
    CutRounding rounding;
    bool joins = true;  // some piece has more than one contour
    size_t largest_piece = 0;  // checked when not 0
  } cases[] = {
      {"random star, floats", Floats(RandomStar(400, 2, false)), 16, CutRounding::kFloat},
      {"random star on a grid (shared coordinates)", RandomStar(400, 3, true), 16,
       CutRounding::kWhole},
      // Coordinates in pairs a unit apart, pairs two apart: lines find room
      // only between pairs, since a line must hold no point's value.
      {"random star on pairs of whole values", [] {
         std::vector<double> xy = RandomStar(600, 4, false);
         for (double& v : xy) {
           const double u = std::round(v / 40);
           v = 3 * std::floor(u / 2) + (u - 2 * std::floor(u / 2));
         }
         return xy;
       }(),
       12, CutRounding::kWhole},
      // {400/3}: a loop crossing itself at every turn.
      {"self-crossing star", StarPolygon(400, 3, 1000), 32, CutRounding::kWhole},
      {"bow tie", Subdivided({0, 0, 30, 30, 30, 0, 0, 30}, 8), 12, CutRounding::kFloat, false},
      // Every line across {300/7} crosses many sides, yet each cut shrinks
      // its pieces: cutting stops where the cut points reach the loop's
      // points.
      {"star polygon {300/7} in pieces of 4", StarPolygon(300, 7, 1e4), 4, CutRounding::kWhole},
      // Lines along the axes cross most of its teeth; lines along them cut it.
      {"comb turned by 0.6 radians", Comb(402, 0.6), 24, CutRounding::kWhole, false, 48},
      {"comb turned by 2.2 radians, floats", [] {
         std::vector<double> xy = Comb(402, 2.2);
         for (double& v : xy) v /= 7;
         return Floats(xy);
       }(),
       24, CutRounding::kFloat, true, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Loop loop = FromXY(c.xy);
    const LoopPieces pieces = CutLoop(loop, c.max_points, c.rounding);
    // Parts of the loop on one side of a line, joined along it, may make
    // more than one contour.
    size_t most_contours = 0;
    for (const LoopPieces::Piece& piece : pieces.pieces) {
      most_contours = std::max(most_contours, piece.size());
    }
    EXPECT_GT(pieces.pieces.size(), 1u);
    EXPECT_EQ(c.joins, most_contours > 1);
    for (const LoopPieces::Piece& piece : pieces.pieces) {
      if (c.largest_piece != 0) {
        EXPECT_LE(PieceSize(piece), c.largest_piece);
      }
    }
    ExpectPiecesPartitionTheLoop(loop, pieces, 3000, 7,
                                 c.rounding == CutRounding::kWhole ? 1.0 : 0.0, c.rounding);
  }
}

TEST(LoopPiecesTest, SplittingStopsAtItsBudgetOfPoints) {
  // Within the budget of points split the pieces are those of a cutter
  // without one; a point less and the last split is not made, the piece it
  // would have split kept whole, and the pieces still partition the loop.
  const Loop loop = FromXY(Floats(RandomStar(400, 6, false)));
  const LoopPieces free = CutLoop(loop, 16, CutRounding::kFloat, std::numeric_limits<size_t>::max());
  ASSERT_GT(free.split_points, loop.size());
  EXPECT_LE(free.split_points, kMaxSplitPointsPerLoopPoint * loop.size());
  const LoopPieces within = CutLoop(loop, 16, CutRounding::kFloat, free.split_points);
  EXPECT_EQ(free.pieces, within.pieces);
  EXPECT_EQ(free.cut_points, within.cut_points);
  EXPECT_EQ(free.split_points, within.split_points);
  const LoopPieces short_of_it = CutLoop(loop, 16, CutRounding::kFloat, free.split_points - 1);
  EXPECT_LT(short_of_it.split_points, free.split_points);
  EXPECT_NE(free.pieces, short_of_it.pieces);
  ExpectPiecesPartitionTheLoop(loop, short_of_it, 1000, 9, 0.0, CutRounding::kFloat);
  // The default is 16 points split for each of the loop's.
  EXPECT_EQ(free.pieces, CutLoop(loop, 16, CutRounding::kFloat).pieces);
}

TEST(LoopPiecesTest, CutsStopWhenTheyNoLongerShrinkThePieces) {
  // Every line across a ring of rings crosses most of its edges: long thin
  // spokes through the whole square.
  std::vector<double> xy;
  for (int k = 0; k < 64; ++k) {
    const double a = M_PI * k / 64, b = M_PI * (k + 0.5) / 64;
    xy.insert(xy.end(), {1000 * std::cos(a), 1000 * std::sin(a), -1000 * std::cos(b),
                         -1000 * std::sin(b)});
  }
  const Loop loop = FromXY(Floats(xy));
  const LoopPieces pieces = CutLoop(loop, 8, CutRounding::kFloat);
  // No line through the middle leaves a side of 7/8 of the points: the loop
  // stays whole rather than be cut into pieces that are no smaller.
  EXPECT_TRUE(pieces.cut_points.empty());
  ASSERT_EQ(1u, pieces.pieces.size());
  EXPECT_EQ(loop.size(), PieceSize(pieces.pieces[0]));
}

}  // namespace
}  // namespace vzd_map
