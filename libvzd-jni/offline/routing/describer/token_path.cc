/*
 * Samples a path into token points with position, heading and distance from the start.
 * BuildTokenPath tabulates segment lengths and starts, then walks the maneuvers and picks targets,
 * while AddSamplesUpTo fills the gaps between them with evenly spread points. The last_ members
 * hold the latest sample and link these calls, so targets must come in path order. Once the point
 * or distance limit stops the sampling, the destination is still added, after the via waypoints
 * that lie ahead.
 */
#include "offline/routing/describer/token_path.h"

#include <math.h>

#include <algorithm>
#include <memory>

#include "offline/routing/describer/maneuver_notes.h"
#include "offline/routing/describer/path_geometry.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_polyline.h"

namespace wendric {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kRegularSample = 0;
constexpr int kManeuverSample = 1;

// Negative degrees keep their bits in the unsigned field: -0.5 becomes -5000000, stored as
// 4289967296.
uint32_t E7(double radians) {
  return static_cast<uint32_t>(static_cast<int32_t>(lround(radians * 180 / kPi * 1e7)));
}

// Rounded first, then wrapped into 0..359.
int32_t HeadingDegrees(double bearing) {
  // 359.6 rounds to 360 and wraps to 0; -90 stays negative after the remainder and becomes 270.
  int32_t h = static_cast<int32_t>(lround(bearing * 180 / kPi));
  h %= 360;
  return h < 0 ? h + 360 : h;
}

}  // namespace

TokenPathSampler::TokenPathSampler(AbstractPath* path, int32_t mode, int32_t max_points,
                                   double spacing_meters, double max_distance_meters)
    : path_(path),
      mode_(mode),
      spacing_meters_(spacing_meters),
      max_points_(max_points),
      max_distance_meters_(max_distance_meters) {}

// The path may enter segment 0 partway, so its fraction counts from there: 100 m long with a start
// fraction of 0.25, fraction 0.5 lies 25 m along.
double TokenPathSampler::DistanceAlong(int segment, double fraction) const {
  const double f = segment == 0 ? std::max(0.0, fraction - path_->start_fraction()) : fraction;
  return segment_starts_[segment] + segment_lengths_[segment] * f;
}

// Both bounds are strict: with a maximum of 10 the tenth point still fits, but a point exactly at
// the maximum distance is refused.
bool TokenPathSampler::WithinLimits(double distance) const {
  return out_->points_size() < max_points_ && distance < max_distance_meters_;
}

void TokenPathSampler::AddPoint(int segment, double fraction, bool intermediate,
                                bool via_after_limits) {
  std::vector<std::pair<double, double>> points;
  path_->segment(segment)->GetPolyline(&points);
  TripRequeryToken_Version3_TokenWaypoint* p = out_->add_points();
  if (!points.empty()) {
    std::vector<SpherixLatLng> vertices;
    for (const auto& v : points) vertices.emplace_back(v.first, v.second);
    SpherixPolyline line(vertices);
    int next = 0;
    const SpherixLatLng at(line.Interpolate(fraction, &next));
    p->set_lat_e7(E7(at.lat()));
    p->set_lng_e7(E7(at.lng()));
    if (points.size() >= 2) {
      // The heading is that of the edge ending at this vertex; the clamp keeps both its ends
      // inside the polyline.
      next = std::min(std::max(next, 1), static_cast<int>(points.size()) - 1);
      p->set_heading_degrees(HeadingDegrees(Bearing(points[next - 1], points[next])));
    }
  }
  p->set_intermediate(intermediate);
  const int32_t distance = static_cast<int32_t>(lround(DistanceAlong(segment, fraction)));
  if (distance != 0) p->set_distance_meters(distance);
  if (via_after_limits) {
    p->set_point_kind(TripRequeryToken_Version3_TokenWaypoint_PointKind_VIA_WAYPOINT_AFTER_LIMITS);
  }
}

bool TokenPathSampler::AddSamplesUpTo(int target, int kind, bool intermediate, double fraction) {
  const double d = DistanceAlong(target, fraction);
  const auto point_kind = static_cast<TripRequeryToken_Version3_Path_PointKind>(kind);
  for (;;) {
    // With 250 m to go and spacing 100, n is 2 and the step 250 / 3, about 83 m. After that point
    // n is 1 and the step is 83 m again; then n is 0 and the target follows.
    const double n = floor((d - last_distance_) / spacing_meters_);
    if (n < 1 || last_segment_ > target) break;
    const double step = (d - last_distance_) / (n + 1);
    if (!WithinLimits(last_distance_ + step)) break;
    // Walk forward segment by segment; a segment under 1 m counts as 1 m.
    double left = step;
    int s = last_segment_;
    double f = last_fraction_;
    const int last = path_->num_segments() - 1;
    for (;;) {
      // The minimum also keeps the division below from dividing by zero.
      const double length = std::max(1.0, segment_lengths_[s]);
      const double room = (1 - f) * length;
      if (left <= room || s == last) {
        f = std::min(1.0, f + left / length);
        break;
      }
      left -= room;
      ++s;
      f = 0;
    }
    AddPoint(s, f, true, false);
    out_->add_point_kinds(point_kind);
    last_distance_ = DistanceAlong(s, f);
    last_segment_ = s;
    last_fraction_ = f;
  }
  // On refusal the last_ members keep the latest point added, from which BuildTokenPath tells
  // which via waypoints lie ahead.
  if (!WithinLimits(d)) return false;
  AddPoint(target, fraction, intermediate, false);
  out_->add_point_kinds(point_kind);
  last_distance_ = d;
  last_segment_ = target;
  last_fraction_ = fraction;
  return true;
}

