/*
 * Runs ResponseBuilderImpl over in-memory sequences and checks the messages it writes, the status
 * it returns and what it leaves in the sequence. The helpers build results whose ids and texts
 * show their position and origin, so an assertion on strings also proves order and source.
 * VectorSequence provides switches for a failed end (`ok_`) and for lending (`lends_`), and
 * RecordingCameraGenerator exposes the rectangles and camera it was given. Where a test loops over
 * cases or modes, the sequence is built afresh in each pass, because a builder advances it and may
 * empty its elements.
 */
#include "offline/search/format/response_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offline/search/format/testing/vector_sequence.h"
#include "shared/viewport/testing/recording_camera_generator.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using carmo_shared::viewport::RecordingCameraGenerator;
using SearchResults = VectorSequence<common::StatusOr<SearchResult>>;
using SuggestResults = VectorSequence<common::StatusOr<SuggestResult>>;
using Waypoints = VectorSequence<common::StatusOr<WaypointResponseProto_Place>>;

// Uses a code other than the builder's own kUnknown, so a test can tell a copied element error
// from a failed end of sequence.
common::Status Broken() { return common::Status(common::kDataLoss, 0); }

// The debug record gets the prefix "debug ", which keeps it distinguishable from the place itself.
// Without `with_debug` the pointer stays null, the case in which the builder logs nothing.
SearchResult Place(const std::string& id, bool with_debug = false) {
  SearchResult result;
  result.place.set_feature_id(id);
  // Every place gets the same one-point rectangle, so tests count the rectangles passed on and do
  // not compare them.
  result.bounds = SpherixLatLngRect::FromPoint(SpherixLatLng(0.1, 0.2));
  if (with_debug) {
    result.debug_data.reset(new PlaceDebugDataProto());
    result.debug_data->set_feature_id("debug " + id);
  }
  return result;
}

// Ids run from "r0" to "r" plus count - 1, so the first id in a response shows how many results
// were skipped.
SearchResults Places(int count) {
  SearchResults results;
  for (int i = 0; i < count; ++i) results.Add(Place("r" + std::to_string(i), true));
  return results;
}

std::vector<std::string> Ids(const vzd::TarvexSearchResponseProto& response) {
  std::vector<std::string> ids;
  for (const vzd::TarvexPlaceProto& place : response.places()) ids.push_back(place.feature_id());
  return ids;
}

// The suggestion always has its own debug record, and an attached place has a second one. If the
// place's record reached the log, the record count would show it.
SuggestResult Suggestion(const std::string& text, bool with_place) {
  SuggestResult result;
  result.entry.mutable_suggestion()->set_display_text(text);
  result.debug_data.reset(new PlaceDebugDataProto());
  result.debug_data->set_text(text);
  if (with_place) {
    result.has_place = true;
    result.place_result = Place("place of " + text, true);
  }
  return result;
}

