/*
 * Turns facts stored on a path's segments and border crossings into notes on single steps and
 * notices for the whole route. StepNotes works on one group at a time and leaves in the shared
 * NoteContext what the trip-wide wording needs: the first ferry, transport and toll groups, the
 * restricted runs and the countries entered. RouteNotices then reads that state, so it belongs
 * after StepNotes has gone through the groups in path order. GroupBorderCheck may set borders_off,
 * which both of them read, so a group's check has to come before its notes if those are to be held
 * back.
 */
#include "offline/routing/describer/route_notes.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "offline/routing/describer/message_format.h"
#include "offline/routing/describer/path_geometry.h"
#include "offline/routing/describer/road_name_formatter.h"
#include "offline/routing/describer/step_arguments.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using wendric::DescriberMessage;
using wendric::Message;

constexpr DescriberMessage kContinueToFollow = Message(46);
constexpr DescriberMessage kTollRoad = Message(34);
constexpr DescriberMessage kPartialTollRoad = Message(35);
constexpr DescriberMessage kRestricted = Message(4135);
constexpr DescriberMessage kPartlyRestricted = Message(4136);
constexpr DescriberMessage kPassingThrough = Message(48);
constexpr DescriberMessage kEntering = Message(47);
constexpr DescriberMessage kDestinationLeft = Message(4102);
constexpr DescriberMessage kDestinationRight = Message(4103);
constexpr DescriberMessage kFerry = Message(4125);
constexpr DescriberMessage kCarTransport = Message(4126);
constexpr DescriberMessage kTolls = Message(4123);
constexpr DescriberMessage kRestrictedRoads = Message(4137);
constexpr DescriberMessage kMultipleCountries = Message(4134);
constexpr DescriberMessage kCrossesThrough = Message(4133);
constexpr DescriberMessage kCrossesBorder = Message(4246);
constexpr DescriberMessage kCrossesBorders = Message(4247);
constexpr DescriberMessage kMayCrossBorders = Message(4248);

// Longest restricted stretch at either end of the path that raises no route notice; exactly 200 m
// still passes, because RestrictedEnd rejects only sums above it.
constexpr double kShortEndRunMeters = 200.0;
// A toll-zone boundary this close to a step's end is announced on the next.
constexpr int32_t kZoneNearEndMeters = 50;
// From this far into a step, the toll-zone note says where.
constexpr int32_t kZoneDistanceMeters = 200;

std::string Text(NoteContext* c, const DescriberMessage& m, const std::vector<std::string>& args) {
  return wendric::FormatMessage(wendric::MessageText(c->localization, m), args);
}

// Whether the segment has a kind-4 note of that toll type.
bool HasToll(RGraphSegment* s, int toll_type, int mode) {
  for (auto it = s->CreateNoteIterator(kTollNoteKind, mode); it != nullptr && !it->AtEnd();
       it->Next()) {
    if (static_cast<int>(it->GetToll().toll_type()) == toll_type) return true;
  }
  return false;
}

RGraphSegment* Seg(NoteContext* c, int i) {
  return static_cast<RGraphSegment*>(c->path->segment(i));
}

// Scales the segment's length by its covered fraction, so a segment the path uses in part counts
// for that part only.
float CoveredMeters(RGraphPath* path, int i) {
  return static_cast<float>(wendric::CoveredFraction(*path, i) * path->segment(i)->GetLength());
}

