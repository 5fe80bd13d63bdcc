/*
 * Walks a path of the road graph segment by segment and writes it as one group of steps. A group
 * for the departure is opened up front; maneuvers read from the notes then open further groups,
 * join the last one or are passed over. Drawing, cost, names and border checks go to whichever
 * group is last at that moment, so a group has to be opened exactly between the segments it
 * separates. After the walk the groups become step objects, then messages, followed by the
 * summaries, the destination step and the guidance events.
 */
#include "offline/routing/describer/path_describer.h"

#include <math.h>

#include <algorithm>
#include <utility>

#include "offline/routing/describer/maneuver_notes.h"
#include "offline/routing/describer/path_geometry.h"
#include "offline/routing/describer/route_notes.h"
#include "offline/routing/describer/step_cues.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_polyline.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using wendric::ManeuverAttributes;

constexpr uint32_t kDrivingMask = 2;
constexpr double kRadiansToDegrees = 57.29577951308232;
// Names are still gathered at a step's start until it is this long.
constexpr double kStepNamesMeters = 200.0;

// A maneuver refused here ends the loop over its note in AnalyzeFrom, so the later maneuvers of
// that note are dropped with it.
bool Describable(const ManeuverAttributes& m) {
  const int type = m.maneuver_type();
  const int turn = m.turn_type();
  if (type == 0) return false;
  if (type == ManeuverAttributes::TURN && (turn == 0 || turn == 5 || turn == 6)) return false;
  if ((type == ManeuverAttributes::UTURN || type == ManeuverAttributes::FORK ||
       type == ManeuverAttributes::STRAIGHT) &&
      turn != 0) {
    return false;
  }
  // Without a side every type left passes. With a side, types 9 and 12 to 14 are refused: type 10
  // with a side is described, type 13 with a side is not.
  return m.side() == wendric::kSideNone || ((type < 12 || type >= 15) && type != 9);
}

// Rounds instead of truncating, because a value that went from E5 to radians and back may land
// just below its integer and would otherwise move by one unit.
int32_t DegreesToE5(double radians) {
  return static_cast<int32_t>(nearbyint(radians * kRadiansToDegrees * 100000.0));
}

}  // namespace

wendric::RoutileCountry CountryOfSegment(const RGraphSegment& segment) {
  // A negative index returns before cell() is dereferenced. The later size check covers an index
  // beyond this cell's own table: index 3 with three countries gives the default record.
  const int k = segment.CountryIndex();
  if (k < 0) return wendric::RoutileCountry();
  const RCellSmallData& small = segment.cell()->GetSmallData();
  return k < small.countries_size() ? small.countries(k) : wendric::RoutileCountry();
}

// The comma expression opens the polyline before the writer is built on it, and count_, declared
// after writer_, is read after that. The polyline may already hold points, so the count and last
// point are taken over from it.
TripPolylineWriter::TripPolylineWriter(vzd::directions::CompactPolylineProto* polyline)
    : writer_((vzd::directions::StartDescribedPolyline(polyline), polyline)),
      count_(vzd::directions::CompactPolylinePointCount(*polyline)) {
  const std::vector<vzd::directions::PolylinePointE7> points =
      vzd::directions::ReadCompactPolyline(*polyline);
  if (!points.empty()) last_ = points.back();
}

// Count and last point move only when the writer took the point, which keeps point_count() - 1 the
// index of last(). Three joined two-point segments thus give four points, not six.
void TripPolylineWriter::Add(int32_t lat_e7, int32_t lng_e7) {
  if (writer_.AddE7(lat_e7, lng_e7)) {
    ++count_;
    last_.lat_e7 = lat_e7;
    last_.lng_e7 = lng_e7;
  }
}

