/*
 * Runs the saved place formatter on a sample café and on small hand-made places, and compares the
 * resulting records field by field. The helpers build the input: Cafe gives the saved fields,
 * Cached wraps them with a score, a match length and an optional index feature, and Suggestion
 * runs the formatter with or without debug records. Tests then change one saved field or the
 * feature and check what moves with it. Many checks ask whether a field is present at all, since
 * the formatter leaves out what it does not know.
 */
#include "offline/search/format/cached_places_result_formatter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/search/query/testing/fake_features.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Pi divided by 180, for comparing positions given in degrees with bounds built from radians.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Copies the repeated field into a vector, so that it can be compared with a literal list in one
// step.
std::vector<std::string> Lines(const ::zentrik::serix::RepeatedPtrField<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(line);
  return out;
}

// A saved café with every field the formatter reads.
CachedPlaceProto Cafe() {
  // Alias type, formatted address and extra flag stay unset here; tests that need them set them on
  // their own copy.
  CachedPlaceProto place;
  // Appears as "0x0:0xabc" in the records.
  place.set_feature_id(0xabc);
  place.set_latitude_degrees(48.2104);
  place.set_longitude_degrees(16.3655);
  // The blank after A9 also ends the hex escape; a following letter from a to f would be read as
  // part of it.
  place.set_name("Caf\xC3\xA9 Central");  // 12 characters, 13 bytes
  place.add_address_lines("Herrengasse 14");
  place.add_address_lines("1010 Wien");
  place.set_place_kind(7);
  place.set_extra_number(77);
  return place;
}

class CachedPlacesResultFormatterTest : public testing::Test {
 protected:
  // Stores only the pointer, so the place must outlive the result. The score 1.25 has an exact
  // binary form, and the tests can compare it with plain equality.
  CachedPlace Cached(const CachedPlaceProto* place, int32_t matched_length = 0,
                     std::shared_ptr<const Feature> twin = nullptr) {
    return {place, 1.25, matched_length, std::move(twin)};
  }
  SuggestResult Suggestion(const CachedPlace& cached, bool debug) {
    SuggestResult out;
    if (debug) {
      // Both debug records must exist before the call, because the formatter fills them only where
      // it finds them. The second belongs to the search result attached to the suggestion.
      out.debug_data = std::make_unique<PlaceDebugDataProto>();
      out.place_result.debug_data = std::make_unique<PlaceDebugDataProto>();
    }
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(formatter_.FormatSuggestion(cached, "de", "AT", &out).ok());
    return out;
  }

  CachedPlacesResultFormatter formatter_;
};

// Each row sets an alias, address lines and a formatted address, and gives the title expected for
// the name "Home". The third and fourth rows end in the same "Home ", one with no formatted
// address and one with an empty one. The last two show that an alias shows neither its name nor a
// formatted address.
TEST(CachedPlaceTitleTest, AliasesShowTheirAddressOthersTheirName) {
  struct Case {
    int alias;  // -1: none
    std::vector<std::string> lines;
    const char* formatted;  // null: none
    std::string title;
  } cases[] = {
      {-1, {"Herrengasse 14", "1010 Wien"}, nullptr, "Home Herrengasse 14 1010 Wien"},
      {-1, {"Herrengasse 14"}, "Herrengasse 14, Wien", "Home Herrengasse 14, Wien"},
      {-1, {}, nullptr, "Home "},
      {-1, {}, "", "Home "},
      {0, {"Herrengasse 14", "1010 Wien"}, "ignored", "Herrengasse 14 1010 Wien"},
      {2, {}, nullptr, ""},
  };
  for (const Case& c : cases) {
    CachedPlaceProto place;
    place.set_name("Home");
    // Alias 0 is a real type, so only negative values mean that the field is left unset.
    if (c.alias >= 0) place.set_alias_type(c.alias);
    for (const std::string& line : c.lines) place.add_address_lines(line);
    if (c.formatted != nullptr) place.set_formatted_address(c.formatted);
    EXPECT_EQ(CachedPlaceTitle(place), c.title) << c.alias << " " << c.lines.size();
  }
}

