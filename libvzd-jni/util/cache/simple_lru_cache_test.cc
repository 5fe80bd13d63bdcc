/*
 * Drives the LRU cache through its public calls and judges each step by which values were
 * destroyed and by the unit counters. The fixture tests hand the cache heap values that write
 * their number into a shared set when they die. They pair each pin with a Release and end with
 * Clear, because the cache's destructor checks that its tables are empty. The hash tests recompute
 * the formulas independently, and the death test matches the messages of fatal checks.
 */
#include "util/cache/simple_lru_cache.h"

#include <signal.h>

#include <set>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::HasSubstr;
using ::testing::KilledBySignal;

// Counts the values freed, so tests see exactly when the cache lets go.
struct Tracked {
  explicit Tracked(int v, std::set<int>* freed) : value(v), freed(freed) {}
  ~Tracked() { freed->insert(value); }
  int value;
  // Not owned; the set must outlive the value, since the destructor writes to it.
  std::set<int>* freed;
};

using Cache = SimpleLRUCache<int, Tracked>;

class LruTest : public ::testing::Test {
 protected:
  // Returns a raw pointer because the cache takes ownership on insertion. freed_ belongs to the
  // fixture, so it outlives a cache local to a test body.
  Tracked* Make(int v) { return new Tracked(v, &freed_); }
  std::set<int> freed_;
};

TEST_F(LruTest, KeepsTheMostRecentWithinCapacity) {
  Cache cache(4);
  // The fifth insert brings the total to 5 units against 4, so the trim inside InsertPinned frees
  // key 1 at the old end of the list.
  for (int k = 1; k <= 5; ++k) cache.Insert(k, Make(k), 1);
  EXPECT_EQ(4u, cache.size());
  EXPECT_EQ(std::set<int>{1}, freed_);
  EXPECT_EQ(nullptr, cache.Lookup(1));
  cache.Clear();
  EXPECT_EQ((std::set<int>{1, 2, 3, 4, 5}), freed_);
  EXPECT_EQ(0, cache.total_units());
}

TEST_F(LruTest, ALookedUpKeySurvivesInsteadOfTheOldest) {
  Cache cache(4);
  for (int k = 1; k <= 4; ++k) cache.Insert(k, Make(k), 1);
  Tracked* one = cache.Lookup(1);
  ASSERT_NE(nullptr, one);
  EXPECT_EQ(1, one->value);
  // Lookup took key 1 off the LRU list and this release appends it at the recent end. The order
  // becomes 2, 3, 4, 1, so the next insert evicts 2.
  cache.Release(1, one);
  cache.Insert(5, Make(5), 1);
  EXPECT_EQ(std::set<int>{2}, freed_);
  Tracked* again = cache.Lookup(1);
  EXPECT_NE(nullptr, again);
  cache.Release(1, again);
  cache.Clear();
}

TEST_F(LruTest, UnitsWeighEntries) {
  Cache cache(10);
  cache.Insert(1, Make(1), 6);
  cache.Insert(2, Make(2), 3);
  EXPECT_EQ(9, cache.total_units());
  cache.Insert(3, Make(3), 4);  // 13 > 10: the oldest goes
  EXPECT_EQ(std::set<int>{1}, freed_);
  EXPECT_EQ(7, cache.total_units());
  // The total reaches 18; trimming frees 2 (15 left) and 3 (11 left) but skips 4, which is still
  // pinned. Insert's own release then finds 11 > 10 and removes 4 as well.
  cache.Insert(4, Make(4), 11);  // larger than the capacity on its own: dropped at once
  EXPECT_EQ((std::set<int>{1, 2, 3, 4}), freed_);
  EXPECT_EQ(0u, cache.size());
  cache.Clear();
}

TEST_F(LruTest, PinnedEntriesAreNeverEvicted) {
  Cache cache(2);
  Tracked* pinned = cache.InsertPinned(1, Make(1), 1);
  EXPECT_EQ(1, cache.pinned_units());
  cache.Insert(2, Make(2), 1);
  cache.Insert(3, Make(3), 1);  // evicts 2, never the pinned 1
  EXPECT_EQ(std::set<int>{2}, freed_);
  Tracked* big = cache.InsertPinned(4, Make(4), 5);  // over capacity, both pinned
  EXPECT_EQ(std::set<int>({2, 3}), freed_);
  EXPECT_GT(cache.total_units(), cache.max_units());
  // This second pin on key 1 leaves pinned_units alone, as units are counted only when the pin
  // count leaves zero. It is why two releases follow.
  EXPECT_EQ(pinned, cache.Lookup(1));
  cache.Release(1, pinned);
  cache.Release(1, pinned);  // still over capacity: dropped at once
  EXPECT_EQ(std::set<int>({1, 2, 3}), freed_);
  cache.Release(4, big);
  EXPECT_EQ(std::set<int>({1, 2, 3, 4}), freed_);
  EXPECT_EQ(0, cache.pinned_units());
  cache.Clear();
}

