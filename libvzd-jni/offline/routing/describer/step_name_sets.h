// The name collections of steps: the names read at a maneuver with the order
// they were read in (a step's names and its sign record), and the names of a
// signpost; how they are filled from road-graph notes, narrowed for a text and
// intersected to decide that a road continues.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_STEP_NAME_SETS_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_STEP_NAME_SETS_H_

#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "offline/routing/describer/abstract_segment.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/parsed_name.h"

namespace wendric {

// Flag of a sign entry that names a crossing road.
constexpr uint32_t kNameCrossingRoad = 64;

using NameOrderMap = std::map<const ParsedName*, int32_t>;

struct StepNameSet {
  NameSet names;
  NameOrderMap order;  // position of each name in reading order
  std::string region_code;
  bool has_toll_booth_name = false;
  int32_t next_position = 0;
};

struct RoadNameSet {
  NameSet names;
  std::set<std::string> regions;
};

// Whether a sign entry with these flags is left out of a step's names.
bool SkipName(uint32_t flags);

// The kind-2 names of segment i: those whose subpath the path accepts at i go
// to `set`, the others to `secondary` (dropped when it is null).
void FillFromNotes(StepNameSet* set, AbstractPath* path, int i, NameCache* cache,
                   StepNameSet* secondary);
// The crossing-road names (flag 64) of the segment's kind-2 notes, else its
// kind-8 names.
void FillRoadNames(RoadNameSet* set, int note_mode, const AbstractSegment& segment,
                   NameCache* cache);
void InsertWithQuality(RoadNameSet* set, const ParsedName* name);

// Mode 0: names without flag 8, 1: with it, any other: all; then the
// language choice in the countries that choose names by language.
NameSet FilterNames(const StepNameSet& set, const std::string& language, int mode);
// The filtered names in reading order; in the countries that drop route-number
// variants, those go when other names remain.
std::vector<const ParsedName*> SelectNames(const StepNameSet& set, const std::string& language,
                                           int mode);

// Whether the names of a continue into b (c holds the names that rule out
// an ambiguous variant); the common names go to `out`.
bool IntersectNames(const StepNameSet& a, const StepNameSet& b, const StepNameSet& c, NameSet* out,
                    NameOrderMap* order);
bool MergeWithNext(StepNameSet* a, const StepNameSet& b, const StepNameSet& c);
bool ContinuesInto(const StepNameSet& a, const StepNameSet& b, const StepNameSet& c);

void ChooseRoadNames(const RoadNameSet& set, Localization* localization, NameSet* out);
std::vector<const ParsedName*> SortedRoadNames(const RoadNameSet& set, Localization* localization);

bool IsEmpty(const StepNameSet& set);
bool HasNameWithoutFlag8(const StepNameSet& set);
bool HasNameWithFlag8(const StepNameSet& set);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_STEP_NAME_SETS_H_