TEST_F(CachedPlacesResultFormatterTest, ASuggestionNamesThePlaceAndOffersItsActions) {
  const CachedPlaceProto place = Cafe();
  // The match length 4 should come back as value 10 of the highlight and nowhere else.
  const SuggestResult out = Suggestion(Cached(&place, 4), true);
  const vzd::SuggestionProto& s = out.entry.suggestion();
  // The café has no formatted address, so the title falls back to the joined lines.
  EXPECT_EQ(s.display_text(), "Caf\xC3\xA9 Central Herrengasse 14 1010 Wien");
  EXPECT_EQ(s.secondary_text(), "Caf\xC3\xA9 Central");
  EXPECT_EQ(s.tertiary_text(), "Herrengasse 14 1010 Wien");
  EXPECT_EQ(s.suggestion_kind(), 8);
  EXPECT_EQ(s.variant(), 2);
  EXPECT_EQ(s.value_12(), 128);
  EXPECT_FALSE(s.has_value_18());
  EXPECT_EQ(s.value_19(), 7);

  ASSERT_EQ(s.display_text_terms_size(), 1);
  const vzd::Term& term = s.display_text_terms(0);
  EXPECT_EQ(term.begin_position(), 0);
  // One less than the byte length, because the accented letter takes two bytes but counts once.
  EXPECT_EQ(term.end_position(), 12);
  EXPECT_EQ(term.value_3(), 3345);
  EXPECT_TRUE(term.flag_5());
  EXPECT_TRUE(term.flag_6());
  EXPECT_EQ(term.feature_id(), "0x0:0xabc");
  EXPECT_EQ(term.efficient_map_point().latitude_e6(), 48210400);
  EXPECT_EQ(term.efficient_map_point().longitude_e6(), 16365500);
  // These two belong to the highlight only. Finding them here would mean that the original term
  // was changed instead of its copy.
  EXPECT_FALSE(term.has_value_9());
  EXPECT_FALSE(term.has_value_10());

  // The highlight copies the term and covers the matched bytes.
  ASSERT_EQ(s.extra_formatting_info().secondary_text_terms_size(), 1);
  const vzd::Term& highlight = s.extra_formatting_info().secondary_text_terms(0);
  EXPECT_EQ(highlight.end_position(), 12);
  EXPECT_EQ(highlight.value_3(), 3345);
  EXPECT_EQ(highlight.feature_id(), "0x0:0xabc");
  // Zero is written on purpose, so presence is checked as well as the value.
  EXPECT_TRUE(highlight.has_value_9());
  EXPECT_EQ(highlight.value_9(), 0);
  EXPECT_EQ(highlight.value_10(), 4);

  // Comes from the FillSearchboxStats step of the utilities; the formatter writes nothing to
  // suggestion_info itself.
  EXPECT_EQ(out.entry.suggestion_info().value_2(), 38);
  EXPECT_EQ(out.debug_data->feature_id(), "0x0:0xabc");
  EXPECT_EQ(out.debug_data->score(), 1.25);
  EXPECT_EQ(out.debug_data->text(), "cached_Caf\xC3\xA9 Central");

  const vzd::TarvexPlaceDetailsRequestProto& details = out.entry.place_details_request();
  EXPECT_EQ(details.query(), s.display_text());
  EXPECT_EQ(details.feature_id(), "0x0:0xabc");
  const carmo_tarvex::directions::WaypointQuery& waypoint = out.entry.waypoint_query();
  EXPECT_EQ(waypoint.query(), s.display_text());
  EXPECT_EQ(waypoint.feature_id(), "0x0:0xabc");
  EXPECT_EQ(waypoint.lat_lng().lat_degrees(), 48.2104);
  EXPECT_EQ(waypoint.lat_lng().lng_degrees(), 16.3655);
  // The café has no alias, so directions get no mark.
  EXPECT_FALSE(waypoint.has_entity_kind());

  ASSERT_TRUE(out.has_place);
  EXPECT_EQ(out.place_result.place.title(), "Caf\xC3\xA9 Central");
  // The attached result repeats the score of the saved place.
  EXPECT_EQ(out.place_result.score, 1.25);
  EXPECT_EQ(out.place_result.debug_data->text(), "cached_Caf\xC3\xA9 Central");
}

