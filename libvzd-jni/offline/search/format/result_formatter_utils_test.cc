#include "offline/search/format/result_formatter_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offline/search/format/testing/address_terms.h"
#include "offline/search/query/testing/fake_features.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr DocId kStreet = 10;
constexpr DocId kCity = 20;
constexpr DocId kFrance = 30;

std::vector<std::string> Lines(const ::zentrik::serix::RepeatedPtrField<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(line);
  return out;
}

class ResultFormatterUtilsTest : public ::testing::Test {
 protected:
  ResultFormatterUtilsTest() {
    street_ = AddNamedFeature(&features_, kStreet, 0x100, 0x91, "Main St", "en");
    street_->center = SpherixLatLng(48 * kRadiansPerDegree, 2 * kRadiansPerDegree);
    AddNamedFeature(&features_, kCity, 0x200, 0x12, "Springfield", "");
    AddNamedFeature(&features_, kFrance, 0x300, 0x21, "France", "fr")->label = "FR";
    // Three lines at most, joined at the weaker break first.
    features_.addresses[kStreet] = {{{HouseNumber(), Sep(" ", 1), Ref(kStreet, false), Break(5), Ref(kCity, true),
                                      Break(3), Ref(kFrance, true)},
                                     {kStreet, kCity, kFrance}}};
    features_.alternative_addresses[kStreet] = {
        {{Ref(kStreet, false), Break(5), Ref(kCity, true)}, {kStreet, kCity}}};
    house_number_.terms = {RangeMatchOn(kStreet), DocMatch(kStreet, "main st")};
    house_number_.result.kind = 3;
    house_number_.result.range.text = "12";
    house_number_.result.range.location = SpherixLatLng(48.5 * kRadiansPerDegree, 2.5 * kRadiansPerDegree);
    street_match_.terms = {DocMatch(kStreet, "main st")};
    street_match_.result.kind = 1;
  }

  FakeFeatureSource features_;
  FakeFeature* street_ = nullptr;
  Assignment house_number_;
  Assignment street_match_;
  ResultFormatterUtilsImpl utils_;
};

TEST_F(ResultFormatterUtilsTest, PlaceAddressInThreeTwoAndOneLines) {
  const struct {
    const char* reference_country;
    std::vector<std::string> further_lines;
    const char* two_line_tail;
    const char* one_line;
  } cases[] = {
      {"DE", {"Springfield", "France"}, "Springfield, France", "12 Main St, Springfield, France"},
      {"FR", {"Springfield"}, "Springfield", "12 Main St, Springfield"},
  };
  for (const auto& c : cases) {
    vzd::TarvexPlaceProto place;
    ASSERT_TRUE(utils_.FillPlaceAddress(*street_, &house_number_, &features_, "en", c.reference_country, &place).ok())
        << c.reference_country;
    EXPECT_EQ(place.title(), "12 Main St") << c.reference_country;
    EXPECT_EQ(place.map_label().title(), "12 Main St") << c.reference_country;
    EXPECT_EQ(Lines(place.address_lines()), c.further_lines) << c.reference_country;
    EXPECT_EQ(place.address(), c.two_line_tail) << c.reference_country;
    EXPECT_EQ(place.name_and_address(), c.one_line) << c.reference_country;
  }
}

TEST_F(ResultFormatterUtilsTest, NoAddressFailsAfterIdentity) {
  features_.addresses.clear();
  vzd::TarvexPlaceProto place;
  ASSERT_TRUE(utils_.FillPlaceIdentity(*street_, &house_number_, &place).ok());
  EXPECT_EQ(utils_.FillPlaceAddress(*street_, &house_number_, &features_, "en", "", &place).code(), 2);
  EXPECT_EQ(place.feature_id(), "0x0:0x100");
  EXPECT_DOUBLE_EQ(place.location().lat_degrees(), 48.5);
  EXPECT_FALSE(place.has_title());
  EXPECT_FALSE(place.has_name_and_address());
  WaypointResponseProto_Place waypoint;
  EXPECT_EQ(utils_.FillWaypointAddress(*street_, nullptr, &features_, "en", "", &waypoint).code(), 2);
  EXPECT_FALSE(waypoint.has_description());
}

