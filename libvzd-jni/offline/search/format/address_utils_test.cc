/*
 * Runs stored addresses through component and literal resolution against four fake features, then
 * checks the texts, match flags, country code and line layout. Most tests go through the fixture's
 * Resolve helper, which chains the first two steps and expects both to succeed. Tests of failures
 * call the steps directly to read the status code. Country removal and address picking are tested
 * on hand-built terms and id lists, without the fake features.
 */
#include "offline/search/format/address_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offline/search/format/testing/address_terms.h"
#include "offline/search/query/testing/fake_features.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr DocId kStreet = 10;
constexpr DocId kCity = 20;
constexpr DocId kFrance = 30;
constexpr DocId kGermany = 31;

// The range text is filled in for any kind but read only for kind 3. The term numbers in the
// result keep their defaults, so the tests for kinds 3 and 4 depend on those defaults pointing
// inside the terms.
Assignment Match(int32_t kind, std::vector<AssignmentTerm> terms) {
  Assignment assignment;
  assignment.terms = std::move(terms);
  assignment.result.kind = kind;
  assignment.result.range.text = "12";
  return assignment;
}

// Joins literals and separators just as they stand, so an expected string also checks which
// separators the layout kept.
std::string LineText(const AddressLine& line) {
  std::string out;
  for (const auto& term : line) {
    if (const auto* literal = term.get<ResolvedAddressLiteral>()) out += literal->text;
    if (const auto* separator = term.get<AddressTerm::Separator>()) out += separator->text;
  }
  return out;
}

// Leaves out separators and breaks, so a test can compare names while leftover separators are
// still in the list.
std::vector<std::string> LiteralTexts(const std::vector<ResolvedAddressTerm>& terms) {
  std::vector<std::string> out;
  for (const auto& term : terms) {
    if (const auto* literal = term.get<ResolvedAddressLiteral>()) out.push_back(literal->text);
  }
  return out;
}

// The features are registered under the same ids that the addresses and matches use, and gtest
// builds a new fixture for each test.
class AddressUtilsTest : public ::testing::Test {
 protected:
  AddressUtilsTest() {
    FakeFeature* street = features_.Add(kStreet);
    street->fprint = 0x100;
    street->type = 0x91;  // a route
    street->original_names = {{"Main St", "en"}, {"Hauptstrasse", "de"}};
    // Maps a searchable name to its positions in original_names: "hauptstrasse" leads to 1, the
    // German name, and "main st" to 0.
    street->name_numbers = {{"hauptstrasse", {1}}, {"main st", {0}}};
    FakeFeature* city = features_.Add(kCity);
    city->fprint = 0x200;
    city->type = 0x12;
    city->original_names = {{"Springfield", ""}};
    FakeFeature* france = features_.Add(kFrance);
    france->fprint = 0x300;
    // 0x21 is 33, the country family itself. Germany's 0x21A must count as a subtype of it, or the
    // test with two countries would keep "FR".
    france->type = 0x21;
    france->label = "FR";
    france->original_names = {{"France", "fr"}};
    FakeFeature* germany = features_.Add(kGermany);
    germany->fprint = 0x301;
    germany->type = 0x21A;
    germany->label = "DE";
    germany->original_names = {{"Deutschland", "de"}};
  }

  // Components, then literals, of `address`; fails the test on an error.
  ResolvedLiterals Resolve(const DecodedAddress& address, const Assignment* assignment, bool for_place) {
    common::StatusOr<std::vector<ResolvedComponent>> components = utils_.ResolveComponents(address, assignment);
    EXPECT_TRUE(components.ok());
    // ASSERT macros need a function that returns void, so this helper records the failure with
    // EXPECT and returns an empty result itself.
    if (!components.ok()) return {};
    common::StatusOr<ResolvedLiterals> literals = utils_.ResolveLiterals(*components, assignment, &features_, for_place);
    EXPECT_TRUE(literals.ok());
    return literals.ok() ? *literals : ResolvedLiterals();
  }

  FakeFeatureSource features_;
  AddressUtilsImpl utils_;
};

