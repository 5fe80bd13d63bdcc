// What the pieces of a cut loop must hold, for tests and the cutter's
// fuzzer: ids in range, cut points rounded as asked and within that rounding
// of the loop edge they cut, no more cut points than the loop's points, each
// seam shared by the two pieces beside it point for point, and no point of
// any piece inside another piece's seam. Each check returns what is wrong,
// or an empty string.
#ifndef VZD_MAP_API_MODEL_PIECES_CHECKS_FOR_TEST_H_
#define VZD_MAP_API_MODEL_PIECES_CHECKS_FOR_TEST_H_

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "map/api/model/loop_pieces.h"

namespace vzd_map {
namespace pieces_checks {

inline std::string At(const char* what, const LoopPoint& p) {
  return std::string(what) + " at " + std::to_string(p[0]) + ", " + std::to_string(p[1]);
}

// Half of what `rounding` can move a value near v: half a unit or half a
// float step.
inline double HalfStep(CutRounding rounding, double v) {
  if (rounding == CutRounding::kWhole) return 0.5;
  const float f = static_cast<float>(std::fabs(v));
  return (std::nextafter(f, std::numeric_limits<float>::infinity()) - f) / 2.0;
}

// The ids, counts and rounding of the cut points, and how far each lies
// from the loop edge it cut: within half a step of the rounding in each
// coordinate (of a point of the edge).
inline std::string PointsFault(const std::vector<LoopPoint>& loop, const LoopPieces& pieces,
                               CutRounding rounding) {
  const size_t n = loop.size();
  if (pieces.cut_edges.size() != pieces.cut_points.size()) return "cut edges do not match points";
  if (pieces.cut_points.size() > n) return "more cut points than the loop's points";
  size_t held = 0;
  for (const LoopPieces::Piece& piece : pieces.pieces) {
    for (const LoopPieces::Contour& c : piece) {
      held += c.size();
      for (uint32_t id : c) {
        if (id >= n + pieces.cut_points.size()) return "contour id out of range";
      }
    }
  }
  if (held > 5 * n) return "pieces hold more than five times the loop's points";
  for (size_t k = 0; k < pieces.cut_points.size(); ++k) {
    const LoopPoint& p = pieces.cut_points[k];
    for (int j = 0; j < 2; ++j) {
      if (!std::isfinite(p[j])) return At("cut point not finite", p);
      if (rounding == CutRounding::kWhole && p[j] != std::round(p[j])) return At("cut point not whole", p);
      if (rounding == CutRounding::kFloat && p[j] != static_cast<float>(p[j])) {
        return At("cut point not a float", p);
      }
    }
    const uint32_t e = pieces.cut_edges[k];
    if (e == LoopPieces::kOnSeam) continue;
    if (e >= n) return At("cut edge out of range", p);
    const LoopPoint& a = loop[e];
    const LoopPoint& b = loop[(e + 1) % n];
    // The edge's points within the box of half steps around p: the
    // parameters where it passes each side of the box, intersected.
    double lo = 0, hi = 1;
    for (int j = 0; j < 2; ++j) {
      const double r = std::max(HalfStep(rounding, p[j]), HalfStep(rounding, a[j])) * (1 + 1e-9);
      const double d = b[j] - a[j];
      if (d == 0) {
        if (std::fabs(a[j] - p[j]) > r) return At("cut point off its edge", p);
        continue;
      }
      double t0 = (p[j] - r - a[j]) / d, t1 = (p[j] + r - a[j]) / d;
      if (t0 > t1) std::swap(t0, t1);
      lo = std::max(lo, t0);
      hi = std::min(hi, t1);
    }
    if (lo > hi + 1e-12) return At("cut point off its edge by more than the rounding", p);
  }
  return "";
}

// The pieces' edges, by the places of their ends (the lower first), with
// the piece that has one and whether it lies along a seam: off every loop
// edge through both places (the loop edges through a place are those of
// every id there: a loop point lies on the edges before and after it, a
// cut point on the edge it was cut from). Rounding may put a cut point
// where another already is, or a part of the outline along a seam; places
// make such points alike.
struct PlacedEdge {
  std::array<double, 4> place;
  size_t piece;
  bool seam;
  uint32_t a, b;
  bool operator<(const PlacedEdge& o) const {
    return std::tie(place, piece) < std::tie(o.place, o.piece);
  }
};

inline std::vector<PlacedEdge> PlacedEdges(const std::vector<LoopPoint>& loop,
                                           const LoopPieces& pieces) {
  const uint32_t n = static_cast<uint32_t>(loop.size());
  auto at = [&](uint32_t id) -> const LoopPoint& {
    return id < n ? loop[id] : pieces.cut_points[id - n];
  };
  std::vector<std::array<double, 3>> edges_at;  // x, y, a loop edge through the place
  for (uint32_t id = 0; id < n + pieces.cut_points.size(); ++id) {
    const LoopPoint& p = at(id);
    if (id < n) {
      edges_at.push_back({p[0], p[1], static_cast<double>(id == 0 ? n - 1 : id - 1)});
      edges_at.push_back({p[0], p[1], static_cast<double>(id)});
    } else if (pieces.cut_edges[id - n] != LoopPieces::kOnSeam) {
      edges_at.push_back({p[0], p[1], static_cast<double>(pieces.cut_edges[id - n])});
    }
  }
  std::sort(edges_at.begin(), edges_at.end());
  auto same_place = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::tie(p[0], p[1]) < std::tie(q[0], q[1]);
  };
  auto on_one_loop_edge = [&](const LoopPoint& p, const LoopPoint& q) {
    const auto ep = std::equal_range(edges_at.begin(), edges_at.end(),
                                     std::array<double, 3>{p[0], p[1], 0}, same_place);
    const auto eq = std::equal_range(edges_at.begin(), edges_at.end(),
                                     std::array<double, 3>{q[0], q[1], 0}, same_place);
    for (auto i = ep.first; i != ep.second; ++i) {
      for (auto j = eq.first; j != eq.second; ++j) {
        if ((*i)[2] == (*j)[2]) return true;
      }
    }
    return false;
  };
  std::vector<PlacedEdge> out;
  for (size_t k = 0; k < pieces.pieces.size(); ++k) {
    for (const LoopPieces::Contour& c : pieces.pieces[k]) {
      for (size_t i = 0; i < c.size(); ++i) {
        const uint32_t a = c[i], b = c[(i + 1) % c.size()];
        const LoopPoint& p = at(a);
        const LoopPoint& q = at(b);
        if (p[0] == q[0] && p[1] == q[1]) continue;
        const bool pq = std::tie(p[0], p[1]) < std::tie(q[0], q[1]);
        const LoopPoint& lo = pq ? p : q;
        const LoopPoint& hi = pq ? q : p;
        out.push_back({{lo[0], lo[1], hi[0], hi[1]}, k, !on_one_loop_edge(p, q), a, b});
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every seam edge lies in exactly two pieces, point for point (two edges of
// one piece in one place cancel by the odd rule), and no point of any piece
// lies inside a seam edge (where the piece across would have a corner that
// the piece beside it lacks).
inline std::string SeamsFault(const std::vector<LoopPoint>& loop, const LoopPieces& pieces) {
  const std::vector<PlacedEdge> edges = PlacedEdges(loop, pieces);
  std::vector<PlacedEdge> kept;
  for (size_t k = 0; k < edges.size(); ++k) {
    if (k + 1 < edges.size() && edges[k].place == edges[k + 1].place &&
        edges[k].piece == edges[k + 1].piece) {
      ++k;
    } else {
      kept.push_back(edges[k]);
    }
  }
  std::vector<std::array<double, 4>> seams;
  for (size_t k = 0; k < kept.size();) {
    size_t end = k + 1;
    bool seam = kept[k].seam;
    while (end < kept.size() && kept[end].place == kept[k].place) seam |= kept[end++].seam;
    if (seam) {
      if (end - k != 2 || kept[k].piece == kept[k + 1].piece) {
        const auto& e = kept[k].place;
        return At("seam edge not in two pieces", LoopPoint{e[0], e[1], 0}) + " to " +
               std::to_string(e[2]) + ", " + std::to_string(e[3]) + " (" +
               std::to_string(end - k) + " times)";
      }
      seams.push_back(kept[k].place);
    }
    k = end;
  }
  // Points of the pieces by x, to find the ones inside a seam edge.
  std::vector<std::array<double, 2>> points;
  for (const PlacedEdge& e : edges) {
    points.push_back({e.place[0], e.place[1]});
    points.push_back({e.place[2], e.place[3]});
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  for (const auto& s : seams) {
    for (auto it = std::upper_bound(points.begin(), points.end(), std::array<double, 2>{s[0], s[1]});
         it != points.end() && (*it)[0] <= s[2]; ++it) {
      const auto& p = *it;
      if ((p[0] == s[2] && p[1] == s[3]) ||
          (p[1] - std::min(s[1], s[3])) * (p[1] - std::max(s[1], s[3])) > 0) {
        continue;
      }
      const double cross = (s[2] - s[0]) * (p[1] - s[1]) - (s[3] - s[1]) * (p[0] - s[0]);
      if (cross == 0) return At("a piece's point inside a seam edge", LoopPoint{p[0], p[1], 0});
    }
  }
  return "";
}

}  // namespace pieces_checks
}  // namespace vzd_map

#endif  // VZD_MAP_API_MODEL_PIECES_CHECKS_FOR_TEST_H_
