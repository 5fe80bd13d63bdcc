/*
 * Grows a freshly computed one-leg route, in place, into a full trip by appending what remains of
 * the old one. SpliceReroute checks the shapes of both responses, then AppendLegTail adds the rest
 * of the first leg and AppendLaterLegs the other legs. Both write through one SpliceWriter, so
 * points must be added in travel order and each copied step is renumbered from the point count at
 * that moment. The leg tail has to come first, because the trip totals are summed from the path
 * summary it rewrites.
 */
#include "offline/routing/directions/reroute_splice.h"

#include <cmath>
#include <vector>

#include "offline/routing/directions/waypoints.h"
#include "util/geometry/spherix_latlng.h"
#include "wireless/qestral/proto/compact_polyline.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using carmo_tarvex::directions::Path;
using carmo_tarvex::directions::Step;
using carmo_tarvex::directions::StepGroup;
using carmo_tarvex::directions::Summary;
using carmo_tarvex::directions::Trip;
using common::Status;
using vzd::directions::CompactPolylineProto;
using vzd::directions::CompactPolylineWriter;
using vzd::directions::PolylinePointE7;

constexpr int kDestinationManeuver = 30;
constexpr double kRadiansPerDegree = 0.017453292519943295;

Status Failed() { return Status(2, 0); }

// Rounds instead of truncating, because the trip from E7 to radians to a unit vector and back may
// land just under the starting value: 29999.9999 must become 30000, not 29999. A longitude of 180
// degrees is 1.8e9, which still fits in int32_t.
PolylinePointE7 VertexE7(const SpherixPoint& vertex) {
  const SpherixLatLng ll(vertex);
  PolylinePointE7 p;
  p.lat_e7 = static_cast<int32_t>(std::lrint(ll.lat() * 57.29577951308232 * 1e7));
  p.lng_e7 = static_cast<int32_t>(std::lrint(ll.lng() * 57.29577951308232 * 1e7));
  return p;
}

SpherixPoint PointOfE7(const PolylinePointE7& p) {
  return SpherixLatLng(p.lat_e7 * 1e-7 * kRadiansPerDegree, p.lng_e7 * 1e-7 * kRadiansPerDegree)
      .ToPoint();
}

// The polyline being written and the last point written to it.
struct SpliceWriter {
  // Picks up `last` from the points already present, so that the first distance measured in
  // AppendLegTail starts at the end of the new route.
  explicit SpliceWriter(CompactPolylineProto* p) : polyline(p), writer(p) {
    const std::vector<PolylinePointE7> points = vzd::directions::ReadCompactPolyline(*p);
    if (!points.empty()) last = points.back();
  }
  void Add(const PolylinePointE7& p) {
    writer.AddE7(p.lat_e7, p.lng_e7);
    last = p;
  }
  int PointCount() const { return vzd::directions::CompactPolylinePointCount(*polyline); }

  CompactPolylineProto* polyline;
  CompactPolylineWriter writer;
  PolylinePointE7 last;
};

// The presence checks keep a field that is unset in the source unset in the copy; reading it
// without them would store an explicit default.
void CopySummary(const Summary& from, Summary* to) {
  if (from.has_distance()) *to->mutable_distance() = from.distance();
  if (from.has_duration()) *to->mutable_duration() = from.duration();
  if (from.has_travel_mode()) to->set_travel_mode(from.travel_mode());
  if (from.has_title()) to->set_title(from.title());
  *to->mutable_notices() = from.notices();
  *to->mutable_renderable_components() = from.renderable_components();
}

// Copies a fixed list of fields, so a field added to Step is dropped here until it is listed too.
// `start_index` counts points of the new polyline; the old step's own index is meaningless there.
void CopyStep(const Step& from, int start_index, Step* to) {
  to->set_polyline_point_index(start_index);
  CopySummary(from.summary(), to->mutable_summary());
  if (from.has_spoken_text()) *to->mutable_spoken_text() = from.spoken_text();
  if (from.has_maneuver()) to->set_maneuver(from.maneuver());
  if (from.has_kind_8()) to->set_kind_8(from.kind_8());
  if (from.has_kind_9()) to->set_kind_9(from.kind_9());
  if (from.has_kind_10()) to->set_kind_10(from.kind_10());
  if (from.has_value_11()) to->set_value_11(from.value_11());
  if (from.has_flag_17()) to->set_flag_17(from.flag_17());
  if (from.has_value_18()) to->set_value_18(from.value_18());
  if (from.has_kind_21()) to->set_kind_21(from.kind_21());
  *to->mutable_step_cues() = from.step_cues();
  *to->mutable_lane_guidances() = from.lane_guidances();
  *to->mutable_guidance_events() = from.guidance_events();
  *to->mutable_speed_limit_changes() = from.speed_limit_changes();
}

