/*
 * Runs a PathDescriber over one path with freshly made helpers and keeps its output for checks.
 * The accessors read the first step group of the message, so they need a description that produced
 * one.
 */
#include "offline/routing/describer/testing/described_piece.h"

#include <utility>

namespace carmo_vzd_offline {
namespace routing {

std::vector<int> DescribedPiece::Maneuvers() const {
  std::vector<int> out;
  for (const carmo_tarvex::directions::Step& s : group().steps()) out.push_back(s.maneuver());
  return out;
}

// Two notices give "a|b" and a step without notices gives an empty string; step must be a valid
// index.
std::string DescribedPiece::Notes(int step) const {
  std::string out;
  for (const auto& n : group().steps(step).summary().notices()) {
    out += (out.empty() ? "" : "|") + n.text();
  }
  return out;
}

std::string DescribedPiece::RouteNotices() const {
  std::string out;
  for (const auto& n : notices.notices) out += (out.empty() ? "" : "|") + n.text;
  return out;
}

std::unique_ptr<DescribedPiece> DescribePath(GlobalRGraph* graph, RGraphPath path,
                                             const vzd::directions::Options& options,
                                             const WaypointList& waypoints, uint32_t unit_system) {
  auto out = std::make_unique<DescribedPiece>();
  OfflineLocalization localization;
  wendric::NameCache cache;
  wendric::RouteTitleBuilder titles(&localization);
  TripPolylineWriter writer(&out->polyline);
  // The describer writes through pointers into out, while the helpers live only for this call.
  // Totals and countries are read once Describe has run.
  PathDescriber describer(graph, &path, &waypoints, unit_system, &localization, &options, nullptr,
                          &cache, &out->message, &writer, &titles, &out->notices);
  describer.Describe();
  out->totals = describer.totals();
  out->countries = describer.countries();
  return out;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
