/*
 * Checks rounding, tiles and bearings of single positions, then the lists built from directions
 * requests and from reroutes, then the bounds, results, totals and data set lookups. The reroute
 * tests lay routes along the equator from longitude 0, where longitude times the earth's radius is
 * the distance travelled, so expected values can be written in metres. ContextAt supplies the
 * device position and optional heading, and DirectionsFixture keeps the request, response and
 * internal data at matching lengths. Tolerances in metres allow for the rounding to 1e-7 degree,
 * about 1 cm.
 */
#include "offline/routing/directions/waypoints.h"

#include <cmath>

#include <gtest/gtest.h>

#include "offline/routing/store/testing/test_graph.h"
#include "util/geometry/spherix_latlng.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A heading of -1000 stands for none and leaves location_attributes unset; 0 could not serve, as
// it is a real heading, north.
common::RequestContext ContextAt(double lat, double lng, int heading = -1000) {
  common::RequestContext context;
  auto* location = context.mutable_location();
  location->mutable_lat_lng()->set_latitude_e7(static_cast<int32_t>(std::lrint(lat * 1e7)));
  location->mutable_lat_lng()->set_longitude_e7(static_cast<int32_t>(std::lrint(lng * 1e7)));
  if (heading != -1000) location->mutable_location_attributes()->set_heading(heading);
  return context;
}

// Degrees along the equator per metre.
double Deg(double meters) { return meters / kEarthRadiusMeters * 57.29577951308232; }

TEST(WaypointPositionTest, RoundsAndFindsTiles) {
  const WaypointPosition p = PositionFromLatLng(0.123456789, 10.5);
  // 0.123456789 degrees is 1234567.89 units of 1e-7, which rounds up to 1234568.
  EXPECT_DOUBLE_EQ(p.latitude, 1234568 * 1e-7 * 0.017453292519943295);
  EXPECT_EQ(p.tile_x, static_cast<uint32_t>(32768 * (10.5 / 360 + 0.5)));
  EXPECT_EQ(p.tile_y, 16372u);  // 16384 - 32768 * 0.0021547 / (2 pi), truncated
  EXPECT_EQ(p.cell_key, kNoCellKey);
  EXPECT_EQ(p.polyline_index, -1);
  EXPECT_TRUE(std::isinf(p.bearing));
  // Both sides of the antimeridian wrap to the same column.
  EXPECT_EQ(PositionFromLatLng(0, 180).tile_x, 0u);
  EXPECT_EQ(PositionFromLatLng(0, -180).tile_x, 0u);
  // The row at 89 degrees north is about -8343, off the grid. The column would be valid, but it
  // has to stay unset along with the row.
  const WaypointPosition polar = PositionFromLatLng(89, 0);
  EXPECT_EQ(polar.tile_x, kNoTile);
  EXPECT_EQ(polar.tile_y, kNoTile);
}

TEST(WaypointPositionTest, HeadingsAsBearings) {
  EXPECT_DOUBLE_EQ(BearingFromHeading(270), -kPi / 2);
  // 180 and -180 name the same direction and must give the same value, the included end of (-pi,
  // pi].
  EXPECT_DOUBLE_EQ(BearingFromHeading(180), kPi);
  EXPECT_DOUBLE_EQ(BearingFromHeading(-180), kPi);
  EXPECT_NEAR(BearingFromHeading(90), kPi / 2, 1e-15);
}

struct DirectionsFixture {
  vzd::directions::TarvexDirectionsRequestProto request;
  vzd::directions::DirectionsProto response;
  InternalDirectionsRequestData internal;
  // Adds one item to each of the three lists, as ExtractWaypoints refuses unequal counts. The
  // request's query stays blank because only its number matters; the position is read from the
  // response. A negative entity_kind leaves the field unset.
  void AddWaypoint(double lat, double lng, int entity_kind, int status) {
    request.mutable_directions_request()->add_waypoint_queries();
    auto* result = response.add_waypoint_results();
    result->set_resolution_status(
        static_cast<carmo_tarvex::directions::WaypointResult::ResolutionStatus>(status));
    auto* query = result->mutable_waypoint_location()->mutable_waypoint_query();
    query->mutable_lat_lng()->set_lat_degrees(lat);
    query->mutable_lat_lng()->set_lng_degrees(lng);
    if (entity_kind >= 0) {
      query->set_entity_kind(static_cast<carmo_tarvex::directions::EntityKind>(entity_kind));
    }
    internal.add_waypoints();
  }
};