TEST_F(CachedPlacesResultFormatterTest, NoMatchedLengthNoHighlight) {
  const CachedPlaceProto place = Cafe();
  const SuggestResult out = Suggestion(Cached(&place, 0), false);
  // A length of 0 must not even create the enclosing message.
  EXPECT_FALSE(out.entry.suggestion().has_extra_formatting_info());
  // The formatter never allocates debug records of its own, neither for the suggestion nor for the
  // attached place.
  EXPECT_EQ(out.debug_data, nullptr);
  EXPECT_EQ(out.place_result.debug_data, nullptr);
}

TEST_F(CachedPlacesResultFormatterTest, WithoutFeatureIdNoIdAndNoActions) {
  CachedPlaceProto place = Cafe();
  // Everything else stays as in the café, so whatever is absent below is absent because of the id.
  place.clear_feature_id();
  const SuggestResult out = Suggestion(Cached(&place, 3), true);
  EXPECT_FALSE(out.entry.suggestion().display_text_terms(0).has_feature_id());
  // Both requests depend on the id and disappear together, while the suggestion itself is still
  // made.
  EXPECT_FALSE(out.entry.has_place_details_request());
  EXPECT_FALSE(out.entry.has_waypoint_query());
  EXPECT_FALSE(out.debug_data->has_feature_id());
  EXPECT_FALSE(out.place_result.place.has_feature_id());

  vzd::TarvexPlaceProto details;
  ASSERT_TRUE(formatter_.FormatPlaceDetails(Cached(&place), &details).ok());
  EXPECT_FALSE(details.has_feature_id());
  // A waypoint carries the id text of the id 0 all the same.
  WaypointResponseProto_Place waypoint;
  ASSERT_TRUE(formatter_.FormatWaypoint(Cached(&place), "de", "AT", &waypoint).ok());
  EXPECT_EQ(waypoint.place_id(), "0x0:0x0");
}

TEST_F(CachedPlacesResultFormatterTest, HomeAndWorkWaypointQueriesAreMarked) {
  // Types 0 and 1 map to marks 1 and 2. Types 2 and 3 are aliases without a mark, and the last row
  // has no alias at all.
  struct Case {
    int alias;        // -1: none
    int entity_kind;  // -1: unset
  } cases[] = {{0, 1}, {1, 2}, {2, -1}, {3, -1}, {-1, -1}};
  for (const Case& c : cases) {
    CachedPlaceProto place = Cafe();
    if (c.alias >= 0) place.set_alias_type(c.alias);
    const SuggestResult out = Suggestion(Cached(&place), false);
    const carmo_tarvex::directions::WaypointQuery& waypoint = out.entry.waypoint_query();
    // Presence is compared first, so that an unset mark is not mistaken for one with a default
    // value.
    EXPECT_EQ(waypoint.has_entity_kind(), c.entity_kind >= 0) << c.alias;
    if (c.entity_kind >= 0) {
      EXPECT_EQ(waypoint.entity_kind(), c.entity_kind) << c.alias;
    }
    // The alias type is passed on for every alias, including those that get no mark.
    EXPECT_EQ(out.entry.suggestion().has_value_18(), c.alias >= 0) << c.alias;
    if (c.alias >= 0) {
      EXPECT_EQ(out.entry.suggestion().value_18(), c.alias);
    }
  }
}