// An unset distance or duration reads as zero and adds nothing to a sum.
SegmentTotals TotalsOf(const Summary& summary) {
  SegmentTotals t;
  t.duration_seconds = summary.duration().value();
  t.distance_meters = summary.distance().meters();
  return t;
}

// Only the distance, the duration and field 1 survive.
void WriteSummaryTotals(const SegmentTotals& totals, Summary* summary) {
  // The copy is needed because Clear() also wipes the units and the travel mode that are put back
  // below.
  const Summary remembered = *summary;
  summary->Clear();
  summary->mutable_distance()->set_meters(static_cast<int32_t>(std::lrint(totals.distance_meters)));
  summary->mutable_distance()->set_units(remembered.distance().units());
  summary->mutable_duration()->set_value(static_cast<int32_t>(std::lrint(totals.duration_seconds)));
  if (remembered.has_travel_mode()) summary->set_travel_mode(remembered.travel_mode());
}

Status AppendLegTail(const Path& old_path, const SpherixPolyline& old_leg, int rejoin_index,
                     Path* new_path, SpliceWriter* writer) {
  const int m = old_leg.num_vertices();
  // The new route already ends at the leg's last vertex, so nothing is left to append. The path
  // keeps its destination step and its summary as they are.
  if (rejoin_index == m) return Status();
  if (rejoin_index < 0 || rejoin_index > m) return Failed();
  std::vector<const Step*> steps;
  for (const StepGroup& group : old_path.step_groups()) {
    for (const Step& step : group.steps()) steps.push_back(&step);
  }
  // Finds the first old step that starts at or after the rejoin vertex; the one before it holds
  // the rejoin point. With steps starting at 0, 2 and 4 and a rejoin index of 3, `found` is 2 and
  // the holding step starts at 2. Step indexes are compared directly with leg vertex indexes,
  // which relies on the leg starting at polyline point 0.
  size_t found = 0;
  while (found < steps.size() && steps[found]->polyline_point_index() < rejoin_index) ++found;
  // Without a step on both sides of the rejoin there is either nothing to continue with or no step
  // whose pace can be used.
  if (found == steps.size() || found == 0) return Failed();
  const Step& holding = *steps[found - 1];

  if (new_path->step_groups_size() == 0) return Failed();
  StepGroup* last_group = new_path->mutable_step_groups(new_path->step_groups_size() - 1);
  if (last_group->steps_size() == 0 ||
      last_group->steps(last_group->steps_size() - 1).maneuver() != kDestinationManeuver) {
    return Failed();
  }
  // The new route no longer ends at the rejoin, so its destination step goes. A step must remain
  // before it in the same group to take over the stretch up to the next old step.
  last_group->mutable_steps()->RemoveLast();
  if (last_group->steps_size() == 0) return Failed();

  // The distance from the rejoin point to the next old step extends the
  // new route's last step.
  const int next_start = steps[found]->polyline_point_index();
  if (next_start >= m) return Failed();
  // Sums angles from the last written point through each vertex up to the next step's start. With
  // the rejoin at longitude 0.0025 and vertices 3 and 4 at 0.003 and 0.004, that is 0.0005 + 0.001
  // = 0.0015 degree, about 167 m.
  double d = 0;
  SpherixPoint at = PointOfE7(writer->last);
  for (int k = rejoin_index; k <= next_start; ++k) {
    d += SpherixPoint::Angle(at, old_leg.vertex(k));
    at = old_leg.vertex(k);
  }
  const double meters = d * kEarthRadiusMeters;
  Summary* extended = last_group->mutable_steps(last_group->steps_size() - 1)->mutable_summary();
  const double holding_meters = holding.summary().distance().meters();
  // Charges the stretch at the holding step's average pace: 167 m of a step of 222 m and 40 s
  // gives 30 s. A holding step of zero length adds no time, which avoids a division by zero.
  const long extra_seconds =
      holding_meters > 0
          ? std::lrint(holding.summary().duration().value() * (meters / holding_meters))
          : 0;
  extended->mutable_distance()->set_meters(
      static_cast<int32_t>(extended->distance().meters() + std::lrint(meters)));
  extended->mutable_duration()->set_value(
      static_cast<int32_t>(extended->duration().value() + extra_seconds));

  int index = rejoin_index;
  for (size_t s = found; s < steps.size(); ++s) {
    const int start = steps[s]->polyline_point_index();
    // Writes vertices up to and including the step's start, so the step's new index is that of the
    // last point written. Steps that share a start write nothing more and get the same index.
    for (; index <= start; ++index) {
      if (index >= m) return Failed();
      writer->Add(VertexE7(old_leg.vertex(index)));
    }
    CopyStep(*steps[s], writer->PointCount() - 1, last_group->add_steps());
  }
  // Holds only if the last old step starts at the leg's last vertex; otherwise the end of the
  // leg's geometry would be missing.
  if (index != m) return Failed();

  // Sums again from the steps up, since one step was dropped, one extended and others added.
  SegmentTotals path_totals;
  for (int g = 0; g < new_path->step_groups_size(); ++g) {
    StepGroup* group = new_path->mutable_step_groups(g);
    SegmentTotals group_totals;
    for (const Step& step : group->steps()) {
      SegmentTotals::Add(&group_totals, TotalsOf(step.summary()));
    }
    WriteSummaryTotals(group_totals, group->mutable_summary());
    SegmentTotals::Add(&path_totals, group_totals);
  }
  WriteSummaryTotals(path_totals, new_path->mutable_summary());
  return Status();
}

