#include "map/api/model/loop_pieces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <queue>
#include <utility>

namespace vzd_map {
namespace {

using Contour = LoopPieces::Contour;
using Piece = LoopPieces::Piece;

// A cut is worth making when the larger side keeps at most 7/8 of the
// piece's points, cut points counted in; so every cut shrinks what it cuts
// and the cutting ends after O(log n) levels. It stops once it has made as
// many cut points as the loop has points: the pieces then hold at most three
// times the loop's points.
constexpr size_t kShrinkNum = 7;
constexpr size_t kShrinkDen = 8;

constexpr double kNoLine = std::numeric_limits<double>::quiet_NaN();

// A value strictly between a < b, whole where two whole numbers leave one
// between them and `whole` asks for it; NaN when a and b are neighbouring
// doubles.
double Between(double a, double b, bool whole) {
  const double mid = a / 2 + b / 2;  // halves first: no overflow at the largest values
  if (whole && a == std::floor(a) && b == std::floor(b) && b - a >= 2) return std::floor(mid);
  return a < mid && mid < b ? mid : kNoLine;
}

size_t Size(const Piece& piece) {
  size_t size = 0;
  for (const Contour& c : piece) size += c.size();
  return size;
}

// The points p with normal . p > at lie on its high side. Lines along the
// axes have the normals (1, 0) and (0, 1), and their cut points lie on them
// exactly.
struct Line {
  double nx = 1;
  double ny = 0;
  double at = kNoLine;
  double Value(const LoopPoint& p) const { return nx * p[0] + ny * p[1]; }
  // Where along the line a point of it lies.
  double Along(const LoopPoint& p) const { return nx * p[1] - ny * p[0]; }
  bool IsAxis() const { return nx == 0 || ny == 0; }
};

class Cutter {
 public:
  Cutter(const std::vector<LoopPoint>& loop, CutRounding rounding, LoopPieces* out)
      : loop_(loop), rounding_(rounding), out_(out), loop_size_(static_cast<uint32_t>(loop.size())) {}

  void Run(size_t max_points) {
    Contour all(loop_size_);
    std::iota(all.begin(), all.end(), 0u);
    // The largest piece is cut first, so that the cut points go where they
    // help most; ties in the order the pieces were made.
    std::vector<Piece> pending;
    using Entry = std::pair<size_t, size_t>;  // size, then the piece's place, reversed
    std::priority_queue<Entry> largest;
    auto add = [&](Piece piece) {
      largest.push({Size(piece), std::numeric_limits<size_t>::max() - pending.size()});
      pending.push_back(std::move(piece));
    };
    add(Piece{std::move(all)});
    while (!largest.empty()) {
      const size_t size = largest.top().first;
      Piece piece =
          std::move(pending[std::numeric_limits<size_t>::max() - largest.top().second]);
      largest.pop();
      Line line;
      if (size > max_points && out_->cut_points.size() < loop_size_ &&
          ChooseLine(piece, size, &line)) {
        Piece low;
        Piece high;
        Split(piece, line, &low, &high);
        add(std::move(low));
        add(std::move(high));
      } else {
        out_->pieces.push_back(std::move(piece));
      }
    }
  }

 private:
  const LoopPoint& At(uint32_t id) const {
    return id < loop_size_ ? loop_[id] : out_->cut_points[id - loop_size_];
  }

  // A line with the normal (nx, ny) through the middle of the piece's points.
  Line MiddleLine(const Piece& piece, double nx, double ny) {
    Line line{nx, ny, kNoLine};
    values_.clear();
    for (const Contour& c : piece) {
      for (uint32_t id : c) values_.push_back(line.Value(At(id)));
    }
    const size_t mid = values_.size() / 2;
    std::nth_element(values_.begin(), values_.begin() + mid, values_.end());
    const double m = values_[mid];
    double above = std::numeric_limits<double>::infinity();
    double below = -std::numeric_limits<double>::infinity();
    for (double v : values_) {
      if (v > m) above = std::min(above, v);
      if (v < m) below = std::max(below, v);
    }
    if (above != std::numeric_limits<double>::infinity()) {
      line.at = Between(m, above, line.IsAxis());
    } else if (below != -std::numeric_limits<double>::infinity()) {
      line.at = Between(below, m, line.IsAxis());
    }
    return line;
  }