TEST_F(CachedPlacesResultFormatterTest, APlaceCarriesTheSavedFields) {
  CachedPlaceProto place = Cafe();
  place.set_extra_flag(true);
  // Type 3 is the one whose name is copied into the alias.
  place.set_alias_type(3);
  SearchResult out;
  out.debug_data = std::make_unique<PlaceDebugDataProto>();
  ASSERT_TRUE(formatter_.FormatSearchResult(Cached(&place), "de", "AT", &out).ok());
  const vzd::TarvexPlaceProto& p = out.place;
  EXPECT_EQ(p.location().lat_degrees(), 48.2104);
  EXPECT_EQ(p.location().lng_degrees(), 16.3655);
  EXPECT_EQ(p.title(), "Caf\xC3\xA9 Central");
  EXPECT_EQ(p.map_label().title(), "Caf\xC3\xA9 Central");
  EXPECT_EQ(Lines(p.address_lines()), (std::vector<std::string>{"Herrengasse 14", "1010 Wien"}));
  EXPECT_EQ(p.feature_id(), "0x0:0xabc");
  EXPECT_EQ(p.address(), "Herrengasse 14 1010 Wien");
  EXPECT_EQ(p.name_and_address(), "Caf\xC3\xA9 Central Herrengasse 14 1010 Wien");
  EXPECT_TRUE(p.personal_signals().flag_1());
  const carmo_tarvex::Alias& alias = p.alias_location_interpretation().alias();
  EXPECT_EQ(alias.name(), "Caf\xC3\xA9 Central");
  EXPECT_EQ(alias.alias_id().kind(), 3);
  // The saved extra number 77, written as decimal text.
  EXPECT_EQ(alias.alias_id().id(), "77");
  EXPECT_TRUE(p.flag_16());
  EXPECT_TRUE(p.flag_39());
  EXPECT_EQ(p.kind_49(), 2);
  // Without a twin the business details are the empty ones.
  EXPECT_FALSE(p.has_establishment_info());
  EXPECT_FALSE(p.has_flag_75());

  EXPECT_EQ(out.score, 1.25);
  // The rectangles are compared exactly, so the expected point is converted with the same factor
  // and not rounded.
  const SpherixLatLng at(48.2104 * kRadiansPerDegree, 16.3655 * kRadiansPerDegree);
  EXPECT_EQ(out.bounds, SpherixLatLngRect::FromPoint(at));
  EXPECT_EQ(out.debug_data->feature_id(), "0x0:0xabc");
  EXPECT_EQ(out.debug_data->score(), 1.25);
  EXPECT_EQ(out.debug_data->text(), "cached_Caf\xC3\xA9 Central");
}

TEST_F(CachedPlacesResultFormatterTest, APlaceWithoutAddressOrAliasDetails) {
  // No id, address or extra number is set, which leads the formatter through its fallbacks.
  CachedPlaceProto place;
  place.set_name("Gym");
  place.set_alias_type(2);
  vzd::TarvexPlaceProto p;
  ASSERT_TRUE(formatter_.FormatPlaceDetails(Cached(&place), &p).ok());
  // The name fills the address and also stands alone in the joint text, with no blank after it.
  EXPECT_EQ(p.address(), "Gym");
  EXPECT_EQ(p.name_and_address(), "Gym");
  EXPECT_EQ(p.address_lines_size(), 0);
  EXPECT_FALSE(p.has_personal_signals());
  const carmo_tarvex::Alias& alias = p.alias_location_interpretation().alias();
  EXPECT_FALSE(alias.has_name());  // only kind 3 names its alias
  EXPECT_EQ(alias.alias_id().kind(), 2);
  // The extra number was never set and still yields an id text, that of zero.
  EXPECT_EQ(alias.alias_id().id(), "0");
  place.clear_alias_type();
  // The formatter only adds to the record, so the alias from the first call would otherwise still
  // be there.
  p.Clear();
  ASSERT_TRUE(formatter_.FormatPlaceDetails(Cached(&place), &p).ok());
  EXPECT_FALSE(p.has_alias_location_interpretation());
}

