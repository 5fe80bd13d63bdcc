#include "offline/search/query/assignment_resolution.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/query/testing/fake_features.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr double kR = 6371010.0;
constexpr DocId kStreet = 1, kPlace = 2, kPremise = 3, kParent = 4, kLocality = 5;

// A point this many metres east along the equator.
SpherixLatLng East(double meters) { return SpherixLatLng(0, meters / kR); }

NumberRange Range(std::vector<int32_t> numbers, std::vector<int32_t> distances, bool flag = false) {
  NumberRange r;
  r.number = std::move(numbers);
  r.value = std::move(distances);
  r.flag = flag;
  r.doc_id = kStreet;
  return r;
}

AssignmentTerm DocOf(DocId doc) {
  DocTerm t;
  t.doc_id = doc;
  t.direct = true;
  return AssignmentTerm::Doc(t);
}

AssignmentTerm RangeOf(int32_t number, bool prefix = false) {
  RangeTerm t;
  t.doc_id = kStreet;
  t.number = number;
  t.prefix = prefix;
  return AssignmentTerm::Range(t);
}

class ResolutionTest : public testing::Test {
 protected:
  ResolutionTest() {
    street_ = features_.Add(kStreet);
    street_->type = 0xB1;
    street_->center = SpherixLatLng(0.01, 0.02);
    street_->polyline = {East(0), East(200)};
    street_->ranges = {Range({2, 20}, {0, 180})};
    features_.Add(kPlace)->type = 0x11;
    features_.Add(kPremise)->type = 9;
    features_.Add(kParent)->type = 0x112;
    features_.Add(kLocality)->type = 0x21;
    features_.parents[kPremise] = kParent;
  }

  RangeMatch Match(const NumberRange& range, int32_t n, bool prefix = false, DocId anchor = 0) {
    return MatchNumberRange(*street_, range, street_->premises, n, prefix, anchor, 1, anchor == 0 ? -1 : 0);
  }

  // The result of a reading that must resolve.
  AssignmentResult Resolved(const std::vector<AssignmentTerm>& terms) {
    common::StatusOr<std::optional<AssignmentResult>> r = ResolveAssignment(terms, &features_);
    EXPECT_TRUE(r.ok() && r->has_value());
    return r.ok() && r->has_value() ? **r : AssignmentResult();
  }

  FakeFeatureSource features_;
  FakeFeature* street_;
};

void ExpectAt(const SpherixLatLng& got, const SpherixLatLng& want) {
  EXPECT_NEAR(got.lat(), want.lat(), 1e-13);
  EXPECT_NEAR(got.lng(), want.lng(), 1e-13);
}

TEST_F(ResolutionTest, HouseNumberOnAStreetWithAndWithoutItsPremise) {
  const SpherixLatLng house(0.0001, 0.00001);
  street_->premises = {{12, house}};
  const AssignmentResult known = Resolved({DocOf(kPlace), RangeOf(12)});
  EXPECT_EQ(known.kind, 3);
  EXPECT_EQ(known.range.quality, 3);
  EXPECT_EQ(known.range.text, "12");
  EXPECT_EQ(known.range.location, house);
  EXPECT_EQ(known.range.doc_id, kPlace);
  EXPECT_TRUE(known.range.inexact);
  EXPECT_EQ(known.range.range_term, 1);
  EXPECT_EQ(known.range.anchor_place_term, 0);
  EXPECT_FALSE(known.range.secondary);

  street_->premises.clear();
  const AssignmentResult unknown = Resolved({DocOf(kPlace), RangeOf(12)});
  EXPECT_EQ(unknown.range.quality, 2);
  // 12 lies 10/18 of the way from 2 (0 m) to 20 (180 m): 100 m of 200.
  ExpectAt(unknown.range.location, East(100));

  // A stored premise point out of range: the interpolated location.
  street_->premises = {{12, SpherixLatLng(2.0, 0)}};
  const RangeMatch marker = Match(street_->ranges[0], 12);
  EXPECT_EQ(marker.quality, 3);
  ExpectAt(marker.location, East(100));
  EXPECT_EQ(marker.doc_id, kStreet);
  EXPECT_FALSE(marker.inexact);
}

TEST_F(ResolutionTest, ParityExactDistancesAndUnknownPositions) {
  const RangeMatch wrong_side = Match(Range({2, 20}, {0, 180}, true), 13);
  EXPECT_EQ(wrong_side.quality, 1);
  ExpectAt(wrong_side.location, East(110));
  EXPECT_EQ(Match(Range({2, 20}, {0, 180}, true), 14).quality, 2);
  EXPECT_EQ(Match(Range({2, 20}, {0, 180}), 21).quality, 0);
  EXPECT_EQ(Match(Range({2, 20}, {0, 180}), 21).location, street_->center);
  // A number given with its distance.
  ExpectAt(Match(Range({2, 8, 20}, {0, 50, 180}), 8).location, East(50));
  // Without distances: the first number at 0, the last at the length.
  ExpectAt(Match(Range({2, 20}, {}), 11).location, East(100));
  // An equal pair, or a polyline of length 0, gives the centre.
  EXPECT_EQ(Match(Range({5, 5}, {}), 5).location, street_->center);
  street_->polyline = {East(10), East(10)};
  EXPECT_EQ(Match(Range({2, 20}, {0, 180}), 12).location, street_->center);
  street_->polyline.clear();
  EXPECT_EQ(Match(Range({2, 20}, {0, 180}), 12).location, street_->center);
}