void TrimPolyline(std::vector<LatLngE5>* points, double start, double end) {
  // The exact comparison lets an untrimmed segment keep its stored coordinates without a round
  // trip through radians.
  if ((start == 0 && end == 1) || points->size() < 2) return;
  std::vector<SpherixLatLng> vertices;
  for (const LatLngE5& p : *points) {
    vertices.emplace_back(E5ToRadians(p.first), E5ToRadians(p.second));
  }
  const SpherixPolyline line(vertices);
  auto to_e5 = [](const SpherixPoint& p) {
    const SpherixLatLng ll(p);
    return LatLngE5{DegreesToE5(ll.lat()), DegreesToE5(ll.lng())};
  };
  int after_start = 0;
  const SpherixPoint first = line.Interpolate(start, &after_start);
  std::vector<LatLngE5> out{to_e5(first)};
  // With end equal to start only the first cut point remains, so a route that stands still draws
  // one point. Otherwise the original vertices between the cuts are kept: after_start 1 and
  // after_end 3 keep vertices 1 and 2.
  if (end > start) {
    int after_end = 0;
    const SpherixPoint last = line.Interpolate(end, &after_end);
    for (int k = after_start; k < after_end; ++k) out.push_back((*points)[k]);
    out.push_back(to_e5(last));
  }
  *points = std::move(out);
}

ManeuverPoint* FirstPointOfGroup(const SegmentGroup& group) {
  return group.points.front().get();
}
ManeuverPoint* LastPointOfGroup(const SegmentGroup& group) {
  return group.points.back().get();
}

PathDescriber::PathDescriber(GlobalRGraph* graph, RGraphPath* path, const WaypointList* waypoints,
                             uint32_t unit_system, wendric::Localization* localization,
                             const vzd::directions::Options* options, DirectionsTrace* trace,
                             wendric::NameCache* cache,
                             carmo_tarvex::directions::Path* path_message,
                             TripPolylineWriter* polyline, wendric::RouteTitleBuilder* titles,
                             wendric::RouteNoticeList* notices)
    : graph_(graph),
      path_(path),
      waypoints_(waypoints),
      unit_system_(unit_system),
      localization_(localization),
      options_(options),
      trace_(trace),
      cache_(cache),
      path_message_(path_message),
      polyline_(polyline),
      titles_(titles),
      notices_(notices),
      locale_(localization->language(), localization->region()) {
  distance_formatter_ =
      std::make_unique<wendric::DistanceFormatter>(unit_system == 1 ? 2 : 1, locale_, localization);
  text_context_.distance_formatter = distance_formatter_.get();
  fixup_ = std::make_unique<wendric::LanguageSpecificFixup>(wendric::LanguageOf(localization));
  // The first segment decides the level, and with it the cost scale and config, for the whole
  // path. Without a segment or a cell, level_ stays -1, config() gives the defaults and the
  // divisor stays 1.
  if (path->num_segments() > 0 && seg(0)->cell() != nullptr) {
    level_ = static_cast<int32_t>(CellLevelOf(seg(0)->cell()->id()));
    const int32_t scale =
        FirstCostModel(GetDatasetMetadata(*graph, static_cast<uint32_t>(level_))).scale();
    // A divisor of 0 (or less) would make every duration infinite.
    cost_divisor_ = scale > 0 ? static_cast<uint32_t>(scale) : 1;
  }
}

PathDescriber::~PathDescriber() = default;

const wendric::PDataDescriberConfig& PathDescriber::config() const {
  if (level_ < 0) return wendric::PDataDescriberConfig::default_instance();
  return GetDatasetMetadata(*graph_, static_cast<uint32_t>(level_)).describer_config();
}

