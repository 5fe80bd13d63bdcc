#include "offline/search/metadata/response_metadata.h"

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "ovra/strings/escaping.h"
#include "wireless/qestral/proto/click_tracking.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using carmo_tarvex::directions::Trip;
using carmo_tarvex::directions::WaypointResult;

// Seconds 1, microseconds 2, server value 3, process value 4; then 5.
const std::string kEventId = "AQAAAAIDBA:5";

std::string ParameterBytes(const std::string& parameter) {
  EXPECT_EQ(parameter.substr(0, 1), "0");
  std::string bytes;
  EXPECT_TRUE(ovra::DecodeWebSafeBase64(parameter.data() + 1,
                                        static_cast<int64_t>(parameter.size()) - 1, &bytes));
  return bytes;
}

// (index, kind) of a parameter.
std::pair<int32_t, int32_t> Decoded(const std::string& parameter) {
  logs::ClickTrackingCGI record;
  EXPECT_TRUE(record.ParseFromString(ParameterBytes(parameter))) << parameter;
  EXPECT_EQ(record.client_event_id().value_2(), 5) << parameter;
  return {record.position(), record.item_kind()};
}

using Expected = std::vector<std::pair<int32_t, int32_t>>;

TEST(ClickTrackingParameterTest, GoldenText) {
  // Worked out by hand: 6a 12 | 0a 0e | 08 c2 84 3d (1000002) | 15 03 00 00 0a
  // (server 3 with its top byte raised by 10) | 1d 04 00 00 00 | 10 05 (the
  // number after the colon) | 10 e4 80 01 (16484) | 08 01 (index 1).
  EXPECT_EQ(MakeClickTrackingParameter(kEventId, 1, kPlaceElement),
            "0ahIKDgjChD0VAwAACh0EAAAAEAUQ5IABCAE");
}

TEST(ClickTrackingParameterTest, FieldOrderAndMalformedEventIds) {
  struct Case {
    const char* event_id;
    int32_t index;
    int32_t element;
    std::string bytes;
  };
  const Case cases[] = {
      // The event id part empty, then the kind (even 0), then the index.
      {"AQAAAAIDBA:5:6", 2, kSuggestionElement, std::string("\x6a\x00\x10\x00\x08\x02", 6)},
      {"", 1, kStepElement, std::string("\x6a\x00\x10\xf6\x24\x08\x01", 7)},
      {"!!", 300, kTripElement, std::string("\x6a\x00\x10\xe5\x80\x01\x08\xac\x02", 9)},
      // A bad number keeps the decoded event id.
      {"AQAAAAIDBA:z", 3, kWaypointElement,
       std::string("\x6a\x10\x0a\x0e\x08\xc2\x84\x3d\x15\x03\x00\x00\x0a\x1d\x04\x00\x00\x00"
                   "\x10\xfd\xbc\x01\x08\x03",
                   24)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event_id);
    EXPECT_EQ(ParameterBytes(MakeClickTrackingParameter(c.event_id, c.index, c.element)), c.bytes);
  }
}

vzd::TarvexPlaceProto Place() { return vzd::TarvexPlaceProto(); }

// Two waypoint results (one with an alternative), one trip with two step
// groups of two and one steps.
vzd::directions::TarvexDirectionsResponseProto Directions() {
  vzd::directions::TarvexDirectionsResponseProto response;
  auto* d = response.mutable_directions_response()->mutable_directions();
  WaypointResult* first = d->add_waypoint_results();
  first->mutable_waypoint_location();
  first->add_waypoint_locations();
  d->add_waypoint_results()->mutable_waypoint_location();
  d->add_waypoint_results();  // no location: nothing to stamp
  Trip* trip = d->add_trips();
  auto* path = trip->add_paths();
  auto* group = path->add_step_groups();
  group->add_steps();
  group->add_steps();
  path->add_step_groups()->add_steps();
  return response;
}

