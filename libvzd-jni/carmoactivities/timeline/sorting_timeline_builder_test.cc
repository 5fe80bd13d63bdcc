/*
 * Runs the builder over a table of small timelines and checks the whole extracted list. InsertAll
 * turns rows written in seconds into calls in microseconds, a fresh builder extracts them, and the
 * items are compared by id, times, check-in and flags. A separate test covers the narrowing of
 * place values, which the table cannot show because its rows use small numbers and pass the same
 * one for both values.
 */
#include "carmoactivities/timeline/sorting_timeline_builder.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace carmoactivities {
namespace timeline {
namespace {

// 10:00 of some day, in microseconds; times below are seconds after it.
constexpr int64_t kTen = 1700042400000000;
constexpr int64_t kMin = 60;

// At(90) lies 90,000,000 microseconds after kTen.
int64_t At(int64_t seconds) { return kTen + seconds * 1000000; }

// One insert call as a table row. Fields that the chosen call does not take are ignored, such as
// place and checkin for segments.
struct Insert {
  enum Kind { kVisit, kVisitEdit, kSegment, kSegmentEdit } kind;
  int32_t id;
  int64_t start, end;  // seconds after 10:00
  // Visits that leave this out share a place and can merge. A visit with 0 here is dropped from
  // the result.
  int64_t place = 1;   // both place values
  bool absorbs = false;
  int64_t checkin = -1;  // seconds after 10:00; -1 unset
  bool removed = false;
  // Edits that leave this out tie in priority, so the one inserted first would win an overlap.
  int64_t edit_time = 1;
  bool ongoing = false;
};

// One extracted item. An id may be expected twice in a case, when an edit has split the item in
// two.
struct Expected {
  int32_t id;
  int64_t start, end;
  int64_t checkin = -1;
  bool confirmed = false;
  bool ongoing = false;
};

struct Case {
  std::string name;
  std::vector<Insert> inserts;
  std::vector<Expected> expected;
};

void InsertAll(const std::vector<Insert>& inserts, SortingTimelineBuilder* b) {
  for (const Insert& i : inserts) {
    // Unset is passed as 0, the epoch itself, and not as At(0), which is a real time at 10:00.
    const int64_t checkin = i.checkin < 0 ? 0 : At(i.checkin);
    switch (i.kind) {
      case Insert::kVisit:
        b->InsertInferredPlaceVisit(i.id, At(i.start), At(i.end), i.place, i.place, i.ongoing,
                                    checkin);
        break;
      case Insert::kVisitEdit:
        b->InsertPlaceVisitUserEdit(i.id, At(i.start), At(i.end), i.edit_time, i.removed,
                                    i.place, i.place, i.absorbs, i.ongoing, checkin);
        break;
      case Insert::kSegment:
        b->InsertInferredActivitySegment(i.id, At(i.start), At(i.end), i.ongoing);
        break;
      case Insert::kSegmentEdit:
        // The one flag sets both absorbing and ongoing in the builder, so an absorbing segment
        // edit is expected back as ongoing.
        b->InsertActivitySegmentUserEdit(i.id, At(i.start), At(i.end), i.edit_time, i.absorbs);
        break;
    }
  }
}

TEST(SortingTimelineBuilderTest, Cases) {
  using I = Insert;
  // Some limits traced: a 10 min segment needs 0.3 of 600 s, which is 180 s, so an edit starting
  // at 179 s gets it dropped. For two visits of equal priority, the second (30-90 min) is applied
  // first and the first (0-60) then cuts it to 60-90. In the merge case the edit's check-in at 40
  // min replaces the visit's at 10 min because class 2 beats class 1, while the merged item keeps
  // id 1 from the earlier visit.
  const Case cases[] = {
      {"an edit cuts the visit at 10:30",
       {{I::kVisit, 1, 0, 60 * kMin, 1}, {I::kVisitEdit, 2, 30 * kMin, 120 * kMin, 2}},
       {{1, 0, 30 * kMin}, {2, 30 * kMin, 120 * kMin, -1, true}}},
      {"a 1 min edit splits a segment",
       {{I::kSegment, 1, 0, 10 * kMin, 0}, {I::kSegmentEdit, 2, 4 * kMin, 5 * kMin, 0}},
       {{1, 0, 4 * kMin}, {2, 4 * kMin, 5 * kMin, -1, true}, {1, 5 * kMin, 10 * kMin}}},
      {"a 59 s edit is dropped",
       {{I::kSegment, 1, 0, 10 * kMin, 0}, {I::kSegmentEdit, 2, 4 * kMin, 4 * kMin + 59, 0}},
       {{1, 0, 4 * kMin}, {1, 4 * kMin + 59, 10 * kMin}}},
      {"visits 30 s apart merge",
       {{I::kVisit, 1, 0, 30 * kMin}, {I::kVisit, 2, 30 * kMin + 30, 60 * kMin}},
       {{1, 0, 60 * kMin}}},
      {"visits 1 min apart stay",
       {{I::kVisit, 1, 0, 30 * kMin}, {I::kVisit, 2, 31 * kMin, 60 * kMin}},
       {{1, 0, 30 * kMin}, {2, 31 * kMin, 60 * kMin}}},
      {"visits of two places do not merge",
       {{I::kVisit, 1, 0, 30 * kMin, 1}, {I::kVisit, 2, 30 * kMin, 60 * kMin, 2}},
       {{1, 0, 30 * kMin}, {2, 30 * kMin, 60 * kMin}}},
      {"an absorbing edit takes the rest of the visit",
       {{I::kVisit, 1, 10 * kMin, 70 * kMin, 1},
        {I::kVisitEdit, 2, 0, 20 * kMin, 2, /*absorbs=*/true}},
       {{2, 0, 70 * kMin, -1, true}}},
      {"an absorbing segment edit takes the rest of the segment",
       {{I::kSegment, 1, 10 * kMin, 70 * kMin, 0},
        {I::kSegmentEdit, 2, 0, 20 * kMin, 0, /*absorbs=*/true}},
       {{2, 0, 70 * kMin, -1, true, true}}},
      {"without absorbing the visit keeps its rest",
       {{I::kVisit, 1, 10 * kMin, 70 * kMin, 1}, {I::kVisitEdit, 2, 0, 20 * kMin, 2}},
       {{2, 0, 20 * kMin, -1, true}, {1, 20 * kMin, 70 * kMin}}},
      {"an absorbing visit edit does not take a segment",
       {{I::kSegment, 1, 10 * kMin, 70 * kMin, 0},
        {I::kVisitEdit, 2, 0, 20 * kMin, 2, /*absorbs=*/true}},
       {{2, 0, 20 * kMin, -1, true}, {1, 20 * kMin, 70 * kMin}}},
      {"place 0, 0 is dropped",
       {{I::kVisit, 1, 0, 10 * kMin, 0}, {I::kVisit, 2, 10 * kMin, 20 * kMin, 3}},
       {{2, 10 * kMin, 20 * kMin}}},
      {"a removed visit edit is dropped and still cuts",
       {{I::kVisit, 1, 0, 60 * kMin, 1},
        {I::kVisitEdit, 2, 40 * kMin, 60 * kMin, 1, false, -1, /*removed=*/true}},
       {{1, 0, 40 * kMin}}},
      {"a covered visit passes its check-in on",
       {{I::kVisit, 1, 10 * kMin, 20 * kMin, 5, false, 15 * kMin},
        {I::kVisitEdit, 2, 0, 60 * kMin, 5}},
       {{2, 0, 60 * kMin, 15 * kMin, true}}},
      {"no check-in from another place",
       {{I::kVisit, 1, 10 * kMin, 20 * kMin, 6, false, 15 * kMin},
        {I::kVisitEdit, 2, 0, 60 * kMin, 5}},
       {{2, 0, 60 * kMin, -1, true}}},
      {"a trimmed visit loses a check-in outside it",
       {{I::kVisit, 1, 0, 60 * kMin, 1, false, 50 * kMin},
        {I::kVisitEdit, 2, 30 * kMin, 120 * kMin, 2}},
       {{1, 0, 30 * kMin}, {2, 30 * kMin, 120 * kMin, -1, true}}},
      {"a trimmed visit keeps a check-in inside it",
       {{I::kVisit, 1, 0, 60 * kMin, 1, false, 10 * kMin},
        {I::kVisitEdit, 2, 30 * kMin, 120 * kMin, 2}},
       {{1, 0, 30 * kMin, 10 * kMin}, {2, 30 * kMin, 120 * kMin, -1, true}}},
      {"the earliest inserted of equal priority wins",
       {{I::kVisit, 1, 0, 60 * kMin, 1}, {I::kVisit, 2, 30 * kMin, 90 * kMin, 2}},
       {{1, 0, 60 * kMin}, {2, 60 * kMin, 90 * kMin}}},
      {"the later edit wins",
       {{I::kVisitEdit, 1, 0, 60 * kMin, 1, false, -1, false, /*edit_time=*/9},
        {I::kVisitEdit, 2, 30 * kMin, 90 * kMin, 2, false, -1, false, /*edit_time=*/3}},
       {{1, 0, 60 * kMin, -1, true}, {2, 60 * kMin, 90 * kMin, -1, true}}},
      {"a merge takes the edit's check-in, confirmation and ongoing flag",
       {{I::kVisit, 1, 0, 30 * kMin, 4, false, 10 * kMin},
        {I::kVisitEdit, 2, 30 * kMin, 60 * kMin, 4, false, 40 * kMin, false, 1, true}},
       {{1, 0, 60 * kMin, 40 * kMin, true, true}}},
      {"an edit keeps its check-in when merging an inferred visit",
       {{I::kVisitEdit, 1, 0, 30 * kMin, 4, false, 10 * kMin},
        {I::kVisit, 2, 30 * kMin, 60 * kMin, 4, false, 40 * kMin}},
       {{1, 0, 60 * kMin, 10 * kMin, true}}},
      {"a segment cut below 0.3 of its length is dropped",
       {{I::kSegment, 1, 0, 10 * kMin, 0}, {I::kSegmentEdit, 2, 2 * kMin + 59, 10 * kMin, 0}},
       {{2, 2 * kMin + 59, 10 * kMin, -1, true}}},
  };
  for (const Case& c : cases) {
    SortingTimelineBuilder b;
    InsertAll(c.inserts, &b);
    const std::vector<TimelineItem> items = b.Extract();
    // A wrong count ends the whole test here, because the loop below indexes both lists with k;
    // later cases then do not run.
    ASSERT_EQ(c.expected.size(), items.size()) << c.name;
    for (size_t k = 0; k < items.size(); ++k) {
      const Expected& e = c.expected[k];
      const TimelineItem& item = items[k];
      // These checks carry on after a mismatch, so the case name and item index are needed to
      // place a failure.
      EXPECT_EQ(e.id, item.id) << c.name << " " << k;
      EXPECT_EQ(At(e.start), ovra::TimeToUnixMicros(item.start)) << c.name << " " << k;
      EXPECT_EQ(At(e.end), ovra::TimeToUnixMicros(item.end)) << c.name << " " << k;
      // An unset check-in comes back as 0 microseconds, the same value InsertAll passed in.
      EXPECT_EQ(e.checkin < 0 ? 0 : At(e.checkin), ovra::TimeToUnixMicros(item.checkin_time))
          << c.name << " " << k;
      EXPECT_EQ(e.confirmed, item.confirmed) << c.name << " " << k;
      EXPECT_EQ(e.ongoing, item.ongoing) << c.name << " " << k;
    }
    // Extract consumes the inserts, so the builder is empty and a second call finds nothing to
    // return.
    EXPECT_EQ(0u, b.size()) << c.name;
    EXPECT_TRUE(b.Extract().empty()) << c.name;
  }
}

// Narrowing happens at insertion, so the drop rule for place 0, 0 sees the shortened values.
TEST(SortingTimelineBuilderTest, PlaceValuesKeepTheirLowBits) {
  SortingTimelineBuilder b;
  // Both values have zero low bits: place 0, 0, dropped.
  b.InsertInferredPlaceVisit(1, At(0), At(600), 0x100000000LL, 0x200000000LL, false, 0);
  // The low 32 bits are all ones and sign-extend to -1. The visit starts 50 min after the first
  // one ends, so neither overlap nor merging affects the outcome.
  b.InsertInferredPlaceVisit(2, At(3600), At(4200), 0x1ffffffffLL, 5, false, 0);
  const std::vector<TimelineItem> items = b.Extract();
  // Guards the items[0] accesses below.
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(2, items[0].id);
  EXPECT_EQ(-1, items[0].place_a);
  EXPECT_EQ(5, items[0].place_b);
}

}  // namespace
}  // namespace timeline
}  // namespace carmoactivities
