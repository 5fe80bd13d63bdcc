/*
 * Exercises the field helpers one at a time: each test builds a fake feature, a match or place
 * data by hand, calls one helper and reads back the proto it filled. Points go in as radians and
 * are expected back as degrees or as integer millionths of a degree. The matches come from
 * MatchOf, whose primary index decides which term the helpers take the location from. Many cases
 * check field presence apart from field value, because an unset field and a zero or false one mean
 * different things to a reader of the proto.
 */
#include "offline/search/format/result_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/identifiers/timezones.h"
#include "offline/search/query/testing/fake_features.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Pi / 180. SpherixLatLng takes radians, so the display text test multiplies its degree values by
// this to get round numbers in the output.
constexpr double kRadiansPerDegree = 0.017453292519943295;

AssignmentTerm TermOfType(AssignmentTermType type) {
  AssignmentTerm term = AssignmentTerm::Plain(type);
  return term;
}

// Builds a match whose terms stand in the order given. `primary` is stored unchecked, so
// MatchOf(1, {DOC}, 3) gives one term and an index past its end, which the out-of-range case
// relies on.
Assignment MatchOf(int32_t kind, std::vector<AssignmentTermType> types, int32_t primary = 0) {
  Assignment assignment;
  for (AssignmentTermType type : types) assignment.terms.push_back(TermOfType(type));
  assignment.result.kind = kind;
  assignment.primary_term = primary;
  return assignment;
}

// The type code is fixed at 9, which is what every written term is expected to carry in value_3. A
// feature id of 0 means the literal names no feature, and its term then has no feature id.
ResolvedAddressLiteral Literal(std::string text, bool matched, bool fully_matched, uint64_t feature_id) {
  ResolvedAddressLiteral literal;
  literal.text = std::move(text);
  literal.type_code = 9;
  literal.matched = matched;
  literal.fully_matched = fully_matched;
  literal.feature_id = feature_id;
  return literal;
}

// Ranges are half-open and count characters, not bytes. "12" is 0 to 2, the comma and space move
// on to 4, "Main St" ends at 11, the three-character dot separator moves on to 14 and the seven
// characters of the city end at 21. Counted in bytes, the city would run from 15 to 23.
TEST(SetQueryAndTerms, TextAndCharacterRanges) {
  FakeFeature street;
  street.center = SpherixLatLng(10 * kRadiansPerDegree, 20 * kRadiansPerDegree);
  // RANGE is the primary term, so the match's point is the range location set on the next line and
  // not the centre of the street.
  Assignment match = MatchOf(3, {RANGE, DOC});
  match.result.range.location = SpherixLatLng(1.5 * kRadiansPerDegree, -2.25 * kRadiansPerDegree);
  AddressLine line;
  line.emplace_back(Literal("12", true, true, 0));
  line.emplace_back(AddressTerm::Separator{", ", 1});
  line.emplace_back(Literal("Main St", true, false, 255));
  line.emplace_back(AddressTerm::Separator{" \xC2\xB7 ", 1});
  line.emplace_back(Literal("M\xC3\xBCnchen", false, false, 0));
  // Starts non-empty to show that the text is replaced, not appended to.
  std::string text = "old";
  vzd::SuggestionProto suggestion;
  ASSERT_TRUE(SetQueryAndTerms(&match, line, street, &text, suggestion.mutable_display_text_terms()).ok());
  EXPECT_EQ(text, "12, Main St \xC2\xB7 M\xC3\xBCnchen");
  ASSERT_EQ(suggestion.display_text_terms_size(), 3);
  // flag_5 follows `matched` and flag_6 follows `fully_matched`. A null feature_id expects the
  // field to be absent, and 255 is expected as "0x0:0xff".
  const struct {
    int32_t begin, end;
    const char* feature_id;
    bool flag_5, flag_6;
  } expected[] = {{0, 2, nullptr, true, true}, {4, 11, "0x0:0xff", true, false}, {14, 21, nullptr, false, false}};
  for (int i = 0; i < 3; ++i) {
    const vzd::Term& term = suggestion.display_text_terms(i);
    EXPECT_EQ(term.begin_position(), expected[i].begin) << i;
    EXPECT_EQ(term.end_position(), expected[i].end) << i;
    EXPECT_EQ(term.value_3(), 9) << i;
    EXPECT_EQ(term.has_feature_id(), expected[i].feature_id != nullptr) << i;
    if (expected[i].feature_id != nullptr) {
      EXPECT_EQ(term.feature_id(), expected[i].feature_id) << i;
    }
    // Presence is what counts here: a flag that does not apply is left unset instead of being
    // written as false. The map point goes only with a fully matched literal, so it shares the
    // flag_6 column.
    EXPECT_EQ(term.has_flag_5(), expected[i].flag_5) << i;
    EXPECT_EQ(term.has_flag_6(), expected[i].flag_6) << i;
    EXPECT_EQ(term.has_efficient_map_point(), expected[i].flag_6) << i;
  }
  // The interpolated house-number point, not the street's.
  EXPECT_EQ(suggestion.display_text_terms(0).efficient_map_point().latitude_e6(), 1500000);
  // Degrees times a million, so -2.25 becomes -2250000; the street's centre would have given
  // 20000000.
  EXPECT_EQ(suggestion.display_text_terms(0).efficient_map_point().longitude_e6(), -2250000);
}