void PathDescriber::Describe() {
  // Has to come before the walk, since current() reads the last group. It also gives an empty path
  // its departure step.
  AddSegmentGroup(-1, false);
  const int n = path_->num_segments();
  // AnalyzeFrom returns at least s + 1, so the loop ends and no segment is processed twice.
  for (int s = 0; s < n;) s = AnalyzeFrom(s);
  carmo_tarvex::directions::StepGroup* group = path_message_->add_step_groups();
  group->set_flag_4(true);
  MakeSteps(this);
  for (size_t g = 0; g < groups_.size(); ++g) FillStep(this, g, group->add_steps());
  SetSummaryTotals(totals_, unit_system_, group->mutable_summary());
  SetSummaryTotals(totals_, unit_system_, path_message_->mutable_summary());
  AddDestinationStep(this);
  FillDestinationStep(this, group->add_steps());
  BuildGuidanceEvents();
}

// The cues of a finished step, with the names as spoken.
void PathDescriber::AddStepCues(size_t group, carmo_tarvex::directions::Step* step) {
  TarvexStepCueBuilder builder(localization_, true, step);
  wendric::AddStepCues(&builder, *steps_[group]);
}

// The spoken guidance of the piece, in the voice form of its distances.
void PathDescriber::BuildGuidanceEvents() {
  wendric::StepTextContext guidance;
  guidance.kind = wendric::kFullText;
  guidance.distance_formatter = distance_formatter_.get();
  guidance.mode = wendric::kVoiceMode;
  guidance.cross_language_check = false;
  ::carmo_vzd_offline::routing::BuildGuidanceEvents(steps_, guidance, localization_, config(),
                                                    countries_, path_message_);
}

// Here s is the last segment of the group being closed, and end_segment is exclusive. With s = 1
// on five segments the old group covers 0 to 1 and the new one 2 to 4, its end staying at 5 until
// another group closes it.
void PathDescriber::AddSegmentGroup(int s, bool merged_into) {
  auto group = std::make_unique<SegmentGroup>();
  group->first_segment = s + 1;
  group->end_segment = path_->num_segments();
  group->points.push_back(std::make_unique<ManeuverPoint>());
  if (groups_.empty()) {
    // The departure has no maneuver, so its names start at segment 0. With the default of -1,
    // NamesAlongStep would never reach the segment where names_entered is filled.
    group->points.front()->end_segment = 0;
  } else {
    groups_.back()->end_segment = s + 1;
    if (merged_into) groups_.back()->merged_into = true;
  }
  groups_.push_back(std::move(group));
}

int PathDescriber::AnalyzeFrom(int s) {
  const int n = path_->num_segments();
  ProcessSegment(s);
  const wendric::ManeuverAttributeSet set =
      wendric::CollectManeuverAttributes(path_, s, kDescriberNoteMode, kDrivingMask);
  const int base = s;
  // The last segment of the set is left to start the next analysis: with s = 2 and four ids the
  // limit is 5, so 2 to 4 are handled here.
  const int limit =
      set.attributes.empty() ? s + 1 : s - 1 + static_cast<int>(set.segment_ids.size());
  int p = s;
  bool opened_before = false;
  for (size_t k = 0; k < set.attributes.size(); ++k) {
    const ManeuverAttributes& m = set.attributes[k];
    if (!Describable(m)) break;
    const int maneuver_segment = std::min(base + m.start_offset(), n - 1);
    // Between rounds, segment p is processed but the junction after it is not. A maneuver at p
    // therefore opens its group first, and the cost of its own turn falls to the new step.
    while (p < maneuver_segment) {
      ProcessJunction(p);
      ++p;
      ProcessSegment(p);
    }
    const int end_segment = std::max(0, std::min(base + m.end_offset(), n - 1));
    const wendric::SegmentNameSet end_names =
        wendric::BuildNameSet(*seg(end_segment), kDescriberNoteMode, cache_);
    const uint32_t c = wendric::ManeuverNoteFlags(path_, set, static_cast<int>(k),
                                                  LastPointOfGroup(*current())->names_along,
                                                  end_names, kDescriberNoteMode, kDrivingMask);
    if (c == 0) {
      // Continuations of a dropped maneuver go with it; otherwise they would be attached to the
      // group before.
      while (k + 1 < set.attributes.size() &&
             (set.attributes[k + 1].flags() & kContinuationFlag) != 0) {
        ++k;
      }
      continue;
    }
    bool opened = false;
    // Tested before the other cases, so a continuation adds a point to the current group even
    // where its flags would open a new one.
    if ((m.flags() & kContinuationFlag) != 0) {
      current()->points.push_back(std::make_unique<ManeuverPoint>());
    } else if (c != wendric::kManeuverFolds) {
      AddSegmentGroup(p, opened_before);
      opened_before = true;
      opened = true;
    } else {
      current()->folded = true;
      current()->points.push_back(std::make_unique<ManeuverPoint>());
    }
    ManeuverPoint* point = LastPointOfGroup(*current());
    point->attributes = m;
    point->maneuver_segment = maneuver_segment;
    point->end_segment = end_segment;
    point->ramp = seg(end_segment)->GetAttribute(kRampNoteKind, -1);
    // ProcessSegment(p) has already run for the group before, so the new group would miss the
    // names at its maneuver. The call must follow the assignment of end_segment, which it compares
    // with p.
    if (opened) StepNamesAtSegment(p);
  }
  ProcessJunction(p);
  for (int q = p + 1; q < limit && q < n; ++q) {
    ProcessSegment(q);
    ProcessJunction(q);
  }
  return std::max(p + 1, limit);
}