TEST_F(LruTest, ReplacedPinnedValueIsFreedAtItsRelease) {
  Cache cache(10);
  cache.Insert(7, Make(70), 1);
  Tracked* old_value = cache.Lookup(7);
  // The replacement moves the pinned 70 to the deferred table. Release searches that table first,
  // by value pointer, so it passes over 70 and goes on to the live 71.
  cache.Insert(7, Make(71), 1);
  EXPECT_EQ(1u, cache.deferred_keys());
  Tracked* fresh = cache.Lookup(7);
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(71, fresh->value);
  cache.Release(7, fresh);
  EXPECT_TRUE(freed_.empty());
  EXPECT_EQ(2, cache.total_units());  // the deferred one still counts
  // Deferring a value already took its units out of the pinned count, though they stay in the
  // total until it is freed.
  EXPECT_EQ(0, cache.pinned_units());
  cache.Release(7, old_value);
  EXPECT_EQ(std::set<int>{70}, freed_);
  EXPECT_EQ(0u, cache.deferred_keys());
  EXPECT_EQ(1, cache.total_units());
  cache.Clear();
}

TEST_F(LruTest, SeveralDeferredValuesOfOneKey) {
  Cache cache(10);
  Tracked* a = cache.InsertPinned(1, Make(10), 1);
  Tracked* b = cache.InsertPinned(1, Make(11), 1);
  Tracked* c = cache.InsertPinned(1, Make(12), 1);
  // Each replacement deferred the previous value, and this removal adds the last, giving the ring
  // 10, 11, 12 under one key.
  cache.Remove(1);
  EXPECT_EQ(0u, cache.size());
  EXPECT_EQ(3, cache.total_units());
  // The release order covers the ring's three cases: an inner element, then the one the table
  // points at, which must hand over to its successor, then the sole survivor, which erases the
  // key.
  cache.Release(1, b);
  EXPECT_EQ(std::set<int>{11}, freed_);
  cache.Release(1, a);
  cache.Release(1, c);
  EXPECT_EQ(std::set<int>({10, 11, 12}), freed_);
  EXPECT_EQ(0, cache.total_units());
  cache.Clear();
}

TEST_F(LruTest, IdleEntriesAreDroppedAtTheNextLookup) {
  Cache cache(10);
  cache.Insert(1, Make(1), 1);
  cache.Insert(2, Make(2), 1);
  cache.SetMaxIdle(0);  // everything last used before now is idle
  const uint64_t inserted = base::ReadCycleCounter();
  // An entry is idle only if its last use is strictly before the current tick, so the loop waits
  // for the counter to move on from the inserts.
  while (base::ReadCycleCounter() == inserted) {
  }
  EXPECT_EQ(nullptr, cache.Lookup(1));
  EXPECT_EQ(std::set<int>({1, 2}), freed_);
  EXPECT_EQ(0u, cache.size());
  cache.Clear();
}

TEST_F(LruTest, LookupNotCountedAsUseKeepsTheOrder) {
  Cache cache(2);
  cache.Insert(1, Make(1), 1);
  cache.Insert(2, Make(2), 1);
  // With false in both calls the entry stays linked in its place while pinned, and its last-use
  // time is not renewed. A counted release would move it to the recent end.
  Tracked* one = cache.Lookup(1, /*count_as_use=*/false);
  cache.Release(1, one, /*count_as_use=*/false);
  cache.Insert(3, Make(3), 1);  // 1 is still the least recently used
  EXPECT_EQ(std::set<int>{1}, freed_);
  cache.Clear();
}

TEST_F(LruTest, DebugString) {
  Cache cache(10);
  Tracked* v = cache.InsertPinned(1, Make(1), 1);
  EXPECT_THAT(cache.DebugString(), HasSubstr(": pin: 1, is_deferred: 0\n"));
  // The element is still pinned, so it moves to the deferred table and is still listed, now with
  // is_deferred 1.
  cache.Remove(1);
  EXPECT_THAT(cache.DebugString(), HasSubstr(": pin: 1, is_deferred: 1\n"));
  cache.Release(1, v);
  cache.Clear();
}