class FailingAddressSource : public FakeFeatureSource {
 public:
  common::StatusOr<SharedAddresses> GetAddresses(DocId) override {
    return common::Status(common::kUnavailable, 0);
  }
  common::StatusOr<SharedAddresses> GetAlternativeAddresses(DocId) override {
    return common::Status(common::kAborted, 0);
  }
};

TEST_F(ResultFormatterUtilsTest, SourceErrorsPassUnchanged) {
  FailingAddressSource failing;
  vzd::TarvexPlaceProto place;
  EXPECT_EQ(utils_.FillPlaceAddress(*street_, nullptr, &failing, "en", "", &place).code(), common::kUnavailable);
  WaypointResponseProto_Place waypoint;
  EXPECT_EQ(utils_.FillWaypointAddress(*street_, nullptr, &failing, "en", "", &waypoint).code(),
            common::kUnavailable);
  vzd::SuggestionProto suggestion;
  EXPECT_EQ(utils_.FillSuggestionText(*street_, street_match_, &failing, "en", "", &suggestion).code(),
            common::kAborted);
}

TEST_F(ResultFormatterUtilsTest, WaypointAddressFromThePlaceLines) {
  WaypointResponseProto_Place waypoint;
  ASSERT_TRUE(utils_.FillWaypointAddress(*street_, &house_number_, &features_, "en", "DE", &waypoint).ok());
  EXPECT_EQ(waypoint.name(), "12 Main St");
  EXPECT_EQ(waypoint.full_text(), "Springfield, France");
  EXPECT_EQ(Lines(waypoint.address_lines()), (std::vector<std::string>{"Springfield", "France"}));
  EXPECT_EQ(waypoint.description(), "12 Main St, Springfield, France");
}

TEST_F(ResultFormatterUtilsTest, SuggestionTextFromTheSuggestionAddress) {
  vzd::SuggestionProto suggestion;
  ASSERT_TRUE(utils_.FillSuggestionText(*street_, street_match_, &features_, "en", "", &suggestion).ok());
  EXPECT_EQ(suggestion.display_text(), "Main St, Springfield");
  ASSERT_EQ(suggestion.display_text_terms_size(), 2);
  EXPECT_EQ(suggestion.display_text_terms(0).begin_position(), 0);
  EXPECT_EQ(suggestion.display_text_terms(0).end_position(), 7);
  EXPECT_EQ(suggestion.display_text_terms(0).feature_id(), "0x0:0x100");
  EXPECT_TRUE(suggestion.display_text_terms(0).flag_6());
  EXPECT_EQ(suggestion.display_text_terms(0).efficient_map_point().latitude_e6(), 48000000);
  EXPECT_EQ(suggestion.display_text_terms(1).begin_position(), 9);
  EXPECT_EQ(suggestion.display_text_terms(1).end_position(), 20);
  EXPECT_FALSE(suggestion.display_text_terms(1).has_flag_5());
  EXPECT_EQ(suggestion.secondary_text(), "Main St");
  ASSERT_EQ(suggestion.extra_formatting_info().secondary_text_terms_size(), 1);
  EXPECT_EQ(suggestion.extra_formatting_info().secondary_text_terms(0).end_position(), 7);
  EXPECT_EQ(suggestion.tertiary_text(), "Springfield");
  ASSERT_EQ(suggestion.extra_formatting_info().tertiary_text_terms_size(), 1);
  EXPECT_EQ(suggestion.extra_formatting_info().tertiary_text_terms(0).begin_position(), 0);
  EXPECT_EQ(suggestion.extra_formatting_info().tertiary_text_terms(0).end_position(), 11);
}

