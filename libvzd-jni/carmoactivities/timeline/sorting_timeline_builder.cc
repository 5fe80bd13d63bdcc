/*
 * Inserts only queue items with a priority and their original length; Extract does the rest. It
 * applies the queue to a WorkingSet from the lowest priority up, so that a later item cuts, splits
 * or covers what is already there, then drops short or unwanted items and merges neighbouring
 * visits in one pass over the copied result. The set holds pointers into the queue and trims those
 * items in place, so the queue must neither grow nor be cleared until the result has been copied
 * out.
 */
#include "carmoactivities/timeline/sorting_timeline_builder.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <set>

#include "base/logging.h"

namespace carmoactivities {
namespace timeline {
namespace {

using ovra::Duration;
using ovra::Time;

const Time kUnset = ovra::TimeFromUnixMicros(0);

bool LessOrEqual(Time a, Time b) { return !(b < a); }

// Reads the low 32 bits as a signed number: 0x1ffffffff becomes -1 and 0x100000000 becomes 0.
int64_t LowBits(int64_t place) { return static_cast<int32_t>(static_cast<uint64_t>(place)); }

// Trims an item to [new_start, new_end], which must lie inside it.
void Trim(TimelineItem* item, Time new_start, Time new_end) {
  if (new_start < item->start) LOG(FATAL) << "Check failed: item->start <= new_start ";
  if (item->end < new_end) LOG(FATAL) << "Check failed: new_end <= item->end ";
  item->start = new_start;
  item->end = new_end;
}

// A check-in time outside an item's (start, end] is reset.
void KeepCheckinInside(TimelineItem* item) {
  // For a visit cut to 10:00-10:30, a check-in at 10:30 stays and one at 10:00 or 10:50 is reset.
  const Time t = item->checkin_time;
  if (!(item->start < t && LessOrEqual(t, item->end))) item->checkin_time = kUnset;
}

// Inferred items are measured against their length at insertion, edits against a fixed minute. A
// 60 min visit cut to 17 min is dropped, since 0.3 of 60 is 18; one cut to 20 min stays.
bool TooShort(const TimelineItem& item) {
  const Duration length = item.end - item.start;
  switch (item.kind) {
    case kInferredPlaceVisit:
      return item.end < item.start || length < item.initial_duration * 0.3;
    case kInferredActivitySegment:
      return length < ovra::DurationFromSeconds(1) || length < item.initial_duration * 0.3;
    case kPlaceVisitUserEdit:
    case kActivitySegmentUserEdit:
      return length < ovra::DurationFromMinutes(1);
    default:
      return false;
  }
}

// A removed visit edit does not count as a place visit, so it reaches the second return. A visit
// goes only when both place values are 0.
bool Unwanted(const TimelineItem& item) {
  if (item.IsPlaceVisit()) return item.place_a == 0 && item.place_b == 0;
  return item.removed;
}

// Tested only after all items have been applied, so a dropped item has already cut its neighbours
// and leaves a gap.
bool Dropped(const TimelineItem& item) { return TooShort(item) || Unwanted(item); }

// Expects from to follow into in time; into keeps its id, start and place. When both have a
// check-in, the higher class wins, then the higher value, and a tie keeps the one in into.
void Merge(const TimelineItem& from, TimelineItem* into) {
  into->end = from.end;
  into->ongoing = from.ongoing;
  if (from.checkin_time == kUnset) return;
  const bool keep = into->checkin_time != kUnset &&
                    (from.priority.priority_class < into->priority.priority_class ||
                     (from.priority.priority_class == into->priority.priority_class &&
                      into->priority.value >= from.priority.value));
  if (!keep) into->checkin_time = from.checkin_time;
  into->confirmed = into->confirmed || from.confirmed;
}

// The applied items, non-overlapping and ordered by end time.
class WorkingSet {
 public:
  void Apply(TimelineItem* n) {
    // Items in the set do not overlap, so order by end is also order by start, and the overlapped
    // ones form one run from first up to stop.
    auto first = set_.upper_bound(n->start);
    if (first == set_.end() || LessOrEqual(n->end, (*first)->start)) {
      set_.insert(n);
      return;
    }
    auto stop = first;
    while (stop != set_.end() && (*stop)->start < n->end) ++stop;
    TimelineItem* left = (*first)->start < n->start ? *first : nullptr;
    TimelineItem* right = n->end < (*std::prev(stop))->end ? *std::prev(stop) : nullptr;
    // An edit of 0-20 min that absorbs a visit of 10-70 min becomes 0-70. This reaches no further
    // item, since the next one starts no earlier than that end.
    if (right != nullptr && n->absorbs &&
        ((n->kind == kPlaceVisitUserEdit && right->kind == kInferredPlaceVisit) ||
         (n->kind == kActivitySegmentUserEdit && right->kind == kInferredActivitySegment))) {
      n->end = right->end;
      right = nullptr;
    }
    if (n->IsPlaceVisit() && n->checkin_time == kUnset) {
      // Runs after the edit may have grown, so its final span counts, and before the trimming
      // below, which can reset check-ins. Of several matches the last in time stays.
      for (auto it = first; it != stop; ++it) {
        const TimelineItem* e = *it;
        const Time t = e->checkin_time;
        if (e->IsPlaceVisit() && e->AtSamePlace(*n) && n->start < t && LessOrEqual(t, n->end)) {
          n->checkin_time = t;
        }
      }
    }
    // The set is ordered by end, so items must leave it before an end changes. Fully covered ones
    // are not put back.
    set_.erase(first, stop);
    if (right != nullptr) {
      // The new item lies strictly inside one old item, which needs two pieces, copied before
      // either is trimmed. A deque does not move its elements on push_back, so pointers to earlier
      // copies stay valid.
      if (right == left) {
        copies_.push_back(*right);
        left = &copies_.back();
      }
      Trim(right, n->end, right->end);
      KeepCheckinInside(right);
      set_.insert(right);
    }
    if (left != nullptr) {
      Trim(left, left->start, n->start);
      KeepCheckinInside(left);
      set_.insert(left);
    }
    set_.insert(n);
  }