// Covers the three outcomes: the feature's centre for no match or a DOC or CAT primary term, the
// resolved point for RANGE, and code 2 for the rest.
TEST(ResultLocation, ByPrimaryTerm) {
  FakeFeature place;
  place.center = SpherixLatLng(0.1, 0.2);
  const SpherixLatLng resolved(0.3, 0.4);
  EXPECT_EQ(ResultLocation(place, nullptr)->lat(), 0.1);
  for (AssignmentTermType type : {DOC, CAT}) {
    Assignment match = MatchOf(1, {type});
    // Set although it must be ignored: if the resolved point were taken for DOC or CAT, the
    // longitude would be 0.4 instead of 0.2.
    match.result.range.location = resolved;
    EXPECT_EQ(ResultLocation(place, &match)->lng(), 0.2) << type;
  }
  // Index 1 selects RANGE behind a DOC term, so the result depends on the primary term and not on
  // the first one.
  Assignment range = MatchOf(3, {DOC, RANGE}, 1);
  range.result.range.location = resolved;
  EXPECT_EQ(ResultLocation(place, &range)->lng(), 0.4);
  for (AssignmentTermType type : {REL_NUM, REGEXP, STOPWORD, REGEXP_SUB_PREMISE}) {
    Assignment match = MatchOf(1, {type});
    EXPECT_EQ(ResultLocation(place, &match).status().code(), 2) << type;
  }
  // One term but primary index 3: the index must be checked before the term is read.
  Assignment outside = MatchOf(1, {DOC}, 3);
  EXPECT_EQ(ResultLocation(place, &outside).status().code(), 2);
  // The line stays empty, yet the call must fail: the match's location is needed even when there
  // is no literal to attach it to.
  AddressLine line;
  std::string text;
  vzd::SuggestionProto suggestion;
  Assignment failing = MatchOf(1, {REL_NUM});
  EXPECT_EQ(SetQueryAndTerms(&failing, line, place, &text, suggestion.mutable_display_text_terms()).code(), 2);
}

TEST(ShouldAttachPlace, Cases) {
  const struct {
    int32_t kind;
    std::vector<AssignmentTermType> types;
    bool attach;
  } cases[] = {
      {1, {DOC, CAT}, true},
      {2, {DOC}, false},
      {3, {DOC}, false},
      {4, {DOC, REL_NUM, HIGH_PRECISION_POSTAL_CODE, REGEXP_POSTAL_CODE}, true},
      {1, {DOC, RANGE}, false},
      {1, {DOC, REGEXP}, false},
      {1, {DOC, REGEXP_PREMISE}, false},
      {1, {DOC, STOPWORD}, false},
      {5, {DOC, REGEXP_SUB_PREMISE}, false},
  };
  // Kinds 2 and 3 refuse a place even with DOC as the only term, while in the other refusing rows
  // the last term is the reason. The kind 4 row shows that REL_NUM and the two postal code types
  // do not block a place. The failure message prints the kind and the last term type.
  for (const auto& c : cases) {
    EXPECT_EQ(ShouldAttachPlace(MatchOf(c.kind, c.types)), c.attach) << c.kind << " " << c.types.back();
  }
}