TEST_F(ResultFormatterUtilsTest, OneLineSuggestionHasNoTertiaryText) {
  features_.alternative_addresses[kStreet] = {{{Ref(kStreet, false)}, {kStreet}}};
  vzd::SuggestionProto suggestion;
  ASSERT_TRUE(utils_.FillSuggestionText(*street_, street_match_, &features_, "en", "", &suggestion).ok());
  EXPECT_EQ(suggestion.display_text(), "Main St");
  EXPECT_EQ(suggestion.secondary_text(), "Main St");
  EXPECT_FALSE(suggestion.has_tertiary_text());
  EXPECT_EQ(suggestion.extra_formatting_info().tertiary_text_terms_size(), 0);
}

// The steps give the whole form's fields: the lines step only the second
// and third lines, the display step only the display text.
TEST_F(ResultFormatterUtilsTest, SuggestionTextInStepsIsTheWholeForm) {
  const DecodedAddress two_lines = features_.alternative_addresses[kStreet][0];
  const DecodedAddress three_lines = features_.addresses[kStreet][0];
  const DecodedAddress one_line{{Ref(kStreet, false)}, {kStreet}};
  const struct {
    const char* name;
    const DecodedAddress* address;
    const Assignment* match;
    bool tertiary;
  } cases[] = {{"two lines", &two_lines, &street_match_, true},
               {"three lines", &three_lines, &house_number_, true},
               {"one line", &one_line, &street_match_, false},
               {"one line, house number", &one_line, &house_number_, false}};
  for (const auto& c : cases) {
    features_.alternative_addresses[kStreet] = {*c.address};
    vzd::SuggestionProto whole;
    ASSERT_TRUE(utils_.FillSuggestionText(*street_, *c.match, &features_, "en", "DE", &whole).ok()) << c.name;
    common::StatusOr<std::vector<ResolvedAddressTerm>> address =
        utils_.BuildSuggestionAddress(*street_, *c.match, &features_, "DE");
    ASSERT_TRUE(address.ok()) << c.name;
    vzd::SuggestionProto stepwise;
    ASSERT_TRUE(utils_.FillSuggestionLines(*street_, *c.match, *address, "en", &stepwise).ok()) << c.name;
    EXPECT_FALSE(stepwise.has_display_text()) << c.name;
    EXPECT_EQ(stepwise.display_text_terms_size(), 0) << c.name;
    EXPECT_FALSE(stepwise.secondary_text().empty()) << c.name;
    EXPECT_EQ(stepwise.has_tertiary_text(), c.tertiary) << c.name;
    EXPECT_EQ(stepwise.secondary_text(), whole.secondary_text()) << c.name;
    EXPECT_EQ(stepwise.tertiary_text(), whole.tertiary_text()) << c.name;
    EXPECT_EQ(stepwise.extra_formatting_info().SerializeAsString(),
              whole.extra_formatting_info().SerializeAsString())
        << c.name;
    vzd::SuggestionProto display_only;
    ASSERT_TRUE(utils_.FillSuggestionDisplayText(*street_, *c.match, *address, "en", &display_only).ok()) << c.name;
    EXPECT_FALSE(display_only.has_secondary_text()) << c.name;
    EXPECT_FALSE(display_only.has_extra_formatting_info()) << c.name;
    ASSERT_TRUE(utils_.FillSuggestionDisplayText(*street_, *c.match, *address, "en", &stepwise).ok()) << c.name;
    EXPECT_FALSE(whole.display_text().empty()) << c.name;
    EXPECT_EQ(stepwise.SerializeAsString(), whole.SerializeAsString()) << c.name;
  }
}

TEST_F(ResultFormatterUtilsTest, SuggestionWithoutAddressFails) {
  features_.alternative_addresses.clear();
  vzd::SuggestionProto suggestion;
  EXPECT_EQ(utils_.FillSuggestionText(*street_, street_match_, &features_, "en", "", &suggestion).code(), 2);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
