#include "map/api/model/loop_pieces.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>
#include <unordered_map>
#include <utility>

namespace vzd_map {
namespace {

// A cut is worth making when the larger side keeps at most 7/8 of the
// piece's points, cut points counted in; so every cut shrinks what it cuts
// and the cutting ends after O(log n) levels. Cuts stop before they would
// make more cut points than the loop has points.
constexpr size_t kShrinkNum = 7;
constexpr size_t kShrinkDen = 8;


// The edge from a contour's point to the next one lies along a cut, or on
// the loop edge of this number.
constexpr uint32_t kSeam = std::numeric_limits<uint32_t>::max();

constexpr double kNoLine = std::numeric_limits<double>::quiet_NaN();

// How many of a piece's values its middle line is chosen from.
constexpr size_t kMiddleSample = 1024;

// A contour as the cutter keeps it: edges[i] tells what the edge from ids[i]
// to the next point lies on.
struct Ring {
  std::vector<uint32_t> ids;
  std::vector<uint32_t> edges;
};

// The points p with normal . p > at lie on a line's high side. Lines along
// the axes have the normals (1, 0) and (0, 1), and their cut points lie on
// them exactly.
struct Line {
  double nx = 1;
  double ny = 0;
  double at = kNoLine;
  double Value(const LoopPoint& p) const { return nx * p[0] + ny * p[1]; }
  // Where along the line a point of it lies.
  double Along(const LoopPoint& p) const { return nx * p[1] - ny * p[0]; }
  bool IsAxis() const { return nx == 0 || ny == 0; }
};

// A piece while it is cut: its contours as the cutter keeps them.
using Cell = std::vector<Ring>;

size_t Size(const Cell& cell) {
  size_t size = 0;
  for (const Ring& r : cell) size += r.ids.size();
  return size;
}

// Rounds what a cut computes to what the loop's points hold.
double Rounded(double v, CutRounding rounding) {
  return rounding == CutRounding::kWhole ? std::round(v) : static_cast<float>(v);
}

// A value strictly between a < b that `rounding` keeps as it is, near their
// middle; NaN when there is none. A line there passes through no point whose
// coordinate is a or b, and every cut point on it keeps its coordinate.
double Between(double a, double b, CutRounding rounding) {
  const double mid = a / 2 + b / 2;  // halves first: no overflow at the largest values
  double v = Rounded(mid, rounding);
  if (!(a < v && v < b)) {
    // The middle rounds onto an end: the first kept value above a.
    v = rounding == CutRounding::kWhole
            ? std::floor(a) + 1
            : std::nextafter(static_cast<float>(a), std::numeric_limits<float>::infinity());
  }
  return a < v && v < b ? v : kNoLine;
}

struct PointHash {
  size_t operator()(const std::pair<double, double>& p) const {
    const size_t h = std::hash<double>()(p.first);
    return h ^ (std::hash<double>()(p.second) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
  }
};

class Cutter {
 public:
  Cutter(const std::vector<LoopPoint>& loop, CutRounding rounding, LoopPieces* out)
      : loop_(loop), rounding_(rounding), out_(out), loop_size_(static_cast<uint32_t>(loop.size())) {}

  void Run(size_t max_points, size_t max_split_points) {
    Ring all;
    all.ids.resize(loop_size_);
    std::iota(all.ids.begin(), all.ids.end(), 0u);
    all.edges = all.ids;  // point i starts loop edge i
    // The largest piece is cut first, so that the cut points go where they
    // help most; ties in the order the pieces were made.
    std::vector<Cell> pending;
    using Entry = std::pair<size_t, size_t>;  // size, then the piece's place, reversed
    std::priority_queue<Entry> largest;
    auto add = [&](Cell cell) {
      largest.push({Size(cell), std::numeric_limits<size_t>::max() - pending.size()});
      pending.push_back(std::move(cell));
    };
    add(Cell{std::move(all)});
    std::vector<Cell> done;
    // Every cut leaves pieces of at most 7/8 of what it cut, so this ends.
    while (!largest.empty()) {
      const size_t size = largest.top().first;
      Cell cell = std::move(pending[std::numeric_limits<size_t>::max() - largest.top().second]);
      largest.pop();
      Line line;
      if (size > max_points && size <= max_split_points - out_->split_points &&
          ChooseLine(cell, size, &line)) {
        out_->split_points += size;
        Cell low;
        Cell high;
        Split(cell, line, &low, &high);
        add(std::move(low));
        add(std::move(high));
      } else {
        done.push_back(std::move(cell));
      }
    }
    CloseSeams(&done);
  }

