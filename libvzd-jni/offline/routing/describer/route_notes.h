// The notes a path piece attaches to its steps (tolls, toll zones,
// restricted roads, borders, the road continued on, the destination side)
// and the route notices it raises for the whole trip.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_ROUTE_NOTES_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_ROUTE_NOTES_H_

#include <stdint.h>

#include <map>
#include <set>
#include <string>

#include "offline/routing/describer/path_describer.h"

namespace carmo_vzd_offline {
namespace routing {

// Step note types.
constexpr uint32_t kFollowNote = 0;
constexpr uint32_t kTollRoadNote = 1;
constexpr uint32_t kPartialTollRoadNote = 2;
constexpr uint32_t kTollZoneNote = 3;
constexpr uint32_t kRestrictedNote = 4;
constexpr uint32_t kPartlyRestrictedNote = 5;
constexpr uint32_t kRegionNote = 13;
constexpr uint32_t kCountryNote = 14;
constexpr uint32_t kDestinationSideNote = 15;

// Route notice kinds.
constexpr int32_t kCountriesNotice = 2;
constexpr int32_t kFerryNotice = 5;
constexpr int32_t kCarTransportNotice = 6;
constexpr int32_t kTollNotice = 7;
constexpr int32_t kRestrictedNotice = 8;

// Segment facts the notes read.
constexpr int kTollNoteKind = 4;
constexpr int kRestrictedAttribute = 9;

constexpr int32_t kNoGroup = 2147483647;

struct NoteContext {
  wendric::StepTextContext text_context;
  RGraphPath* path = nullptr;
  int travel_mode = 0;
  std::string suppression_text;
  bool borders_off = false;
  wendric::Localization* localization = nullptr;
  wendric::NameCache* cache = nullptr;
  std::set<std::string> suppression;
  int32_t first_ferry_group = kNoGroup;
  int32_t first_transport_group = kNoGroup;
  int32_t first_toll_group = kNoGroup;
  // Restricted runs as [start, end) segment ranges.
  int32_t first_run_start = -1;
  int32_t first_run_end = -1;
  int32_t last_run_start = -1;
  int32_t last_run_end = -1;
  int32_t runs = 0;
  std::map<std::string, wendric::BorderLocationName> entered_countries;
  std::string origin_country;
  std::string last_entered_country;
};

// Switches border notes off when the group's country change is listed in
// the suppression text.
void GroupBorderCheck(NoteContext* context, const SegmentGroup& group);
// `previous` is null for the first group.
void StepNotes(NoteContext* context, const SegmentGroup& group, const SegmentGroup* previous,
               wendric::DescriberStep* step);
void RouteNotices(NoteContext* context, wendric::RouteNoticeList* notices);
void DestinationSideNote(wendric::DescriberStep* step);

// Covered lengths of segments [from, to), summed in single precision and
// rounded to whole meters.
int32_t CoveredLength(RGraphPath* path, int from, int to);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_ROUTE_NOTES_H_
