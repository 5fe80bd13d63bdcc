#include "util/qmb/densehashtable.h"

#include <stdint.h>

#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace qmb {

class DenseHashTablePeer {
 public:
  template <typename T>
  static void SetCounts(T* t, size_t elements, size_t enlarge_threshold) {
    t->num_elements_ = elements;
    t->enlarge_threshold_ = enlarge_threshold;
  }
};

namespace {

// The key is its own hash, so tests place keys in chosen buckets.
struct IdentityHash {
  size_t operator()(uint64_t k) const { return static_cast<size_t>(k); }
};
// Counts comparisons against anything but the empty key: the probes made.
struct CountingEqual {
  int* probes;
  bool operator()(uint64_t a, uint64_t b) const {
    if (b != kEmpty) ++*probes;
    return a == b;
  }
  static constexpr uint64_t kEmpty = ~uint64_t{0};
};
using Table = DenseHashTable<uint64_t, uint32_t, IdentityHash, CountingEqual>;

struct Fixture {
  int probes = 0;
  Table table;
  explicit Fixture(size_t expected)
      : table(expected, CountingEqual::kEmpty, 0, 0.8f, 0.32f, IdentityHash(),
              CountingEqual{&probes}) {}
};

TEST(DenseHashTableTest, SizesFromExpectedElementsClearAndGrowth) {
  Fixture f(8192);
  EXPECT_EQ(f.table.bucket_count(), 16384u);
  EXPECT_EQ(f.table.enlarge_threshold(), 13107u);
  f.table.FindOrInsert(5) = 1;
  f.table.Clear();
  EXPECT_EQ(f.table.bucket_count(), 4u);
  EXPECT_EQ(f.table.size(), 0u);
  EXPECT_EQ(f.table.Find(5), nullptr);
  EXPECT_EQ(f.table.enlarge_threshold(), 3u);
  EXPECT_EQ(f.table.shrink_threshold(), 1u);
  for (uint64_t k = 0; k < 3; ++k) f.table.FindOrInsert(k) = static_cast<uint32_t>(10 + k);
  EXPECT_EQ(f.table.bucket_count(), 4u);
  const int copies = f.table.copies();
  f.table.FindOrInsert(3) = 13;
  EXPECT_EQ(f.table.bucket_count(), 8u);
  EXPECT_EQ(f.table.enlarge_threshold(), 6u);
  EXPECT_EQ(f.table.copies(), copies + 1);
  for (uint64_t k = 0; k < 4; ++k) {
    ASSERT_NE(f.table.Find(k), nullptr);
    EXPECT_EQ(*f.table.Find(k), 10 + k);
  }
  // An empty table at the minimum size is left alone.
  Fixture g(0);
  EXPECT_EQ(g.table.bucket_count(), 4u);
  g.table.Clear();
  EXPECT_EQ(g.table.copies(), 0);
}

TEST(DenseHashTableTest, FindOrInsertKeepsValuesAndInsertsTheEmptyValue) {
  Fixture f(0);
  EXPECT_EQ(f.table.FindOrInsert(42), 0u);
  f.table.FindOrInsert(42) = 7;
  EXPECT_EQ(f.table.FindOrInsert(42), 7u);
  EXPECT_EQ(f.table.size(), 1u);
  for (uint64_t k = 100; k < 1100; ++k) f.table.FindOrInsert(k * 7919) = static_cast<uint32_t>(k);
  EXPECT_EQ(f.table.size(), 1001u);
  for (uint64_t k = 100; k < 1100; ++k) ASSERT_EQ(*f.table.Find(k * 7919), k);
  EXPECT_EQ(*f.table.Find(42), 7u);
}

TEST(DenseHashTableTest, ProbingStopsAtTheFirstEmptyBucket) {
  Fixture f(4);  // 8 buckets, threshold 6
  ASSERT_EQ(f.table.bucket_count(), 8u);
  // Keys 8 and 16 both hash to bucket 0: 8 lands in 0, 16 in 1 (0 + 1).
  // 24 would go 0, 1, 3: bucket 3 stays empty, and 2 is held by key 2.
  f.table.FindOrInsert(8);
  f.table.FindOrInsert(16);
  f.table.FindOrInsert(2);
  f.probes = 0;
  EXPECT_EQ(f.table.Find(24), nullptr);
  EXPECT_EQ(f.probes, 2);  // buckets 0 and 1; bucket 3 is empty
  f.probes = 0;
  EXPECT_EQ(f.table.Find(26), nullptr);  // bucket 2 (key 2), then 3 empty
  EXPECT_EQ(f.probes, 1);
}

TEST(DenseHashTableTest, IterationIsBucketOrderAndFollowsResizes) {
  Fixture f(0);
  for (uint64_t k : {6, 1, 4}) f.table.FindOrInsert(k) = static_cast<uint32_t>(k);
  std::vector<uint64_t> order;
  f.table.ForEach([&](uint64_t k, uint32_t) { order.push_back(k); });
  EXPECT_EQ(order, (std::vector<uint64_t>{4, 1, 6}));  // buckets 0, 1, 2
  f.table.FindOrInsert(9);                            // grows to 8 buckets
  order.clear();
  f.table.ForEach([&](uint64_t k, uint32_t) { order.push_back(k); });
  EXPECT_EQ(order, (std::vector<uint64_t>{1, 9, 4, 6}));
}

TEST(DenseHashTableTest, ErasedBucketsAreReusedAndShrinkConsidered) {
  Fixture f(0);
  f.table.set_deleted_key(CountingEqual::kEmpty - 1);
  for (uint64_t k = 0; k < 200; ++k) f.table.FindOrInsert(k);
  const size_t grown = f.table.bucket_count();
  EXPECT_EQ(grown, 256u);
  for (uint64_t k = 0; k < 198; ++k) ASSERT_TRUE(f.table.Erase(k));
  EXPECT_FALSE(f.table.Erase(0));
  EXPECT_EQ(f.table.size(), 2u);
  f.table.FindOrInsert(0) = 5;  // the shrink check runs before the insert
  EXPECT_EQ(f.table.bucket_count(), 32u);
  EXPECT_EQ(f.table.size(), 3u);
  EXPECT_EQ(*f.table.Find(0), 5u);
  EXPECT_NE(f.table.Find(199), nullptr);
  EXPECT_EQ(f.table.Find(5), nullptr);
}

TEST(DenseHashTableDeathTest, FatalLimits) {
  {
    Fixture f(0);
    DenseHashTablePeer::SetCounts(&f.table, Table::max_size(), ~size_t{0});
    EXPECT_DEATH(f.table.FindOrInsert(1), "size will exceed max_size");
  }
  {
    Fixture f(0);
    DenseHashTablePeer::SetCounts(&f.table, ~size_t{0}, ~size_t{0});
    EXPECT_DEATH(f.table.FindOrInsert(1), "Growing hashtable overflows size_type");
  }
  EXPECT_DEATH(MinBuckets(~size_t{0}, 0, 0.8f),
               "min_buckets: doubling of [0-9]+ overflows size_type.  initial=4 num_elts=");
}

}  // namespace
}  // namespace qmb
