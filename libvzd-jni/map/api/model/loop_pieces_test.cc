#include "map/api/model/loop_pieces.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "gtest/gtest.h"
#include "map/api/model/loop_shapes_for_test.h"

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

// For sampled points away from every edge: inside the loop by the odd rule
// exactly when inside one piece, whose contours count together by the odd
// rule, and then inside no other.
void ExpectPiecesPartitionTheLoop(const Loop& loop, const LoopPieces& pieces, int samples,
                                  unsigned seed, double near = 0) {
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (const LoopPoint& p : loop) {
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  auto at = [&](uint32_t id) {
    return id < loop.size() ? &loop[id] : &pieces.cut_points.at(id - loop.size());
  };
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(lo[0], hi[0]), uy(lo[1], hi[1]);
  int inside_samples = 0;
  for (int s = 0; s < samples; ++s) {
    const double x = ux(rng), y = uy(rng);
    double distance = 1e300;
    const bool inside = OddInside(Points(loop), x, y, &distance);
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
    // Rounded cut points lie off the edges they cut by up to the rounding.
    if (distance < std::max(near, 1e-6 * (hi[0] - lo[0]))) continue;
    inside_samples += inside;
    ASSERT_EQ(inside ? 1 : 0, containing) << "at " << x << ", " << y;
  }
  EXPECT_GT(inside_samples, samples / 20);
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
  const LoopPieces pieces = CutLoop(square, 4, CutRounding::kNone);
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
  ExpectPiecesPartitionTheLoop(u, pieces, 2000, 1);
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
      {"random star", RandomStar(400, 2, false), 16, CutRounding::kNone},
      {"random star on a grid (shared coordinates)", RandomStar(400, 3, true), 16,
       CutRounding::kWhole},
      // {400/3}: a loop crossing itself at every turn.
      {"self-crossing star", [] {
         std::vector<double> xy;
         for (int i = 0; i < 400; ++i) {
           const double a = 2 * M_PI * ((i * 3) % 400) / 400;
           xy.push_back(std::round(1000 * std::cos(a)));
           xy.push_back(std::round(1000 * std::sin(a)));
         }
         return xy;
       }(),
       32, CutRounding::kWhole},
      {"bow tie", Subdivided({0, 0, 30, 30, 30, 0, 0, 30}, 8), 12, CutRounding::kNone, false},
      // Lines along the axes cross most of its teeth; lines along them cut it.
      {"comb turned by 0.6 radians", Comb(402, 0.6), 24, CutRounding::kWhole, true, 48},
      {"comb turned by 2.2 radians, floats", Comb(402, 2.2), 24, CutRounding::kFloat, true, 48},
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
                                 c.rounding == CutRounding::kWhole ? 1.0 : 0.0);
  }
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
  const Loop loop = FromXY(xy);
  const LoopPieces pieces = CutLoop(loop, 8, CutRounding::kNone);
  // Cutting ends, within as many cut points as the loop has points.
  EXPECT_LE(pieces.cut_points.size(), 2 * loop.size());
  ExpectPiecesPartitionTheLoop(loop, pieces, 2000, 3);
}

}  // namespace
}  // namespace vzd_map