TEST(ExtractWaypointsTest, AccessPointsQueriesAndBearings) {
  DirectionsFixture f;
  f.AddWaypoint(1, 2, 0, 0);
  // Status 1 does not refuse the request; only 2 and 3 do.
  f.AddWaypoint(3, 4, -1, 1);
  f.AddWaypoint(5, 6, 0, 0);
  // The third waypoint's access points, at latitudes 7, 8 and 9, must replace its query position
  // (5, 6).
  for (int i = 0; i < 3; ++i) {
    auto* ap = f.internal.mutable_waypoints(2)->add_access_points();
    ap->mutable_location()->set_lat_degrees(7 + i);
    ap->mutable_location()->set_lng_degrees(8);
  }
  const WaypointList list = ExtractWaypoints(ContextAt(0, 0, 270), f.request, f.response, f.internal);
  ASSERT_EQ(list.size(), 3u);
  ASSERT_EQ(list[0].size(), 1u);
  EXPECT_DOUBLE_EQ(list[0][0].bearing, -kPi / 2);
  EXPECT_NEAR(list[0][0].latitude * 57.29577951308232, 1, 1e-12);
  ASSERT_EQ(list[1].size(), 1u);
  EXPECT_TRUE(std::isinf(list[1][0].bearing));  // field 5 left at its default 4
  ASSERT_EQ(list[2].size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Compares addresses: the position refers to the access point inside f.internal and holds no
    // copy.
    EXPECT_EQ(list[2][i].access_point, &f.internal.waypoints(2).access_points(i));
    EXPECT_NEAR(list[2][i].latitude * 57.29577951308232, 7 + i, 1e-12);
    // This waypoint's query has kind 0 and the context has a heading, yet access points get no
    // bearing.
    EXPECT_TRUE(std::isinf(list[2][i].bearing));
  }
  // Without a heading in the context no position has a bearing.
  const WaypointList plain = ExtractWaypoints(ContextAt(0, 0), f.request, f.response, f.internal);
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_TRUE(std::isinf(plain[0][0].bearing));
}

TEST(ExtractWaypointsTest, RefusedRequests) {
  // Each case breaks one thing in a request that is otherwise accepted. The lambdas capture
  // nothing, which lets them convert to plain function pointers.
  struct Case {
    const char* name;
    void (*spoil)(DirectionsFixture*);
  } cases[] = {
      {"status 2", [](DirectionsFixture* f) {
         f->response.mutable_waypoint_results(1)->set_resolution_status(
             static_cast<carmo_tarvex::directions::WaypointResult::ResolutionStatus>(2));
       }},
      {"status 3", [](DirectionsFixture* f) {
         f->response.mutable_waypoint_results(0)->set_resolution_status(
             static_cast<carmo_tarvex::directions::WaypointResult::ResolutionStatus>(3));
       }},
      {"result count", [](DirectionsFixture* f) { f->response.add_waypoint_results(); }},
      {"internal count", [](DirectionsFixture* f) { f->internal.add_waypoints(); }},
      {"no lat_lng", [](DirectionsFixture* f) {
         f->response.mutable_waypoint_results(1)->mutable_waypoint_location()
             ->mutable_waypoint_query()->clear_lat_lng();
       }},
      {"access point without location", [](DirectionsFixture* f) {
         f->internal.mutable_waypoints(0)->add_access_points();
       }},
  };
  for (const Case& c : cases) {
    DirectionsFixture f;
    f.AddWaypoint(1, 2, 0, 0);
    f.AddWaypoint(3, 4, 0, 0);
    // Proves the request is accepted before it is spoiled, so the empty list below is due to the
    // case alone.
    ASSERT_EQ(ExtractWaypoints(ContextAt(0, 0), f.request, f.response, f.internal).size(), 2u);
    c.spoil(&f);
    EXPECT_TRUE(ExtractWaypoints(ContextAt(0, 0), f.request, f.response, f.internal).empty())
        << c.name;
  }
}