Expected DirectionsParameters(const vzd::directions::TarvexDirectionsResponseProto& response) {
  Expected out;
  const auto& d = response.directions_response().directions();
  for (const WaypointResult& r : d.waypoint_results()) {
    if (r.has_waypoint_location()) out.push_back(Decoded(r.waypoint_location().text_16()));
    for (const auto& l : r.waypoint_locations()) out.push_back(Decoded(l.text_16()));
  }
  for (const Trip& t : d.trips()) {
    EXPECT_EQ(t.text_5(), kEventId);
    out.push_back(Decoded(t.text_6()));
    for (const auto& p : t.paths()) {
      for (const auto& g : p.step_groups()) {
        out.push_back(Decoded(g.text_5()));
        for (const auto& s : g.steps()) out.push_back(Decoded(s.text_6()));
      }
    }
  }
  return out;
}

TEST(ResponseMetadataTest, SearchNumbersPlacesThenItsDirections) {
  vzd::TarvexSearchResponseProto response;
  for (int i = 0; i < 3; ++i) *response.add_places() = Place();
  *response.mutable_directions_response() = Directions();
  AttachSearchMetadata(kEventId, &response);
  Expected places;
  for (const auto& p : response.places()) {
    EXPECT_EQ(p.click_tracking_info().event_id(), kEventId);
    places.push_back(Decoded(p.click_tracking_info().click_tracking_token()));
  }
  EXPECT_EQ(places, (Expected{{1, 16484}, {2, 16484}, {3, 16484}}));
  EXPECT_EQ(DirectionsParameters(response.directions_response()),
            (Expected{{4, 24189}, {5, 24189}, {6, 24189}, {7, 16485}, {8, 11244}, {9, 4726},
                      {10, 4726}, {11, 11244}, {12, 4726}}));
  EXPECT_FALSE(response.directions_response()
                   .directions_response()
                   .directions()
                   .waypoint_results(2)
                   .has_waypoint_location());
  EXPECT_EQ(response.directions_response().directions_response().event_id(), kEventId);
  EXPECT_EQ(response.event_id(), kEventId);
}

TEST(ResponseMetadataTest, PresentValuesAreKeptAndTakeNoIndex) {
  vzd::TarvexSearchResponseProto response;
  auto* kept = response.add_places()->mutable_click_tracking_info();
  kept->set_event_id("earlier");
  kept->set_click_tracking_token("kept");
  // Only the event id present: the parameter is still written.
  response.add_places()->mutable_click_tracking_info()->set_event_id("earlier");
  response.add_places();
  response.set_event_id("earlier");
  *response.mutable_directions_response() = Directions();
  auto* d = response.mutable_directions_response()->mutable_directions_response();
  d->set_event_id("earlier");
  d->mutable_directions()->mutable_waypoint_results(0)->mutable_waypoint_location()->set_text_16(
      "kept");
  d->mutable_directions()->mutable_trips(0)->set_text_6("kept");
  AttachSearchMetadata(kEventId, &response);
  EXPECT_EQ(response.places(0).click_tracking_info().click_tracking_token(), "kept");
  EXPECT_EQ(response.places(0).click_tracking_info().event_id(), "earlier");
  EXPECT_EQ(response.places(1).click_tracking_info().event_id(), "earlier");
  EXPECT_EQ(Decoded(response.places(1).click_tracking_info().click_tracking_token()),
            std::make_pair(1, 16484));
  EXPECT_EQ(Decoded(response.places(2).click_tracking_info().click_tracking_token()),
            std::make_pair(2, 16484));
  EXPECT_EQ(response.event_id(), "earlier");
  EXPECT_EQ(d->event_id(), "earlier");
  const auto& directions = d->directions();
  EXPECT_EQ(directions.waypoint_results(0).waypoint_location().text_16(), "kept");
  EXPECT_EQ(Decoded(directions.waypoint_results(0).waypoint_locations(0).text_16()),
            std::make_pair(3, 24189));
  EXPECT_EQ(directions.trips(0).text_6(), "kept");
  EXPECT_EQ(Decoded(directions.trips(0).paths(0).step_groups(0).text_5()),
            std::make_pair(5, 11244));
}