 private:
  const LoopPoint& At(uint32_t id) const {
    return id < loop_size_ ? loop_[id] : out_->cut_points[id - loop_size_];
  }

  // How far rounding can move a cut point of a line across the axes, as its
  // value: half a unit or half a float step in each coordinate.
  double RoundingReach(const Cell& cell, const Line& line) const {
    double half_step = 0.5;
    if (rounding_ == CutRounding::kFloat) {
      float largest = 0;
      for (const Ring& r : cell) {
        for (uint32_t id : r.ids) {
          largest = std::max({largest, std::fabs(static_cast<float>(At(id)[0])),
                              std::fabs(static_cast<float>(At(id)[1]))});
        }
      }
      half_step = (std::nextafter(largest, std::numeric_limits<float>::infinity()) - largest) / 2.0;
    }
    return half_step * (std::fabs(line.nx) + std::fabs(line.ny));
  }

  // A line with the normal (nx, ny) through the middle of the piece's
  // points, strictly between two of their values: on a value that cut
  // points keep for a line along an axis, and farther than twice the
  // rounding's reach from every point for one across them.
  Line MiddleLine(const Cell& cell, double nx, double ny) {
    Line line{nx, ny, kNoLine};
    const double margin = line.IsAxis() ? 0 : 2 * RoundingReach(cell, line);
    auto between = [&](double a, double b) {
      if (line.IsAxis()) return Between(a, b, rounding_);
      const double mid = a / 2 + b / 2;
      return b - a > 2 * margin && a < mid && mid < b ? mid : kNoLine;
    };
    values_.clear();
    for (const Ring& r : cell) {
      for (uint32_t id : r.ids) values_.push_back(line.Value(At(id)));
    }
    // The middle of an even sample of the values: a line need not halve the
    // piece exactly, only shrink it.
    const size_t stride = std::max<size_t>(1, values_.size() / kMiddleSample);
    sample_.clear();
    for (size_t i = stride / 2; i < values_.size(); i += stride) sample_.push_back(values_[i]);
    std::nth_element(sample_.begin(), sample_.begin() + sample_.size() / 2, sample_.end());
    const double m = sample_[sample_.size() / 2];
    double above = std::numeric_limits<double>::infinity();
    double below = -std::numeric_limits<double>::infinity();
    for (double v : values_) {
      if (v > m) above = std::min(above, v);
      if (v < m) below = std::max(below, v);
    }
    if (above != std::numeric_limits<double>::infinity()) line.at = between(m, above);
    if (std::isnan(line.at) && below != -std::numeric_limits<double>::infinity()) {
      line.at = between(below, m);
    }
    if (std::isnan(line.at)) {
      // The values next to the middle leave no room for a line: the nearest
      // gap that does among the values close to it, above or below.
      const float f = static_cast<float>(std::fabs(m));
      const double step = !line.IsAxis() ? 2 * margin
                          : rounding_ == CutRounding::kWhole
                              ? 1.0
                              : std::nextafter(f, std::numeric_limits<float>::infinity()) - f;
      const double reach = 64 * step;
      size_t kept = 0;
      for (double v : values_) {
        if (std::fabs(v - m) <= reach) values_[kept++] = v;
      }
      values_.resize(kept);
      std::sort(values_.begin(), values_.end());
      values_.erase(std::unique(values_.begin(), values_.end()), values_.end());
      const size_t at = std::lower_bound(values_.begin(), values_.end(), m) - values_.begin();
      for (size_t d = 1; d < values_.size() && std::isnan(line.at); ++d) {
        if (at + d < values_.size()) line.at = between(values_[at + d - 1], values_[at + d]);
        if (std::isnan(line.at) && at >= d) line.at = between(values_[at - d], values_[at - d + 1]);
      }
    }
    return line;
  }

