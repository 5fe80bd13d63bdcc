// Checks of loops cut into pieces and of their triangles where faults hide:
// beside the cut points and along the seams. Triangles beside a seam must
// share their corners with the triangles across it, cut points may move the
// outline by their rounding only, and every point away from the outline is
// covered once when the loop holds it by the odd rule, else not at all.
#ifndef VZD_MAP_API_MODEL_CUT_CHECKS_FOR_TEST_H_
#define VZD_MAP_API_MODEL_CUT_CHECKS_FOR_TEST_H_

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "map/api/model/loop_pieces.h"

namespace vzd_map {
namespace cut_checks {

using Point2 = std::array<double, 2>;

// A grid over a set of items with bounds: the items whose bounds meet a cell.
class BoundsGrid {
 public:
  void Reset(double lo_x, double lo_y, double hi_x, double hi_y, int cells) {
    lo_x_ = lo_x, lo_y_ = lo_y, cells_ = cells;
    w_ = std::max((hi_x - lo_x) / cells, 1e-300);
    h_ = std::max((hi_y - lo_y) / cells, 1e-300);
    grid_.assign(static_cast<size_t>(cells) * cells, {});
  }
  void Add(size_t item, double x0, double y0, double x1, double y1) {
    for (int cy = Cell(y0, lo_y_, h_); cy <= Cell(y1, lo_y_, h_); ++cy) {
      for (int cx = Cell(x0, lo_x_, w_); cx <= Cell(x1, lo_x_, w_); ++cx) {
        grid_[static_cast<size_t>(cy) * cells_ + cx].push_back(item);
      }
    }
  }
  // The items of the cell of (x, y).
  const std::vector<size_t>& At(double x, double y) const {
    return grid_[static_cast<size_t>(Cell(y, lo_y_, h_)) * cells_ + Cell(x, lo_x_, w_)];
  }
  // Calls fn for the items of the cells that a square of `r` around (x, y)
  // meets; an item may come more than once.
  template <typename Fn>
  void ForEachNear(double x, double y, double r, const Fn& fn) const {
    for (int cy = Cell(y - r, lo_y_, h_); cy <= Cell(y + r, lo_y_, h_); ++cy) {
      for (int cx = Cell(x - r, lo_x_, w_); cx <= Cell(x + r, lo_x_, w_); ++cx) {
        for (size_t item : grid_[static_cast<size_t>(cy) * cells_ + cx]) fn(item);
      }
    }
  }

 private:
  int Cell(double v, double lo, double size) const {
    const double c = std::floor((v - lo) / size);
    return static_cast<int>(std::min<double>(cells_ - 1, std::max<double>(0, c)));
  }
  double lo_x_ = 0, lo_y_ = 0, w_ = 1, h_ = 1;
  int cells_ = 1;
  std::vector<std::vector<size_t>> grid_;
};

// A closed loop with fast odd-rule and nearest-edge queries.
class LoopIndex {
 public:
  explicit LoopIndex(std::vector<Point2> points) : p_(std::move(points)) {
    lo_ = {1e300, 1e300}, hi_ = {-1e300, -1e300};
    for (const Point2& q : p_) {
      for (int k = 0; k < 2; ++k) lo_[k] = std::min(lo_[k], q[k]), hi_[k] = std::max(hi_[k], q[k]);
    }
    const int cells = std::max(1, std::min(512, static_cast<int>(std::sqrt(double(p_.size())))));
    grid_.Reset(lo_[0], lo_[1], hi_[0], hi_[1], cells);
    // Rows of about 16 edges each, for the odd-rule test.
    const int rows = std::max(1, std::min(4096, static_cast<int>(p_.size() / 16)));
    rows_.assign(rows, {});
    row_h_ = std::max((hi_[1] - lo_[1]) / rows, 1e-300);
    for (size_t i = 0; i < p_.size(); ++i) {
      const Point2& a = p_[i];
      const Point2& b = p_[(i + 1) % p_.size()];
      grid_.Add(i, std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]),
                std::max(a[1], b[1]));
      for (int r = Row(std::min(a[1], b[1])); r <= Row(std::max(a[1], b[1])); ++r) {
        rows_[r].push_back(i);
      }
    }
  }
  const Point2& lo() const { return lo_; }
  const Point2& hi() const { return hi_; }

  bool OddInside(double x, double y) const {
    if (y < lo_[1] || y > hi_[1]) return false;
    bool inside = false;
    for (size_t i : rows_[Row(y)]) {
      const Point2& a = p_[i];
      const Point2& b = p_[(i + 1) % p_.size()];
      if ((a[1] > y) != (b[1] > y) && x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1])) {
        inside = !inside;
      }
    }
    return inside;
  }

  // The distance from (x, y) to the loop's nearest edge, or `r` when every
  // edge lies farther than `r`.
  double DistanceWithin(double x, double y, double r) const {
    double best2 = r * r;
    grid_.ForEachNear(x, y, r, [&](size_t i) {
      const Point2& a = p_[i];
      const Point2& b = p_[(i + 1) % p_.size()];
      // Most edges of the cells lie far off: their boxes say so.
      if (std::min(a[0], b[0]) > x + r || std::max(a[0], b[0]) < x - r ||
          std::min(a[1], b[1]) > y + r || std::max(a[1], b[1]) < y - r) {
        return;
      }
      best2 = std::min(best2, SegmentDistance2(a, b, x, y));
    });
    return std::sqrt(best2);
  }

  // The squared distance from (x, y) to the segment from a to b.
  static double SegmentDistance2(const Point2& a, const Point2& b, double x, double y) {
    const double dx = b[0] - a[0], dy = b[1] - a[1], len2 = dx * dx + dy * dy;
    double t = len2 == 0 ? 0 : ((x - a[0]) * dx + (y - a[1]) * dy) / len2;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double ex = x - a[0] - t * dx, ey = y - a[1] - t * dy;
    return ex * ex + ey * ey;
  }

 private:
  int Row(double y) const {
    const double r = std::floor((y - lo_[1]) / row_h_);
    return static_cast<int>(std::min<double>(rows_.size() - 1, std::max<double>(0, r)));
  }
  std::vector<Point2> p_;
  Point2 lo_, hi_;
  BoundsGrid grid_;
  std::vector<std::vector<size_t>> rows_;
  double row_h_ = 1;
};