TEST(ResponseMetadataTest, SuggestEntriesInFieldOrder) {
  vzd::TarvexSuggestResponseProto response;
  auto* contents = response.mutable_suggestion_contents();
  auto* entry = contents->add_suggestion_entries();
  entry->add_suggestions()->set_display_text("ninth a");
  entry->add_suggestions()->set_display_text("ninth b");
  entry->mutable_search_response()->add_places();
  entry->mutable_search_request()->mutable_suggest_searchbox_stats();
  entry->mutable_suggestion()->set_display_text("first");
  auto* second = contents->add_suggestion_entries();
  second->mutable_search_request();  // no search-box statistics: none created
  second->add_suggestions();
  AttachSuggestMetadata(kEventId, &response);
  EXPECT_EQ(Decoded(entry->suggestion().click_tracking_token()), std::make_pair(1, 0));
  EXPECT_EQ(entry->suggestion().event_id(), kEventId);
  EXPECT_EQ(Decoded(entry->search_response().places(0).click_tracking_info().click_tracking_token()),
            std::make_pair(2, 16484));
  EXPECT_EQ(entry->search_response().event_id(), kEventId);
  EXPECT_EQ(entry->search_request().suggest_searchbox_stats().event_id(), kEventId);
  EXPECT_EQ(Decoded(entry->suggestions(0).click_tracking_token()), std::make_pair(3, 0));
  EXPECT_EQ(Decoded(entry->suggestions(1).click_tracking_token()), std::make_pair(4, 0));
  EXPECT_EQ(entry->suggestions(1).event_id(), kEventId);
  EXPECT_FALSE(second->has_suggestion());
  EXPECT_FALSE(second->search_request().has_suggest_searchbox_stats());
  EXPECT_EQ(Decoded(second->suggestions(0).click_tracking_token()), std::make_pair(5, 0));
  EXPECT_EQ(contents->event_id(), kEventId);
}

TEST(ResponseMetadataTest, AbsentPartsAreNotCreated) {
  vzd::TarvexSuggestResponseProto suggest;
  AttachSuggestMetadata(kEventId, &suggest);
  EXPECT_FALSE(suggest.has_suggestion_contents());
  vzd::TarvexPlaceDetailsResponseProto details;
  AttachPlaceDetailsMetadata(kEventId, &details);
  EXPECT_FALSE(details.has_place());
  vzd::TarvexLocationDetailsResponseProto location;
  AttachLocationDetailsMetadata(kEventId, &location);
  EXPECT_FALSE(location.has_place());
  vzd::directions::TarvexDirectionsResponseProto directions;
  AttachDirectionsMetadata(kEventId, &directions);
  EXPECT_FALSE(directions.has_directions_response());
  directions.mutable_directions_response();
  AttachDirectionsMetadata(kEventId, &directions);
  EXPECT_FALSE(directions.directions_response().has_directions());
  EXPECT_EQ(directions.directions_response().event_id(), kEventId);
}

TEST(ResponseMetadataTest, DetailsPlacesStartAtOne) {
  vzd::TarvexPlaceDetailsResponseProto details;
  details.mutable_place();
  AttachPlaceDetailsMetadata(kEventId, &details);
  EXPECT_EQ(details.place().click_tracking_info().event_id(), kEventId);
  EXPECT_EQ(Decoded(details.place().click_tracking_info().click_tracking_token()),
            std::make_pair(1, 16484));
  vzd::TarvexLocationDetailsResponseProto location;
  location.mutable_place();
  AttachLocationDetailsMetadata(kEventId, &location);
  EXPECT_EQ(location.place().click_tracking_info().event_id(), kEventId);
  EXPECT_EQ(Decoded(location.place().click_tracking_info().click_tracking_token()),
            std::make_pair(1, 16484));
}

TEST(ResponseMetadataTest, DirectionsAlone) {
  vzd::directions::TarvexDirectionsResponseProto response = Directions();
  AttachDirectionsMetadata(kEventId, &response);
  EXPECT_EQ(DirectionsParameters(response),
            (Expected{{1, 24189}, {2, 24189}, {3, 24189}, {4, 16485}, {5, 11244}, {6, 4726},
                      {7, 4726}, {8, 11244}, {9, 4726}}));
  EXPECT_EQ(response.directions_response().event_id(), kEventId);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
