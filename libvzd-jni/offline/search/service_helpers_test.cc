// The small search-service helpers that the index and query code use.
#include <cmath>
#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "offline/search/doc_id_text.h"
#include "offline/search/index_terms.h"
#include "quality/scoring/viewport/viewport_math.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// A type's ancestors are what is left when hex digits are dropped from its end, and a type counts
// as its own subtype: 0x9A3 lies under 9 by way of 0x9A, while 0x13A7 shortens to 0x13 and misses
// 0x12.
TEST(ServiceHelpersTest, FeatureTypeHierarchy) {
  struct Case {
    int32_t type;
    int32_t ancestor;
    bool expected;
  };
  const Case cases[] = {
      {0x9A3, 9, true},
      {0x9A3, 0xA, false},
      {5, 9, false},
      {0x12A7, 0x12, true},
      {0x12A, 0x12, true},
      {0x12, 0x12, true},
      {0x12A7, 0x12A7, true},
      {0x13A7, 0x12, false},
      // Negative codes from damaged data end instead of shifting forever.
      {-1, -2, false},
      {-1, -1, true},
      {-0x10, -0x100, false},
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsFeatureTypeOrSubtype(c.type, c.ancestor), c.expected) << c.type << " " << c.ancestor;
  }
}

// In-range values come back exactly, so plain equality is enough; NaN compares unequal even to
// itself and needs isnan.
TEST(ServiceHelpersTest, Clamp01) {
  EXPECT_EQ(Clamp01(-0.5f), 0.0f);
  EXPECT_EQ(Clamp01(0.3f), 0.3f);
  EXPECT_EQ(Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Clamp01(1.0f), 1.0f);
  EXPECT_TRUE(std::isnan(Clamp01(std::nanf(""))));
}

// A document id holds 16, 16 and 32 bits from the top down, so the all-ones id prints each part's
// maximum. Unequal parts such as 3 and 17 expose swapped arguments, and the pairs of 0 and 65535 a
// spill between the halves.
TEST(ServiceHelpersTest, Texts) {
  EXPECT_EQ(DocIdText((uint64_t{3} << 48) | (uint64_t{17} << 32) | 42), "3:17:42");
  EXPECT_EQ(DocIdText(~uint64_t{0}), "65535:65535:4294967295");
  EXPECT_EQ(DocIdText(0), "0:0:0");
  EXPECT_EQ(ShardTileText(MakeShardTile(3, 17)), "3:17");
  EXPECT_EQ(ShardTileText(MakeShardTile(0, 65535)), "0:65535");
  EXPECT_EQ(ShardTileText(MakeShardTile(65535, 0)), "65535:0");
  EXPECT_EQ(ShardTileText(ShardTileOf((uint64_t{3} << 48) | (uint64_t{17} << 32) | 42)), "3:17");
  EXPECT_EQ(MakeCountryTerm("AU"), "country:AU");
  EXPECT_EQ(MakeCountryTerm(""), "country:");
  EXPECT_EQ(MakeStreetLanguageTerm("en"), "street_language:en");
  EXPECT_EQ(MakeSubPremiseTerm(true), "sub_premise:after");
  EXPECT_EQ(MakeSubPremiseTerm(false), "sub_premise:before");
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