// Three calls on one street: with a house-number match, with no match, and with a primary term
// that has no location.
TEST(FillPlaceIdentity, IdPositionAndFlags) {
  FakeFeature street;
  street.fprint = 255;
  street.type = 0x91;
  street.center = SpherixLatLng(0.5, 0.25);
  Assignment house = MatchOf(3, {RANGE});
  house.result.range.location = SpherixLatLng(0.125, -0.0625);
  vzd::TarvexPlaceProto place;
  ASSERT_TRUE(FillPlaceIdentity(street, &house, &place).ok());
  EXPECT_EQ(place.feature_id(), "0x0:0xff");
  // 57.29577951308232 is 180 / pi, so 0.125 radians is about 7.16 degrees. The street's own 0.5
  // would give about 28.65.
  EXPECT_DOUBLE_EQ(place.location().lat_degrees(), 0.125 * 57.29577951308232);
  EXPECT_DOUBLE_EQ(place.location().lng_degrees(), -0.0625 * 57.29577951308232);
  EXPECT_TRUE(place.flag_39());
  EXPECT_TRUE(place.flag_16());
  EXPECT_EQ(static_cast<int>(place.kind_49()), 2);

  street.type = 0xD4A;  // family 212
  vzd::TarvexPlaceProto plain;
  ASSERT_TRUE(FillPlaceIdentity(street, nullptr, &plain).ok());
  EXPECT_DOUBLE_EQ(plain.location().lat_degrees(), 0.5 * 57.29577951308232);
  // flag_39 is written even when it is false, so its presence and its value are checked
  // separately.
  EXPECT_TRUE(plain.has_flag_39());
  EXPECT_FALSE(plain.flag_39());

  // The id is written before the position is worked out, so a failed call leaves a place with an
  // id and no location.
  Assignment numbered = MatchOf(1, {REL_NUM});
  vzd::TarvexPlaceProto failed;
  EXPECT_EQ(FillPlaceIdentity(street, &numbered, &failed).code(), 2);
  EXPECT_EQ(failed.feature_id(), "0x0:0xff");
  EXPECT_FALSE(failed.has_location());
}

// A negative rating means no rating and a count of 0 means no count, but a rating of 0.0 is a real
// value and is kept. Either half alone is enough to create the rating message, with the other half
// left unset.
TEST(FillEstablishmentInfo, Rating) {
  const struct {
    float rating;
    uint32_t count;
    bool has_value;
    bool has_count;
  } cases[] = {{-1.0f, 0, false, false}, {0.0f, 0, true, false}, {-1.0f, 7, false, true}, {4.5f, 12, true, true}};
  for (const auto& c : cases) {
    PlacesheetDetails data;
    data.rating = c.rating;
    data.count = c.count;
    vzd::TarvexPlaceProto place;
    ASSERT_TRUE(FillEstablishmentInfo(data, &place).ok());
    // With neither half present, not even an empty establishment info may appear, and flag_75
    // stays unset.
    const bool any = c.has_value || c.has_count;
    EXPECT_EQ(place.has_establishment_info(), any) << c.rating << " " << c.count;
    EXPECT_EQ(place.establishment_info().has_rating(), any);
    EXPECT_EQ(place.establishment_info().rating().has_value(), c.has_value);
    if (c.has_value) {
      EXPECT_EQ(place.establishment_info().rating().value(), c.rating);
    }
    EXPECT_EQ(place.establishment_info().rating().has_value_9(), c.has_count);
    EXPECT_EQ(place.has_flag_75(), any);
  }
}

