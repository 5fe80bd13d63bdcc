/*
 * Grows a stroke outline from centre points. Extrude stores a point and, from the second on, asks
 * the tip model for new side vertices, which pass through AddSideVertex and its callback before
 * landing in a side or cap. The second point builds the start cap, or joins the previous line when
 * this one continues it; later points extend the sides. BuildEndCap closes the far end on request,
 * after the last point. FatLinesOutline then strings caps and sides of one or several lines into a
 * single world-space loop.
 */
#include "engine/geometry/line/fat_line.h"

#include <algorithm>
#include <cmath>

#include "engine/util/dbg/errors.h"

namespace quillora {
namespace {

double DistanceSquared(glm::vec2 a, glm::vec2 b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// Squared distance of p to the segment a-b, in double.
double SegmentDistanceSquared(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const double abx = static_cast<double>(b.x) - a.x, aby = static_cast<double>(b.y) - a.y;
  // The projection is left unscaled by the squared length, so both end cases are settled before
  // any division. A segment of zero length gives t = 0 and takes the first return.
  const double t = (static_cast<double>(p.x) - a.x) * abx + (static_cast<double>(p.y) - a.y) * aby;
  if (t <= 0) return DistanceSquared(p, a);
  const double length_squared = abx * abx + aby * aby;
  if (length_squared <= t) return DistanceSquared(p, b);
  const double f = t / length_squared;
  const double dx = p.x - (a.x + f * abx), dy = p.y - (a.y + f * aby);
  return dx * dx + dy * dy;
}

// Marks the vertices of [first, last] that Douglas-Peucker keeps; the ends
// are marked by the caller.
void MarkKept(const std::vector<vertex>& points, size_t first, size_t last, double threshold,
              std::vector<bool>* keep) {
  // Fewer than three vertices leave nothing between the ends to judge.
  if (last - first + 1 < 3) return;
  double best = -1;
  size_t best_index = first;
  for (size_t i = first + 1; i < last; ++i) {
    const double d =
        SegmentDistanceSquared(points[i].position, points[first].position, points[last].position);
    if (d > best) {
      best = d;
      best_index = i;
    }
  }
  // The threshold is a squared distance, and a vertex exactly on it is dropped. If the farthest
  // vertex passes, so do all the others between these ends, and the whole run goes.
  if (best > threshold) {
    (*keep)[best_index] = true;
    MarkKept(points, first, best_index, threshold, keep);
    MarkKept(points, best_index, last, threshold, keep);
  }
}

}  // namespace

FatLine::FatLine(uint32_t n_tip_points, TipType tip_type, float radius, float radius_y)
    : radius_(radius), radius_y_(radius_y), n_tip_points_(n_tip_points) {
  fwd_.reserve(500);
  back_.reserve(500);
  pts_.reserve(500);
  end_cap_.reserve(20);
  SetTipType(tip_type);
  Clear();
}

// The tip model is held by unique_ptr, so copying goes through the assignment, which creates a
// model for the copy instead of sharing one.
FatLine::FatLine(const FatLine& other) { *this = other; }

FatLine& FatLine::operator=(const FatLine& other) {
  if (this == &other) return *this;
  vertex_callback_ = other.vertex_callback_;
  min_distance_ = other.min_distance_;
  camera_.CopyFrom(other.camera_);
  radius_ = other.radius_;
  radius_y_ = other.radius_y_;
  last_time_ = other.last_time_;
  min_radius_ = other.min_radius_;
  max_radius_ = other.max_radius_;
  pressure = other.pressure;
  tilt = other.tilt;
  orientation = other.orientation;
  n_tip_points_ = other.n_tip_points_;
  last_input_ = other.last_input_;
  continues_line_ = other.continues_line_;
  fwd_ = other.fwd_;
  back_ = other.back_;
  start_cap_ = other.start_cap_;
  end_cap_ = other.end_cap_;
  pts_ = other.pts_;
  if (other.tip_model_ == nullptr) {
    tip_model_.reset();
  } else {
    SetTipType(other.tip_model_->type());
  }
  return *this;
}

void FatLine::SetTipType(TipType type) {
  // Asking for the current type keeps the existing model and whatever state it has gathered; Clear
  // is what resets it.
  if (tip_model_ != nullptr && tip_model_->type() == type) return;
  tip_model_ = CreateTipModel(type);
}

void FatLine::Clear() {
  fwd_.clear();
  back_.clear();
  pts_.clear();
  start_cap_.clear();
  end_cap_.clear();
  continues_line_ = false;
  // A start value above expected radii, so that the first TrackRadius call replaces it; the
  // maximum starts at 0 for the same reason.
  min_radius_ = 888888.0f;
  max_radius_ = 0;
  pressure = -1;
  tilt = 0;
  orientation = 0;
  if (tip_model_ != nullptr) tip_model_->Reset();
}

void FatLine::TrackRadius() {
  max_radius_ = std::max(max_radius_, radius_);
  min_radius_ = std::min(radius_, min_radius_);
}

void FatLine::AddSideVertex(std::vector<vertex>* side, vertex v) {
  TrackRadius();
  // The callback edits the local copy and sees the side as it was before this vertex, so
  // side->size() is the index the vertex is about to get.
  if (vertex_callback_) vertex_callback_(last_input_, radius_, last_time_, pressure, &v, side);
  side->push_back(v);
}

void FatLine::AddPoint(const FatLinePoint& p) {
  TrackRadius();
  pts_.push_back(p);
}

bool FatLine::Extrude(const vertex& input, InputTimeS time, bool force, bool simplify) {
  // Recorded before the distance test, so even a refused point becomes the last input.
  last_input_ = input;
  vertex v = input;
  if (!pts_.empty()) {
    const glm::vec2 last = pts_.back().v.position;
    const double d = std::sqrt(DistanceSquared(last, v.position));
    if (d < min_distance_) {
      if (!force) return false;
      // Separates a forced point from one it nearly coincides with. With a minimum distance of 2,
      // a point 0.0005 from x = 1 is stored at x = 1.002.
      if (d < 0.001) v.position = glm::vec2(last.x + min_distance_ * 0.001f, last.y);
    }
  }
  // Must be set before any vertices are made, because AddSideVertex hands this time to the
  // callback.
  last_time_ = time;
  AddPoint({v, radius_, radius_y_, time, pressure, tilt, orientation});
  if (pts_.size() == 2) {
    // A continued line has just its own first two points here, so the other line's join point
    // stands in as the earlier one and the tip model can shape the corner.
    if (continues_line_) {
      if (tip_model_ != nullptr) {
        tip_model_->Extend(
            join_point_, pts_[0], pts_[1], n_tip_points_,
            [this](const vertex& s) { AddSideVertex(&fwd_, s); },
            [this](const vertex& s) { AddSideVertex(&back_, s); });
      }
    } else {
      BuildStartCap();
    }
  } else if (pts_.size() >= 3) {
    ExtendLine();
  }
  // Each call looks at the tail of each side alone, which bounds the work per point however long
  // the stroke grows. The caps are not simplified.
  if (simplify) {
    SimplifyTail(&fwd_, kSimplifyWindow, kSimplifyTolerance);
    SimplifyTail(&back_, kSimplifyWindow, kSimplifyTolerance);
  }
  return true;
}

void FatLine::ExtendLine() {
  const size_t n_points = pts_.size();
  if (n_points < 3) {
    QN_EXPECT(n_points >= 3);
    return;
  }
  if (tip_model_ == nullptr) return;
  tip_model_->Extend(
      pts_[n_points - 3], pts_[n_points - 2], pts_[n_points - 1], n_tip_points_,
      [this](const vertex& s) { AddSideVertex(&fwd_, s); },
      [this](const vertex& s) { AddSideVertex(&back_, s); });
}

void FatLine::BuildStartCap() {
  if (pts_.size() < 2) {
    QN_EXPECT(pts_.size() >= 2);
    return;
  }
  // The sides are restarted because the cap supplies their first vertices.
  fwd_.clear();
  back_.clear();
  if (tip_model_ == nullptr) return;
  const std::vector<vertex> cap = tip_model_->StartCap(pts_[0], pts_[1], n_tip_points_);
  for (size_t i = 0; i < cap.size(); ++i) {
    // The cap runs from the back side round to the forward side. Its first vertex begins back_,
    // the rest fill start_cap_, and the last is also added to fwd_ so that cap and side meet. Ten
    // cap vertices thus make one back, nine cap and one forward vertex, with eleven callback
    // calls.
    if (i == 0) {
      AddSideVertex(&back_, cap[i]);
      continue;
    }
    AddSideVertex(&start_cap_, cap[i]);
    if (i + 1 == cap.size()) AddSideVertex(&fwd_, cap[i]);
  }
}

void FatLine::BuildEndCap() {
  if (pts_.empty()) {
    QN_EXPECT(!pts_.empty());
    return;
  }
  std::vector<vertex> cap;
  // A single point has no direction for the tip model to work with, so a full circle is drawn
  // instead.
  if (pts_.size() == 1) {
    const FatLinePoint& p = pts_[0];
    const float turns = static_cast<float>(n_tip_points_) * static_cast<float>(2 * M_PI);
    const int count = std::max(2, static_cast<int>(std::round(turns / (2 * M_PI))));
    // One step fewer than there are vertices makes the last vertex fall on the first and close the
    // circle: 20 vertices take 19 steps. The negative sign makes the angle decrease.
    const float step = static_cast<float>(-2 * M_PI) / static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i) {
      const float a = static_cast<float>(i) * step;
      cap.emplace_back(p.v.position + p.radius * glm::vec2(std::cos(a), std::sin(a)));
    }
  } else if (tip_model_ != nullptr) {
    const size_t n = pts_.size();
    cap = tip_model_->EndCap(pts_[n - 2], pts_[n - 1], n_tip_points_);
  }
  // Replacing the old cap lets this be called again after more points arrive.
  end_cap_.clear();
  for (const vertex& v : cap) AddSideVertex(&end_cap_, v);
}

bool FatLine::SetStartCapToLineBack(const FatLine& other) {
  if (other.fwd_.empty() || other.back_.empty() || other.pts_.empty()) return false;
  QN_EXPECT(fwd_.empty());
  QN_EXPECT(back_.empty());
  QN_EXPECT(pts_.empty());
  continues_line_ = true;
  // The point before the other line's last one gives the direction of arrival; a line with a
  // single point has to use that point itself.
  join_point_ = other.pts_.size() >= 2 ? other.pts_[other.pts_.size() - 2] : other.pts_.back();
  // Pushed directly, not through AddSideVertex, since these vertices already went through the
  // callback on the other line.
  fwd_.push_back(other.fwd_.back());
  back_.push_back(other.back_.back());
  const FatLinePoint& last = other.pts_.back();
  radius_ = last.radius;
  radius_y_ = last.radius_y;
  pressure = other.pressure;
  tilt = other.tilt;
  orientation = other.orientation;
  // The other line's last point becomes the first point here. No sides are produced until a second
  // point arrives.
  Extrude(last.v, last.time, true, true);
  return true;
}

void SimplifyTail(std::vector<vertex>* side, uint32_t window, float tolerance) {
  if (side->size() <= 1) return;
  const size_t k = std::min<size_t>(window, side->size());
  if (k <= 2 || tolerance < 0) return;
  const size_t begin = side->size() - k;
  // A copy is needed because the side is cut back to `begin` and refilled from it.
  const std::vector<vertex> tail(side->begin() + begin, side->end());
  std::vector<bool> keep(k, false);
  keep.front() = keep.back() = true;
  const double tolerance_d = tolerance;
  MarkKept(tail, 0, k - 1, tolerance_d * tolerance_d, &keep);
  side->resize(begin);
  for (size_t i = 0; i < k; ++i) {
    if (keep[i]) side->push_back(tail[i]);
  }
}

std::vector<glm::vec2> FatLinesOutline(const std::vector<FatLine>& lines,
                                       const glm::mat4& transform) {
  std::vector<glm::vec2> out;
  if (lines.empty()) return out;
  // One camera serves all lines, so they are expected to share the same screen space.
  const Camera& camera = lines.front().camera();
  auto add = [&](const vertex& v) {
    const glm::vec2 w = camera.ConvertPosition(v.position, CoordType::ScreenPosition, CoordType::WorldPosition);
    out.emplace_back(transform[0][0] * w.x + transform[1][0] * w.y + transform[3][0],
                     transform[0][1] * w.x + transform[1][1] * w.y + transform[3][1]);
  };
  for (const vertex& v : lines.front().start_cap()) add(v);
  for (const FatLine& line : lines) {
    for (const vertex& v : line.fwd()) add(v);
  }
  for (const vertex& v : lines.back().end_cap()) add(v);
  // Lines and their vertices are both walked backwards, so the path returns from the end of the
  // last line to the start of the first.
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    for (auto v = line->back().rbegin(); v != line->back().rend(); ++v) add(*v);
  }
  return out;
}

}  // namespace quillora
