// Turns one expanded path piece into a Path message: the maneuvers read from
// the road graph's kind-10 notes become segment groups (one per step), each
// measured, named and drawn into the trip polyline, then made into step
// objects and written as steps with a final destination step.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_PATH_DESCRIBER_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_PATH_DESCRIBER_H_

#include <stdint.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "offline/routing/describer/border_crossings.h"
#include "offline/routing/describer/describer_step.h"
#include "offline/routing/describer/distance_formatter.h"
#include "offline/routing/describer/language_fixup.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/route_titles.h"
#include "offline/routing/describer/step_name_sets.h"
#include "offline/routing/directions/response_assembler_interface.h"
#include "offline/routing/directions/waypoints.h"
#include "offline/routing/search/rgraph_path.h"
#include "offline/routing/search/routing_cost_model.h"
#include "unicode/locid.h"
#include "wireless/qestral/proto/compact_polyline.h"
#include "wireless/qestral/proto/directions_trip.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// Note kind of a ramp segment.
constexpr int kRampNoteKind = 17;
// The note mode in which the describer reads names and maneuvers.
constexpr int kDescriberNoteMode = 0;
// Bits of a maneuver's flags: an interchange, a continuation of the
// maneuver before, no merge after a ramp.
constexpr uint32_t kInterchangeFlag = 1;
constexpr uint32_t kContinuationFlag = 2;
constexpr uint32_t kNoMergeAfterRampFlag = 4;

// The country record of a segment; an unknown country (empty code, the
// record's defaults) when it cannot be read.
wendric::RoutileCountry CountryOfSegment(const RGraphSegment& segment);

// The trip polyline while it is written: the points so far and the last one.
class TripPolylineWriter {
 public:
  // Opening marks the polyline as described.
  explicit TripPolylineWriter(vzd::directions::CompactPolylineProto* polyline);
  // Repeats of the last point are skipped.
  void Add(int32_t lat_e7, int32_t lng_e7);
  int32_t point_count() const { return count_; }
  bool empty() const { return count_ == 0; }
  const vzd::directions::PolylinePointE7& last() const { return last_; }

 private:
  vzd::directions::CompactPolylineWriter writer_;
  int32_t count_;
  vzd::directions::PolylinePointE7 last_;
};

// The part of a 1e-5 degree polyline from fraction `start` to `end` of its
// length; unchanged for the whole of it.
void TrimPolyline(std::vector<LatLngE5>* points, double start, double end);

struct ManeuverPoint {
  wendric::ManeuverAttributes attributes;
  wendric::SegmentNameSet names_entered;
  wendric::SegmentNameSet names_along;
  wendric::StepNameSet primary;
  wendric::StepNameSet secondary;
  wendric::StepNameSet merged;
  wendric::RoadNameSet signpost;
  bool ramp = false;  // the end segment carries a ramp note
  int32_t maneuver_segment = -1;
  int32_t end_segment = -1;
  double distance_since_maneuver = 0;
};

// The segments of one future step.
struct SegmentGroup {
  // The next group was opened by a later maneuver of the same note.
  bool merged_into = false;
  int32_t first_point_index = 0;
  std::vector<std::unique_ptr<ManeuverPoint>> points;
  bool folded = false;
  SegmentTotals totals;
  int32_t first_segment = 0;
  int32_t end_segment = 0;
  wendric::BorderCrossingList crossings;
};

ManeuverPoint* FirstPointOfGroup(const SegmentGroup& group);
ManeuverPoint* LastPointOfGroup(const SegmentGroup& group);

// The facts of a piece the route notes collect while its steps are made.
struct NoteContext;

class PathDescriber {
 public:
  // Every pointer is borrowed; `trace` may be null.
  PathDescriber(GlobalRGraph* graph, RGraphPath* path, const WaypointList* waypoints,
                uint32_t unit_system, wendric::Localization* localization,
                const vzd::directions::Options* options, DirectionsTrace* trace,
                wendric::NameCache* cache, carmo_tarvex::directions::Path* path_message,
                TripPolylineWriter* polyline, wendric::RouteTitleBuilder* titles,
                wendric::RouteNoticeList* notices);
  ~PathDescriber();
  PathDescriber(const PathDescriber&) = delete;
  PathDescriber& operator=(const PathDescriber&) = delete;