TEST_F(CachedPlacesResultFormatterTest, TheTwinGivesTypeDetailsAndAccessPoints) {
  const CachedPlaceProto place = Cafe();
  // Held as a non-const pointer, so the test can change the feature between calls; the formatter
  // sees it through a shared pointer to const.
  auto twin = std::make_shared<FakeFeature>();
  twin->type = 0xD4;  // family 212
  twin->details.rating = 4.5f;
  twin->details.count = 12;
  // The first point has one kind and the second has none, which makes their order visible in the
  // waypoint.
  twin->access_points = {{0.1, 0.2, {1}}, {0.3, 0.4, {}}};
  vzd::TarvexPlaceProto p;
  ASSERT_TRUE(formatter_.FormatPlaceDetails(Cached(&place, 0, twin), &p).ok());
  // A type in family 212 suppresses the flag, and the rating below shows that the rest of the
  // feature was still used.
  EXPECT_FALSE(p.has_flag_39());
  EXPECT_EQ(p.establishment_info().rating().value(), 4.5f);
  EXPECT_EQ(p.establishment_info().rating().value_9(), 12);
  EXPECT_TRUE(p.flag_75());
  twin->type = 0xD5;  // not below 212
  // Starts from an empty record, since address lines and other repeated fields are appended.
  p.Clear();
  ASSERT_TRUE(formatter_.FormatPlaceDetails(Cached(&place, 0, twin), &p).ok());
  EXPECT_TRUE(p.flag_39());

  WaypointResponseProto_Place waypoint;
  ASSERT_TRUE(formatter_.FormatWaypoint(Cached(&place, 0, twin), "de", "AT", &waypoint).ok());
  ASSERT_EQ(waypoint.access_points_size(), 2);
  EXPECT_EQ(waypoint.access_points(0).kind_size(), 1);
  EXPECT_EQ(waypoint.access_points(1).kind_size(), 0);
}

TEST_F(CachedPlacesResultFormatterTest, UnreadableTwinDetailsFail) {
  const CachedPlaceProto place = Cafe();
  auto twin = std::make_shared<FakeFeature>();
  // The details cannot be parsed, so FillPlace fails in its last step, and its callers hand that
  // status on unchanged.
  twin->details.data = "\xFF";  // not a schedule
  SearchResult search;
  common::Status status = formatter_.FormatSearchResult(Cached(&place, 0, twin), "de", "AT", &search);
  EXPECT_EQ(status.code(), common::kUnknown);
  SuggestResult suggestion;
  // The suggestion fails through the search result it attaches, so the same code is expected.
  status = formatter_.FormatSuggestion(Cached(&place, 0, twin), "de", "AT", &suggestion);
  EXPECT_EQ(status.code(), common::kUnknown);
  // The error comes before the actions are written.
  EXPECT_FALSE(suggestion.entry.has_place_details_request());
}

TEST_F(CachedPlacesResultFormatterTest, AWaypointCarriesTheTitleAndTheTexts) {
  CachedPlaceProto place = Cafe();
  // Set next to the two address lines so that the test can tell which source each text uses.
  place.set_formatted_address("Herrengasse 14, Wien");
  WaypointResponseProto_Place waypoint;
  ASSERT_TRUE(formatter_.FormatWaypoint(Cached(&place), "de", "AT", &waypoint).ok());
  EXPECT_EQ(Lines(waypoint.address_lines()), (std::vector<std::string>{"Herrengasse 14", "1010 Wien"}));
  // The description is the title and takes the one-line address, while the full text further down
  // keeps to the joined lines.
  EXPECT_EQ(waypoint.description(), "Caf\xC3\xA9 Central Herrengasse 14, Wien");
  EXPECT_EQ(waypoint.place_id(), "0x0:0xabc");
  EXPECT_EQ(waypoint.position().lat_degrees(), 48.2104);
  EXPECT_EQ(waypoint.position().lng_degrees(), 16.3655);
  EXPECT_EQ(waypoint.name(), "Caf\xC3\xA9 Central");
  EXPECT_EQ(waypoint.full_text(), "Caf\xC3\xA9 Central Herrengasse 14 1010 Wien");
  // Without an index feature the list of access points is empty.
  EXPECT_EQ(waypoint.access_points_size(), 0);
  // The suggestion's third text is the one-line address too.
  const SuggestResult out = Suggestion(Cached(&place), false);
  EXPECT_EQ(out.entry.suggestion().tertiary_text(), "Herrengasse 14, Wien");
  // Both sources of the third text have to go, because either one alone would fill it.
  place.clear_formatted_address();
  place.clear_address_lines();
  // The helper wraps the place anew on each call, so the fields cleared just above take effect
  // here.
  EXPECT_FALSE(Suggestion(Cached(&place), false).entry.suggestion().has_tertiary_text());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
