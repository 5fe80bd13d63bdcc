// The maneuvers a server prepared for the road graph, stored as kind-10
// notes over runs of consecutive segments: which apply at a path position,
// whether a maneuver should be described, and where maneuvers end.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_MANEUVER_NOTES_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_MANEUVER_NOTES_H_

#include <stdint.h>

#include <vector>

#include "offline/routing/describer/abstract_segment.h"
#include "offline/routing/describer/parsed_name.h"

namespace wendric {

// The note kind that carries maneuver attributes.
constexpr int kManeuverNoteKind = 10;

struct ManeuverAttributeSet {
  std::vector<ManeuverAttributes> attributes;
  // The ids of the chosen note subpath's segments, in order.
  std::vector<uint32_t> segment_ids;
  // The path index where the subpath starts; -1 when nothing was found.
  int32_t start_index = -1;
};

// Flags of ManeuverNoteFlags.
constexpr uint32_t kManeuverNotSilent = 1;
constexpr uint32_t kManeuverCrossesCountry = 2;
constexpr uint32_t kManeuverFolds = 4;

// The qualifying attributes (travel-mode mask sharing a bit with `mask`) of
// the longest kind-10 notes that match the path at segment i, sorted by
// start offset without repeats, end offsets defaulted to the subpath's end.
ManeuverAttributeSet CollectManeuverAttributes(AbstractPath* path, int i, int mode, uint32_t mask);

// Whether attribute `index` of `set` should be described, folded or
// dropped; `group_names` are the names along the step being built and
// `end_names` those of the segment where the maneuver ends.
uint32_t ManeuverNoteFlags(AbstractPath* path, const ManeuverAttributeSet& set, int index,
                           const SegmentNameSet& group_names, const SegmentNameSet& end_names,
                           int mode, uint32_t mask);

// The nearest path index, at most `limit`, where a kind-10 note starting at
// segment i with a spoken maneuver ends; -1 when there is none. `end_id`,
// when given, gets the id of that subpath's last segment.
int32_t FindManeuverEnd(AbstractPath* path, int mode, int i, int limit, uint32_t* end_id);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_MANEUVER_NOTES_H_