// Finds toll-zone boundaries by comparing neighbouring segments: where i and i + 1 differ, the
// boundary lies at the start of i + 1. StepNotes runs it twice per step, first over the previous
// group with looking_back set, to pick up boundaries the forward pass left near that group's end,
// then over the step's own group.
void ZoneNotes(NoteContext* c, const SegmentGroup& g, bool looking_back,
               wendric::DescriberStep* t) {
  const int n = c->path->num_segments();
  // Starts one segment early so that a boundary exactly at the group's start is seen; the cap at n
  // - 1 keeps the i + 1 lookup inside the path.
  const int first = std::max(g.first_segment - 1, 0);
  const int end = std::min(g.end_segment, n - 1);
  if (g.end_segment - first < 2) return;
  bool any = false;
  for (int i = first; i <= end && !any; ++i) {
    any = Seg(c, i)->GetAttribute(kTollNoteKind, c->travel_mode);
  }
  if (!any) return;
  for (int i = first; i < end; ++i) {
    const bool zone_here = HasToll(Seg(c, i), wendric::PDataToll::TOLL_ZONE, c->travel_mode);
    const bool zone_next = HasToll(Seg(c, i + 1), wendric::PDataToll::TOLL_ZONE, c->travel_mode);
    if (zone_here == zone_next) continue;
    const bool entering = zone_next;
    const bool at_start = i + 1 == g.first_segment;
    const int32_t d1 = CoveredLength(c->path, g.first_segment, i + 1);
    const int32_t d2 = CoveredLength(c->path, i + 1, g.end_segment);
    int32_t distance = -1;
    wendric::SegmentNameSet names;
    if (looking_back) {
      // Mirror of the forward skip below: on whole meters, d2 <= 49 is the same as d2 < 50, so the
      // two tests must change together or a boundary could be lost or announced twice. These notes
      // carry no distance.
      if (at_start || !(d2 <= kZoneNearEndMeters - 1 && d2 < d1)) continue;
    } else {
      // Leaves the boundary to the next step when it is under 50 m from the end and closer to the
      // end than to the start. With 200 m before it and 30 m after, it is skipped here. The path's
      // last group has no next step, so it keeps its boundaries.
      if (g.end_segment != n && !at_start && d2 < kZoneNearEndMeters && d2 < d1) continue;
      const int32_t d = CoveredLength(c->path, g.first_segment, i + 1);
      // Below 200 m the distance stays -1 and no cross street is looked up, so the text names no
      // place.
      if (d >= kZoneDistanceMeters) {
        distance = d;
        wendric::FindCrossStreet(kDescriberNoteMode, *Seg(c, i), c->cache, &names);
      }
    }
    // Only entering a zone counts towards the toll notice. The value stored is a segment index,
    // the start of g, and in the looking-back pass g is the previous group.
    if (entering && c->first_toll_group == kNoGroup) c->first_toll_group = g.first_segment;
    wendric::TollZoneDescriberText text(c->localization, entering, distance, names);
    std::string out;
    text.Render(c->text_context, &out);
    t->AddNote(kTollZoneNote, true, wendric::kSideNone, out);
  }
}

// Walks inwards from the path's start (forward) or end until it reaches segment `limit`. It
// returns true only if each segment on the way is restricted and their covered length stays within
// kShortEndRunMeters. The length is tested before the limit, so a single 250 m segment fails even
// when it is the limit itself.
bool RestrictedEnd(NoteContext* c, bool forward, int limit) {
  const int n = c->path->num_segments();
  float sum = 0;
  for (int k = 0; k < n; ++k) {
    const int i = forward ? k : n - 1 - k;
    if (!Seg(c, i)->GetAttribute(kRestrictedAttribute, c->travel_mode)) return false;
    sum += CoveredMeters(c->path, i);
    if (sum > kShortEndRunMeters) return false;
    if (i == limit) return true;
  }
  return true;
}

std::string Best(NoteContext* c,
                 const ::zentrik::serix::RepeatedPtrField<wendric::PDataName>& names) {
  return wendric::CountryDisplayName(c->localization, names);
}

}  // namespace

int32_t CoveredLength(RGraphPath* path, int from, int to) {
  // An empty or reversed range gives 0, and indexes outside the path are left out. nearbyintf
  // follows the current rounding mode, by default halves to even, so 2.5 becomes 2.
  float sum = 0;
  for (int i = std::max(from, 0); i < to && i < path->num_segments(); ++i) {
    sum += CoveredMeters(path, i);
  }
  return static_cast<int32_t>(nearbyintf(sum));
}

// Looks only at the group's last crossing, and only when merge_pending marks it as a country
// change. An entry is either one code, which matches on either side of the border, or a pair such
// as "Y-Z", which matches in both directions. Nothing here clears borders_off again, so one match
// holds for the rest of the route.
void GroupBorderCheck(NoteContext* c, const SegmentGroup& g) {
  if (c->borders_off || !g.crossings.merge_pending || g.crossings.crossings.empty()) return;
  // The text is split once and kept in the context; later calls reuse the set. Items are not
  // trimmed, so a space after a comma becomes part of the code.
  if (!c->suppression_text.empty() && c->suppression.empty()) {
    size_t start = 0;
    while (start <= c->suppression_text.size()) {
      size_t comma = c->suppression_text.find(',', start);
      if (comma == std::string::npos) comma = c->suppression_text.size();
      const std::string item = c->suppression_text.substr(start, comma - start);
      // Dropping empty items keeps "X,,Y-Z" from matching a crossing whose region code is empty.
      if (!item.empty()) c->suppression.insert(item);
      start = comma + 1;
    }
  }
  const wendric::BorderCrossing& last = *g.crossings.crossings.back();
  const std::string& a = last.from.region_code;
  const std::string& b = last.to.region_code;
  const auto& s = c->suppression;
  if (s.count(a) || s.count(b) || s.count(a + "-" + b) || s.count(b + "-" + a))
    c->borders_off = true;
}

