// The loop cutter alone, on small loops whose points often share their
// coordinates, so that cut lines must fall between near values: ids and cut
// points are well formed and within their bounds, a cut point lies within the
// rounding of the loop edge it was cut from, every seam is shared by exactly
// two pieces (no T-junctions), and sampled points away from the outline lie
// in exactly one piece when inside the loop by the odd rule and in none when
// outside.
//
// The checks of ids, cut points and seams are pieces_checks_for_test.h's.
//
// Input: rounding (byte % 2: float, whole), piece limit (3 + byte % 14),
// scale (bits 0-2: step 2^(bits - 3); bit 3: the step divided by 3; bits 4-5:
// offset 0, 1000.3, 2^23 or -2^27; bit 6: 16-bit coordinates), then at most
// 40 points as (x, y) pairs of int8 (or int16), each coordinate
// offset + raw * step rounded as the cutter rounds: to a whole number or to
// a float.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "byte_reader.h"
#include "map/api/model/loop_pieces.h"
#include "map/api/model/pieces_checks_for_test.h"

using vzd_map::CutLoop;
using vzd_map::CutRounding;
using vzd_map::LoopPieces;
using vzd_map::LoopPoint;

namespace {

// Few enough that the cutter and the checks take about a millisecond under
// the sanitizers.
constexpr size_t kMaxPoints = 40;
constexpr uint32_t kOnSeam = LoopPieces::kOnSeam;

void Check(bool ok) {
  if (!ok) abort();
}

double Rounded(double v, CutRounding rounding) {
  return rounding == CutRounding::kWhole ? std::round(v) : static_cast<float>(v);
}

// The float step above |v|, v a float.
double FloatStep(double v) {
  const float m = static_cast<float>(std::fabs(v));
  return static_cast<double>(std::nextafterf(m, INFINITY)) - m;
}

struct Box {
  double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  void Add(const LoopPoint& p) {
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  bool Holds(double x, double y, double margin) const {
    return x >= lo[0] - margin && x <= hi[0] + margin && y >= lo[1] - margin && y <= hi[1] + margin;
  }
};

// The edges of closed contours, tested at many points: by the odd rule, as
// loop_shapes::OddInside does, but measuring nearness only against edges
// whose box comes near the point, which keeps the samples cheap.
class Outline {
 public:
  void Reserve(size_t edges) { edges_.reserve(edges); }
  void Add(const LoopPoint& a, const LoopPoint& b) {
    edges_.push_back({a[0], a[1], b[0], b[1]});
    box_.Add(a);
  }
  const Box& box() const { return box_; }

  // Whether (x, y) lies inside; *near is set when it lies within `near` of
  // an edge.
  bool Inside(double x, double y, double near, bool* is_near) const {
    bool inside = false;
    for (const auto& [ax, ay, bx, by] : edges_) {
      if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
      if (x < std::min(ax, bx) - near || x > std::max(ax, bx) + near ||
          y < std::min(ay, by) - near || y > std::max(ay, by) + near) {
        continue;
      }
      const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
      const double t = len2 == 0 ? 0 : std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0);
      const double ex = x - ax - t * dx, ey = y - ay - t * dy;
      if (ex * ex + ey * ey <= near * near) *is_near = true;
    }
    return inside;
  }

 private:
  std::vector<std::array<double, 4>> edges_;
  Box box_;
};

class PiecesChecker {
 public:
  PiecesChecker(const std::vector<LoopPoint>& loop, const LoopPieces& out, CutRounding rounding)
      : loop_(loop), out_(out), rounding_(rounding), n_(loop.size()) {
    double scale = 1;
    for (const LoopPoint& p : loop) {
      scale = std::max({scale, std::fabs(p[0]), std::fabs(p[1])});
    }
    loop_outline_.Reserve(n_);
    for (size_t i = 0; i < n_; ++i) loop_outline_.Add(loop_[i], loop_[(i + 1) % n_]);
    eps_ = 1e-9 * scale;
    on_edge_ = 1e-12 * scale;
    near_ = (rounding == CutRounding::kWhole ? 0.75 : 3 * FloatStep(scale)) + eps_;
  }

  void Run() {
    Check(vzd_map::pieces_checks::PointsFault(loop_, out_, rounding_).empty());
    Check(vzd_map::pieces_checks::SeamsFault(loop_, out_).empty());
    for (const auto& e : vzd_map::pieces_checks::PlacedEdges(loop_, out_)) {
      if (e.seam) seam_edges_.emplace_back(e.a, e.b);
    }
    CheckPartition();
  }

 private:
  const LoopPoint& At(uint32_t id) const { return id < n_ ? loop_[id] : out_.cut_points[id - n_]; }