// Each row gives the number of results, the offset and the limit, then the expected page. For {3,
// 2, 10} the builder skips r0 and r1 and returns r2: nothing follows, but the offset means another
// page exists, and one place after skipped ones is enough for kind_15. For {5, 10, 10} skipping
// uses up the sequence, so the page is empty and only other_pages is true.
TEST(ResponseBuilderTest, SearchPagesAndFlags) {
  const struct {
    int available, offset, max;
    std::vector<std::string> ids;
    bool more, other_pages, several;
  } cases[] = {
      {5, 10, 10, {}, false, true, false},
      {1, 0, 10, {"r0"}, false, false, false},
      {2, 0, 10, {"r0", "r1"}, false, false, true},
      {5, 0, 3, {"r0", "r1", "r2"}, true, true, true},
      {3, 2, 10, {"r2"}, false, true, true},
      {0, 0, 10, {}, false, false, false},
  };
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.available) + "/" + std::to_string(c.offset);
    RecordingCameraGenerator camera;
    ResponseBuilderImpl builder(&camera);
    SearchResults results = Places(c.available);
    vzd::TarvexSearchRequestProto request;
    request.set_result_offset(c.offset);
    request.set_max_results(c.max);
    vzd::TarvexSearchResponseProto response;
    ASSERT_TRUE(builder.BuildSearchResponse(request, &results, &response, nullptr).ok()) << label;
    EXPECT_EQ(Ids(response), c.ids) << label;
    // Presence is checked apart from the value, since an unset flag would also read as false.
    EXPECT_TRUE(response.has_has_more_results()) << label;
    EXPECT_EQ(response.has_more_results(), c.more) << label;
    EXPECT_EQ(response.has_other_pages(), c.other_pages) << label;
    // kind_15 is left unset when the condition fails, so its presence carries the answer and its
    // value is checked only when set.
    EXPECT_EQ(response.has_kind_15(), c.several) << label;
    if (c.several) {
      EXPECT_EQ(static_cast<int>(response.kind_15()), 1) << label;
    }
    // No place, no camera.
    EXPECT_EQ(response.has_camera(), !c.ids.empty()) << label;
    // One call frames the whole page; a call per place would give 3 in the {5, 0, 3} case.
    EXPECT_EQ(camera.calls_, c.ids.empty() ? 0 : 1) << label;
  }
}

TEST(ResponseBuilderTest, SearchFramesThePlacesFromTheRequestCamera) {
  RecordingCameraGenerator camera;
  ResponseBuilderImpl builder(&camera);
  SearchResults results = Places(3);
  vzd::TarvexSearchRequestProto request;
  // Setting one nested field is enough to make has_camera() true, which is what makes the builder
  // pass the camera on.
  request.mutable_camera()->mutable_location()->set_lat_degrees(7);
  vzd::TarvexSearchResponseProto response;
  DebugDataProto debug_log;
  ASSERT_TRUE(builder.BuildSearchResponse(request, &results, &response, &debug_log).ok());
  // The request sets no altitude, so 123 can only come from the generator's camera.
  EXPECT_EQ(response.camera().location().altitude_meters(), 123);
  // One rectangle per returned place, all handed over in the same call.
  EXPECT_EQ(camera.viewports_.size(), 3u);
  ASSERT_NE(camera.current_, nullptr);
  EXPECT_EQ(camera.current_->location().lat_degrees(), 7);
  ASSERT_EQ(debug_log.place_size(), 3);
  // The last record is checked to show that the log follows the order of the places.
  EXPECT_EQ(debug_log.place(2).feature_id(), "debug r2");

  // Without a request camera the generator gets none.
  SearchResults again = Places(1);
  // The same builder serves a second request, so this also shows that the first request's camera
  // is not carried over.
  vzd::TarvexSearchResponseProto second;
  ASSERT_TRUE(builder.BuildSearchResponse(vzd::TarvexSearchRequestProto(), &again, &second, nullptr).ok());
  EXPECT_EQ(camera.current_, nullptr);
}

// The good place after the error must not appear: the builder stops at the error and does not skip
// over it.
TEST(ResponseBuilderTest, SearchErrorKeepsThePlacesBeforeIt) {
  RecordingCameraGenerator camera;
  ResponseBuilderImpl builder(&camera);
  SearchResults results;
  results.Add(Place("a"));
  results.Add(Broken());
  results.Add(Place("b"));
  vzd::TarvexSearchResponseProto response;
  // The default request has to allow more than one place, or the builder would stop at the limit
  // before it met the error.
  EXPECT_EQ(builder.BuildSearchResponse(vzd::TarvexSearchRequestProto(), &results, &response, nullptr).code(),
            common::kDataLoss);
  EXPECT_EQ(Ids(response), std::vector<std::string>{"a"});
}