void StepNotes(NoteContext* c, const SegmentGroup& g, const SegmentGroup* q,
               wendric::DescriberStep* t) {
  const int n = c->path->num_segments();
  const int s = g.first_segment;
  const int e = std::min(g.end_segment, n);
  const ManeuverPoint& last = *LastPointOfGroup(g);
  // -1 stands for an end segment outside the path; the ferry checks are then skipped, and any open
  // segment makes a restricted step partial.
  const int last_end = last.end_segment >= 0 && last.end_segment < n ? last.end_segment : -1;

  // Ferries and car transports.
  bool ferry_or_transport = false;
  if (last_end >= 0) {
    const bool ferry = Seg(c, last_end)->GetAttribute(wendric::kFerryAttribute, c->travel_mode);
    const bool transport =
        Seg(c, last_end)->GetAttribute(wendric::kCarTransportAttribute, c->travel_mode);
    if (ferry && c->first_ferry_group == kNoGroup) {
      c->first_ferry_group = s;
    } else if (transport && c->first_transport_group == kNoGroup) {
      c->first_transport_group = s;
    }
    ferry_or_transport = ferry || transport;
  }

  // Toll roads.
  int tolls = 0;
  // Counts the toll segments in [s, e); only when the count equals e - s is the whole step a toll
  // road.
  for (int i = s; i < e; ++i)
    tolls += HasToll(Seg(c, i), wendric::PDataToll::TOLL_ROAD, c->travel_mode);
  if (tolls > 0) {
    if (tolls == e - s) {
      t->AddNote(kTollRoadNote, true, wendric::kSideNone, Text(c, kTollRoad, {}));
    } else {
      t->AddNote(kPartialTollRoadNote, true, wendric::kSideNone, Text(c, kPartialTollRoad, {}));
    }
    // A toll on a ferry or car transport step still gets its step note but does not set the group
    // for the toll notice.
    if (!ferry_or_transport && c->first_toll_group == kNoGroup) c->first_toll_group = s;
  }

  // Toll zones: a boundary just before this step ends is the next one's.
  if (q != nullptr) ZoneNotes(c, *q, true, t);
  ZoneNotes(c, g, false, t);

  // The road continued on.
  const int type = last.attributes.maneuver_type();
  // The names along the road are compared with those at its entry, so the note appears only when
  // the chosen names have changed since the step began.
  if (type != 9 && type != 13 && type != 14 && !last.ramp && t->follow() &&
      !wendric::ChosenNamesMatch(last.names_along, c->localization, last.names_entered)) {
    const std::string roads = wendric::RoadList(last.names_along, c->localization, c->text_context);
    if (!roads.empty()) {
      t->AddNote(kFollowNote, false, wendric::kSideNone, Text(c, kContinueToFollow, {roads}));
      t->AddExtraComponent(&last.names_along, wendric::kFollowComponent);
    }
  }

  // Restricted usage.
  bool restricted = false;
  // Set by an unrestricted segment at last_end or later. Open segments before last_end do not turn
  // the note into the partial one.
  bool open_after_end = false;
  for (int i = s; i < e; ++i) {
    const bool r = Seg(c, i)->GetAttribute(kRestrictedAttribute, c->travel_mode);
    if (!r) {
      if (i >= last_end) open_after_end = true;
      continue;
    }
    restricted = true;
    // A segment that directly follows the last run extends it, even across a group boundary, which
    // relies on groups arriving in path order. While there is one run, first and last describe the
    // same range and both ends move. Restricted segments 0, 2 and 4 give runs = 3, first [0, 1)
    // and last [4, 5).
    if (c->runs > 0 && c->last_run_end == i) {
      c->last_run_end = i + 1;
      if (c->runs == 1) c->first_run_end = i + 1;
    } else {
      if (c->runs == 0) {
        c->first_run_start = i;
        c->first_run_end = i + 1;
      }
      c->last_run_start = i;
      c->last_run_end = i + 1;
      ++c->runs;
    }
  }
  if (restricted) {
    if (open_after_end) {
      t->AddNote(kPartlyRestrictedNote, true, wendric::kSideNone, Text(c, kPartlyRestricted, {}));
    } else {
      t->AddNote(kRestrictedNote, true, wendric::kSideNone, Text(c, kRestricted, {}));
    }
  }

  const auto& crossings = g.crossings.crossings;
  const bool country_change = g.crossings.merge_pending && !crossings.empty();
  // Regions passed and entered.
  if (!c->borders_off) {
    std::vector<std::string> regions;
    // The country change, when there is one, is the last crossing and gets its own note below.
    const size_t count = crossings.size() - (country_change ? 1 : 0);
    for (size_t k = 0; k < count; ++k) {
      const std::string name = Best(c, crossings[k]->to.names.region_names());
      if (!name.empty()) regions.push_back(wendric::EscapeHtml(name));
    }
    if (!regions.empty()) {
      // The last region is the one entered and the earlier ones are passed through: crossings into
      // P2 and then P3 give "Passing through P2" and "Entering P3".
      const std::string entered = regions.back();
      regions.pop_back();
      if (!regions.empty()) {
        std::string passed;
        for (const std::string& r : regions) passed += (passed.empty() ? "" : ", ") + r;
        t->AddNote(kRegionNote, false, wendric::kSideNone, Text(c, kPassingThrough, {passed}));
      }
      t->AddNote(kRegionNote, false, wendric::kSideNone, Text(c, kEntering, {entered}));
    }
  }

  // The country entered.
  if (country_change) {
    const wendric::BorderCrossing& cross = *crossings.back();
    // Set at the first country change only, so it stays the country the trip left first.
    if (c->origin_country.empty()) c->origin_country = cross.from.region_code;
    std::string name = Best(c, cross.to.names.country_names());
    if (!name.empty()) {
      const std::string region = Best(c, cross.to.names.region_names());
      if (!region.empty()) name += " (" + region + ")";
      if (!c->borders_off) {
        t->AddNote(kCountryNote, true, wendric::kSideNone,
                   Text(c, kEntering, {wendric::EscapeHtml(name)}));
      }
    }
    // Recorded even with borders_off set, because RouteNotices needs to know that a border was
    // crossed to word its weaker notice. The map is keyed by region code, so entering a country
    // again adds no second entry.
    wendric::BorderLocationName names = cross.to.names;
    names.clear_region_names();
    c->entered_countries[cross.to.region_code] = names;
    c->last_entered_country = cross.to.region_code;
  }

  DestinationSideNote(t);
}

