#include "offline/search/format/result_formatter.h"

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
constexpr DocId kNumbered = 40;  // family 18
constexpr DocId kRegion = 50;    // family 17
constexpr DocId kFamily18 = 60;
constexpr DocId kMissing = 99;

SpherixLatLng Degrees(double lat, double lng) { return SpherixLatLng(lat * kRadiansPerDegree, lng * kRadiansPerDegree); }

class ResultFormatterTest : public ::testing::Test {
 protected:
  ResultFormatterTest() {
    FakeFeature* street = AddNamedFeature(&features_, kStreet, 0x100, 0x91, "Main St", "en");
    street->center = Degrees(48, 2);
    street->viewport = SpherixLatLngRect::FromPointPair(Degrees(47, 1), Degrees(49, 3));
    street->details.rating = 4.5f;
    street->access_points = {{Degrees(48.1, 2.1).lat(), Degrees(48.1, 2.1).lng(), {1, 3}},
                             {Degrees(48.2, 2.2).lat(), Degrees(48.2, 2.2).lng(), {2}}};
    AddNamedFeature(&features_, kCity, 0x200, 0x22, "Springfield", "");
    AddNamedFeature(&features_, kNumbered, 0x400, 0x12F, "Rue Haute", "fr")->center = Degrees(10, 20);
    features_.Add(kRegion)->type = 0x11A;
    features_.Add(kFamily18)->type = 0x12;
    // The street shows unmatched too, for its details card.
    const DecodedAddress street_address{{Ref(kStreet, true), Break(5), Ref(kCity, true)}, {kStreet, kCity}};
    const DecodedAddress numbered_address{{HouseNumber(), Sep(" ", 1), Ref(kNumbered, false)}, {kNumbered}};
    for (auto* by_doc : {&features_.addresses, &features_.alternative_addresses}) {
      (*by_doc)[kStreet] = {street_address};
      (*by_doc)[kNumbered] = {numbered_address};
    }
    street_match_.assignment.terms = {DocMatch(kStreet, "main st")};
    street_match_.assignment.result.kind = 1;
    street_match_.score = 0.75;
    house_number_.assignment.terms = {RangeMatchOn(kNumbered), DocMatch(kNumbered, "rue haute")};
    house_number_.assignment.result.kind = 3;
    house_number_.assignment.result.range.text = "12";
    house_number_.assignment.result.range.location = Degrees(10.5, 20.5);
    house_number_.score = 0.5;
  }

  FakeFeatureSource features_;
  ResultFormatterImpl formatter_{&features_};
  ScoredAssignment street_match_;
  ScoredAssignment house_number_;
};

TEST_F(ResultFormatterTest, SearchResultFramedByTheFeature) {
  SearchResult result;
  result.debug_data.reset(new PlaceDebugDataProto());
  ASSERT_TRUE(formatter_.FormatSearchResult(street_match_, "en", "", &result).ok());
  EXPECT_EQ(result.score, 0.75);
  EXPECT_EQ(result.place.feature_id(), "0x0:0x100");
  EXPECT_EQ(result.place.title(), "Main St");
  EXPECT_EQ(result.place.name_and_address(), "Main St, Springfield");
  EXPECT_FLOAT_EQ(result.place.establishment_info().rating().value(), 4.5f);
  EXPECT_EQ(result.bounds.lat_lo(), Degrees(47, 1).lat());
  EXPECT_EQ(result.bounds.lng_hi(), Degrees(49, 3).lng());
  const PlaceDebugDataProto& debug = *result.debug_data;
  EXPECT_EQ(debug.feature_id(), "0x0:0x100");
  EXPECT_EQ(debug.feature_type(), 0x91u);
  EXPECT_EQ(debug.score(), 0.75);
  EXPECT_EQ(debug.viewport().lo().latitude_e7(), 470000000);
  EXPECT_EQ(debug.viewport().lo().longitude_e7(), 10000000);
  EXPECT_EQ(debug.viewport().hi().latitude_e7(), 490000000);
  EXPECT_EQ(debug.viewport().hi().longitude_e7(), 30000000);
}

TEST_F(ResultFormatterTest, Family18ResultFramedAtItsInterpolatedPoint) {
  SearchResult result;
  result.debug_data.reset(new PlaceDebugDataProto());
  ASSERT_TRUE(formatter_.FormatSearchResult(house_number_, "en", "", &result).ok());
  EXPECT_EQ(result.place.title(), "12 Rue Haute");
  EXPECT_DOUBLE_EQ(result.place.location().lat_degrees(), 10.5);
  EXPECT_DOUBLE_EQ(result.bounds.lat_lo(), 10.5 * kRadiansPerDegree);
  EXPECT_EQ(result.bounds.lat_lo(), result.bounds.lat_hi());
  EXPECT_DOUBLE_EQ(result.bounds.lng_lo(), 20.5 * kRadiansPerDegree);
  EXPECT_EQ(result.bounds.lng_lo(), result.bounds.lng_hi());
  EXPECT_EQ(result.debug_data->feature_type(), 9u);
  EXPECT_EQ(result.debug_data->viewport().hi().latitude_e7(), 105000000);
  EXPECT_EQ(result.debug_data->viewport().lo().longitude_e7(), 205000000);
}

