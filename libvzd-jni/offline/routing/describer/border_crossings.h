// Country and province borders along a path: the locations the road graph
// marks on border segments (kind-3 notes), the crossings found at segment
// boundaries, merged so that a chain of changes or a short excursion is
// reported once, and the display name of a country.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_BORDER_CROSSINGS_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_BORDER_CROSSINGS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/routing/describer/abstract_segment.h"
#include "offline/routing/describer/localization.h"

namespace wendric {

struct BorderLocation {
  BorderLocationName names;
  std::string region_code;
};

struct BorderCrossing {
  BorderLocation from;
  BorderLocation to;
  int32_t boundary_index = 0;  // between path segments i and i + 1
};

struct BorderCrossingList {
  std::vector<std::unique_ptr<BorderCrossing>> crossings;
  bool merge_pending = false;
};

// Equal count and every entry serialising to the same bytes.
bool SameNameList(const ::zentrik::serix::RepeatedPtrField<PDataName>& a,
                  const ::zentrik::serix::RepeatedPtrField<PDataName>& b);

// The location of the segment's kind-3 note (any travel mode); false when
// it has none.
bool BorderLocationOfSegment(AbstractSegment* segment, BorderLocation* out);

// Checks the boundary between path segments i and i + 1, updating the
// path's `state` and adding a crossing to `list` when one is found.
void CheckBoundary(BorderCrossingList* list, AbstractPath* path, int i, BorderLocation* state);

// The name of the country in the localization's language; empty for no
// names.
std::string CountryDisplayName(Localization* localization,
                               const ::zentrik::serix::RepeatedPtrField<PDataName>& names);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_BORDER_CROSSINGS_H_