// Adds nothing when the step has no side; a value other than none or right is treated as left.
void DestinationSideNote(wendric::DescriberStep* step) {
  const uint32_t side = step->destination_side();
  if (side == wendric::kSideNone) return;
  const bool right = side == wendric::kSideRight;
  const DescriberMessage& m = right ? kDestinationRight : kDestinationLeft;
  step->AddNote(kDestinationSideNote, false, right ? wendric::kSideRight : wendric::kSideLeft,
                wendric::MessageText(step->localization(), m));
}

void RouteNotices(NoteContext* c, wendric::RouteNoticeList* notices) {
  if (c->first_ferry_group != kNoGroup) {
    wendric::AddNotice(notices, Text(c, kFerry, {}), kFerryNotice, c->first_ferry_group);
  }
  if (c->first_transport_group != kNoGroup) {
    wendric::AddNotice(notices, Text(c, kCarTransport, {}), kCarTransportNotice,
                       c->first_transport_group);
  }
  if (c->first_toll_group != kNoGroup) {
    wendric::AddNotice(notices, Text(c, kTolls, {}), kTollNotice, c->first_toll_group);
  }

  const int n = c->path->num_segments();
  // Tests a run [start, end) from whichever end of the path it touches; a run that touches neither
  // is never short.
  auto short_end_run = [&](int start, int end) {
    return (start == 0 && RestrictedEnd(c, true, end - 1)) ||
           (end == n && RestrictedEnd(c, false, start));
  };
  // At most one run can lie at each end, so three or more runs raise the notice whatever their
  // lengths.
  bool only_short_ends = c->runs <= 2;
  if (c->runs >= 1)
    only_short_ends = only_short_ends && short_end_run(c->first_run_start, c->first_run_end);
  if (c->runs == 2)
    only_short_ends = only_short_ends && short_end_run(c->last_run_start, c->last_run_end);
  if (c->runs > 0 && !only_short_ends) {
    wendric::AddNotice(notices, Text(c, kRestrictedRoads, {}), kRestrictedNotice);
  }

  const size_t m = c->entered_countries.size();
  // Works on a copy without the first and last countries, leaving those merely passed. X to Y to Z
  // leaves Y, which is named. X to Z leaves none with m = 1, the single-border text. X to Y to X
  // to Y also leaves none, but with m = 2, so the plural text is used.
  std::map<std::string, wendric::BorderLocationName> passed = c->entered_countries;
  passed.erase(c->origin_country);
  passed.erase(c->last_entered_country);
  if (!passed.empty() && !c->borders_off) {
    if (passed.size() > 1) {
      wendric::AddNotice(notices, Text(c, kMultipleCountries, {}), kCountriesNotice);
    } else {
      const std::string name = Best(c, passed.begin()->second.country_names());
      if (!name.empty()) {
        wendric::AddNotice(notices, Text(c, kCrossesThrough, {name}), kCountriesNotice);
      }
    }
  } else if (passed.empty() && m > 0 && !c->borders_off) {
    wendric::AddNotice(notices, Text(c, m == 1 ? kCrossesBorder : kCrossesBorders, {}),
                       kCountriesNotice);
  } else if (c->borders_off && m > 0) {
    wendric::AddNotice(notices, Text(c, kMayCrossBorders, {}), kCountriesNotice);
  }
}

}  // namespace routing
}  // namespace carmo_vzd_offline