  void Describe();

  const SegmentTotals& totals() const { return totals_; }
  const std::set<std::string>& countries() const { return countries_; }
  const std::vector<std::unique_ptr<SegmentGroup>>& groups() const { return groups_; }
  const std::vector<std::unique_ptr<wendric::DescriberStep>>& steps() const { return steps_; }
  uint32_t destination_side() const { return destination_side_; }
  uint32_t cost_divisor() const { return cost_divisor_; }

 private:
  friend void MakeSteps(PathDescriber* d);
  friend std::unique_ptr<wendric::DescriberStep> MakeStep(PathDescriber* d, size_t g);
  friend void FillStep(PathDescriber* d, size_t g, carmo_tarvex::directions::Step* step);
  friend void AddDestinationStep(PathDescriber* d);
  friend void FillDestinationStep(PathDescriber* d, carmo_tarvex::directions::Step* step);
  friend struct StepFactory;

  void AddSegmentGroup(int s, bool merged_into);
  int AnalyzeFrom(int s);
  void ProcessSegment(int i);
  void ProcessJunction(int i);
  void SegmentCost(int i);
  void NamesAlongStep(int i);
  void StepNamesAtSegment(int i);
  void AppendSegmentPolyline(int i);
  void ComputeDestinationSide(const std::vector<LatLngE5>& points);
  // The guidance hooks: cues of one step and the events of the piece.
  void AddStepCues(size_t group, carmo_tarvex::directions::Step* step);
  void BuildGuidanceEvents();

  SegmentGroup* current() const { return groups_.back().get(); }
  RGraphSegment* seg(int i) { return static_cast<RGraphSegment*>(path_->segment(i)); }
  const wendric::PDataDescriberConfig& config() const;

  wendric::BorderLocation border_state_;
  GlobalRGraph* graph_;
  RGraphPath* path_;
  const WaypointList* waypoints_;
  uint32_t unit_system_;
  wendric::Localization* localization_;
  const vzd::directions::Options* options_;
  DirectionsTrace* trace_;
  wendric::NameCache* cache_;
  carmo_tarvex::directions::Path* path_message_;
  TripPolylineWriter* polyline_;
  wendric::RouteTitleBuilder* titles_;
  wendric::RouteNoticeList* notices_;

  RoutingCostModel duration_model_{RoutingCostModel::kPlainCost};
  uint32_t cost_divisor_ = 1;
  int32_t level_ = -1;

  std::vector<std::unique_ptr<SegmentGroup>> groups_;
  std::vector<std::unique_ptr<wendric::DescriberStep>> steps_;
  wendric::DescriberStep* destination_step_ = nullptr;
  uint32_t destination_side_ = wendric::kSideNone;
  SegmentTotals totals_;
  std::set<std::string> countries_;

  icu::Locale locale_;
  std::unique_ptr<wendric::DistanceFormatter> distance_formatter_;
  wendric::StepTextContext text_context_;
  std::unique_ptr<wendric::LanguageSpecificFixup> fixup_;
  std::unique_ptr<NoteContext> note_context_;
};

// The step factory: the step objects of every group, their messages and
// the destination step.
void MakeSteps(PathDescriber* d);
std::unique_ptr<wendric::DescriberStep> MakeStep(PathDescriber* d, size_t g);
void FillStep(PathDescriber* d, size_t g, carmo_tarvex::directions::Step* step);
void AddDestinationStep(PathDescriber* d);
void FillDestinationStep(PathDescriber* d, carmo_tarvex::directions::Step* step);

// Distance (rounded meters, with the unit system) and duration (rounded
// seconds) of a summary.
void SetSummaryTotals(const SegmentTotals& totals, uint32_t unit_system,
                      carmo_tarvex::directions::Summary* summary);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_PATH_DESCRIBER_H_