// Here the elements are good and only the end is bad. The search still reads its one place before
// it fails, while the suggestions are empty and fail at the first Done() check.
TEST(ResponseBuilderTest, SequenceEndingOnDamagedDataFails) {
  RecordingCameraGenerator camera;
  ResponseBuilderImpl builder(&camera);
  SearchResults results = Places(1);
  results.ok_ = false;
  vzd::TarvexSearchResponseProto response;
  EXPECT_EQ(builder.BuildSearchResponse(vzd::TarvexSearchRequestProto(), &results, &response, nullptr).code(), 2);
  SuggestResults suggestions;
  suggestions.ok_ = false;
  vzd::TarvexSuggestResponseProto suggest_response;
  // The limit of 5 matters: the end of the sequence is examined only while entries are still
  // wanted.
  EXPECT_EQ(builder.BuildSuggestResponse(vzd::TarvexSuggestRequestProto(), 5, &suggestions, &suggest_response,
                                         nullptr)
                .code(),
            2);
}

// The error must leave neither a blank third entry nor a third debug record, which holds because
// the builder checks the status before it adds anything.
TEST(ResponseBuilderTest, SuggestionErrorKeepsTheEntriesBeforeIt) {
  RecordingCameraGenerator camera;
  ResponseBuilderImpl builder(&camera);
  SuggestResults suggestions;
  suggestions.Add(Suggestion("one", false));
  suggestions.Add(Suggestion("two", false));
  suggestions.Add(Broken());
  suggestions.Add(Suggestion("four", false));
  vzd::TarvexSuggestResponseProto response;
  DebugDataProto debug_log;
  EXPECT_EQ(builder.BuildSuggestResponse(vzd::TarvexSuggestRequestProto(), 10, &suggestions, &response, &debug_log)
                .code(),
            common::kDataLoss);
  const vzd::SuggestionContentsProto& contents = response.suggestion_contents();
  ASSERT_EQ(contents.suggestion_entries_size(), 2);
  EXPECT_EQ(contents.suggestion_entries(0).suggestion().display_text(), "one");
  EXPECT_EQ(contents.suggestion_entries(1).suggestion().display_text(), "two");
  ASSERT_EQ(debug_log.place_size(), 2);
  EXPECT_EQ(debug_log.place(1).text(), "two");
}

// Limits 0 and 1 leave the sequence at position 0, and limit 2 leaves it at 1, on the last entry
// taken. Limit 3 exceeds the two suggestions, so the builder has to step to position 2 to find the
// end.
TEST(ResponseBuilderTest, SuggestionCountLimit) {
  for (int32_t max_entries : {0, 1, 2, 3}) {
    RecordingCameraGenerator camera;
    ResponseBuilderImpl builder(&camera);
    SuggestResults suggestions;
    suggestions.Add(Suggestion("one", false));
    suggestions.Add(Suggestion("two", false));
    vzd::TarvexSuggestResponseProto response;
    ASSERT_TRUE(
        builder.BuildSuggestResponse(vzd::TarvexSuggestRequestProto(), max_entries, &suggestions, &response, nullptr)
            .ok());
    // The contents exist even when they hold nothing.
    EXPECT_TRUE(response.has_suggestion_contents()) << max_entries;
    EXPECT_EQ(response.suggestion_contents().suggestion_entries_size(), std::min(max_entries, 2)) << max_entries;
    // Never moved past the last entry it took.
    EXPECT_EQ(suggestions.position(), static_cast<size_t>(std::min(std::max(max_entries - 1, 0), 2))) << max_entries;
  }
}