  // The normal of lines along the piece's prevailing edge direction, each
  // edge counted by its squared length (long edges are what lines across
  // the axes keep clear of), directions taken as undirected (doubled
  // angles); (0, 0) when the edges prevail in no direction or along an axis.
  std::pair<double, double> AlongTheEdges(const Cell& cell) const {
    double cos2 = 0, sin2 = 0;
    for (const Ring& r : cell) {
      const size_t m = r.ids.size();
      for (size_t i = 0; i < m; ++i) {
        const LoopPoint& p = At(r.ids[i]);
        const LoopPoint& q = At(r.ids[i + 1 == m ? 0 : i + 1]);
        const double dx = q[0] - p[0], dy = q[1] - p[1];
        cos2 += dx * dx - dy * dy;
        sin2 += 2 * dx * dy;
      }
    }
    // Along an axis the axis lines are those lines; close to one they cross
    // every long edge of a tall piece, so any other direction is tried.
    const double angle = std::atan2(sin2, cos2) / 2;
    if (sin2 == 0 || !std::isfinite(angle)) return {0, 0};
    return {-std::sin(angle), std::cos(angle)};
  }

  // How much the line shrinks the piece: the larger side's points with the
  // cut points it adds; 0 when it would cross a seam across the axes.
  size_t LargerSide(const Cell& cell, size_t size, const Line& line, size_t* crossings) const {
    size_t high = 0;
    *crossings = 0;
    for (const Ring& r : cell) {
      const size_t m = r.ids.size();
      bool was_high = line.Value(At(r.ids[m - 1])) > line.at;
      for (size_t i = 0; i < m; ++i) {
        const bool is_high = line.Value(At(r.ids[i])) > line.at;
        high += is_high;
        if (is_high != was_high) {
          ++*crossings;
          const size_t before = i == 0 ? m - 1 : i - 1;
          if (r.edges[before] == kSeam && SeamAxis(r.ids[before], r.ids[i]) < 0) return 0;
        }
        was_high = is_high;
      }
    }
    return std::max(high, size - high) + *crossings;
  }

  // The line whose larger side is smaller, if it shrinks the piece enough
  // and its cut points fit within the loop's points: through the middle
  // along either axis or along the edges. No later line may cross a seam
  // across the axes (its cut points lie only near it), so such a line is
  // taken only where it makes far fewer cut points than the axes would.
  bool ChooseLine(const Cell& cell, size_t size, Line* best) {
    const size_t most = size * kShrinkNum / kShrinkDen;
    size_t best_larger = most + 1;
    size_t best_crossings = 0;
    auto consider = [&](const Line& line) {
      if (std::isnan(line.at)) return;
      size_t crossings = 0;
      const size_t larger = LargerSide(cell, size, line, &crossings);
      if (larger == 0 || larger > most || out_->cut_points.size() + crossings > loop_size_) return;
      const bool better = line.IsAxis() ? larger < best_larger
                                        : std::isnan(best->at) || (larger < best_larger &&
                                                                   4 * crossings < best_crossings);
      if (better) {
        best_larger = larger;
        best_crossings = crossings;
        *best = line;
      }
    };
    consider(MiddleLine(cell, 1, 0));
    consider(MiddleLine(cell, 0, 1));
    const std::pair<double, double> along = AlongTheEdges(cell);
    if (along.first != 0 || along.second != 0) consider(MiddleLine(cell, along.first, along.second));
    return !std::isnan(best->at);
  }