// The cost comes before the names because StepNamesAtSegment tests a distance that includes this
// segment: 190 m plus a segment of 15 m already counts as past 200 m.
void PathDescriber::ProcessSegment(int i) {
  AppendSegmentPolyline(i);
  SegmentCost(i);
  const std::string code = CountryOfSegment(*seg(i)).country_code();
  if (!code.empty()) countries_.insert(code);
  NamesAlongStep(i);
  StepNamesAtSegment(i);
  if (i + 1 < path_->num_segments()) {
    wendric::CheckBoundary(&current()->crossings, path_, i, &border_state_);
  }
}

void PathDescriber::ProcessJunction(int i) {
  if (i + 1 >= path_->num_segments()) return;
  int32_t cost = 0;
  // A turn the graph does not allow adds nothing.
  if (duration_model_.TurnCost(*seg(i), *seg(i + 1), &cost)) {
    current()->totals.duration_seconds += static_cast<double>(cost) / cost_divisor_;
  }
}

void PathDescriber::SegmentCost(int i) {
  RGraphSegment* s = seg(i);
  const double f = wendric::CoveredFraction(*path_, i);
  int32_t cost = 0;
  const bool priced =
      s->cell() != nullptr && duration_model_.NodeCost(s->cell(), s->index(), &cost);
  const double meters = f * s->GetLength();
  current()->totals.distance_meters += meters;
  // A segment without a price still counts with its length. Covered from 0.25 to 0.75, a segment
  // adds half its length and half its cost.
  if (priced) current()->totals.duration_seconds += f * cost / cost_divisor_;
  LastPointOfGroup(*current())->distance_since_maneuver += meters;
}

void PathDescriber::NamesAlongStep(int i) {
  ManeuverPoint* point = LastPointOfGroup(*current());
  if (i < point->end_segment) return;
  const float covered =
      static_cast<float>(wendric::CoveredFraction(*path_, i) * seg(i)->GetLength());
  if (i == point->end_segment) {
    point->names_entered = wendric::BuildNameSet(*seg(i), kDescriberNoteMode, cache_);
    point->names_along = point->names_entered;
    // The departure point keeps -1 here and has no segment to read a signpost from.
    if (point->maneuver_segment >= 0) {
      wendric::FillRoadNames(&point->signpost, kDescriberNoteMode, *seg(point->maneuver_segment), cache_);
    }
    titles_->AddStretch(point->names_along, covered);
    return;
  }
  const wendric::SegmentNameSet names = wendric::BuildNameSet(*seg(i), kDescriberNoteMode, cache_);
  titles_->AddStretch(names, covered);
  wendric::MergeIfSameRoad(&point->names_along, names);
}