TEST(LruHashTest, TripleHash) {
  // Worked by hand from the definition: rotr43((0 + C) * M), and so on.
  const uint64_t C = 0x0170F50358B5D5BFULL, M = 0xC6A4A7935BD1E995ULL;
  auto rotr43 = [](uint64_t x) { return (x >> 43) | (x << 21); };
  uint64_t h = rotr43((3 + C) * M);
  h = rotr43((h + 2) * M);
  EXPECT_EQ((h + 1) * M + C, util::cache::internal::HashUint64Triple(3, 2, 1));
  // The words are mixed in sequence, so the same three in another order must hash differently.
  EXPECT_NE(util::cache::internal::HashUint64Triple(1, 2, 3),
            util::cache::internal::HashUint64Triple(3, 2, 1));
}

TEST(LruHashTest, ThirtyTwoBitKeysAndPairs) {
  const uint64_t C = 0x0170F50358B5D5BFULL, M = 0xC6A4A7935BD1E995ULL;
  EXPECT_EQ(static_cast<size_t>(5 + C), util::cache::internal::SimpleLRUHash<uint32_t>()(5));
  // The key is widened through uint32_t, so -1 counts as 0xffffffff; sign extension would give C -
  // 1 instead.
  EXPECT_EQ(static_cast<size_t>(0xffffffffULL + C), util::cache::internal::SimpleLRUHash<int32_t>()(-1));
  const uint64_t h = (7 + 109) * M;
  EXPECT_EQ(static_cast<size_t>(9 + C + ((h >> 43) | (h << 21))),
            (util::cache::internal::SimpleLRUHash<std::pair<uint32_t, uint32_t>>()({7, 9})));
}

TEST_F(LruTest, PairKeys) {
  SimpleLRUCache<std::pair<uint32_t, uint32_t>, Tracked> cache(1);
  Tracked* a = cache.InsertPinned({1, 2}, Make(1), 1);
  EXPECT_EQ(a, cache.Lookup({1, 2}));
  cache.Release({1, 2}, a);
  // The second release drops the last pin, yet the entry stays: 1 unit does not exceed the
  // capacity of 1. Only the Remove below frees it.
  cache.Release({1, 2}, a);
  cache.Remove({1, 2});
  EXPECT_EQ(std::set<int>{1}, freed_);
  cache.Clear();
}

// At namespace scope because the cases are plain function pointers, whose lambdas cannot capture a
// local set.
std::set<int> death_freed;

// The numbers in the expected texts are arguments given to the CHECK macros in the cache, not
// positions in its header. Changing one, or the wording of a checked condition, means changing the
// text here too.
TEST(LruDeathTest, FatalTexts) {
  const struct {
    const char* name;
    void (*run)();
    const char* text;
  } kCases[] = {
      {"clear with a pinned element",
       [] {
         Cache cache(4);
         cache.InsertPinned(1, new Tracked(1, &death_freed), 1);
         cache.Clear();
       },
       "native : simple-lru-cache:511 Check failed: e->pin == 0 \n"},
      {"clear with a deferred element",
       [] {
         Cache cache(4);
         cache.InsertPinned(1, new Tracked(1, &death_freed), 1);
         // Removal empties the main table, so Clear frees nothing and gets as far as the check on
         // deferred elements.
         cache.Remove(1);
         cache.Clear();
       },
       "native : simple-lru-cache:675 Check failed: defer_.empty() Not all entries have been "
       "released.\n"},
      {"release of a value never in the cache",
       [] {
         Cache cache(4);
         Tracked stray(9, &death_freed);
         cache.Release(3, &stray);
       },
       "native : simple-lru-cache:744 Check failed: iter != table_.end() : Tried to release an "
       "element not in the cache: 0x"},
      {"release of another value",
       [] {
         Cache cache(4);
         cache.Insert(1, new Tracked(1, &death_freed), 1);
         Tracked stray(9, &death_freed);
         // The entry is also unpinned here; the value check fires because it comes before the pin
         // check.
         cache.Release(1, &stray);
       },
       "native : simple-lru-cache:748 Check failed: e->value == value \n"},
      {"release without a pin",
       [] {
         Cache cache(4);
         Tracked* v = new Tracked(1, &death_freed);
         cache.Insert(1, v, 1);
         // Insert has already released its own pin, so the count is 0 at this call.
         cache.Release(1, v);
       },
       "native : simple-lru-cache:749 Check failed: e->pin > 0 \n"},
      {"destruction before Clear",
       [] {
         Cache cache(4);
         cache.Insert(1, new Tracked(1, &death_freed), 1);
       },
       "native : simple-lru-cache:255 Check failed: table_.size() == 0 Need to call Clear() "
       "before destructing\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The statement runs in a child process, so the abort does not end the test run and values
    // freed there never reach this process's set.
    EXPECT_EXIT(c.run(), KilledBySignal(SIGABRT), HasSubstr(c.text));
  }
}

}  // namespace
