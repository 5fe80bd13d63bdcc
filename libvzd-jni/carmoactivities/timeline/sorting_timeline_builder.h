// Builds one consistent, non-overlapping, time-ordered timeline from inferred
// place visits and activity segments and the user's edits of them: items are
// applied from the lowest priority up, each cutting away what it overlaps;
// fragments that became too short are dropped and neighbouring visits of one
// place are merged.
#ifndef VZD_CARMOACTIVITIES_TIMELINE_SORTING_TIMELINE_BUILDER_H_
#define VZD_CARMOACTIVITIES_TIMELINE_SORTING_TIMELINE_BUILDER_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "ovra/time/duration.h"

namespace carmoactivities {
namespace timeline {

enum TimelineItemKind : int32_t {
  kInferredPlaceVisit = 1,
  kPlaceVisitUserEdit = 2,
  kInferredActivitySegment = 4,
  kActivitySegmentUserEdit = 5,
};

struct TimelinePriority {
  int64_t value = 0;
  int64_t priority_class = 0;
};

// Class first, then value.
bool operator<(const TimelinePriority& a, const TimelinePriority& b);

struct TimelineItem {
  ovra::Time start;
  ovra::Time end;
  TimelinePriority priority;
  bool absorbs = false;
  int32_t kind = 0;
  ovra::Duration initial_duration;
  int32_t id = 0;
  int64_t place_a = 0;
  int64_t place_b = 0;
  bool removed = false;
  ovra::Time checkin_time;  // the epoch when unset
  bool confirmed = false;
  bool ongoing = false;

  bool IsPlaceVisit() const {
    return kind == kInferredPlaceVisit || (kind == kPlaceVisitUserEdit && !removed);
  }
  bool AtSamePlace(const TimelineItem& other) const {
    return place_a == other.place_a && place_b == other.place_b;
  }
};

class SortingTimelineBuilder {
 public:
  // Each appends one item; times are microseconds since the Unix epoch and
  // place values keep the low 32 bits, sign-extended.
  void InsertInferredPlaceVisit(int32_t id, int64_t start, int64_t end, int64_t place_a,
                                int64_t place_b, bool ongoing, int64_t checkin);
  void InsertPlaceVisitUserEdit(int32_t id, int64_t start, int64_t end, int64_t edit_time,
                                bool removed, int64_t place_a, int64_t place_b, bool absorbs,
                                bool ongoing, int64_t checkin);
  void InsertInferredActivitySegment(int32_t id, int64_t start, int64_t end, bool ongoing);
  void InsertActivitySegmentUserEdit(int32_t id, int64_t start, int64_t end, int64_t edit_time,
                                     bool absorbs_and_ongoing);

  // The merged timeline in time order; the inserted items are consumed.
  std::vector<TimelineItem> Extract();

  size_t size() const { return items_.size(); }

 private:
  void Insert(TimelineItem item, int64_t start, int64_t end);

  std::vector<TimelineItem> items_;
};

}  // namespace timeline
}  // namespace carmoactivities

#endif  // VZD_CARMOACTIVITIES_TIMELINE_SORTING_TIMELINE_BUILDER_H_