// Only the first suggestion has a place, so the one recorded rectangle and the missing
// search_response on the second entry show that the place is handled per entry.
TEST(ResponseBuilderTest, SuggestionWithAPlaceCarriesAOnePlaceSearch) {
  RecordingCameraGenerator camera;
  ResponseBuilderImpl builder(&camera);
  SuggestResults suggestions;
  suggestions.Add(Suggestion("cafe", true));
  suggestions.Add(Suggestion("street", false));
  vzd::TarvexSuggestRequestProto request;
  request.mutable_camera()->mutable_location()->set_lat_degrees(3);
  vzd::TarvexSuggestResponseProto response;
  DebugDataProto debug_log;
  ASSERT_TRUE(builder.BuildSuggestResponse(request, 5, &suggestions, &response, &debug_log).ok());
  const vzd::SuggestionContentsProto& contents = response.suggestion_contents();
  ASSERT_EQ(contents.suggestion_entries_size(), 2);
  const vzd::SuggestionEntryProto& with_place = contents.suggestion_entries(0);
  ASSERT_TRUE(with_place.has_search_response());
  EXPECT_EQ(Ids(with_place.search_response()), std::vector<std::string>{"place of cafe"});
  EXPECT_EQ(with_place.search_response().camera().location().altitude_meters(), 123);
  // The nested search holds its single place in full, so both flags are present and false instead
  // of being left out.
  EXPECT_TRUE(with_place.search_response().has_has_more_results());
  EXPECT_FALSE(with_place.search_response().has_more_results());
  EXPECT_TRUE(with_place.search_response().has_has_other_pages());
  EXPECT_FALSE(with_place.search_response().has_other_pages());
  EXPECT_EQ(camera.viewports_.size(), 1u);
  ASSERT_NE(camera.current_, nullptr);
  EXPECT_EQ(camera.current_->location().lat_degrees(), 3);
  EXPECT_FALSE(contents.suggestion_entries(1).has_search_response());
  // Only the suggestions' own debug records, not their places'.
  ASSERT_EQ(debug_log.place_size(), 2);
  EXPECT_EQ(debug_log.place(0).text(), "cafe");
}

// A sequence that lends its results gives up the messages of those shown;
// the response and the debug log are the same as from one that does not.
TEST(ResponseBuilderTest, LentSearchResultsAreTakenOver) {
  RecordingCameraGenerator camera;
  ResponseBuilderImpl builder(&camera);
  vzd::TarvexSearchRequestProto request;
  // A limit of 2 over three results leaves r2 unshown, and it must stay intact even when the
  // sequence lends.
  request.set_max_results(2);
  // Indexed by `lends`: slot 0 holds the output made by copying, slot 1 the output made by moving.
  std::string bytes[2];
  std::string debug_bytes[2];
  for (bool lends : {false, true}) {
    // Built anew in each pass, because the lending pass empties the results it shows.
    SearchResults results = Places(3);
    results.lends_ = lends;
    vzd::TarvexSearchResponseProto response;
    DebugDataProto debug_log;
    ASSERT_TRUE(builder.BuildSearchResponse(request, &results, &response, &debug_log).ok());
    EXPECT_EQ(Ids(response), (std::vector<std::string>{"r0", "r1"}));
    bytes[lends] = response.SerializeAsString();
    debug_bytes[lends] = debug_log.SerializeAsString();
    for (int i = 0; i < 3; ++i) {
      const SearchResult& left = *results.items()[i];
      // With lending, r0 and r1 lose their ids and r2 keeps its own. Without it all three stay
      // whole. The check relies on a moved-from message no longer holding its id.
      const bool taken = lends && i < 2;
      EXPECT_EQ(left.place.feature_id().empty(), taken) << i;
      EXPECT_EQ(left.debug_data->feature_id().empty(), taken) << i;
    }
  }
  // Equal bytes show that moving changes nothing a reader of the response could notice.
  EXPECT_EQ(bytes[0], bytes[1]);
  EXPECT_EQ(debug_bytes[0], debug_bytes[1]);
}

