#include "map/api/model/sweep_work.h"

#include <algorithm>

namespace vzd_map {
namespace {

using Point = std::array<double, 3>;

// The sweep's order: by x, then by y.
bool Before(const Point& a, const Point& b) { return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]); }

struct Edge {
  Point lo;
  Point hi;
  size_t index;  // in the loop's sequence of edges of non-zero length
};

double Orient(const Point& a, const Point& b, const Point& c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Whether c, known to be on the line through the edge, lies within it.
bool Within(const Edge& e, const Point& c) {
  return !Before(c, e.lo) && !Before(e.hi, c);
}

bool Touch(const Edge& a, const Edge& b) {
  // Their x ranges overlap (both are active); apart in y, they cannot meet.
  if (std::max(a.lo[1], a.hi[1]) < std::min(b.lo[1], b.hi[1]) ||
      std::max(b.lo[1], b.hi[1]) < std::min(a.lo[1], a.hi[1])) {
    return false;
  }
  const double o1 = Orient(a.lo, a.hi, b.lo);
  const double o2 = Orient(a.lo, a.hi, b.hi);
  const double o3 = Orient(b.lo, b.hi, a.lo);
  const double o4 = Orient(b.lo, b.hi, a.hi);
  if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) {
    return true;
  }
  return (o1 == 0 && Within(a, b.lo)) || (o2 == 0 && Within(a, b.hi)) ||
         (o3 == 0 && Within(b, a.lo)) || (o4 == 0 && Within(b, a.hi));
}

}  // namespace

SweepWork CountSweepWork(const std::vector<Point>& points, int64_t max_steps,
                         int64_t max_crossings) {
  SweepWork work;
  const size_t n = points.size();
  std::vector<Edge> edges;
  edges.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % n];
    if (Before(a, b)) {
      edges.push_back({a, b, edges.size()});
    } else if (Before(b, a)) {
      edges.push_back({b, a, edges.size()});
    }
  }
  // Edges next to each other in the loop share a point: that is no crossing.
  const size_t m = edges.size();
  auto neighbours = [m](size_t i, size_t j) { return (i + 1) % m == j || (j + 1) % m == i; };
  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return Before(a.lo, b.lo); });
  std::vector<const Edge*> active;
  for (const Edge& e : edges) {
    // One pass drops the edges that ended before this one starts and meets
    // the others.
    size_t kept = 0;
    int64_t met = 0;
    for (const Edge* a : active) {
      if (Before(a->hi, e.lo)) continue;
      active[kept++] = a;
      if (!neighbours(a->index, e.index) && Touch(*a, e)) ++met;
    }
    active.resize(kept);
    const int64_t span = static_cast<int64_t>(kept);
    work.steps += span * (1 + met);
    work.crossings += met;
    if (work.steps > max_steps || work.crossings > max_crossings) return work;
    active.push_back(&e);
  }
  return work;
}

}  // namespace vzd_map
