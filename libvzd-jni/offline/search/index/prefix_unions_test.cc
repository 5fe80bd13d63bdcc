/*
 * Feeds the cache unions of chosen sizes and compares the byte count it reports with one taken
 * independently through Find, so that an accounting slip in Remember shows. The second case fixes
 * which unions stay when a new one fits, repeats a held key or passes the bound.
 */
#include "offline/search/index/prefix_unions.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Makes one block per size: {50, 50, 50} is a union of 150 bytes. Section and tile stay 0, as they
// do not count towards the bound.
std::vector<MergedList> Lists(std::vector<size_t> sizes) {
  std::vector<MergedList> lists;
  for (size_t n : sizes) lists.push_back({0, 0, std::make_shared<StringDataMemBlock>(std::string(n, 'x'))});
  return lists;
}

// The bytes that the held unions' keys and lists take, counted from what
// Find gives back.
size_t Counted(const PrefixUnions& unions, const std::vector<std::string>& keys) {
  size_t bytes = 0;
  for (const std::string& key : keys) {
    std::vector<MergedList> lists;
    // A union that was refused or cleared is a miss and adds nothing. The keys must be distinct,
    // or a held union would count twice.
    if (!unions.Find(key, &lists)) continue;
    bytes += key.size();
    for (const MergedList& l : lists) bytes += l.block->length();
  }
  return bytes;
}

TEST(PrefixUnionsTest, KeepsTheBytesHeldWithinTheBound) {
  constexpr size_t kBound = 1000;
  PrefixUnions unions(kBound);
  std::vector<std::string> keys;
  // Unions of many sizes, some alone above the bound, some filling it
  // exactly.
  const std::vector<std::vector<size_t>> sizes = {{100, 200}, {300}, {1000}, {50, 50, 50}, {396}, {2000},
                                                  {10},       {999}, {0},    {400, 400},  {7}};
  for (size_t k = 0; k < sizes.size(); ++k) {
    const std::string key = "k" + std::to_string(k);
    keys.push_back(key);
    // k0, k1 and k3 take 302 + 302 + 152 = 756 bytes; k4 brings 398 and clears them. k9 clears
    // once more, and k10 leaves 802 + 10 = 812 held.
    unions.Remember(key, Lists(sizes[k]));
    const size_t counted = Counted(unions, keys);
    EXPECT_EQ(counted, unions.held_bytes()) << key;
    EXPECT_LE(counted, kBound) << key;
  }
  std::vector<MergedList> out;
  EXPECT_FALSE(unions.Find("k2", &out)) << "1002 bytes with its key";
  EXPECT_FALSE(unions.Find("k5", &out));
  ASSERT_TRUE(unions.Find("k10", &out)) << "the latest union is kept";
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(7u, out[0].block->length());
}

TEST(PrefixUnionsTest, AUnionThatFitsBesideTheOthersKeepsThem) {
  PrefixUnions unions(100);
  unions.Remember("a", Lists({40}));
  unions.Remember("b", Lists({50}));
  unions.Remember("a", Lists({5}));  // already held: unchanged
  std::vector<MergedList> out;
  ASSERT_TRUE(unions.Find("a", &out));
  EXPECT_EQ(40u, out[0].block->length());
  EXPECT_TRUE(unions.Find("b", &out));
  EXPECT_EQ(92u, unions.held_bytes());
  unions.Remember("c", Lists({20}));  // 92 + 21 > 100: the others go
  EXPECT_FALSE(unions.Find("a", &out));
  EXPECT_TRUE(unions.Find("c", &out));
  EXPECT_EQ(21u, unions.held_bytes());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
