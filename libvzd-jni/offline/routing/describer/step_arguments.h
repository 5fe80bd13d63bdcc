// What the path describer reads from the road graph to fill the arguments of
// some steps: the crossing road at a node (the cross street of a turn, the
// road ahead of a departure) and the destination of a ferry.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_STEP_ARGUMENTS_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_STEP_ARGUMENTS_H_

#include <string>

#include "offline/routing/describer/abstract_segment.h"
#include "offline/routing/describer/parsed_name.h"

namespace wendric {

// Segment attribute and note kinds read here.
constexpr int kFerryAttribute = 5;
constexpr int kCarTransportAttribute = 6;
constexpr int kFerryDestinationNote = 7;

// The names of the road leaving the end of `s` closest to a right angle
// (at least 10 degrees off straight ahead; ferries, car transports and roads
// that only share names with `s` left out), cut down to the names `s` lacks.
// `out` is unchanged when there is none.
bool FindCrossStreet(int name_mode, const AbstractSegment& s, NameCache* cache,
                     SegmentNameSet* out);

// For a departure over segments [first, end) of the path: the first cross
// street at the end of one of up to five segments, passing over a first
// segment of which the path covers at most 1 m.
bool FindCrossStreetAhead(int name_mode, AbstractPath* path, int first, int end, NameCache* cache,
                          SegmentNameSet* out);
// The cross street at the end of segment end - 1.
bool FindCrossStreetAtEnd(int name_mode, AbstractPath* path, int end, NameCache* cache,
                          SegmentNameSet* out);

// The first ferry destination note's text (its second text when the first is
// empty); empty without one.
std::string FerryRecordText(const AbstractSegment& segment);
// For a ferry over segments [first, end): the record after it, unless it is
// the same as the one before it (then empty).
std::string FerryDestinationText(AbstractPath* path, int first, int end);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_STEP_ARGUMENTS_H_