// A straight route along the equator from longitude 0 eastward.
SpherixPolyline EquatorRoute(double length_meters, int vertices) {
  // Needs at least two vertices, since the spacing divides by vertices - 1.
  std::vector<SpherixLatLng> points;
  for (int i = 0; i < vertices; ++i) {
    points.push_back(SpherixLatLng::FromDegrees(0, Deg(length_meters) * i / (vertices - 1)));
  }
  return SpherixPolyline(points);
}

// Covers the three ways to choose the look-ahead: 3 * 100 = 300 m lies between the limits, 3 * 500
// = 1500 m is cut to 1000, and 3 * 5 = 15 m is raised to 50.
TEST(RerouteWaypointsTest, LookAheadFollowsTheDistanceToTheRoute) {
  vzd::OfflineReroutingParametersProto parameters;
  parameters.set_min_lookahead_meters(50);
  parameters.set_max_lookahead_meters(1000);
  const SpherixPolyline route = EquatorRoute(7000, 11);  // vertices every 700 m
  struct Case {
    double off_meters, ahead_meters;
  } cases[] = {{100, 300}, {500, 1000}, {5, 50}};
  for (const Case& c : cases) {
    // The device sits off the route, north of the point 1000 m along.
    const WaypointList list =
        BuildRerouteWaypoints(ContextAt(Deg(c.off_meters), Deg(1000), 0), parameters, route);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[0].size(), 1u);
    ASSERT_EQ(list[1].size(), 1u);
    EXPECT_DOUBLE_EQ(list[0][0].bearing, 0);
    const WaypointPosition& rejoin = list[1][0];
    const double along = rejoin.longitude * kEarthRadiusMeters;
    // The walk starts at the device's projection, 1000 m along, not at the start of the route.
    EXPECT_NEAR(along, 1000 + c.ahead_meters, 0.05) << c.off_meters;
    EXPECT_NEAR(rejoin.latitude, 0, 1e-9);
    // The index names the vertex ending the edge. For 1300 m, 1300 / 700 truncates to 1, plus 1
    // gives 2, the vertex at 1400 m.
    EXPECT_EQ(rejoin.polyline_index, static_cast<int>((1000 + c.ahead_meters) / 700) + 1)
        << c.off_meters;
    // The rejoin points lie at least 100 m from any vertex, outside the 2 m window, so a single
    // edge sets the bearing.
    EXPECT_NEAR(rejoin.bearing, kPi / 2, 1e-6);  // the route heads east
  }
}

// From 200 m along, 800 m of route remain, less than the 1500 m look-ahead. The rejoin falls back
// to the last vertex, with the vertex count 3 as its index and no bearing.
TEST(RerouteWaypointsTest, PastTheEndAndWithoutPositions) {
  vzd::OfflineReroutingParametersProto parameters;
  parameters.set_min_lookahead_meters(1500);
  const SpherixPolyline route = EquatorRoute(1000, 3);
  const WaypointList list = BuildRerouteWaypoints(ContextAt(0, Deg(200)), parameters, route);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1][0].polyline_index, 3);
  EXPECT_TRUE(std::isinf(list[1][0].bearing));
  EXPECT_NEAR(list[1][0].longitude * kEarthRadiusMeters, 1000, 0.01);
  EXPECT_TRUE(std::isinf(list[0][0].bearing));  // no device heading

  EXPECT_TRUE(BuildRerouteWaypoints(ContextAt(0, 0), parameters, SpherixPolyline()).empty());
  EXPECT_TRUE(BuildRerouteWaypoints(common::RequestContext(), parameters, route).empty());
  // A heading without a position is not enough to make an origin.
  common::RequestContext no_lat_lng;
  no_lat_lng.mutable_location()->mutable_location_attributes()->set_heading(5);
  EXPECT_TRUE(BuildRerouteWaypoints(no_lat_lng, parameters, route).empty());
}