TEST_F(ResolutionTest, TypedPrefixBlocks) {
  street_->premises = {{14, East(1)}, {21, East(2)}, {24, East(3)}};
  struct Case {
    NumberRange range;
    int32_t n;
    int32_t quality;
    std::string text;
    bool secondary;
  };
  const Case cases[] = {
      {Range({10, 19}, {0, 180}), 1, 3, "14", true},           // block [10, 19] holds lo
      {Range({15, 19}, {0, 180}), 1, 2, "15", true},           // s < lo <= e: lo itself
      {Range({10, 30}, {0, 180}, true), 2, 3, "24", true},     // 21 has the other parity
      {Range({5, 150}, {0, 180}), 1, 3, "14", true},
      {Range({11, 31}, {0, 180}, true), 2, 3, "21", true},     // 20 raised to 21
      {Range({10, 19}, {0, 180}), 0, 0, "0", false},           // 0 never extends
      {Range({2000000000, 2147483647}, {}), 21, 2, "2100000000", true},
      {Range({2000000000, 2147483647}, {}), 3, 0, "3", false},  // 3e9 is past hi, not wrapped
  };
  for (const Case& c : cases) {
    const RangeMatch m = Match(c.range, c.n, true);
    EXPECT_EQ(m.quality, c.quality) << c.n << " " << c.text;
    EXPECT_EQ(m.text, c.text) << c.n;
    EXPECT_EQ(m.secondary, c.secondary) << c.n;
  }
  EXPECT_EQ(Match(Range({10, 19}, {0, 180}), 1, false).quality, 0);
}

TEST_F(ResolutionTest, KindsFromTheTermTypes) {
  const AssignmentTerm rel_num = AssignmentTerm::Plain(REL_NUM);
  const AssignmentTerm regexp = AssignmentTerm::Plain(REGEXP);
  struct Case {
    std::vector<AssignmentTerm> terms;
    int32_t kind;
  };
  const Case cases[] = {
      {{DocOf(kPremise), RangeOf(12), rel_num, DocOf(kPlace)}, 4},
      {{DocOf(kLocality), AssignmentTerm::Plain(STOPWORD), AssignmentTerm::Category(CategoryTerm())}, 1},
      {{DocOf(kLocality), DocOf(kPlace), regexp}, 2},
  };
  for (const Case& c : cases) {
    const AssignmentResult r = Resolved(c.terms);
      EXPECT_EQ(r.kind, c.kind);
  }
  EXPECT_EQ(Resolved({DocOf(kPremise), rel_num}).number_term, 1);
  EXPECT_EQ(Resolved({regexp, DocOf(kPlace)}).term_index, 1);

  // A premise: anchored at the place, or else at its address parent.
  const AssignmentResult in_place = Resolved({DocOf(kPlace), DocOf(kPremise)});
  EXPECT_EQ(in_place.kind, 5);
  EXPECT_EQ(in_place.anchor_doc, kPlace);
  EXPECT_EQ(in_place.anchor_term, 1);
  EXPECT_EQ(in_place.anchor_place_term, 0);
  const AssignmentResult parent = Resolved({DocOf(kPremise), RangeOf(3)});
  EXPECT_EQ(parent.kind, 5);
  EXPECT_EQ(parent.anchor_doc, kParent);
  EXPECT_EQ(parent.anchor_place_term, -1);

  // The better of two ranges.
  street_->ranges = {Range({30, 40}, {0, 180}), Range({2, 20}, {0, 180})};
  EXPECT_EQ(Resolved({RangeOf(12)}).range.quality, 2);

  // A pattern number with no place to anchor it, and a house number on a
  // feature without ranges, are no reading; a feature that cannot be read
  // is an error.
  const common::StatusOr<std::optional<AssignmentResult>> unanchored =
      ResolveAssignment({DocOf(kLocality), regexp}, &features_);
  ASSERT_TRUE(unanchored.ok());
  EXPECT_FALSE(unanchored->has_value());
  EXPECT_EQ(ResolveAssignment({DocOf(99)}, &features_).status().code(), common::kUnknown);
  street_->ranges.clear();
  const common::StatusOr<std::optional<AssignmentResult>> no_ranges = ResolveAssignment({RangeOf(12)}, &features_);
  ASSERT_TRUE(no_ranges.ok());
  EXPECT_FALSE(no_ranges->has_value());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
