/*
 * Runs ResolveWaypoints against a scripted search and checks statuses, locations, access points
 * and the requests sent. Resolve builds the directions request from a list of queries, runs it and
 * returns an Outcome holding the status and both output lists. The script hands out its answers in
 * order, one per search, so the tests also show which queries search at all: one that wrongly did
 * so would shift the answers of those behind it.
 */
#include "offline/search/query/waypoint_resolution.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using carmo_tarvex::directions::WaypointQuery;
using carmo_tarvex::directions::WaypointResult;

// Answers each search with the next scripted response and records the
// requests.
class ScriptedWaypointSearch : public WaypointSearch {
 public:
  // The request is recorded before the failure test, so failing searches are counted too. Once the
  // answers are used up, the search succeeds and leaves the response as it was, which for a fresh
  // response means no places.
  common::Status SearchWaypoint(const common::RequestContext&, const WaypointRequestProto& request,
                                WaypointResponseProto* response) override {
    requests.push_back(request);
    if (fail) return common::Status(7, 41);
    if (!answers.empty()) {
      *response = answers.front();
      answers.erase(answers.begin());
    }
    return common::Status();
  }
  std::vector<WaypointResponseProto> answers;
  std::vector<WaypointRequestProto> requests;
  bool fail = false;
};

// The longitude is the negated latitude and each text has its own prefix before the id, so swapped
// coordinates or a text in the wrong field fail a comparison. Access points start at the place's
// latitude and go up by one degree.
WaypointResponseProto_Place Place(double lat, const std::string& id, int access_points) {
  WaypointResponseProto_Place p;
  p.mutable_position()->set_lat_degrees(lat);
  p.mutable_position()->set_lng_degrees(-lat);
  p.set_place_id(id);
  p.set_description("desc " + id);
  p.set_name("name " + id);
  p.add_address_lines("line " + id);
  p.set_full_text("full " + id);
  for (int i = 0; i < access_points; ++i) p.add_access_points()->mutable_location()->set_lat_degrees(lat + i);
  return p;
}

WaypointResponseProto Answer(std::vector<WaypointResponseProto_Place> places) {
  WaypointResponseProto r;
  for (auto& p : places) *r.add_places() = p;
  return r;
}

// The references from result() point into response, so they hold only as long as the Outcome
// itself.
struct Outcome {
  common::Status status;
  vzd::directions::TarvexDirectionsResponseProto response;
  zentrik::serix::RepeatedPtrField<routing::InternalWaypointResultData> internal;
  const WaypointResult& result(int i) const { return response.directions_response().directions().waypoint_results(i); }
  int results() const { return response.directions_response().directions().waypoint_results_size(); }
};

// With camera set, the request gets a camera at latitude 5, a value the tests can find again in
// the search request. Without it, has_camera stays false and text searches are refused.
Outcome Resolve(ScriptedWaypointSearch* search, const std::vector<WaypointQuery>& queries, bool camera,
            const common::RequestContext& context = common::RequestContext()) {
  vzd::directions::TarvexDirectionsRequestProto request;
  for (const WaypointQuery& q : queries) *request.mutable_directions_request()->add_waypoint_queries() = q;
  if (camera) request.mutable_directions_request()->mutable_camera()->mutable_location()->set_lat_degrees(5);
  Outcome run;
  run.status = ResolveWaypoints(search, context, request, &run.response, &run.internal);
  return run;
}

// Takes a plain number so that a test can also name a kind the resolver has no case for, such as
// 1.
WaypointQuery Query(int kind) {
  WaypointQuery q;
  q.set_resolution(static_cast<WaypointQuery::Resolution>(kind));
  return q;
}