  // The axis whose coordinate both ends of a seam keep (the seam runs along
  // the other), or -1 for a seam across the axes.
  int SeamAxis(uint32_t u, uint32_t v) const {
    const LoopPoint& p = At(u);
    const LoopPoint& q = At(v);
    return p[0] == q[0] ? 0 : p[1] == q[1] ? 1 : -1;
  }

  uint32_t AddCutPoint(const LoopPoint& p, uint32_t edge) {
    out_->cut_points.push_back(p);
    out_->cut_edges.push_back(edge);
    const uint32_t id = loop_size_ + static_cast<uint32_t>(out_->cut_points.size() - 1);
    by_place_.emplace(std::make_pair(p[0], p[1]), id);
    return id;
  }

  // Rounds a point that `line` gives to what the loop's points hold: the
  // coordinates a line along an axis keeps stay as they are.
  LoopPoint OnLine(double x, double y, const Line& line) const {
    LoopPoint p{x, y, 0.0};
    if (line.ny == 0) {
      p[0] = line.at;
    } else {
      p[0] = Rounded(x, rounding_);
    }
    if (line.nx == 0) {
      p[1] = line.at;
    } else {
      p[1] = Rounded(y, rounding_);
    }
    return p;
  }

  // The point where the edge from u, lying on `edge`, crosses the line to
  // the other side; `along` is set to where along the line it lies before
  // rounding.
  uint32_t CrossingOf(uint32_t u, uint32_t v, uint32_t edge, const Line& line, double* along) {
    if (edge == kSeam) {
      // Both ends lie on an earlier cut along an axis, exactly: so does the
      // crossing, and the pieces beyond that cut share it.
      const int keeps = SeamAxis(u, v);
      const int j = 1 - keeps;
      const LoopPoint& a = At(u);
      const LoopPoint& b = At(v);
      const double n[2] = {line.nx, line.ny};
      double exact[2];
      exact[keeps] = a[keeps];
      exact[j] = (line.at - n[keeps] * a[keeps]) / n[j];
      *along = line.Along({exact[0], exact[1], 0.0});
      LoopPoint p = OnLine(exact[0], exact[1], line);
      p[keeps] = a[keeps];
      p[j] = std::min(std::max(p[j], std::min(a[j], b[j])), std::max(a[j], b[j]));
      const auto found = by_place_.find({p[0], p[1]});
      return found != by_place_.end() ? found->second : AddCutPoint(p, LoopPieces::kOnSeam);
    }
    // From the loop's own edge, whatever earlier cuts made of it, and from
    // its lower end, so that an edge walked back gives the same point.
    LoopPoint a = loop_[edge];
    LoopPoint b = loop_[edge + 1 == loop_size_ ? 0 : edge + 1];
    double va = line.Value(a), vb = line.Value(b);
    if (vb < va) {
      std::swap(a, b);
      std::swap(va, vb);
    }
    const double t = (line.at - va) / (vb - va);
    const double x = a[0] + t * (b[0] - a[0]);
    const double y = a[1] + t * (b[1] - a[1]);
    *along = line.Along({x, y, 0.0});
    LoopPoint p = OnLine(x, y, line);
    // Within the edge's bounds, whose ends the loop holds already.
    for (int k = 0; k < 2; ++k) p[k] = std::min(std::max(p[k], std::min(a[k], b[k])), std::max(a[k], b[k]));
    return AddCutPoint(p, edge);
  }

  struct Chain {
    // From one crossing through the points of one side to the next; edges[i]
    // is what the edge from ids[i] to ids[i + 1] lies on.
    Ring ring;
    bool high;
  };

  struct Crossing {
    uint32_t id;
    double along;
  };