  // The normal of lines along the piece's prevailing edge direction, each
  // edge counted by its length, directions taken as undirected (doubled
  // angles); (0, 0) when the edges prevail in no direction or along an axis.
  std::pair<double, double> AlongTheEdges(const Piece& piece) const {
    double cos2 = 0, sin2 = 0;
    for (const Contour& c : piece) {
      for (size_t i = 0; i < c.size(); ++i) {
        const LoopPoint& p = At(c[i]);
        const LoopPoint& q = At(c[(i + 1) % c.size()]);
        const double dx = q[0] - p[0], dy = q[1] - p[1];
        const double length = std::hypot(dx, dy);
        if (!(length > 0) || !std::isfinite(length)) continue;
        cos2 += (dx * dx - dy * dy) / length;
        sin2 += 2 * dx * dy / length;
      }
    }
    const double angle = std::atan2(sin2, cos2) / 2;
    // Within about 5 degrees of an axis the axis lines do as well.
    if (std::fabs(std::sin(2 * angle)) < 0.17 || !std::isfinite(angle)) return {0, 0};
    return {-std::sin(angle), std::cos(angle)};
  }

  // The line whose larger side is smaller, if it shrinks the piece enough:
  // through the middle along either axis or along the edges.
  bool ChooseLine(const Piece& piece, size_t size, Line* best) {
    size_t best_larger = size * kShrinkNum / kShrinkDen + 1;
    const std::pair<double, double> along = AlongTheEdges(piece);
    const std::pair<double, double> normals[] = {{1, 0}, {0, 1}, along};
    for (const auto& normal : normals) {
      if (normal.first == 0 && normal.second == 0) continue;
      const Line line = MiddleLine(piece, normal.first, normal.second);
      if (std::isnan(line.at)) continue;
      size_t high = 0;
      size_t crossings = 0;
      for (const Contour& c : piece) {
        for (size_t i = 0; i < c.size(); ++i) {
          const bool is_high = line.Value(At(c[i])) > line.at;
          high += is_high;
          crossings += is_high != (line.Value(At(c[(i + 1) % c.size()])) > line.at);
        }
      }
      const size_t larger = std::max(high, size - high) + crossings;
      if (larger < best_larger) {
        best_larger = larger;
        *best = line;
      }
    }
    return !std::isnan(best->at);
  }

  // The point where the edge between u and v, on either side of the line,
  // crosses it. Computed from the lower end, so that the edge gives the same
  // point whichever way it is walked.
  uint32_t CrossingOf(uint32_t u, uint32_t v, const Line& line) {
    LoopPoint p = At(u);
    LoopPoint q = At(v);
    double vp = line.Value(p), vq = line.Value(q);
    if (vp > vq) {
      std::swap(p, q);
      std::swap(vp, vq);
    }
    const double t = (line.at - vp) / (vq - vp);
    LoopPoint cut{0.0, 0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
      double v = p[k] + t * (q[k] - p[k]);
      if (k == 0 && line.ny == 0) v = line.at;
      if (k == 1 && line.nx == 0) v = line.at;
      if (rounding_ == CutRounding::kWhole) v = std::round(v);
      if (rounding_ == CutRounding::kFloat) v = static_cast<float>(v);
      // Within the edge's bounds, whose ends are already rounded.
      cut[k] = std::min(std::max(v, std::min(p[k], q[k])), std::max(p[k], q[k]));
    }
    out_->cut_points.push_back(cut);
    return loop_size_ + static_cast<uint32_t>(out_->cut_points.size() - 1);
  }

  struct Chain {
    Contour ids;  // from one crossing through the points of one side to the next
    bool high;
  };