// None of these kinds may search, so there is neither a camera nor a scripted answer.
TEST(ResolveWaypointsTest, KindsTakenAsTheyAreAndTheDevicePosition) {
  ScriptedWaypointSearch search;
  WaypointQuery fixed = Query(2);
  fixed.mutable_lat_lng()->set_lat_degrees(1.5);
  WaypointQuery reroute = Query(3);
  reroute.set_query("home");
  WaypointQuery device = Query(4);
  device.set_query("my location");
  common::RequestContext context;
  context.mutable_location()->mutable_lat_lng()->set_latitude_e7(488582000);
  context.mutable_location()->mutable_lat_lng()->set_longitude_e7(-22945000);
  Outcome run = Resolve(&search, {fixed, reroute, device}, false, context);
  ASSERT_TRUE(run.status.ok());
  ASSERT_EQ(run.results(), 3);
  EXPECT_EQ(run.internal.size(), 3);
  // Comparing serialized bytes covers all set fields at once, including the resolution, which must
  // not change for a fixed query.
  EXPECT_EQ(run.result(0).waypoint_location().waypoint_query().SerializeAsString(), fixed.SerializeAsString());
  EXPECT_FALSE(run.result(0).has_text_5());
  EXPECT_EQ(run.result(1).text_5(), "home");
  const WaypointQuery& at_device = run.result(2).waypoint_location().waypoint_query();
  EXPECT_EQ(at_device.resolution(), WaypointQuery::RESOLUTION_FIXED);
  // The expected value is the same product the resolver computes, so exact equality holds; a
  // decimal literal could differ in the last bit.
  EXPECT_EQ(at_device.lat_lng().lat_degrees(), 488582000 * 1e-7);
  EXPECT_EQ(at_device.lat_lng().lng_degrees(), -22945000 * 1e-7);
  EXPECT_EQ(at_device.query(), "my location");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run.result(i).resolution_status(), 0) << i;
  EXPECT_TRUE(search.requests.empty());

  // No device position: not found, and no position (0, 0).
  Outcome without = Resolve(&search, {device}, false);
  ASSERT_TRUE(without.status.ok());
  EXPECT_EQ(without.result(0).resolution_status(), WaypointResult::RESOLUTION_STATUS_NOT_FOUND);
  // The location must be absent altogether, which shows that the query was not copied before the
  // device position was checked.
  EXPECT_FALSE(without.result(0).has_waypoint_location());
}

TEST(ResolveWaypointsTest, ByIdentifierWithPositionFallback) {
  ScriptedWaypointSearch search;
  // One place for the plain identifier, none for the query with a position, and two for the last
  // query, in the order the queries are sent.
  search.answers = {Answer({Place(10, "0x0:0xa", 2)}), Answer({}), Answer({Place(1, "a", 0), Place(2, "b", 0)})};
  WaypointQuery by_id = Query(0);
  by_id.set_feature_id("0x0:0xa");
  by_id.set_query("cafe");
  WaypointQuery with_position = by_id;
  with_position.mutable_lat_lng()->set_lat_degrees(3);
  WaypointQuery two_found = by_id;
  // Without text, the request must leave the text unset rather than send an empty one.
  two_found.clear_query();
  Outcome run = Resolve(&search, {by_id, with_position, two_found}, true);
  ASSERT_TRUE(run.status.ok());
  // The query with a position is searched as well: its position is used only after the identifier
  // has failed.
  ASSERT_EQ(search.requests.size(), 3u);
  EXPECT_EQ(search.requests[0].place_id(), "0x0:0xa");
  EXPECT_EQ(search.requests[0].query().text(), "cafe");
  EXPECT_EQ(search.requests[0].query().camera().location().lat_degrees(), 5);
  EXPECT_FALSE(search.requests[2].query().has_text());

  const WaypointQuery& found = run.result(0).waypoint_location().waypoint_query();
  EXPECT_EQ(run.result(0).resolution_status(), 0);
  EXPECT_EQ(found.lat_lng().lat_degrees(), 10);
  EXPECT_EQ(found.lat_lng().lng_degrees(), -10);
  EXPECT_EQ(found.feature_id(), "0x0:0xa");
  // The place's description takes the position of the query's own text, "cafe"; that text remains
  // available in the result's text_5.
  EXPECT_EQ(found.query(), "desc 0x0:0xa");
  const auto& address = run.result(0).waypoint_location().address();
  EXPECT_EQ(address.text_2(), "name 0x0:0xa");
  ASSERT_EQ(address.texts_1_size(), 1);
  EXPECT_EQ(address.texts_1(0), "line 0x0:0xa");
  EXPECT_EQ(address.text_3(), "full 0x0:0xa");
  EXPECT_EQ(run.internal.Get(0).access_points_size(), 2);

  // Not found, but a position: the query as it was.
  EXPECT_EQ(run.result(1).resolution_status(), 0);
  EXPECT_EQ(run.result(1).waypoint_location().waypoint_query().SerializeAsString(),
            with_position.SerializeAsString());
  // Two places by identifier and no position: not found.
  EXPECT_EQ(run.result(2).resolution_status(), WaypointResult::RESOLUTION_STATUS_NOT_FOUND);
}

