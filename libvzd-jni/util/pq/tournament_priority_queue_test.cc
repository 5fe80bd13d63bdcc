#include "util/pq/tournament_priority_queue.h"

#include <stdint.h>

#include <map>
#include <random>
#include <utility>

#include "gtest/gtest.h"

namespace util {

class TournamentPriorityQueuePeer {
 public:
  static void DropPayloadSlot(TournamentPriorityQueue* q) { q->payload_.pop_back(); }
};

namespace {

TEST(TournamentPriorityQueueTest, NewQueueIsEmptyWith256Slots) {
  TournamentPriorityQueue q;
  EXPECT_EQ(q.slot_count(), 256u);
  EXPECT_EQ(q.size(), 0u);
  EXPECT_EQ(q.free_head(), 0u);
  EXPECT_EQ(q.top_priority(), 0x7FFFFFFF);
}

TEST(TournamentPriorityQueueTest, EqualPrioritiesGoBySlotAndFreedSlotsAreReusedLastInFirstOut) {
  TournamentPriorityQueue q;
  EXPECT_EQ(q.Insert(100, 7), 0u);
  EXPECT_EQ(q.Insert(101, 7), 1u);
  EXPECT_EQ(q.Insert(102, 7), 2u);
  EXPECT_EQ(q.top_slot(), 0u);
  EXPECT_EQ(q.top_payload(), 100u);
  q.Remove(0);
  EXPECT_EQ(q.top_slot(), 1u);
  q.Remove(2);
  EXPECT_EQ(q.size(), 1u);
  // Slot 2 was freed last, then slot 0.
  EXPECT_EQ(q.Insert(200, 9), 2u);
  EXPECT_EQ(q.Insert(201, 9), 0u);
  EXPECT_EQ(q.Insert(202, 9), 3u);
  EXPECT_EQ(q.top_payload(), 101u);
  q.Remove(1);
  EXPECT_EQ(q.top_slot(), 0u);  // 9 in slots 0, 2, 3: the smallest slot
  EXPECT_EQ(q.top_payload(), 201u);
}

TEST(TournamentPriorityQueueTest, RaisingTheMinimumHandsTheRootOn) {
  TournamentPriorityQueue q;
  const uint32_t a = q.Insert(1, 10);
  q.Insert(2, 20);
  q.Insert(3, 15);
  q.SetPriority(a, 30);
  EXPECT_EQ(q.top_payload(), 3u);
  EXPECT_EQ(q.top_priority(), 15);
  q.SetPriority(a, -5);
  EXPECT_EQ(q.top_payload(), 1u);
  EXPECT_EQ(q.top_priority(), -5);
}

TEST(TournamentPriorityQueueTest, The257thInsertDoublesAndKeepsEverything) {
  TournamentPriorityQueue q;
  for (uint32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(q.Insert(1000 + i, static_cast<int32_t>(500 - i)), i);
  }
  EXPECT_EQ(q.free_head(), 0xFFFFFFFFu);
  EXPECT_EQ(q.top_slot(), 255u);
  EXPECT_EQ(q.Insert(7777, 1000), 256u);
  EXPECT_EQ(q.slot_count(), 512u);
  EXPECT_EQ(q.size(), 257u);
  EXPECT_EQ(q.free_head(), 257u);
  for (uint32_t i = 0; i < 256; ++i) {
    EXPECT_EQ(q.payload(i), 1000 + i);
    EXPECT_EQ(q.priority(i), static_cast<int32_t>(500 - i));
  }
  EXPECT_EQ(q.payload(256), 7777u);
  EXPECT_EQ(q.top_slot(), 255u);
  // Draining gives every entry in priority order, the new one last.
  int32_t last = -1;
  for (uint32_t k = 0; k < 257; ++k) {
    ASSERT_GE(q.top_priority(), last);
    last = q.top_priority();
    q.Remove(q.top_slot());
  }
  EXPECT_EQ(last, 1000);
  EXPECT_EQ(q.top_priority(), 0x7FFFFFFF);
  // Clear keeps the grown arrays.
  q.Clear();
  EXPECT_EQ(q.slot_count(), 512u);
  EXPECT_EQ(q.Insert(1, 1), 0u);
}

// Operation mixes: weights of insertion, removal of a random entry, removal
// of the minimum and priority change, and the spread of the priorities.
struct OperationMix {
  const char* name;
  int insert, remove, pop, change;
  int32_t spread;
};

TEST(TournamentPriorityQueueTest, MatchesAReferenceUnderRandomOperations) {
  const OperationMix kMixes[] = {
      {"balanced", 1, 1, 0, 1, 1000},
      // Grows to several thousand slots.
      {"growing", 6, 1, 1, 2, 1000},
      // Mostly equal priorities: slot order decides.
      {"ties", 3, 1, 1, 2, 3},
      // A search's pattern: the minimum leaves, entries come in above it.
      {"frontier", 3, 0, 2, 2, 100000},
  };
  for (const OperationMix& mix : kMixes) {
    SCOPED_TRACE(mix.name);
    std::mt19937 rng(31);
    TournamentPriorityQueue q;
    std::map<uint32_t, int32_t> live;  // slot -> priority
    std::map<uint32_t, uint32_t> payloads;
    const int total = mix.insert + mix.remove + mix.pop + mix.change;
    for (int step = 0; step < 20000; ++step) {
      int op = static_cast<int>(rng() % static_cast<uint32_t>(total));
      const int32_t p = static_cast<int32_t>(rng() % static_cast<uint32_t>(mix.spread)) - mix.spread / 2;
      op -= mix.insert;
      if (op < 0 || live.empty()) {
        const uint32_t s = q.Insert(static_cast<uint32_t>(step), p);
        ASSERT_EQ(live.count(s), 0u);
        live[s] = p;
        payloads[s] = static_cast<uint32_t>(step);
      } else if (op < mix.pop + mix.remove) {
        auto it = live.begin();
        if (op < mix.pop) {
          it = live.find(q.top_slot());
          ASSERT_TRUE(it != live.end());
        } else {
          std::advance(it, rng() % live.size());
        }
        q.Remove(it->first);
        live.erase(it);
      } else {
        auto it = live.begin();
        std::advance(it, rng() % live.size());
        it->second = p;
        q.SetPriority(it->first, p);
      }
      ASSERT_EQ(q.size(), live.size());
      if (!live.empty()) {
        std::pair<int32_t, uint32_t> best{0x7FFFFFFF, 0};
        for (const auto& e : live) best = std::min(best, std::make_pair(e.second, e.first));
        ASSERT_EQ(q.top_priority(), best.first);
        ASSERT_EQ(q.top_slot(), best.second);
        ASSERT_EQ(q.top_payload(), payloads[best.second]);
      }
    }
  }
}

TEST(TournamentPriorityQueueDeathTest, GrowthChecksTheArraySizes) {
  TournamentPriorityQueue q;
  for (uint32_t i = 0; i < 256; ++i) q.Insert(i, 1);
  TournamentPriorityQueuePeer::DropPayloadSlot(&q);
  EXPECT_DEATH(q.Insert(1, 1), "Check failed: tree_.size\\(\\) == payload_.size\\(\\) \\* 2 ");
}

}  // namespace
}  // namespace util