TEST_F(AddressUtilsTest, HouseNumberAddressInTwoLines) {
  // The street is not marked to show unmatched, so it appears only because the query names it.
  // City and country are unmatched and appear because they are marked.
  DecodedAddress address{{HouseNumber(), Sep(" ", 1), Ref(kStreet, false), Break(5), Ref(kCity, true),
                          Sep(", ", 1), Ref(kFrance, true)},
                         {kStreet, kCity, kFrance}};
  Assignment assignment = Match(3, {RangeMatchOn(kStreet), DocMatch(kStreet, "main st")});
  ResolvedLiterals literals = Resolve(address, &assignment, true);
  EXPECT_EQ(literals.country_code, "FR");
  // Stops the test before the fixed positions below are read: 0 is the number, 2 the street, 4 the
  // city.
  ASSERT_EQ(literals.terms.size(), 7u);
  ResolvedAddressLiteral number;
  number.text = "12";
  number.type_code = 9;
  number.secondary_class = 22;
  number.keep_apart = true;
  number.matched = true;
  number.fully_matched = true;
  // The street's fingerprint, because the range term is bound to the street.
  number.feature_id = 0x100;
  EXPECT_EQ(*literals.terms[0].get<ResolvedAddressLiteral>(), number);
  const ResolvedAddressLiteral* street = literals.terms[2].get<ResolvedAddressLiteral>();
  ASSERT_NE(street, nullptr);
  EXPECT_EQ(street->secondary_class, 22u);
  EXPECT_TRUE(street->fully_matched);
  const ResolvedAddressLiteral* city = literals.terms[4].get<ResolvedAddressLiteral>();
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->secondary_class, 17u);
  EXPECT_FALSE(city->matched);

  common::StatusOr<std::vector<AddressLine>> two = utils_.CondenseSeparators(literals.terms, 2, "en");
  ASSERT_TRUE(two.ok());
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ(LineText((*two)[0]), "12 Main St");
  EXPECT_EQ(LineText((*two)[1]), "Springfield, France");
  // The same terms can be laid out again with another limit; with a single line a comma appears
  // where the break was.
  common::StatusOr<std::vector<AddressLine>> one = utils_.CondenseSeparators(literals.terms, 1, "en");
  ASSERT_TRUE(one.ok());
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ(LineText((*one)[0]), "12 Main St, Springfield, France");
  // Even the shortest layout is one line, which is more than -1.
  EXPECT_EQ(utils_.CondenseSeparators(literals.terms, -1, "en").status().code(), 2);
}

TEST_F(AddressUtilsTest, HouseNumberSlotNeedsAHouseNumberMatch) {
  DecodedAddress address{{HouseNumber(), Sep(" ", 1), Ref(kStreet, true)}, {kStreet}};
  Assignment plain = Match(1, {DocMatch(kStreet, "main st")});
  // A null assignment counts as kind 0 and the plain match is kind 1, so neither can fill the
  // number slot.
  EXPECT_EQ(utils_.ResolveComponents(address, nullptr).status().code(), 2);
  EXPECT_EQ(utils_.ResolveComponents(address, &plain).status().code(), 2);
  // Skips ResolveComponents, which would have bound the slot, to reach the check that
  // ResolveLiterals makes for itself.
  std::vector<ResolvedComponent> unbound = {{HouseNumber(), nullptr}};
  Assignment numbered = Match(3, {RangeMatchOn(kStreet)});
  EXPECT_EQ(utils_.ResolveLiterals(unbound, &numbered, &features_, true).status().code(), 2);
}

TEST_F(AddressUtilsTest, UnmatchedComponentsShowOnlyWhenAsked) {
  const struct {
    bool show_unmatched;
    std::vector<std::string> shown;
  } cases[] = {{false, {}}, {true, {"Main St", "Corner"}}};
  for (const auto& c : cases) {
    DecodedAddress address{{Ref(kStreet, c.show_unmatched), Sep(", ", 1), Lit("Corner", 7, c.show_unmatched)},
                           {kStreet}};
    // With no assignment nothing is bound, so only the flag decides. The separator survives in
    // both cases, which is why the comparison looks at literals alone.
    ResolvedLiterals literals = Resolve(address, nullptr, true);
    EXPECT_EQ(LiteralTexts(literals.terms), c.shown) << c.show_unmatched;
    for (const auto& term : literals.terms) {
      if (const auto* literal = term.get<ResolvedAddressLiteral>()) {
        EXPECT_FALSE(literal->matched);
      }
    }
  }
}

TEST_F(AddressUtilsTest, LiteralBoundByANumberMatch) {
  DecodedAddress address{{Lit("Block 4", 7, false)}, {}};
  // The term names the city, which the address lacks: a number match binds the literal by position
  // in the terms, not by feature. It also shows although its flag is false.
  Assignment number = Match(4, {DocMatch(kCity, "x")});
  ResolvedLiterals literals = Resolve(address, &number, true);
  ASSERT_EQ(literals.terms.size(), 1u);
  const ResolvedAddressLiteral* literal = literals.terms[0].get<ResolvedAddressLiteral>();
  EXPECT_TRUE(literal->matched);
  EXPECT_FALSE(literal->fully_matched);
  EXPECT_EQ(literal->type_code, 7u);
  EXPECT_EQ(literal->secondary_class, 5u);
}