// Points just beside `at`: in eight directions off the axes (a seam along
// an axis never passes through them) at `unit` times 0.3, 0.9 and 2.7.
inline std::vector<Point2> Beside(const Point2& at, double unit) {
  std::vector<Point2> out;
  for (int k = 0; k < 8; ++k) {
    const double a = M_PI / 8 + k * M_PI / 4;
    for (double d : {0.3, 0.9, 2.7}) {
      out.push_back({at[0] + d * unit * std::cos(a), at[1] + d * unit * std::sin(a)});
    }
  }
  return out;
}

// Every `stride`-th of `count` items, about `most` of them.
inline size_t Stride(size_t count, size_t most) { return std::max<size_t>(1, count / most); }

// Triangles with their corners' coordinates, as read back.
struct Triangles {
  std::vector<std::array<Point2, 3>> corners;
};

// Every triangle edge that is shared by no other triangle lies on the
// outline (within `band` of it), and no edge is shared by more than two:
// triangles beside a seam meet the ones across it corner to corner.
inline void ExpectEdgesShared(const LoopIndex& loop, const Triangles& t, double band) {
  using Edge = std::pair<Point2, Point2>;
  std::vector<Edge> edges;
  edges.reserve(3 * t.corners.size());
  for (const auto& c : t.corners) {
    // Two corners in one place make no triangle, just a segment twice. One
    // of no area with three corners along a line is what the sweep makes
    // where a piece has points along a straight seam: it counts.
    if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
    for (int k = 0; k < 3; ++k) {
      Point2 a = c[k], b = c[(k + 1) % 3];
      if (b < a) std::swap(a, b);
      edges.push_back({a, b});
    }
  }
  std::sort(edges.begin(), edges.end());
  int lone = 0;
  for (size_t i = 0; i < edges.size();) {
    size_t j = i;
    while (j < edges.size() && edges[j] == edges[i]) ++j;
    const Point2& a = edges[i].first;
    const Point2& b = edges[i].second;
    ASSERT_LE(j - i, 2u) << "edge " << a[0] << "," << a[1] << " - " << b[0] << "," << b[1];
    if (j - i == 1) {
      ++lone;
      for (double f : {0.0, 0.5, 1.0}) {
        const double x = a[0] + f * (b[0] - a[0]), y = a[1] + f * (b[1] - a[1]);
        ASSERT_LT(loop.DistanceWithin(x, y, band * 2), band)
            << "edge shared by no other triangle, off the outline: " << a[0] << "," << a[1]
            << " - " << b[0] << "," << b[1];
      }
    }
    i = j;
  }
  EXPECT_GT(lone, 0);
}

// Sampled points beside `places` and farther than `band` from the outline
// lie in one triangle when the loop holds them by the odd rule, else in
// none. Returns how many samples were checked.
inline int ExpectCoveredOnceBeside(const LoopIndex& loop, const Triangles& t,
                                   const std::vector<Point2>& places, double unit, double band) {
  BoundsGrid grid;
  const Point2& lo = loop.lo();
  const Point2& hi = loop.hi();
  const int cells = std::max(1, std::min(1024, static_cast<int>(std::sqrt(double(t.corners.size())))));
  grid.Reset(lo[0], lo[1], hi[0], hi[1], cells);
  for (size_t i = 0; i < t.corners.size(); ++i) {
    const auto& c = t.corners[i];
    grid.Add(i, std::min({c[0][0], c[1][0], c[2][0]}), std::min({c[0][1], c[1][1], c[2][1]}),
             std::max({c[0][0], c[1][0], c[2][0]}), std::max({c[0][1], c[1][1], c[2][1]}));
  }
  int checked = 0, inside_samples = 0;
  for (const Point2& place : places) {
    for (const Point2& s : Beside(place, unit)) {
      if (loop.DistanceWithin(s[0], s[1], band) < band) continue;
      const bool inside = loop.OddInside(s[0], s[1]);
      int containing = 0;
      for (size_t i : grid.At(s[0], s[1])) {
        const auto& c = t.corners[i];
        double o[3];
        for (int k = 0; k < 3; ++k) {
          const Point2& a = c[k];
          const Point2& b = c[(k + 1) % 3];
          o[k] = (b[0] - a[0]) * (s[1] - a[1]) - (b[1] - a[1]) * (s[0] - a[0]);
        }
        containing += (o[0] > 0 && o[1] > 0 && o[2] > 0) || (o[0] < 0 && o[1] < 0 && o[2] < 0);
      }
      ++checked;
      inside_samples += inside;
      EXPECT_EQ(inside ? 1 : 0, containing) << "at " << s[0] << ", " << s[1] << " beside "
                                            << place[0] << ", " << place[1];
      if (containing != (inside ? 1 : 0)) return checked;
    }
  }
  EXPECT_GT(inside_samples, 0);
  EXPECT_LT(inside_samples, checked);
  return checked;
}

}  // namespace cut_checks
}  // namespace vzd_map

#endif  // VZD_MAP_API_MODEL_CUT_CHECKS_FOR_TEST_H_