// One text feeds both the editorial summary and the map label, and the entries of `phones` fan out
// into three repeated fields.
TEST(FillEstablishmentInfo, ScheduleSummaryAndCategories) {
  PlacesheetDetails data;
  data.data = std::string("\xC0\x3E\x01", 3);  // a field the schedule does not know, kept as unknown
  data.details_code = 1;
  data.text = "Fresh bread";
  // The second entry lacks its middle value, so texts_19 gets one element while texts_1 and
  // texts_23 get two. An index into texts_19 therefore does not line up with the other two lists.
  data.phones = {{"Bakery", std::string("Organic"), "b1"}, {"Cafe", std::nullopt, "c2"}};
  vzd::TarvexPlaceProto place;
  ASSERT_TRUE(FillEstablishmentInfo(data, &place).ok());
  EXPECT_TRUE(place.establishment_info().has_time_schedule());
  // The details code is an index into the time zone table; the name is looked up in the same
  // table, so the test does not depend on its contents.
  EXPECT_EQ(place.time_zone(), i18n_identifiers::TimeZones::GetInstance().GetName(1));
  EXPECT_EQ(place.establishment_info().editorial_summaries().summary_quote().text(), "Fresh bread");
  EXPECT_EQ(place.map_label().summary(), "Fresh bread");
  ASSERT_EQ(place.establishment_info().texts_1_size(), 2);
  EXPECT_EQ(place.establishment_info().texts_1(1), "Cafe");
  ASSERT_EQ(place.establishment_info().texts_19_size(), 1);
  EXPECT_EQ(place.establishment_info().texts_19(0), "Organic");
  ASSERT_EQ(place.establishment_info().texts_23_size(), 2);
  EXPECT_EQ(place.establishment_info().texts_23(0), "b1");
  EXPECT_FALSE(place.has_flag_75());

  // The largest 32-bit code has no zone: the call still succeeds and just leaves the field out.
  data.details_code = 4294967295u;
  vzd::TarvexPlaceProto no_zone;
  ASSERT_TRUE(FillEstablishmentInfo(data, &no_zone).ok());
  EXPECT_FALSE(no_zone.has_time_zone());

  // This data does not parse as a schedule, which is an error, unlike the unknown field above.
  data.data = "\xFF";
  vzd::TarvexPlaceProto broken;
  EXPECT_EQ(FillEstablishmentInfo(data, &broken).code(), 2);
  EXPECT_FALSE(broken.has_time_zone());
}

// Same contract as for a place: the house-number point wins over the street's centre, and the id
// survives a failed position.
TEST(FillWaypointIdentity, IdAndPosition) {
  FakeFeature street;
  street.fprint = 0x1234;
  street.center = SpherixLatLng(0.5, 0.25);
  Assignment house = MatchOf(3, {RANGE});
  house.result.range.location = SpherixLatLng(0.125, -0.0625);
  WaypointResponseProto_Place waypoint;
  ASSERT_TRUE(FillWaypointIdentity(street, &house, &waypoint).ok());
  EXPECT_EQ(waypoint.place_id(), "0x0:0x1234");
  EXPECT_DOUBLE_EQ(waypoint.position().lat_degrees(), 0.125 * 57.29577951308232);
  EXPECT_DOUBLE_EQ(waypoint.position().lng_degrees(), -0.0625 * 57.29577951308232);
  Assignment numbered = MatchOf(1, {STOPWORD});
  WaypointResponseProto_Place failed;
  EXPECT_EQ(FillWaypointIdentity(street, &numbered, &failed).code(), 2);
  EXPECT_EQ(failed.place_id(), "0x0:0x1234");
  EXPECT_FALSE(failed.has_position());
}

// Modes 1 and 3 on the first point come out as 1 alone. The second point has only mode 2, so its
// kind list is empty, but the point itself is still emitted and the output keeps one entry per
// input.
TEST(FillAccessPoints, OnlyModeOnePassedOn) {
  std::vector<AccessPoint> points(2);
  points[0].lat = 0.01;
  points[0].lng = 0.02;
  points[0].flags = {1, 3};
  points[1].lat = -0.01;
  points[1].flags = {2};
  WaypointResponseProto_Place waypoint;
  FillAccessPoints(points, &waypoint);
  ASSERT_EQ(waypoint.access_points_size(), 2);
  EXPECT_DOUBLE_EQ(waypoint.access_points(0).location().lat_degrees(), 0.01 * 57.29577951308232);
  EXPECT_DOUBLE_EQ(waypoint.access_points(0).location().lng_degrees(), 0.02 * 57.29577951308232);
  ASSERT_EQ(waypoint.access_points(0).kind_size(), 1);
  EXPECT_EQ(static_cast<int>(waypoint.access_points(0).kind(0)), 1);
  EXPECT_DOUBLE_EQ(waypoint.access_points(1).location().lat_degrees(), -0.01 * 57.29577951308232);
  EXPECT_EQ(waypoint.access_points(1).kind_size(), 0);
}