TEST_F(AddressUtilsTest, SuggestionShowsTheMatchingAlias) {
  DecodedAddress address{{Ref(kStreet, false)}, {kStreet}};
  // The typed prefix finds only name 1. The preferred name is not among the matches, so a
  // suggestion switches to it, while a place keeps "Main St".
  Assignment alias = Match(1, {DocMatch(kStreet, "hauptstr", true)});
  ResolvedLiterals suggestion = Resolve(address, &alias, false);
  EXPECT_EQ(LiteralTexts(suggestion.terms), std::vector<std::string>{"Hauptstrasse"});
  EXPECT_FALSE(suggestion.terms[0].get<ResolvedAddressLiteral>()->fully_matched);  // a typed prefix
  ResolvedLiterals place = Resolve(address, &alias, true);
  EXPECT_EQ(LiteralTexts(place.terms), std::vector<std::string>{"Main St"});
  Assignment unknown = Match(1, {DocMatch(kStreet, "nowhere")});
  // Components still resolve, because binding goes by feature id. The failure comes later, when no
  // name of the street matches "nowhere" and there is no index to choose.
  std::vector<ResolvedComponent> components = *utils_.ResolveComponents(address, &unknown);
  EXPECT_EQ(utils_.ResolveLiterals(components, &unknown, &features_, false).status().code(), 2);
}

TEST_F(AddressUtilsTest, CountryCodeOnlyFromASingleCountry) {
  // The id list is empty because resolving reads only the terms; PickAddress is what uses the ids.
  DecodedAddress one{{Ref(kCity, true), Sep(", ", 1), Ref(kFrance, true)}, {}};
  EXPECT_EQ(Resolve(one, nullptr, true).country_code, "FR");
  DecodedAddress two{{Ref(kFrance, true), Sep(", ", 1), Ref(kGermany, true)}, {}};
  EXPECT_EQ(Resolve(two, nullptr, true).country_code, "");
  // A third country must not restore a code that the second one cleared.
  DecodedAddress three{{Ref(kFrance, true), Sep(", ", 1), Ref(kGermany, true), Sep(", ", 1), Ref(kFrance, true)}, {}};
  EXPECT_EQ(Resolve(three, nullptr, true).country_code, "");
}

TEST_F(AddressUtilsTest, MaybeRemoveCountry) {
  const struct {
    const char* name;
    bool matched;
    bool fully_matched;
    bool keep_matched;
    const char* reference_country;
    bool kept;
  } cases[] = {
      {"own country removed", false, false, false, "FR", false},
      {"other country kept", false, false, false, "DE", true},
      {"typed in full kept", true, true, false, "FR", true},
      {"prefix kept for a suggestion", true, false, true, "FR", true},
      {"prefix removed for a place", true, false, false, "FR", false},
  };
  for (const auto& c : cases) {
    ResolvedAddressLiteral city;
    city.text = "Paris";
    city.type_code = 0x12;
    ResolvedAddressLiteral country;
    country.text = "France";
    country.type_code = 0x21;
    country.matched = c.matched;
    country.fully_matched = c.fully_matched;
    std::vector<ResolvedAddressTerm> terms = {ResolvedAddressTerm(city),
                                              ResolvedAddressTerm(AddressTerm::Separator{", ", 1}),
                                              ResolvedAddressTerm(country)};
    std::vector<ResolvedAddressTerm> out = utils_.MaybeRemoveCountry(terms, c.keep_matched, "FR", c.reference_country);
    std::vector<std::string> expected = {"Paris"};
    if (c.kept) expected.push_back("France");
    EXPECT_EQ(LiteralTexts(out), expected) << c.name;
    // The separator stays in either case: three terms with the country, two without it.
    EXPECT_EQ(out.size(), c.kept ? 3u : 2u) << c.name;
  }
}

TEST_F(AddressUtilsTest, PickAddressCountsMatchedFeatures) {
  // With street and city matched, the addresses score 0, 2, 2 and 3. Once the last is removed, 1
  // and 2 tie although address 2 only repeats the street, and the earlier one wins.
  std::vector<DecodedAddress> addresses = {{{}, {1}}, {{}, {kStreet, kCity}}, {{}, {kStreet, kStreet}}, {{}, {kCity, kCity, kStreet}}};
  Assignment match = Match(1, {DocMatch(kStreet, "main st"), DocMatch(kCity, "springfield")});
  EXPECT_EQ(utils_.PickAddress(addresses, match), 3);
  addresses.pop_back();
  EXPECT_EQ(utils_.PickAddress(addresses, match), 1);  // first of the best
  // No address contains feature 99, so the first address is the fallback.
  EXPECT_EQ(utils_.PickAddress(addresses, Match(1, {DocMatch(99, "x")})), 0);
  EXPECT_EQ(utils_.PickAddress({}, match), -1);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