  void Split(const Cell& cell, const Line& line, Cell* low, Cell* high) {
    std::vector<Chain> chains;
    std::vector<Crossing> crossings;
    // Chain ends name their crossing by its place in `crossings`.
    std::vector<std::pair<size_t, size_t>> chain_ends;
    for (const Ring& r : cell) {
      const size_t m = r.ids.size();
      auto is_high = [&](size_t i) { return line.Value(At(r.ids[i < m ? i : i - m])) > line.at; };
      size_t start = m;
      for (size_t i = 0; i < m; ++i) {
        if (is_high(i) != is_high(i + m - 1)) {
          start = i;
          break;
        }
      }
      if (start == m) {
        (is_high(0) ? high : low)->push_back(r);
        continue;
      }
      auto cross = [&](size_t from) {  // the edge from point `from` to the next
        double along;
        const uint32_t id = CrossingOf(r.ids[from % m], r.ids[(from + 1) % m], r.edges[from % m],
                                       line, &along);
        crossings.push_back({id, along});
        return crossings.size() - 1;
      };
      // Runs of one side, from the crossing before each to the one after.
      const size_t first_entry = cross(start + m - 1);
      size_t entry = first_entry;
      size_t i = start;
      do {
        Chain chain{{{crossings[entry].id}, {r.edges[(i + m - 1) % m]}}, is_high(i)};
        do {
          const size_t at = i < m ? i : i - m;  // i < start + m < 2 m
          chain.ring.ids.push_back(r.ids[at]);
          chain.ring.edges.push_back(r.edges[at]);
          ++i;
        } while (is_high(i) == chain.high);
        const size_t exit = i == start + m ? first_entry : cross(i - 1);
        chain.ring.ids.push_back(crossings[exit].id);
        chains.push_back(std::move(chain));
        chain_ends.push_back({entry, exit});
        entry = exit;
      } while (i != start + m);
    }
    if (chains.empty()) return;

    // Along the line the crossings alternate between outside and inside:
    // the first and second bound an inside stretch, the third and fourth the
    // next, and so on. Each stretch joins two chains on each side.
    std::vector<size_t> order(crossings.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const double pa = crossings[a].along, pb = crossings[b].along;
      return pa < pb || (pa == pb && a < b);
    });
    std::vector<size_t> partner(crossings.size());
    for (size_t k = 0; k + 1 < order.size(); k += 2) {
      partner[order[k]] = order[k + 1];
      partner[order[k + 1]] = order[k];
    }
    for (bool side : {false, true}) {
      Trace(chains, chain_ends, side, partner, side ? high : low);
    }
  }

  // Joins the chains of one side into closed contours, each chain walked on
  // from its last crossing to the partner of that crossing.
  static void Trace(const std::vector<Chain>& chains,
                    const std::vector<std::pair<size_t, size_t>>& chain_ends, bool side,
                    const std::vector<size_t>& partner, Cell* out) {
    struct End {
      size_t chain;
      bool is_start;
    };
    std::vector<End> ends(partner.size());
    for (size_t k = 0; k < chains.size(); ++k) {
      if (chains[k].high != side) continue;
      ends[chain_ends[k].first] = {k, true};
      ends[chain_ends[k].second] = {k, false};
    }
    std::vector<bool> used(chains.size(), false);
    for (size_t k0 = 0; k0 < chains.size(); ++k0) {
      if (chains[k0].high != side || used[k0]) continue;
      Ring ring;
      const size_t closing = chain_ends[k0].first;
      size_t k = k0;
      bool forward = true;
      // Every chain is used once, so this ends within the side's chains.
      for (;;) {
        used[k] = true;
        const Ring& c = chains[k].ring;
        if (forward) {
          ring.ids.insert(ring.ids.end(), c.ids.begin(), c.ids.end());
          ring.edges.insert(ring.edges.end(), c.edges.begin(), c.edges.end());
        } else {
          ring.ids.insert(ring.ids.end(), c.ids.rbegin(), c.ids.rend());
          ring.edges.insert(ring.edges.end(), c.edges.rbegin(), c.edges.rend());
        }
        ring.edges.push_back(kSeam);  // on to the partner crossing, along the line
        const size_t last = forward ? chain_ends[k].second : chain_ends[k].first;
        const size_t next = partner[last];
        if (next == closing) break;
        const End& end = ends[next];
        if (used[end.chain]) break;  // cannot happen with an even pairing
        k = end.chain;
        forward = end.is_start;
      }
      out->push_back(std::move(ring));
    }
  }