// 0x12F lies under 0x12, which is 18, so both are reported as 9. Types 0x14 and 0x14A3 belong to
// family 20 and get value_19 of 129, while 0x91 keeps its own type and gets 12. The other three
// fields are the same for every row.
TEST(FillSuggestionKind, Fields) {
  const struct {
    uint32_t type_code;
    int32_t feature_type;
    int32_t value_19;
  } cases[] = {{0x12F, 9, 12}, {0x12, 9, 12}, {0x14, 20, 129}, {0x14A3, 0x14A3, 129}, {0x91, 0x91, 12}};
  for (const auto& c : cases) {
    FakeFeature feature;
    feature.type = c.type_code;
    vzd::SuggestionProto suggestion;
    FillSuggestionKind(feature, &suggestion);
    EXPECT_EQ(suggestion.feature_type(), c.feature_type) << c.type_code;
    EXPECT_EQ(static_cast<int>(suggestion.suggestion_kind()), 8);
    EXPECT_EQ(suggestion.value_19(), c.value_19) << c.type_code;
    EXPECT_EQ(static_cast<int>(suggestion.variant()), 2);
    EXPECT_EQ(suggestion.value_12(), 2);
  }
}

// Without a display text neither request may be created. With one, both carry the same text, id
// and point, the point being the feature's own since no match is passed in.
TEST(FillSuggestionActions, OnlyWithAText) {
  FakeFeature cafe;
  cafe.fprint = 0xabc;
  cafe.center = SpherixLatLng(0.25, 0.5);
  vzd::SuggestionEntryProto empty;
  FillSuggestionActions(cafe, &empty);
  EXPECT_FALSE(empty.has_place_details_request());
  EXPECT_FALSE(empty.has_waypoint_query());

  vzd::SuggestionEntryProto entry;
  entry.mutable_suggestion()->set_display_text("Cafe Central");
  FillSuggestionActions(cafe, &entry);
  EXPECT_EQ(entry.place_details_request().query(), "Cafe Central");
  EXPECT_EQ(entry.place_details_request().feature_id(), "0x0:0xabc");
  EXPECT_DOUBLE_EQ(entry.place_details_request().location().lat_degrees(), 0.25 * 57.29577951308232);
  EXPECT_DOUBLE_EQ(entry.place_details_request().location().lng_degrees(), 0.5 * 57.29577951308232);
  EXPECT_EQ(entry.waypoint_query().query(), "Cafe Central");
  EXPECT_EQ(entry.waypoint_query().feature_id(), "0x0:0xabc");
  EXPECT_DOUBLE_EQ(entry.waypoint_query().lat_lng().lat_degrees(), 0.25 * 57.29577951308232);
  EXPECT_DOUBLE_EQ(entry.waypoint_query().lat_lng().lng_degrees(), 0.5 * 57.29577951308232);
}

// The 7 added beforehand must stay in front: the marker 135 is appended to the list, while value_2
// is simply set.
TEST(FillSearchboxStats, AppendsTheOfflineMarker) {
  vzd::SuggestionEntryProto entry;
  entry.mutable_suggestion_info()->add_values_3(7);
  FillSearchboxStats(&entry);
  EXPECT_EQ(entry.suggestion_info().value_2(), 38u);
  ASSERT_EQ(entry.suggestion_info().values_3_size(), 2);
  EXPECT_EQ(entry.suggestion_info().values_3(0), 7u);
  EXPECT_EQ(entry.suggestion_info().values_3(1), 135u);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