// Lending has to reach the nested place too: the entry, its debug record and the place's message
// are moved separately, so each is checked on its own.
TEST(ResponseBuilderTest, LentSuggestionsAreTakenOver) {
  RecordingCameraGenerator camera;
  ResponseBuilderImpl builder(&camera);
  std::string bytes[2];
  std::string debug_bytes[2];
  for (bool lends : {false, true}) {
    SuggestResults suggestions;
    suggestions.Add(Suggestion("cafe", true));
    suggestions.Add(Suggestion("street", false));
    suggestions.lends_ = lends;
    vzd::TarvexSuggestResponseProto response;
    DebugDataProto debug_log;
    ASSERT_TRUE(builder.BuildSuggestResponse(vzd::TarvexSuggestRequestProto(), 5, &suggestions, &response, &debug_log)
                    .ok());
    ASSERT_EQ(response.suggestion_contents().suggestion_entries_size(), 2);
    EXPECT_EQ(Ids(response.suggestion_contents().suggestion_entries(0).search_response()),
              std::vector<std::string>{"place of cafe"});
    bytes[lends] = response.SerializeAsString();
    debug_bytes[lends] = debug_log.SerializeAsString();
    const SuggestResult& cafe = *suggestions.items()[0];
    EXPECT_EQ(cafe.entry.suggestion().display_text().empty(), lends);
    EXPECT_EQ(cafe.debug_data->text().empty(), lends);
    EXPECT_EQ(cafe.place_result.place.feature_id().empty(), lends);
    // A place's own debug record is not in the log, so it stays.
    EXPECT_EQ(cafe.place_result.debug_data->feature_id(), "debug place of cafe");
  }
  EXPECT_EQ(bytes[0], bytes[1]);
  EXPECT_EQ(debug_bytes[0], debug_bytes[1]);
}

// "r" is a prefix of every id and "R1" differs only in case, so both would match under a looser
// comparison. Finding nothing is still OK and shows only as a missing place.
TEST(ResponseBuilderTest, PlaceDetailsByIdText) {
  RecordingCameraGenerator camera;
  ResponseBuilderImpl builder(&camera);
  const struct {
    const char* id;
    bool found;
  } cases[] = {{"r1", true}, {"r", false}, {"R1", false}};
  for (const auto& c : cases) {
    SearchResults results = Places(3);
    vzd::TarvexPlaceDetailsResponseProto response;
    ASSERT_TRUE(builder.BuildPlaceDetailsResponse(&results, c.id, &response).ok()) << c.id;
    EXPECT_EQ(response.has_place(), c.found) << c.id;
    if (c.found) {
      EXPECT_EQ(response.place().feature_id(), c.id);
    }
  }
  // The error stands before the matching place, so the lookup must report it and never reach "r1".
  SearchResults broken;
  broken.Add(Broken());
  broken.Add(Place("r1"));
  vzd::TarvexPlaceDetailsResponseProto response;
  EXPECT_EQ(builder.BuildPlaceDetailsResponse(&broken, "r1", &response).code(), common::kDataLoss);
  EXPECT_FALSE(response.has_place());
}

// An empty id takes places up to the limit, so 2 of the three gives w0 and w1, and 0 gives none. A
// given id yields at most its one place, and the unknown "w9" gives an empty response with an OK
// status.
TEST(ResponseBuilderTest, WaypointsAllOrById) {
  const struct {
    int32_t max_places;
    const char* id;
    std::vector<std::string> ids;
  } cases[] = {
      {10, "", {"w0", "w1", "w2"}}, {2, "", {"w0", "w1"}}, {0, "", {}},
      {10, "w1", {"w1"}},           {10, "w9", {}},
  };
  for (const auto& c : cases) {
    RecordingCameraGenerator camera;
    ResponseBuilderImpl builder(&camera);
    Waypoints places;
    for (int i = 0; i < 3; ++i) {
      WaypointResponseProto_Place place;
      place.set_place_id("w" + std::to_string(i));
      places.Add(place);
    }
    WaypointResponseProto response;
    ASSERT_TRUE(builder.BuildWaypointResponse(c.max_places, &places, c.id, &response).ok()) << c.id;
    std::vector<std::string> ids;
    for (const WaypointResponseProto_Place& place : response.places()) ids.push_back(place.place_id());
    EXPECT_EQ(ids, c.ids) << c.max_places << " " << c.id;
  }
  RecordingCameraGenerator camera;
  ResponseBuilderImpl builder(&camera);
  Waypoints broken;
  broken.Add(Broken());
  WaypointResponseProto response;
  // A limit above zero is needed here, since with 0 the broken element would not be read.
  EXPECT_EQ(builder.BuildWaypointResponse(5, &broken, "", &response).code(), common::kDataLoss);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