void PathDescriber::StepNamesAtSegment(int i) {
  if (groups_.size() < 2) return;
  ManeuverPoint* point = FirstPointOfGroup(*current());
  if (!wendric::IsEmpty(point->primary)) {
    // Gathering goes on up to the end segment, on ramps of whatever length, and until the step
    // measures 200 m. If no name was found before the end segment, none is gathered later.
    if (i >= point->end_segment && !seg(i)->GetAttribute(kRampNoteKind, -1) &&
        current()->totals.distance_meters >= kStepNamesMeters) {
      return;
    }
    wendric::StepNameSet primary;
    wendric::StepNameSet secondary;
    wendric::FillFromNotes(&primary, path_, i, cache_, &secondary);
    wendric::MergeWithNext(&point->primary, primary, secondary);
    wendric::MergeWithNext(&point->merged, primary, secondary);
  } else if (i < point->end_segment) {
    wendric::FillFromNotes(&point->primary, path_, i, cache_, &point->secondary);
    point->merged = point->primary;
  }
}

void PathDescriber::AppendSegmentPolyline(int i) {
  const int n = path_->num_segments();
  if (i == current()->first_segment) {
    // A step starts at the joint already stored as the last point: after two segments with three
    // points, the next step starts at index 2.
    current()->first_point_index = polyline_->empty() ? 0 : polyline_->point_count() - 1;
  }
  RGraphSegment* s = seg(i);
  std::vector<LatLngE5> points;
  const SegmentRecord* record = s->Record();
  if (record != nullptr) GlobalRGraph::GetArcPolyline(record, s->cell(), &points);
  // Must precede the trimming, which can leave a single point and so no line to take a side from.
  if (i == n - 1) ComputeDestinationSide(points);
  TrimPolyline(&points, i == 0 ? path_->start_fraction() : 0.0,
               i == n - 1 ? path_->end_fraction() : 1.0);
  // A gap between consecutive segments is a graph fault; the points are
  // drawn all the same.
  for (const LatLngE5& p : points) polyline_->Add(p.first * 100, p.second * 100);
}

void PathDescriber::ComputeDestinationSide(const std::vector<LatLngE5>& points) {
  destination_side_ = wendric::kSideNone;
  if (path_->num_segments() < 2 || waypoints_ == nullptr || waypoints_->size() < 2 ||
      waypoints_->back().size() != 1 || points.size() < 2) {
    return;
  }
  std::vector<SpherixLatLng> vertices;
  for (const LatLngE5& p : points) {
    vertices.emplace_back(E5ToRadians(p.first), E5ToRadians(p.second));
  }
  const WaypointPosition& position = waypoints_->back().front();
  bool on_right = false;
  // The waypoint position is passed on unconverted, unlike the E5 points, so it has to be in
  // radians.
  if (wendric::SideOfPolyline(SpherixLatLng(position.latitude, position.longitude),
                              SpherixPolyline(vertices), &on_right)) {
    destination_side_ = on_right ? wendric::kSideRight : wendric::kSideLeft;
  }
}

// Rounds from the raw totals. Two stretches of 100.4 m show 100 each while their sum shows 201, so
// a total must not be added up from rounded summaries.
void SetSummaryTotals(const SegmentTotals& totals, uint32_t unit_system,
                      carmo_tarvex::directions::Summary* summary) {
  auto* distance = summary->mutable_distance();
  distance->set_meters(static_cast<int32_t>(nearbyint(totals.distance_meters)));
  distance->set_units(static_cast<carmo_tarvex::directions::DistanceUnits>(unit_system));
  summary->mutable_duration()->set_value(static_cast<int32_t>(nearbyint(totals.duration_seconds)));
}

}  // namespace routing
}  // namespace carmo_vzd_offline