TEST(RerouteWaypointsTest, RejoinNearAVertexTakesBothEdges) {
  // East for 1000 m, then north: a rejoin 1 m before the corner faces north-east.
  std::vector<SpherixLatLng> points = {SpherixLatLng::FromDegrees(0, 0),
                                       SpherixLatLng::FromDegrees(0, Deg(1000)),
                                       SpherixLatLng::FromDegrees(Deg(1000), Deg(1000))};
  vzd::OfflineReroutingParametersProto parameters;
  // Equal limits fix the look-ahead at 999 m although the device is on the route and three times
  // its distance is 0.
  parameters.set_min_lookahead_meters(999);
  parameters.set_max_lookahead_meters(999);
  const WaypointList list =
      BuildRerouteWaypoints(ContextAt(0, 0), parameters, SpherixPolyline(points));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1][0].polyline_index, 1);
  // The corner is 1 m ahead, within the 2 m window, so the result is the middle between east, pi /
  // 2, and north, 0.
  EXPECT_NEAR(list[1][0].bearing, kPi / 4, 1e-5);
}

TEST(RerouteBoundsTest, Rectangles) {
  // These latitudes lie just inside the Mercator limit, so the rows span the whole grid, while the
  // columns run from 17294 to 18205.
  WaypointList list = {{PositionFromLatLng(85.0511, 10)}, {PositionFromLatLng(-85.0511, 20)}};
  TileBounds b = RerouteSearchBounds(0, list, 15);
  EXPECT_EQ(b.y_low, 0);
  EXPECT_EQ(b.y_high, 32768);
  EXPECT_EQ(b.x_low, static_cast<int64_t>(std::floor(32768 * (10.0 / 360 + 0.5))));
  EXPECT_EQ(b.x_high, static_cast<int64_t>(std::ceil(32768 * (20.0 / 360 + 0.5))));

  // The margin grows the rectangle by its angle on each side.
  list = {{PositionFromLatLng(0, 0.001)}};
  b = RerouteSearchBounds(1000, list, 15);
  const double tile_deg = 360.0 / 32768;
  // 1000 m is about 0.009 degrees here and a tile about 0.011, so the columns run from 16383 to
  // 16385, one tile on each side of longitude 0.
  EXPECT_EQ(b.x_low, static_cast<int64_t>(std::floor((0.001 - Deg(1000)) / tile_deg + 16384)));
  EXPECT_EQ(b.x_high, static_cast<int64_t>(std::ceil((0.001 + Deg(1000)) / tile_deg + 16384)));
  EXPECT_LT(b.y_low, 16384);
  EXPECT_GT(b.y_high, 16384);

  const TileBounds empty = RerouteSearchBounds(100, WaypointList(), 15);
  // The OR is 0 only if all four bounds are 0.
  EXPECT_EQ(empty.x_low | empty.x_high | empty.y_low | empty.y_high, 0);
  // A single point without margin covers its own tile.
  const TileBounds point = RerouteSearchBounds(0, {{PositionFromLatLng(1, 1)}}, 15);
  EXPECT_EQ(point.x_low, PositionFromLatLng(1, 1).tile_x);
  // The high end is exclusive, so a difference of 1 means one tile.
  EXPECT_EQ(point.x_high - point.x_low, 1);
  EXPECT_EQ(point.y_low, PositionFromLatLng(1, 1).tile_y);
  EXPECT_EQ(point.y_high - point.y_low, 1);
  // A rectangle reaching the antimeridian from the west ends at column n.
  const TileBounds east = RerouteSearchBounds(0, {{PositionFromLatLng(1, 179)}, {PositionFromLatLng(2, 180)}}, 15);
  // 180 degrees alone would wrap to column 0, as in the tile test above, and leave x_high below
  // x_low.
  EXPECT_EQ(east.x_high, 32768);
}