TEST_F(ResultFormatterTest, PrimaryTermWithoutAFeatureFails) {
  ScoredAssignment relative;
  relative.assignment.terms = {AssignmentTerm::Plain(REL_NUM), DocMatch(kStreet, "main st")};
  ScoredAssignment missing;
  missing.assignment.terms = {DocMatch(kMissing, "gone")};
  for (const ScoredAssignment* match : {&relative, &missing}) {
    SearchResult result;
    EXPECT_EQ(formatter_.FormatSearchResult(*match, "en", "", &result).code(), 2);
    SuggestResult suggestion;
    EXPECT_EQ(formatter_.FormatSuggestion(*match, "en", "", &suggestion).code(), 2);
    WaypointResponseProto_Place waypoint;
    EXPECT_EQ(formatter_.FormatWaypoint(*match, "en", "", &waypoint).code(), 2);
  }
}

class UnavailableFeatures : public FakeFeatureSource {
 public:
  common::StatusOr<std::shared_ptr<const Feature>> GetFeature(DocId) override {
    return common::Status(common::kUnavailable, 0);
  }
};

TEST_F(ResultFormatterTest, SourceErrorsPassUnchanged) {
  UnavailableFeatures unavailable;
  ResultFormatterImpl formatter(&unavailable);
  SearchResult result;
  EXPECT_EQ(formatter.FormatSearchResult(street_match_, "en", "", &result).code(), common::kUnavailable);
  SuggestResult suggestion;
  EXPECT_EQ(formatter.FormatSuggestion(street_match_, "en", "", &suggestion).code(), common::kUnavailable);
  // The suggestion message exists before the feature is fetched.
  EXPECT_TRUE(suggestion.entry.has_suggestion());
  vzd::TarvexPlaceProto place;
  EXPECT_EQ(formatter.FormatPlaceDetails(kStreet, "en", "", &place).status().code(), common::kUnavailable);
  WaypointResponseProto_Place waypoint;
  EXPECT_EQ(formatter.FormatWaypointById(kStreet, "en", "", &waypoint).status().code(), common::kUnavailable);
}

TEST_F(ResultFormatterTest, SuggestionWithItsPlace) {
  SuggestResult result;
  result.debug_data.reset(new PlaceDebugDataProto());
  result.place_result.debug_data.reset(new PlaceDebugDataProto());
  ASSERT_TRUE(formatter_.FormatSuggestion(street_match_, "en", "", &result).ok());
  const vzd::SuggestionEntryProto& entry = result.entry;
  EXPECT_EQ(entry.suggestion().display_text(), "Main St, Springfield");
  EXPECT_EQ(entry.suggestion().feature_type(), 0x91);
  EXPECT_EQ(entry.suggestion_info().value_2(), 38);
  EXPECT_EQ(result.debug_data->score(), 0.75);
  EXPECT_EQ(result.debug_data->feature_id(), "0x0:0x100");
  ASSERT_TRUE(result.has_place);
  EXPECT_EQ(result.place_result.place.title(), "Main St");
  EXPECT_EQ(result.place_result.debug_data->feature_type(), 0x91u);
  EXPECT_EQ(entry.place_details_request().query(), "Main St, Springfield");
  EXPECT_EQ(entry.waypoint_query().feature_id(), "0x0:0x100");
}

TEST_F(ResultFormatterTest, HouseNumberSuggestionHasNoPlace) {
  SuggestResult result;
  ASSERT_TRUE(formatter_.FormatSuggestion(house_number_, "en", "", &result).ok());
  EXPECT_EQ(result.entry.suggestion().display_text(), "12 Rue Haute");
  EXPECT_EQ(result.entry.suggestion().feature_type(), 9);
  EXPECT_FALSE(result.has_place);
  EXPECT_FALSE(result.place_result.place.has_feature_id());
  EXPECT_FALSE(result.entry.has_place_details_request());
  EXPECT_FALSE(result.entry.has_waypoint_query());
}