// Finds the longest run of leading nodes that two maneuver notes from segment i to this end node
// have in common. Nodes 4, 5, 6, 9 and 4, 5, 7, 9 share 2; fewer than two such notes give 0.
int TokenPathSampler::SharedPrefix(int i, uint32_t end_id) const {
  std::vector<std::vector<int64_t>> lists;
  std::unique_ptr<PDataNoteIterator> it =
      path_->segment(i)->CreateNoteIterator(kManeuverNoteKind, mode_);
  for (; it != nullptr && !it->AtEnd(); it->Next()) {
    PDataNoteSubpath* subpath = it->GetSubpath();
    if (subpath == nullptr || subpath->size() <= 0) continue;
    if (static_cast<uint32_t>(subpath->NodeAt(subpath->size() - 1)) != end_id) continue;
    std::vector<int64_t> ids;
    for (int k = 0; k < subpath->size(); ++k) ids.push_back(subpath->NodeAt(k));
    lists.push_back(std::move(ids));
  }
  int shared = 0;
  for (size_t a = 0; a < lists.size(); ++a) {
    for (size_t b = a + 1; b < lists.size(); ++b) {
      const size_t limit = std::min(lists[a].size(), lists[b].size());
      size_t k = 0;
      while (k < limit && lists[a][k] == lists[b][k]) ++k;
      shared = std::max(shared, static_cast<int>(k));
    }
  }
  return shared;
}

void TokenPathSampler::BuildTokenPath(const std::vector<std::pair<double, int>>& via_waypoints,
                                      TripRequeryToken_Version3_Path* out) {
  out_ = out;
  const int n = path_->num_segments();
  if (n == 0) return;
  segment_lengths_.clear();
  segment_starts_.clear();
  for (int i = 0; i < n; ++i) {
    segment_lengths_.push_back(static_cast<double>(path_->segment(i)->GetLength()));
    if (i == 0) {
      segment_starts_.push_back(0);
    } else if (i == 1) {
      segment_starts_.push_back(segment_lengths_[0] * (1 - path_->start_fraction()));
    } else {
      segment_starts_.push_back(segment_starts_[i - 1] + segment_lengths_[i - 1]);
    }
  }
  // The start gets no point kind, so the kinds run one behind the points: kind k belongs to point
  // k + 1.
  AddPoint(0, path_->start_fraction(), false, false);
  last_distance_ = 0;
  last_segment_ = 0;
  last_fraction_ = path_->start_fraction();
  int last_maneuver_end = 0;
  int pending_kind = kRegularSample;

  for (int i = 0; i + 1 < n && WithinLimits(last_distance_);) {
    uint32_t end_id = 0;
    const int j = FindManeuverEnd(path_, mode_, i, n, &end_id);
    // A note of one segment ends where it starts: nothing to walk.
    bool skip = j <= i;
    // A maneuver found from a segment further in, with j as the bound, takes precedence: i
    // advances by one until the loop reaches it.
    for (int k = i + 1; !skip && k < j; ++k) skip = FindManeuverEnd(path_, mode_, k, j, nullptr) >= 0;
    if (skip) {
      ++i;
      continue;
    }
    const int shared = SharedPrefix(i, end_id);
    if (i > last_maneuver_end) AddSamplesUpTo(i, kRegularSample, true, 0.5);
    for (int m = 1; m <= shared; ++m) {
      const int s = i + m;
      if (s >= j || s == n - 1) continue;
      AddSamplesUpTo(s, kManeuverSample, true, 0.5);
    }
    // With i = 2 and j = 6, three shared nodes bring samples up to segment 5 and the end counts as
    // a maneuver sample; one shared node leaves a gap, so the end is regular.
    const int final_kind = shared == 0 || i + shared + 1 >= j ? kManeuverSample : kRegularSample;
    if (j + 1 < n) {
      AddSamplesUpTo(j, final_kind, true, 0.5);
    } else {
      // The last segment gets its point after the loop, at the end fraction, so its kind is kept
      // until then.
      pending_kind = final_kind;
    }
    last_maneuver_end = j;
    i = j;
  }

  if (!AddSamplesUpTo(n - 1, pending_kind, false, path_->end_fraction())) {
    const auto added = TripRequeryToken_Version3_Path_PointKind_ADDED_AFTER_LIMITS;
    for (const auto& via : via_waypoints) {
      // Waypoints up to the last sampled segment count as passed; the others are added in the
      // order given, with no limit check.
      if (via.second <= last_segment_ || via.second >= n) continue;
      AddPoint(via.second, via.first, true, true);
      out_->add_point_kinds(added);
    }
    AddPoint(n - 1, path_->end_fraction(), false, false);
    out_->add_point_kinds(added);
  }
  bool same_value = false;
  bool other_value = false;
  path_->CheckRepeatedSegments(&same_value, &other_value);
  out_->set_first_flag(same_value);
  out_->set_second_flag(other_value);
}

// Without a version 3 part the result is false and the output is left untouched.
bool EncodeRequeryToken(const TripRequeryToken& token, EncodedTripRequeryToken* encoded) {
  if (!token.has_version3()) return false;
  encoded->set_version(3);
  encoded->set_token(token.version3().SerializeAsString());
  return true;
}

}  // namespace wendric