  // Check 5 at one point: away from the outline, inside the loop exactly
  // when inside one piece, and then in no other.
  void CheckSample(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    bool inside = false;
    if (loop_outline_.box().Holds(x, y, near_)) {
      bool near = false;
      inside = loop_outline_.Inside(x, y, near_, &near);
      if (near) return;
    }
    int containing = 0;
    for (const Outline& piece : piece_outlines_) {
      if (!piece.box().Holds(x, y, 0)) continue;
      bool on_edge = false;
      containing += piece.Inside(x, y, on_edge_, &on_edge);
      if (on_edge) return;
    }
    Check(containing == (inside ? 1 : 0));
  }

  // Check 5: samples on a grid over the loop, beside every cut point, and
  // on either side of the middle of every seam.
  void CheckPartition() {
    piece_outlines_.reserve(out_.pieces.size());
    for (const LoopPieces::Piece& piece : out_.pieces) {
      Outline outline;
      size_t edges = 0;
      for (const LoopPieces::Contour& contour : piece) edges += contour.size();
      outline.Reserve(edges);
      for (const LoopPieces::Contour& contour : piece) {
        for (size_t k = 0; k < contour.size(); ++k) {
          outline.Add(At(contour[k]), At(contour[(k + 1) % contour.size()]));
        }
      }
      piece_outlines_.push_back(std::move(outline));
    }
    constexpr int kGrid = 5;
    const Box& box = loop_outline_.box();
    const double span[2] = {box.hi[0] - box.lo[0], box.hi[1] - box.lo[1]};
    for (int i = 0; i < kGrid; ++i) {
      for (int j = 0; j < kGrid; ++j) {
        CheckSample(box.lo[0] + span[0] * (i + 0.382) / kGrid,
                    box.lo[1] + span[1] * (j + 0.618) / kGrid);
      }
    }
    // Diagonally beside cut points, since along the axes lie seams: near
    // where cuts cross, in each of the pieces around; farther beside the
    // outline, past what its rounding moves.
    for (size_t c = 0; c < out_.cut_points.size(); ++c) {
      const LoopPoint& p = out_.cut_points[c];
      const bool on_seam = out_.cut_edges[c] == kOnSeam;
      for (double d : {on_seam ? near_ / 3 : 2 * near_, on_seam ? 0.8 * near_ : 0.0}) {
        if (d == 0) continue;
        for (int dx : {-1, 1}) {
          for (int dy : {-1, 1}) CheckSample(p[0] + dx * d, p[1] + dy * d);
        }
      }
    }
    for (const auto& seam : seam_edges_) {
      const LoopPoint &a = At(seam.first), &b = At(seam.second);
      const double mx = (a[0] + b[0]) / 2, my = (a[1] + b[1]) / 2;
      const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
      const double nx = (a[1] - b[1]) / len, ny = (b[0] - a[0]) / len;
      CheckSample(mx + near_ / 3 * nx, my + near_ / 3 * ny);
      CheckSample(mx - near_ / 3 * nx, my - near_ / 3 * ny);
    }
  }

  const std::vector<LoopPoint>& loop_;
  const LoopPieces& out_;
  const CutRounding rounding_;
  const size_t n_;
  Outline loop_outline_;
  std::vector<Outline> piece_outlines_;
  std::vector<std::pair<uint32_t, uint32_t>> seam_edges_;
  double eps_ = 0;      // for double arithmetic
  double on_edge_ = 0;  // a sample this near a piece edge lies on it
  double near_ = 0;     // samples this near the outline may be moved across by the rounding
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  const CutRounding rounding = in.U8() % 2 == 0 ? CutRounding::kFloat : CutRounding::kWhole;
  const size_t max_piece_points = 3 + in.U8() % 14;
  const uint8_t scale = in.U8();
  const double step = std::ldexp((scale & 8) != 0 ? 1.0 / 3 : 1.0, (scale & 7) - 3);
  const double offsets[] = {0, 1000.3, 0x1p23, -0x1p27};
  const double offset = offsets[(scale >> 4) & 3];
  const bool wide = (scale & 64) != 0;
  std::vector<LoopPoint> loop;
  loop.reserve(kMaxPoints);
  while (loop.size() < kMaxPoints && in.left() >= (wide ? 4u : 2u)) {
    LoopPoint p{0, 0, 0};
    for (int k = 0; k < 2; ++k) {
      const int raw = wide ? static_cast<int16_t>(in.U16()) : static_cast<int8_t>(in.U8());
      p[k] = Rounded(offset + raw * step, rounding);
    }
    loop.push_back(p);
  }
  if (loop.size() < 3) return 0;
  const LoopPieces out = CutLoop(loop, max_piece_points, rounding);
  PiecesChecker(loop, out, rounding).Run();
  return 0;
}