TEST(ResolveWaypointsTest, ByTextOneSeveralOrNone) {
  ScriptedWaypointSearch search;
  // Three answers serve four queries, because the position-only query takes none: the last answer,
  // place "d", belongs to the fourth query.
  search.answers = {Answer({Place(1, "a", 1), Place(2, "b", 3), Place(3, "c", 3)}), Answer({}),
                    Answer({Place(4, "d", 0)})};
  WaypointQuery text = Query(0);
  text.set_query("main street");
  WaypointQuery position_only = Query(0);
  position_only.mutable_lat_lng()->set_lat_degrees(7);
  Outcome run = Resolve(&search, {text, text, position_only, text}, true);
  ASSERT_TRUE(run.status.ok());
  ASSERT_EQ(search.requests.size(), 3u);
  EXPECT_FALSE(search.requests[0].has_place_id());
  EXPECT_EQ(search.requests[0].query().text(), "main street");

  EXPECT_EQ(run.result(0).resolution_status(), WaypointResult::RESOLUTION_STATUS_AMBIGUOUS);
  EXPECT_EQ(run.result(0).waypoint_location().waypoint_query().feature_id(), "a");
  // Of the three places "a" is the main location, so the alternatives are "b" at index 0 and "c"
  // at index 1.
  ASSERT_EQ(run.result(0).waypoint_locations_size(), 2);
  EXPECT_EQ(run.result(0).waypoint_locations(1).waypoint_query().feature_id(), "c");
  // Access points only for the first place.
  EXPECT_EQ(run.internal.Get(0).access_points_size(), 1);
  EXPECT_EQ(run.result(1).resolution_status(), WaypointResult::RESOLUTION_STATUS_NOT_FOUND);
  EXPECT_EQ(run.result(2).resolution_status(), 0);
  EXPECT_EQ(run.result(2).waypoint_location().waypoint_query().lat_lng().lat_degrees(), 7);
  EXPECT_EQ(run.result(3).resolution_status(), 0);
  EXPECT_EQ(run.result(3).waypoint_locations_size(), 0);
}

TEST(ResolveWaypointsTest, RefusalsStopTheWalkAndSearchErrorsPassOn) {
  WaypointQuery text = Query(0);
  text.set_query("x");
  const WaypointQuery taken = Query(3);
  struct Case {
    std::vector<WaypointQuery> queries;
    bool camera;
    int results;
  };
  // The expected count includes the refused query but none after it: in the first case kind 3 is
  // taken, kind 1 is refused, and the third query is never reached, which makes 2.
  const Case cases[] = {
      {{taken, Query(1), taken}, true, 2},  // kind 1
      {{taken, text}, false, 2},            // text without camera
      {{Query(0)}, true, 1},                // no text at all
  };
  for (const Case& c : cases) {
    ScriptedWaypointSearch search;
    Outcome run = Resolve(&search, c.queries, c.camera);
    EXPECT_EQ(run.status.code(), common::kUnknown);
    EXPECT_EQ(run.status.logged_code(), 0);
    EXPECT_EQ(run.results(), c.results);
    // Refusals come before the search, even for the text query that lacks just a camera.
    EXPECT_TRUE(search.requests.empty());
  }
  ScriptedWaypointSearch failing;
  failing.fail = true;
  // The text query has its camera, so it does reach the search and fails there. Both codes must
  // arrive unchanged, and the query behind it gets no result.
  Outcome run = Resolve(&failing, {text, taken}, true);
  EXPECT_EQ(run.status.code(), 7);
  EXPECT_EQ(run.status.logged_code(), 41);
  EXPECT_EQ(run.results(), 1);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