TEST(RerouteResultsTest, FillsTwoResultsAndRefusesBadEntries) {
  const WaypointList list = {{PositionFromLatLng(1, 2)},
                             {PositionFromLatLng(3, 4), PositionFromLatLng(5, 6)}};
  vzd::directions::DirectionsProto response;
  // A leftover result, which the call has to remove: the size must be 2 afterwards, not 3.
  response.add_waypoint_results();
  ASSERT_TRUE(FillRerouteWaypointResults(list, 1, response.mutable_waypoint_results()).ok());
  ASSERT_EQ(response.waypoint_results_size(), 2);
  const auto& q0 = response.waypoint_results(0).waypoint_location().waypoint_query();
  EXPECT_EQ(q0.resolution(), 3);
  // Presence matters besides the value: the device's kind is written out as 0, while the rejoin
  // result leaves the field unset.
  EXPECT_TRUE(q0.has_entity_kind());
  EXPECT_EQ(q0.entity_kind(), 0);
  EXPECT_NEAR(q0.lat_lng().lat_degrees(), 1, 1e-12);
  const auto& q1 = response.waypoint_results(1).waypoint_location().waypoint_query();
  EXPECT_EQ(q1.resolution(), 3);
  EXPECT_FALSE(q1.has_entity_kind());
  // Index 1 picks the second alternative, (5, 6).
  EXPECT_NEAR(q1.lat_lng().lng_degrees(), 6, 1e-12);
  EXPECT_TRUE(response.waypoint_results(1).has_resolution_status());
  EXPECT_EQ(response.waypoint_results(1).resolution_status(), 0);

  // In turn: no rejoin waypoint, two origins, and an origin entry without a position.
  const WaypointList bad_lists[] = {
      {{PositionFromLatLng(1, 2)}},
      {{PositionFromLatLng(1, 2), PositionFromLatLng(1, 3)}, {PositionFromLatLng(3, 4)}},
      {{}, {PositionFromLatLng(3, 4)}},
  };
  for (const WaypointList& bad : bad_lists) {
    const Status status = FillRerouteWaypointResults(bad, 0, response.mutable_waypoint_results());
    EXPECT_EQ(status.code(), 2);
    EXPECT_EQ(status.logged_code(), 0);
    // The first refusal also has to drop the two results filled in above.
    EXPECT_EQ(response.waypoint_results_size(), 0);
  }
  // Just outside either end of the two alternatives.
  for (int index : {-1, 2}) {
    EXPECT_EQ(FillRerouteWaypointResults(list, index, response.mutable_waypoint_results()).code(), 2);
  }
}

TEST(SegmentTotalsTest, AddSumsAndOrsFlags) {
  // Different values in each field would expose a sum that went to the wrong one.
  SegmentTotals a{1, 2, 3, 4, 0x1};
  SegmentTotals::Add(&a, SegmentTotals{10, 20, 30, 40, 0x4});
  EXPECT_EQ(a.duration_seconds, 11);
  EXPECT_EQ(a.distance_meters, 22);
  EXPECT_EQ(a.sum_3, 33);
  EXPECT_EQ(a.sum_4, 44);
  EXPECT_EQ(a.flags, 0x5);
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline

namespace carmo_vzd_offline {
namespace routing {
namespace {

TEST(DatasetMetadataTest, RegisteredSlotElseDefault) {
  testing_support::TestGraphStore store;
  ASSERT_TRUE(store.AddDataset(7, 10, 1).ok());
  ASSERT_TRUE(store.Commit().ok());
  std::unique_ptr<GlobalRGraph> graph = store.NewGraphFor(7);
  ASSERT_NE(graph, nullptr);
  const wendric::RoutileDatasetMetadata& registered = GetDatasetMetadata(*graph, 0);
  // The same object is expected, not a copy, so the metadata is reached through the graph's own
  // entry.
  EXPECT_EQ(&registered, &graph->Dataset(0)->routile_metadata());
  EXPECT_EQ(registered.dataset_id(), 7);
  // Levels 1 and 2 are valid but have no data set here; 3 and 0xFFFFFFFF are out of range. All
  // four must give the one default instance.
  for (uint32_t level : {1u, 2u, 3u, 0xFFFFFFFFu}) {
    const wendric::RoutileDatasetMetadata& other = GetDatasetMetadata(*graph, level);
    EXPECT_EQ(&other, &DatasetEntry::default_instance().routile_metadata()) << level;
    EXPECT_FALSE(other.has_dataset_id());
  }
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