  // Puts into every seam along an axis the cut points that lie on it
  // inside, so that the pieces on both sides of it have the same points
  // along it (a later cut of the piece beside it may have crossed it), and
  // writes the pieces. Nothing crosses a seam across the axes.
  void CloseSeams(std::vector<Cell>* cells) {
    // Cut points by x then y, and by y then x.
    const size_t count = out_->cut_points.size();
    std::vector<uint32_t> by_axis[2];
    for (int axis = 0; axis < 2; ++axis) {
      std::vector<uint32_t>& sorted = by_axis[axis];
      sorted.resize(count);
      std::iota(sorted.begin(), sorted.end(), loop_size_);
      std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
        const LoopPoint& p = At(a);
        const LoopPoint& q = At(b);
        return p[axis] < q[axis] || (p[axis] == q[axis] && (p[1 - axis] < q[1 - axis] ||
                                                            (p[1 - axis] == q[1 - axis] && a < b)));
      });
    }
    out_->pieces.reserve(cells->size());
    for (Cell& cell : *cells) {
      LoopPieces::Piece piece;
      for (Ring& r : cell) {
        LoopPieces::Contour contour;
        contour.reserve(r.ids.size());
        const size_t m = r.ids.size();
        for (size_t i = 0; i < m; ++i) {
          const uint32_t a = r.ids[i];
          contour.push_back(a);
          if (r.edges[i] != kSeam) continue;
          const LoopPoint& p = At(a);
          const LoopPoint& q = At(r.ids[(i + 1) % m]);
          const int axis = SeamAxis(a, r.ids[(i + 1) % m]);
          if (axis < 0 || (p[0] == q[0] && p[1] == q[1])) continue;
          const int j = 1 - axis;
          const double lo = std::min(p[j], q[j]), hi = std::max(p[j], q[j]);
          const std::vector<uint32_t>& sorted = by_axis[axis];
          auto first = std::upper_bound(sorted.begin(), sorted.end(), 0u,
                                        [&](uint32_t, uint32_t id) {
                                          const LoopPoint& c = At(id);
                                          return p[axis] < c[axis] ||
                                                 (p[axis] == c[axis] && lo < c[j]);
                                        });
          auto last = first;
          while (last != sorted.end() && At(*last)[axis] == p[axis] && At(*last)[j] < hi) ++last;
          if (p[j] < q[j]) {
            contour.insert(contour.end(), first, last);
          } else {
            contour.insert(contour.end(), std::make_reverse_iterator(last),
                           std::make_reverse_iterator(first));
          }
        }
        piece.push_back(std::move(contour));
      }
      out_->pieces.push_back(std::move(piece));
    }
  }

  const std::vector<LoopPoint>& loop_;
  const CutRounding rounding_;
  LoopPieces* out_;
  const uint32_t loop_size_;
  std::vector<double> values_;
  std::vector<double> sample_;
  std::unordered_map<std::pair<double, double>, uint32_t, PointHash> by_place_;
};

}  // namespace

LoopPieces CutLoop(const std::vector<LoopPoint>& loop, size_t max_piece_points,
                   CutRounding rounding) {
  return CutLoop(loop, max_piece_points, rounding, kMaxSplitPointsPerLoopPoint * loop.size());
}

LoopPieces CutLoop(const std::vector<LoopPoint>& loop, size_t max_piece_points,
                   CutRounding rounding, size_t max_split_points) {
  LoopPieces out;
  if (loop.size() < 3) {
    if (!loop.empty()) {
      LoopPieces::Contour all(loop.size());
      std::iota(all.begin(), all.end(), 0u);
      out.pieces.push_back(LoopPieces::Piece{std::move(all)});
    }
    return out;
  }
  Cutter(loop, rounding, &out).Run(max_piece_points, max_split_points);
  return out;
}

}  // namespace vzd_map
