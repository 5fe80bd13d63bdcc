/*
 * Checks the caching string source against a fake inner source that counts its reads for each
 * index, so a cache hit shows as a count that does not grow. Where a test needs a cache, it makes
 * it before the sources, so the cache is destroyed last. The caching source owns the fake, and the
 * raw pointer kept beside it is good for reading counts only while that source lives.
 */
#include "offline/search/feature/string_source.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace carmo_vzd_offline {
namespace search {
namespace {

// Strings by index, counting reads; an index listed in fail_once fails once.
class CountingSource : public StringSource {
 public:
  explicit CountingSource(std::map<uint32_t, std::string> strings) : strings_(std::move(strings)) {}
  common::StatusOr<std::string> GetString(uint32_t index) override {
    ++reads[index];
    // erase both tests and clears the entry, so the read is counted, fails once and succeeds the
    // next time; the mapped bool plays no part.
    if (fail_once.erase(index) > 0) return common::Status(common::kUnknown, 7);
    return strings_.at(index);
  }
  std::map<uint32_t, int> reads;
  std::map<uint32_t, bool> fail_once;

 private:
  std::map<uint32_t, std::string> strings_;
};

constexpr int64_t kCapacity = 2097152;

std::unique_ptr<StringSource> Caching(CountingSource* inner, StringSourceCache* cache) {
  auto made = MakeCachingStringSource(std::unique_ptr<StringSource>(inner), cache);
  EXPECT_TRUE(made.ok());
  return std::move(made).value();
}

TEST(StringSourceCacheTest, HitsAvoidTheInnerSourceAndLongStringsAreNotKept) {
  StringSourceCache cache(kCapacity);
  auto* inner = new CountingSource({{0, "abc"}, {1, ""}, {2, std::string(kCapacity + 1, 'x')},
                                    {3, std::string(kCapacity, 'y')}});
  auto source = Caching(inner, &cache);
  for (uint32_t index : {0u, 1u, 2u, 3u}) {
    auto first = source->GetString(index);
    // The second call shows whether the first left its string in the cache.
    auto second = source->GetString(index);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first.value(), second.value());
  }
  EXPECT_EQ(inner->reads[0], 1);
  EXPECT_EQ(inner->reads[1], 1);  // the empty string costs 0 and is kept
  EXPECT_EQ(inner->reads[2], 2);  // one byte above the capacity: returned, not kept
  EXPECT_EQ(inner->reads[3], 1);  // exactly the capacity fits
  // 3 filled the cache: the older entries went.
  ASSERT_TRUE(source->GetString(0).ok());
  EXPECT_EQ(inner->reads[0], 2);
}

TEST(StringSourceCacheTest, SourcesNeverSeeEachOthersStrings) {
  StringSourceCache cache(kCapacity);
  auto* a_inner = new CountingSource({{5, "a"}});
  auto* b_inner = new CountingSource({{5, "b"}});
  auto a = Caching(a_inner, &cache);
  auto b = Caching(b_inner, &cache);
  EXPECT_EQ(a->GetString(5).value(), "a");
  EXPECT_EQ(b->GetString(5).value(), "b");
  // Index 5 is the same in both sources; with the index alone as the key this would return "b".
  EXPECT_EQ(a->GetString(5).value(), "a");
  EXPECT_EQ(b_inner->reads[5], 1);
  EXPECT_EQ(a_inner->reads[5], 1);
  std::string out = "kept";
  // The two sources hold ids 0 and 1, so id 2 has no entry under index 5.
  EXPECT_FALSE(cache.Lookup(2, 5, &out));
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(cache.NextSourceId(), 2u);
}

TEST(StringSourceCacheTest, ErrorsArePassedOnAndNotCached) {
  StringSourceCache cache(kCapacity);
  auto* inner = new CountingSource({{0, "s"}});
  inner->fail_once[0] = true;
  auto source = Caching(inner, &cache);
  auto failed = source->GetString(0);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.status().logged_code(), 7);
  EXPECT_EQ(source->GetString(0).value(), "s");
  EXPECT_EQ(source->GetString(0).value(), "s");
  // The failed read and the first good one reach the inner source, and the third call is a hit.
  EXPECT_EQ(inner->reads[0], 2);
}

TEST(StringSourceCacheTest, NullCacheIsRefused) {
  auto made = MakeCachingStringSource(std::unique_ptr<StringSource>(new CountingSource({})), nullptr);
  EXPECT_EQ(made.status().code(), 2);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