  void Split(const Piece& piece, const Line& line, Piece* low, Piece* high) {
    const uint32_t first_cut = loop_size_ + static_cast<uint32_t>(out_->cut_points.size());
    std::vector<Chain> chains;
    for (const Contour& c : piece) {
      const size_t m = c.size();
      auto is_high = [&](size_t i) { return line.Value(At(c[i % m])) > line.at; };
      size_t start = m;
      for (size_t i = 0; i < m; ++i) {
        if (is_high(i) != is_high(i + m - 1)) {
          start = i;
          break;
        }
      }
      if (start == m) {
        (is_high(0) ? high : low)->push_back(c);
        continue;
      }
      // Runs of one side, from the crossing before each to the one after.
      const uint32_t first_entry = CrossingOf(c[(start + m - 1) % m], c[start], line);
      uint32_t entry = first_entry;
      size_t i = start;
      do {
        Chain chain{{entry}, is_high(i)};
        do {
          chain.ids.push_back(c[i % m]);
          ++i;
        } while (is_high(i) == chain.high);
        const uint32_t exit =
            i % m == start ? first_entry : CrossingOf(c[(i - 1) % m], c[i % m], line);
        chain.ids.push_back(exit);
        chains.push_back(std::move(chain));
        entry = exit;
      } while (i % m != start);
    }
    if (chains.empty()) return;

    // Along the line the crossings alternate between outside and inside:
    // the first and second bound an inside stretch, the third and fourth the
    // next, and so on. Each stretch joins two chains on each side.
    const uint32_t crossings = loop_size_ + static_cast<uint32_t>(out_->cut_points.size()) -
                               first_cut;
    std::vector<uint32_t> order(crossings);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      const double pa = line.Along(out_->cut_points[first_cut - loop_size_ + a]);
      const double pb = line.Along(out_->cut_points[first_cut - loop_size_ + b]);
      return pa < pb || (pa == pb && a < b);
    });
    std::vector<uint32_t> partner(crossings);
    for (size_t k = 0; k + 1 < order.size(); k += 2) {
      partner[order[k]] = order[k + 1];
      partner[order[k + 1]] = order[k];
    }
    for (bool side : {false, true}) {
      Trace(chains, side, first_cut, partner, side ? high : low);
    }
  }

  // Joins the chains of one side into closed contours, each chain walked on
  // from its last crossing to the partner of that crossing.
  static void Trace(const std::vector<Chain>& chains, bool side, uint32_t first_cut,
                    const std::vector<uint32_t>& partner, Piece* out) {
    struct End {
      size_t chain;
      bool is_start;
    };
    std::vector<End> ends(partner.size());
    for (size_t k = 0; k < chains.size(); ++k) {
      if (chains[k].high != side) continue;
      ends[chains[k].ids.front() - first_cut] = {k, true};
      ends[chains[k].ids.back() - first_cut] = {k, false};
    }
    std::vector<bool> used(chains.size(), false);
    for (size_t k0 = 0; k0 < chains.size(); ++k0) {
      if (chains[k0].high != side || used[k0]) continue;
      Contour contour;
      const uint32_t closing = chains[k0].ids.front();
      size_t k = k0;
      bool forward = true;
      // Every chain is used once, so this ends within the side's chains.
      for (;;) {
        used[k] = true;
        const Contour& ids = chains[k].ids;
        if (forward) {
          contour.insert(contour.end(), ids.begin(), ids.end());
        } else {
          contour.insert(contour.end(), ids.rbegin(), ids.rend());
        }
        const uint32_t next = first_cut + partner[contour.back() - first_cut];
        if (next == closing) break;
        const End& end = ends[next - first_cut];
        if (used[end.chain]) break;  // cannot happen with an even pairing
        k = end.chain;
        forward = end.is_start;
      }
      out->push_back(std::move(contour));
    }
  }

  const std::vector<LoopPoint>& loop_;
  const CutRounding rounding_;
  LoopPieces* out_;
  const uint32_t loop_size_;
  std::vector<double> values_;
};

}  // namespace

LoopPieces CutLoop(const std::vector<LoopPoint>& loop, size_t max_piece_points,
                   CutRounding rounding) {
  LoopPieces out;
  if (loop.size() < 3) {
    if (!loop.empty()) {
      Contour all(loop.size());
      std::iota(all.begin(), all.end(), 0u);
      out.pieces.push_back(Piece{std::move(all)});
    }
    return out;
  }
  Cutter(loop, rounding, &out).Run(max_piece_points);
  return out;
}

}  // namespace vzd_map
