/*
 * Collects names, notes, lengths, directions and countries per segment and writes them to a stored
 * cell in one go. Most setters only record into vectors; Commit then creates countries, segments,
 * arcs and note sets in that order. Paths can be read only after Commit succeeds, and names or
 * notes set later don't reach the stored cell.
 */
#include "offline/routing/describer/testing/road_chain.h"

#include <algorithm>
#include <utility>

#include "offline/routing/describer/testing/fake_segment.h"

namespace wendric {

// A chain longer than 64 raises the local node count to its own length, so its indices stay below
// the numbers that name other cells.
RoadChain::RoadChain(int segments)
    : count_(segments),
      cell_(std::max(64, segments)),
      names_(segments),
      others_(segments),
      maneuvers_(segments),
      country_(segments, 0),
      reversed_(segments),
      lengths_(segments, kChainSegmentE5) {}

void RoadChain::Name(int i, const std::string& name, uint32_t flags) {
  names_[i].push_back(Named(1, name, flags));
}

void RoadChain::Border(int i, const std::string& country, const std::string& region) {
  RoutileNote note;
  note.set_type(RoutileNote_Type_TYPE_BORDER);
  *note.mutable_border_location_name()->add_country_names() = MakeName(country, "en", 1);
  if (!region.empty()) {
    *note.mutable_border_location_name()->add_region_names() = MakeName(region, "en", 1);
  }
  others_[i].push_back(note);
}

// A later call overwrites the tail of an earlier one: with 5 segments, a call from 0 and then one
// from 3 gives indices 0, 0, 0, 1, 1.
void RoadChain::Country(const std::string& code, int unit_system, bool driving_side, int from) {
  countries_.push_back({code, unit_system, driving_side});
  for (int i = from; i < count_; ++i) country_[i] = static_cast<int>(countries_.size()) - 1;
}

// The list must not be empty, since its first entry places the note: at 2 with a span of three
// entries gives nodes 2, 3, 4. Other entries add only attributes; their at and span are not read.
void RoadChain::AddManeuverNote(const std::vector<ChainManeuver>& maneuvers) {
  RoutileNote note;
  note.set_type(RoutileNote_Type_TYPE_MANEUVER_ATTRIBUTES);
  const ChainManeuver& first = maneuvers.front();
  for (int k = 0; k < static_cast<int>(first.span.size()); ++k) {
    note.add_node_numbers(first.at + k);
  }
  for (const ChainManeuver& m : maneuvers) {
    ManeuverAttributes* a = note.add_maneuver_attributes();
    a->set_start_offset(m.start);
    a->set_maneuver_type(static_cast<ManeuverAttributes_ManeuverType>(m.type));
    a->set_turn_type(static_cast<ManeuverAttributes_TurnType>(m.turn));
    a->set_silent(m.silent);
    a->set_grouping(static_cast<ManeuverAttributes_Grouping>(m.grouping));
    a->set_flags(m.flags);
    if (m.near >= 0) a->set_near_border_offset(m.near);
    if (m.far >= 0) a->set_far_border_offset(m.far);
  }
  maneuvers_[first.at].push_back(note);
}

void RoadChain::SetCostScale(int scale) {
  RoutileCostModelMetadata model;
  model.set_scale(scale);
  cell_.SetCostModel(model);
}

// Call once, after the setters: a second call would append the countries, segments and notes
// again.
bool RoadChain::Commit() {
  auto& block = cell_.block();
  for (const CountryRecord& c : countries_) {
    block.AddCountry(c.code);
    RoutileCountry* country =
        block.routile()->mutable_countries(block.routile()->countries_size() - 1);
    country->set_enum_2(static_cast<RoutileCountry_Enum2>(c.unit_system));
    country->set_bool_3(c.driving_side);
  }
  int at = 0;
  for (int i = 0; i < count_; ++i) {
    // Each segment starts where the previous one ended: with lengths 200, 50, 200 the third runs
    // from 250 to 450. Reversing swaps its points but not its place.
    std::vector<carmo_vzd_offline::routing::LatLngE5> points = {{0, at}, {0, at + lengths_[i]}};
    at += lengths_[i];
    if (reversed_[i]) std::swap(points[0], points[1]);
    const int s = block.AddSegment(block.AddPolyline(points, false, country_[i]), reversed_[i]);
    block.SetNodeCost(s, kChainNodeCost);
  }
  // Arcs and note sets address segments by chain position, which relies on the loop above adding
  // them in order.
  for (int i = 0; i + 1 < count_; ++i) block.AddArc(i, i + 1, true, kChainTurnCost);
  std::vector<std::vector<int>> names, maneuvers, others;
  for (int i = 0; i < count_; ++i) {
    names.push_back(Add(names_[i]));
    maneuvers.push_back(Add(maneuvers_[i]));
    others.push_back(Add(others_[i]));
  }
  for (int i = 0; i < count_; ++i) {
    const int n = Set(names[i]);
    const int m = Set(maneuvers[i]);
    const int o = Set(others[i]);
    block.SetNoteSets(i, n, m, o);
  }
  return cell_.Commit();
}

carmo_vzd_offline::routing::RGraphPath RoadChain::Path(int from, int to) const {
  std::vector<int> all;
  for (int i = from; i < to; ++i) all.push_back(i);
  return cell_.PathOf(all);
}

RoutileNote RoadChain::Named(int type, const std::string& text, uint32_t flags) {
  RoutileNote n;
  n.set_type(static_cast<RoutileNote_Type>(type));
  *n.mutable_name() = MakeName(text, "en", flags);
  return n;
}

RoutileNote RoadChain::Toll(int toll_type) {
  RoutileNote n;
  n.set_type(RoutileNote_Type_TYPE_TOLL);
  n.mutable_toll()->set_toll_type(static_cast<PDataToll_TollType>(toll_type));
  return n;
}

std::vector<int> RoadChain::Add(const std::vector<RoutileNote>& notes) {
  std::vector<int> indices;
  for (const RoutileNote& n : notes) indices.push_back(cell_.block().AddNote(n));
  return indices;
}

// -1 stands for no set, so a segment without notes of a group stores no empty set.
int RoadChain::Set(const std::vector<int>& indices) {
  if (indices.empty()) return -1;
  RoutileNoteSet* set = cell_.block().routile()->add_note_sets();
  for (int i : indices) set->add_note_indices(i);
  return cell_.block().routile()->note_sets_size() - 1;
}

}  // namespace wendric
