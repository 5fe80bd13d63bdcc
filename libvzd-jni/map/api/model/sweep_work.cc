#include "map/api/model/sweep_work.h"

#include <algorithm>

namespace vzd_map {
namespace {

using Point = LoopPoint;

// The sweep's order: by x, then by y.
bool Before(const Point& a, const Point& b) { return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]); }

struct Edge {
  Point lo;
  Point hi;
  size_t index;  // in the sequence of edges
  // The edges of its contour: [first, first + count) of that sequence.
  size_t first;
  size_t count;
};

// Appends the edges of the closed contour through points(0) .. points(n - 1)
// as the sweep sees it: a point equal to the one before it is the same
// vertex, so runs of equal points count once, for the turns too.
template <typename PointAt>
void AddContour(size_t n, const PointAt& points, std::vector<Edge>* edges, SweepWork* work) {
  std::vector<const Point*> distinct;
  distinct.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const Point& p = points(i);
    if (distinct.empty() || p != *distinct.back()) distinct.push_back(&p);
  }
  while (distinct.size() > 1 && *distinct.back() == *distinct.front()) distinct.pop_back();
  const size_t m = distinct.size();
  const size_t first = edges->size();
  work->points += static_cast<int64_t>(m);
  for (size_t i = 0; m >= 2 && i < m; ++i) {
    const Point& a = *distinct[i];
    const Point& b = *distinct[i + 1 < m ? i + 1 : i + 1 - m];
    if (m >= 3 && Before(a, b) && Before(*distinct[i + 2 < m ? i + 2 : i + 2 - m], b)) ++work->turns;
    if (Before(a, b)) {
      edges->push_back({a, b, edges->size(), first, 0});
    } else {
      edges->push_back({b, a, edges->size(), first, 0});
    }
  }
  for (size_t i = first; i < edges->size(); ++i) (*edges)[i].count = edges->size() - first;
}

// Edges next to each other in a contour share a point: that is no crossing.
bool Neighbours(const Edge& a, const Edge& b) {
  if (a.first != b.first) return false;
  auto next = [](const Edge& e) { return e.index + 1 == e.first + e.count ? e.first : e.index + 1; };
  return next(a) == b.index || next(b) == a.index;
}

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

SweepWork CountEdges(std::vector<Edge> edges, SweepWork work, int64_t max_steps,
                     int64_t max_crossings) {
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
      if (!Neighbours(*a, e) && Touch(*a, e)) ++met;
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

}  // namespace

SweepWork CountSweepWork(const std::vector<Point>& points, int64_t max_steps,
                         int64_t max_crossings) {
  std::vector<Edge> edges;
  edges.reserve(points.size());
  SweepWork work;
  AddContour(
      points.size(), [&](size_t i) -> const Point& { return points[i]; }, &edges, &work);
  return CountEdges(std::move(edges), work, max_steps, max_crossings);
}

SweepWork CountSweepWork(const LoopPieces::Piece& piece, const std::vector<Point>& loop,
                         const std::vector<Point>& cut_points, int64_t max_steps,
                         int64_t max_crossings) {
  std::vector<Edge> edges;
  SweepWork work;
  for (const LoopPieces::Contour& c : piece) {
    AddContour(
        c.size(),
        [&](size_t i) -> const Point& {
          return c[i] < loop.size() ? loop[c[i]] : cut_points[c[i] - loop.size()];
        },
        &edges, &work);
  }
  return CountEdges(std::move(edges), work, max_steps, max_crossings);
}

}  // namespace vzd_map