Status AppendLaterLegs(const Trip& old_trip, const CompactPolylineProto& old_polyline,
                       Trip* new_trip, SpliceWriter* writer) {
  new_trip->clear_trip_update_token();
  new_trip->clear_bytes_27();
  if (old_trip.paths_size() >= 2) {
    const Path& second = old_trip.paths(1);
    if (second.step_groups_size() == 0 || second.step_groups(0).steps_size() == 0) return Failed();
    const std::vector<PolylinePointE7> points = vzd::directions::ReadCompactPolyline(old_polyline);
    // Starts one past the second leg's first point, because the part written so far already ends
    // there; starting at that point would write the joint twice. The 64-bit type keeps the
    // addition from overflowing.
    int64_t next = int64_t{second.step_groups(0).steps(0).polyline_point_index()} + 1;
    for (int p = 1; p < old_trip.paths_size(); ++p) {
      const Path& old_path = old_trip.paths(p);
      Path* path = new_trip->add_paths();
      if (old_path.has_summary()) CopySummary(old_path.summary(), path->mutable_summary());
      for (const StepGroup& old_group : old_path.step_groups()) {
        StepGroup* group = path->add_step_groups();
        if (old_group.has_summary()) CopySummary(old_group.summary(), group->mutable_summary());
        for (const Step& old_step : old_group.steps()) {
          for (; next <= old_step.polyline_point_index(); ++next) {
            if (next < 0 || next >= static_cast<int64_t>(points.size())) return Failed();
            writer->Add(points[next]);
          }
          CopyStep(old_step, writer->PointCount() - 1, group->add_steps());
        }
      }
    }
  }
  // Runs for a trip of one leg as well, since the first path's summary may have changed.
  SegmentTotals trip_totals;
  for (const Path& path : new_trip->paths()) SegmentTotals::Add(&trip_totals, TotalsOf(path.summary()));
  WriteSummaryTotals(trip_totals, new_trip->mutable_summary());
  return Status();
}

}  // namespace

Status SpliceReroute(const vzd::directions::TarvexDirectionsResponseProto& old_response,
                     int trip_index, const SpherixPolyline& old_leg, int rejoin_index,
                     vzd::directions::TarvexDirectionsResponseProto* new_response) {
  vzd::directions::DirectionsProto* directions =
      new_response->mutable_directions_response()->mutable_directions();
  if (directions->compact_polylines_size() != 1 || directions->trips_size() != 1 ||
      directions->trips(0).paths_size() != 1) {
    return Failed();
  }
  const vzd::directions::DirectionsProto& old = old_response.directions_response().directions();
  if (trip_index < 0 || trip_index >= old.trips_size()) return Failed();
  const Trip& old_trip = old.trips(trip_index);
  const int old_polyline_index = old_trip.compact_polyline_index();
  if (old_polyline_index < 0 || old_polyline_index >= old.compact_polylines_size() ||
      old_trip.paths_size() == 0) {
    return Failed();
  }
  const CompactPolylineProto& old_polyline = old.compact_polylines(old_polyline_index);
  CompactPolylineProto* polyline = directions->mutable_compact_polylines(0);
  SpliceWriter writer(polyline);
  if (polyline->value_4() < old_polyline.value_4()) polyline->set_value_4(old_polyline.value_4());

  Trip* trip = directions->mutable_trips(0);
  VZD_RETURN_IF_ERROR(
      AppendLegTail(old_trip.paths(0), old_leg, rejoin_index, trip->mutable_paths(0), &writer));
  VZD_RETURN_IF_ERROR(AppendLaterLegs(old_trip, old_polyline, trip, &writer));

  if (directions->waypoint_results_size() != 2) return Failed();
  // Drops the result for the rejoin point, and the loop skips the old origin. The device's result
  // is thus followed by the old stops from index 1 on.
  directions->mutable_waypoint_results()->RemoveLast();
  for (int i = 1; i < old.waypoint_results_size(); ++i) {
    *directions->add_waypoint_results() = old.waypoint_results(i);
  }
  return Status();
}

}  // namespace routing
}  // namespace carmo_vzd_offline