// The lines step builds only what tells suggestions apart; the steps after
// it complete the whole form, and they fail without it.
TEST_F(ResultFormatterTest, SuggestionInStepsIsTheWholeForm) {
  for (const ScoredAssignment* match : {&street_match_, &house_number_}) {
    SuggestResult whole;
    whole.debug_data.reset(new PlaceDebugDataProto());
    ASSERT_TRUE(formatter_.FormatSuggestion(*match, "en", "", &whole).ok());
    SuggestResult stepwise;
    stepwise.debug_data.reset(new PlaceDebugDataProto());
    SuggestionDraft draft;
    ASSERT_TRUE(formatter_.FormatSuggestionLines(*match, "en", "", &draft, &stepwise).ok());
    const vzd::SuggestionProto& lines = stepwise.entry.suggestion();
    EXPECT_EQ(lines.secondary_text(), whole.entry.suggestion().secondary_text());
    EXPECT_EQ(lines.tertiary_text(), whole.entry.suggestion().tertiary_text());
    EXPECT_FALSE(lines.has_display_text());
    EXPECT_FALSE(lines.has_feature_type());
    EXPECT_FALSE(stepwise.entry.has_suggestion_info());
    EXPECT_FALSE(stepwise.debug_data->has_score());
    EXPECT_FALSE(stepwise.has_place);
    ASSERT_TRUE(formatter_.FormatSuggestionText(*match, "en", "", &draft, &stepwise).ok());
    ASSERT_TRUE(formatter_.FormatSuggestionPlace(*match, "en", "", &draft, &stepwise).ok());
    EXPECT_EQ(stepwise.entry.SerializeAsString(), whole.entry.SerializeAsString());
    EXPECT_EQ(stepwise.debug_data->SerializeAsString(), whole.debug_data->SerializeAsString());
    EXPECT_EQ(stepwise.has_place, whole.has_place);
    EXPECT_EQ(stepwise.place_result.place.SerializeAsString(), whole.place_result.place.SerializeAsString());
  }
  SuggestionDraft empty;
  SuggestResult result;
  EXPECT_EQ(formatter_.FormatSuggestionText(street_match_, "en", "", &empty, &result).code(), 2);
  result.has_place = true;
  EXPECT_EQ(formatter_.FormatSuggestionPlace(street_match_, "en", "", &empty, &result).code(), 2);
}

TEST_F(ResultFormatterTest, DetailsOnlyForFeaturesWithACard) {
  const struct {
    DocId doc;
    bool shown;
  } cases[] = {{kStreet, true}, {kNumbered, false}, {kFamily18, false}, {kRegion, false}};
  for (const auto& c : cases) {
    vzd::TarvexPlaceProto place;
    common::StatusOr<bool> shown = formatter_.FormatPlaceDetails(c.doc, "en", "", &place);
    ASSERT_TRUE(shown.ok()) << c.doc;
    EXPECT_EQ(*shown, c.shown) << c.doc;
    EXPECT_EQ(place.has_feature_id(), c.shown) << c.doc;
    WaypointResponseProto_Place waypoint;
    common::StatusOr<bool> waypoint_shown = formatter_.FormatWaypointById(c.doc, "en", "", &waypoint);
    ASSERT_TRUE(waypoint_shown.ok()) << c.doc;
    EXPECT_EQ(*waypoint_shown, c.shown) << c.doc;
  }
  vzd::TarvexPlaceProto place;
  ASSERT_TRUE(formatter_.FormatPlaceDetails(kStreet, "en", "", &place).ok());
  EXPECT_DOUBLE_EQ(place.location().lat_degrees(), 48);
  EXPECT_EQ(place.name_and_address(), "Main St, Springfield");
  EXPECT_TRUE(place.has_flag_75());
  EXPECT_EQ(formatter_.FormatPlaceDetails(kMissing, "en", "", &place).status().code(), 2);
  WaypointResponseProto_Place waypoint;
  EXPECT_EQ(formatter_.FormatWaypointById(kMissing, "en", "", &waypoint).status().code(), 2);
}

TEST_F(ResultFormatterTest, WaypointWithAddressAndAccessPoints) {
  WaypointResponseProto_Place by_match;
  ASSERT_TRUE(formatter_.FormatWaypoint(street_match_, "en", "", &by_match).ok());
  WaypointResponseProto_Place by_id;
  common::StatusOr<bool> shown = formatter_.FormatWaypointById(kStreet, "en", "", &by_id);
  ASSERT_TRUE(shown.ok() && *shown);
  for (const WaypointResponseProto_Place* waypoint : {&by_match, &by_id}) {
    EXPECT_EQ(waypoint->place_id(), "0x0:0x100");
    EXPECT_DOUBLE_EQ(waypoint->position().lat_degrees(), 48);
    EXPECT_EQ(waypoint->name(), "Main St");
    EXPECT_EQ(waypoint->description(), "Main St, Springfield");
    ASSERT_EQ(waypoint->access_points_size(), 2);
    EXPECT_DOUBLE_EQ(waypoint->access_points(0).location().lat_degrees(), 48.1);
    EXPECT_EQ(waypoint->access_points(0).kind_size(), 1);
    EXPECT_EQ(waypoint->access_points(1).kind_size(), 0);
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