  std::vector<TimelineItem> InEndOrder() const {
    std::vector<TimelineItem> out;
    for (const TimelineItem* item : set_) out.push_back(*item);
    return out;
  }

 private:
  // Looks items up by end time: upper_bound(t) is the first item ending after t.
  struct EndLess {
    using is_transparent = void;
    bool operator()(const TimelineItem* a, const TimelineItem* b) const { return a->end < b->end; }
    bool operator()(Time t, const TimelineItem* b) const { return t < b->end; }
    bool operator()(const TimelineItem* a, Time t) const { return a->end < t; }
  };

  std::set<TimelineItem*, EndLess> set_;
  std::deque<TimelineItem> copies_;  // left parts split off an item
};

}  // namespace

bool operator<(const TimelinePriority& a, const TimelinePriority& b) {
  if (a.priority_class != b.priority_class) return a.priority_class < b.priority_class;
  return a.value < b.value;
}

void SortingTimelineBuilder::Insert(TimelineItem item, int64_t start, int64_t end) {
  item.start = ovra::TimeFromUnixMicros(start);
  item.end = ovra::TimeFromUnixMicros(end);
  // Taken before any trimming, as the 0.3 limit in TooShort refers to it.
  item.initial_duration = item.end - item.start;
  items_.push_back(item);
}

void SortingTimelineBuilder::InsertInferredPlaceVisit(int32_t id, int64_t start, int64_t end,
                                                      int64_t place_a, int64_t place_b,
                                                      bool ongoing, int64_t checkin) {
  TimelineItem item;
  item.kind = kInferredPlaceVisit;
  // The order is value, then class: class 1 puts inferred visits above inferred segments (0) and
  // below edits (2).
  item.priority = {0, 1};
  item.id = id;
  item.place_a = LowBits(place_a);
  item.place_b = LowBits(place_b);
  item.ongoing = ongoing;
  item.checkin_time = ovra::TimeFromUnixMicros(checkin);
  Insert(item, start, end);
}

void SortingTimelineBuilder::InsertPlaceVisitUserEdit(int32_t id, int64_t start, int64_t end,
                                                      int64_t edit_time, bool removed,
                                                      int64_t place_a, int64_t place_b,
                                                      bool absorbs, bool ongoing,
                                                      int64_t checkin) {
  TimelineItem item;
  item.kind = kPlaceVisitUserEdit;
  item.priority = {edit_time, 2};
  item.id = id;
  item.removed = removed;
  item.place_a = LowBits(place_a);
  item.place_b = LowBits(place_b);
  item.absorbs = absorbs;
  item.ongoing = ongoing;
  item.checkin_time = ovra::TimeFromUnixMicros(checkin);
  item.confirmed = true;
  Insert(item, start, end);
}

void SortingTimelineBuilder::InsertInferredActivitySegment(int32_t id, int64_t start, int64_t end,
                                                           bool ongoing) {
  TimelineItem item;
  item.kind = kInferredActivitySegment;
  item.priority = {0, 0};
  item.id = id;
  item.ongoing = ongoing;
  Insert(item, start, end);
}

void SortingTimelineBuilder::InsertActivitySegmentUserEdit(int32_t id, int64_t start,
                                                           int64_t end, int64_t edit_time,
                                                           bool absorbs_and_ongoing) {
  TimelineItem item;
  item.kind = kActivitySegmentUserEdit;
  item.priority = {edit_time, 2};
  item.id = id;
  item.absorbs = absorbs_and_ongoing;
  item.ongoing = absorbs_and_ongoing;
  item.confirmed = true;
  Insert(item, start, end);
}

std::vector<TimelineItem> SortingTimelineBuilder::Extract() {
  std::vector<TimelineItem*> order;
  for (TimelineItem& item : items_) order.push_back(&item);
  // Sorted highest first with equals in insertion order, then walked backwards, so the earliest
  // inserted of equals is applied last and wins.
  std::stable_sort(order.begin(), order.end(), [](const TimelineItem* a, const TimelineItem* b) {
    return b->priority < a->priority;
  });
  WorkingSet set;
  for (auto it = order.rbegin(); it != order.rend(); ++it) set.Apply(*it);
  std::vector<TimelineItem> result = set.InEndOrder();
  items_.clear();

  size_t out = 0;
  size_t i = 0;
  while (i < result.size()) {
    if (Dropped(result[i])) {
      ++i;
      continue;
    }
    TimelineItem kept = result[i];
    size_t j = i + 1;
    for (; j < result.size(); ++j) {
      const TimelineItem& f = result[j];
      // Dropped items do not keep visits apart. A 40 s edit in the middle of an hour's visit
      // splits it and is dropped; the 40 s gap is under a minute, so both parts merge again.
      if (Dropped(f)) continue;
      if (f.start - kept.end < ovra::DurationFromMinutes(1) && kept.IsPlaceVisit() &&
          f.IsPlaceVisit() && kept.AtSamePlace(f)) {
        Merge(f, &kept);
        continue;
      }
      break;
    }
    // out is at most i here, so the write lands on an item already read.
    result[out++] = kept;
    i = j;
  }
  result.resize(out);
  return result;
}

}  // namespace timeline
}  // namespace carmoactivities
