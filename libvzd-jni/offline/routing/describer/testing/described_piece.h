// A test helper: one path described as the trip assembler describes a
// piece, with what it wrote kept for the checks.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_DESCRIBED_PIECE_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_DESCRIBED_PIECE_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "offline/routing/describer/path_describer.h"

namespace carmo_vzd_offline {
namespace routing {

struct DescribedPiece {
  carmo_tarvex::directions::Path message;
  vzd::directions::CompactPolylineProto polyline;
  wendric::RouteNoticeList notices;
  SegmentTotals totals;
  std::set<std::string> countries;

  const carmo_tarvex::directions::StepGroup& group() const { return message.step_groups(0); }
  // Step field 7 of every step.
  std::vector<int> Maneuvers() const;
  // The notice texts of a step, joined by "|".
  std::string Notes(int step) const;
  std::string RouteNotices() const;
};

std::unique_ptr<DescribedPiece> DescribePath(GlobalRGraph* graph, RGraphPath path,
                                             const vzd::directions::Options& options = {},
                                             const WaypointList& waypoints = {},
                                             uint32_t unit_system = 0);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_DESCRIBED_PIECE_H_
