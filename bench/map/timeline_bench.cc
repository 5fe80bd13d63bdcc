// Extracting a timeline of 10^4 overlapping items against a stable sort of
// the same items by priority.
#include <algorithm>
#include <vector>

#include "benchmark/benchmark.h"
#include "carmoactivities/timeline/sorting_timeline_builder.h"

namespace {

using carmoactivities::timeline::SortingTimelineBuilder;
using carmoactivities::timeline::TimelineItem;

// Both constants are int64_t, so the products in Fill that include kMinute are computed in 64
// bits.
constexpr int64_t kBase = 1700000000000000;
constexpr int64_t kMinute = 60000000;

// Items come in groups of four whose spans overlap in a chain. With starts 10 minutes apart, items
// 0 to 3 cover minutes 0-25, 10-25, 21-32 and 30-35, and item 4 starts the next group at 40.
void Fill(SortingTimelineBuilder* b, int n) {
  for (int i = 0; i < n; ++i) {
    const int64_t start = kBase + i * 10 * kMinute;
    switch (i % 4) {
      case 0: b->InsertInferredPlaceVisit(i, start, start + 25 * kMinute, i % 7, 1, false, 0); break;
      case 1: b->InsertInferredActivitySegment(i, start, start + 15 * kMinute, false); break;
      case 2: b->InsertPlaceVisitUserEdit(i, start + kMinute, start + 12 * kMinute, i, false, i % 5, 1, i % 3 == 0, false, 0); break;
      default: b->InsertActivitySegmentUserEdit(i, start, start + 5 * kMinute, i, false); break;
    }
  }
}

void BM_TimelineExtract(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Extract gets a freshly filled builder in each iteration, and the filling stays outside the
    // timed part.
    SortingTimelineBuilder b;
    Fill(&b, 10000);
    state.ResumeTiming();
    std::vector<TimelineItem> items = b.Extract();
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_TimelineExtract);

void BM_TimelineStableSort(benchmark::State& state) {
  // The same 10^4 priorities as Fill gives its items.
  std::vector<TimelineItem> items(10000);
  for (int i = 0; i < 10000; ++i) {
    items[i].id = i;
    // Half of the items share just two priority values, 2500 each, so the sort meets long runs of
    // ties.
    items[i].priority = i % 4 == 0 ? carmoactivities::timeline::TimelinePriority{0, 1}
                        : i % 4 == 1 ? carmoactivities::timeline::TimelinePriority{0, 0}
                                     : carmoactivities::timeline::TimelinePriority{i, 2};
  }
  for (auto _ : state) {
    state.PauseTiming();
    // The pointers are rebuilt in index order each time; otherwise later iterations would sort an
    // already sorted list.
    std::vector<TimelineItem*> order;
    for (TimelineItem& item : items) order.push_back(&item);
    state.ResumeTiming();
    // Swapping x and y puts the greatest priority first using only operator<, and ties keep their
    // index order.
    std::stable_sort(order.begin(), order.end(), [](const TimelineItem* x, const TimelineItem* y) {
      return y->priority < x->priority;
    });
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(BM_TimelineStableSort);

}  // namespace
