/*
 * Builds small old and new routes along the equator and checks how a leg is cut out and how a
 * reroute is spliced in. OldRoute has up to three legs on evenly spaced points, and NewRoute ends
 * between old points 2 and 3, so the expected indexes and totals can be worked out by hand.
 * FirstLeg feeds the result of GetLegPolyline into SpliceReroute, so the splice tests depend on
 * the leg cutting too. The refusal tests damage a valid route in one way per case and expect code
 * 2.
 */
#include "offline/routing/directions/reroute_splice.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "offline/routing/directions/leg_polyline.h"
#include "offline/routing/store/rgraph_segment.h"
#include "wireless/qestral/proto/compact_polyline.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using carmo_tarvex::directions::Path;
using carmo_tarvex::directions::Step;
using carmo_tarvex::directions::Trip;
using vzd::directions::DirectionsProto;
using vzd::directions::PolylinePointE7;
using vzd::directions::TarvexDirectionsResponseProto;

constexpr int kDestination = 30;

// A step of the test routes: first point, metres, seconds, maneuver.
struct TestStep {
  int start;
  int meters;
  int seconds;
  int maneuver;
};

DirectionsProto* Directions(TarvexDirectionsResponseProto* r) {
  return r->mutable_directions_response()->mutable_directions();
}

void SetTotals(carmo_tarvex::directions::Summary* s, int meters, int seconds) {
  s->mutable_distance()->set_meters(meters);
  s->mutable_duration()->set_value(seconds);
}

// A trip of one step group per leg over a polyline along the equator whose
// point i lies at longitude i * 0.001 degree (plus the given first points).
Trip* AddTrip(TarvexDirectionsResponseProto* r, const std::vector<PolylinePointE7>& points,
              const std::vector<std::vector<TestStep>>& legs) {
  DirectionsProto* d = Directions(r);
  auto* polyline = d->add_compact_polylines();
  vzd::directions::StartDescribedPolyline(polyline);
  vzd::directions::CompactPolylineWriter writer(polyline);
  for (const PolylinePointE7& p : points) writer.AddE7(p.lat_e7, p.lng_e7);
  Trip* trip = d->add_trips();
  // Points at the polyline just added, which is the last in the list.
  trip->set_compact_polyline_index(d->compact_polylines_size() - 1);
  // Both tokens are set so that a test can see the splice clear them.
  trip->set_trip_update_token("token");
  trip->set_bytes_27("other token");
  for (const auto& leg : legs) {
    Path* path = trip->add_paths();
    auto* group = path->add_step_groups();
    int meters = 0, seconds = 0;
    for (const TestStep& t : leg) {
      Step* step = group->add_steps();
      step->set_polyline_point_index(t.start);
      step->set_maneuver(static_cast<Step::Maneuver>(t.maneuver));
      // Filled in so that a test can tell the fields a copied step keeps, such as the cues, from
      // those it leaves behind.
      step->set_text_6("not copied");
      step->add_step_cues()->set_text_2("cue");
      SetTotals(step->mutable_summary(), t.meters, t.seconds);
      meters += t.meters;
      seconds += t.seconds;
    }
    SetTotals(group->mutable_summary(), meters, seconds);
    SetTotals(path->mutable_summary(), meters, seconds);
  }
  return trip;
}

std::vector<PolylinePointE7> Equator(int count) {
  std::vector<PolylinePointE7> points;
  // 10000 in E7 units is 0.001 degree, about 111 m, which is why the steps spanning two points in
  // OldRoute are 222 m long.
  for (int i = 0; i < count; ++i) points.push_back({0, i * 10000});
  return points;
}

// The old route: three legs over points 0..4, 4..8 and 8..10.
TarvexDirectionsResponseProto OldRoute(int legs = 3) {
  TarvexDirectionsResponseProto r;
  // Each leg closes with a step of zero length at the point where the next leg begins, so points 4
  // and 8 belong to two legs each.
  std::vector<std::vector<TestStep>> steps = {{{0, 222, 20, 1}, {2, 222, 40, 2}, {4, 0, 0, 3}},
                                              {{4, 222, 30, 1}, {6, 222, 10, 2}, {8, 0, 0, 3}},
                                              {{8, 222, 5, 1}, {10, 0, 0, kDestination}}};
  // Keeps the first `legs` entries; the polyline is then cut to end at the last remaining step's
  // start.
  steps.resize(legs);
  const int last = legs == 1 ? 4 : legs == 2 ? 8 : 10;
  AddTrip(&r, Equator(last + 1), steps);
  // One result more than there are legs: the origin and the end of each leg.
  for (int i = 0; i <= legs; ++i) {
    Directions(&r)->add_waypoint_results()->set_text_4("old " + std::to_string(i));
  }
  return r;
}

// The new route from a device north of the old route to the rejoin point
// at longitude 0.0025 degree.
TarvexDirectionsResponseProto NewRoute(int last_maneuver = kDestination) {
  TarvexDirectionsResponseProto r;
  // The second step is the zero-length destination step that the splice removes when it appends a
  // leg tail.
  AddTrip(&r, {{5000, 24000}, {0, 25000}}, {{{0, 56, 6, 1}, {1, 0, 0, last_maneuver}}});
  Directions(&r)->add_waypoint_results()->set_text_4("device");
  Directions(&r)->add_waypoint_results()->set_text_4("rejoin");
  return r;
}

SpherixPolyline FirstLeg(const TarvexDirectionsResponseProto& r) {
  SpherixPolyline leg;
  // EXPECT is used because ASSERT returns without a value and so works only in void functions.
  EXPECT_TRUE(GetLegPolyline(r, 0, 0, &leg).ok());
  return leg;
}

std::vector<int> StartsOf(const Path& path) {
  std::vector<int> starts;
  for (const auto& group : path.step_groups()) {
    for (const Step& step : group.steps()) starts.push_back(step.polyline_point_index());
  }
  return starts;
}

TEST(GetLegPolylineTest, LegsRunFromTheirFirstStepToTheNextLeg) {
  const TarvexDirectionsResponseProto r = OldRoute();
  // First and last point of each leg, both included, so the legs have 5, 5 and 3 vertices.
  const int expected[][2] = {{0, 4}, {4, 8}, {8, 10}};
  for (int leg = 0; leg < 3; ++leg) {
    SpherixPolyline polyline;
    ASSERT_TRUE(GetLegPolyline(r, 0, leg, &polyline).ok());
    ASSERT_EQ(polyline.num_vertices(), expected[leg][1] - expected[leg][0] + 1);
    EXPECT_NEAR(SpherixLatLng(polyline.vertex(0)).lng() * 57.29577951308232,
                expected[leg][0] * 0.001, 1e-12);
  }
}

TEST(GetLegPolylineTest, RefusesBadIndexesAndPolylines) {
  struct Case {
    const char* name;
    int trip, leg;
    void (*change)(TarvexDirectionsResponseProto*);
  };
  // A null change leaves the route intact, so those cases fail through their indexes alone.
  const Case cases[] = {
      {"trip below", -1, 0, nullptr},
      {"trip above", 1, 0, nullptr},
      {"leg above", 0, 3, nullptr},
      {"polyline index", 0, 0,
       [](TarvexDirectionsResponseProto* r) { Directions(r)->mutable_trips(0)->set_compact_polyline_index(1); }},
      {"lists differ", 0, 0,
       [](TarvexDirectionsResponseProto* r) {
         // One latitude delta more than there are longitude deltas, which makes reading the
         // polyline fail.
         Directions(r)->mutable_compact_polylines(0)->add_lat_deltas_e7(1);
       }},
      {"leg without step", 0, 0,
       [](TarvexDirectionsResponseProto* r) {
         Directions(r)->mutable_trips(0)->mutable_paths(0)->clear_step_groups();
       }},
      {"next leg without step", 0, 0,
       [](TarvexDirectionsResponseProto* r) {
         // Leg 0 itself stays whole here; it is refused because its end is taken from leg 1.
         Directions(r)->mutable_trips(0)->mutable_paths(1)->mutable_step_groups(0)->clear_steps();
       }},
      {"first beyond last", 0, 0,
       [](TarvexDirectionsResponseProto* r) {
         // Leg 0 would start at 5 but end at 4, where leg 1 begins.
         Directions(r)->mutable_trips(0)->mutable_paths(0)->mutable_step_groups(0)->mutable_steps(0)
             ->set_polyline_point_index(5);
       }},
      {"negative first", 0, 0,
       [](TarvexDirectionsResponseProto* r) {
         Directions(r)->mutable_trips(0)->mutable_paths(0)->mutable_step_groups(0)->mutable_steps(0)
             ->set_polyline_point_index(-1);
       }},
      {"last beyond polyline", 0, 1,
       [](TarvexDirectionsResponseProto* r) {
         // The polyline has points 0 to 10, so 11 is the first index outside it. Leg 1 is asked
         // for because its end comes from the third leg.
         Directions(r)->mutable_trips(0)->mutable_paths(2)->mutable_step_groups(0)->mutable_steps(0)
             ->set_polyline_point_index(11);
       }},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that one change cannot carry over into the next.
    TarvexDirectionsResponseProto r = OldRoute();
    if (c.change != nullptr) c.change(&r);
    SpherixPolyline polyline;
    const common::Status s = GetLegPolyline(r, c.trip, c.leg, &polyline);
    EXPECT_EQ(s.code(), 2) << c.name;
    EXPECT_EQ(s.logged_code(), 0) << c.name;
  }
}

TEST(SpliceRerouteTest, ThreeLegsKeepTheirPathsAndSumUp) {
  const TarvexDirectionsResponseProto old_route = OldRoute();
  TarvexDirectionsResponseProto r = NewRoute();
  // The new route ends at longitude 0.0025, so the first old vertex after it is point 3.
  ASSERT_TRUE(SpliceReroute(old_route, 0, FirstLeg(old_route), 3, &r).ok());
  const DirectionsProto& d = r.directions_response().directions();
  ASSERT_EQ(d.trips_size(), 1);
  const Trip& trip = d.trips(0);
  ASSERT_EQ(trip.paths_size(), 3);
  // Device, rejoin, old points 3 and 4; the joint point 4 once; 5..10.
  const std::vector<PolylinePointE7> points = vzd::directions::ReadCompactPolyline(d.compact_polylines(0));
  // Two new points, the rest of the first leg (3 and 4) and points 5 to 10: 2 + 2 + 6. From point
  // 3 on, old point n therefore sits at index n - 1.
  ASSERT_EQ(points.size(), 10u);
  EXPECT_EQ(points[2], (PolylinePointE7{0, 30000}));
  EXPECT_EQ(points[3], (PolylinePointE7{0, 40000}));
  EXPECT_EQ(points[4], (PolylinePointE7{0, 50000}));
  // The destination step at 1 is gone, and the old step at point 4 now starts at 3.
  EXPECT_EQ(StartsOf(trip.paths(0)), (std::vector<int>{0, 3}));
  // Old starts 4, 6 and 8 shifted down by one. The leg begins at 3, the index on which the first
  // path ends, so the joint is shared and not repeated.
  EXPECT_EQ(StartsOf(trip.paths(1)), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(StartsOf(trip.paths(2)), (std::vector<int>{7, 9}));

  // The depart step runs on to old point 4: 0.0015 degree more.
  const Step& depart = trip.paths(0).step_groups(0).steps(0);
  const long extra = std::lrint(0.0015 * 0.017453292519943295 * kEarthRadiusMeters);
  EXPECT_EQ(depart.summary().distance().meters(), 56 + extra);
  // The rejoin lies in the old step of 222 m and 40 s, so the extra distance is charged at that
  // pace: 167 m gives 30 s, 36 s in all.
  EXPECT_EQ(depart.summary().duration().value(), 6 + std::lrint(40.0 * extra / 222));
  const Step& copied = trip.paths(0).step_groups(0).steps(1);
  EXPECT_EQ(copied.maneuver(), 3);
  EXPECT_EQ(copied.step_cues_size(), 1);
  EXPECT_FALSE(copied.has_text_6());
  EXPECT_EQ(trip.paths(0).summary().distance().meters(), 56 + extra);
  // The later legs keep their old summaries: 222 + 222 + 0.
  EXPECT_EQ(trip.paths(1).summary().distance().meters(), 444);
  EXPECT_EQ(trip.paths(2).step_groups(0).steps(1).maneuver(), kDestination);

  int meters = 0, seconds = 0;
  for (const Path& p : trip.paths()) {
    meters += p.summary().distance().meters();
    seconds += p.summary().duration().value();
  }
  // Worked through, the paths are 223, 444 and 222 m and 36, 40 and 5 s, which makes 889 m and 81
  // s.
  EXPECT_EQ(trip.summary().distance().meters(), meters);
  EXPECT_EQ(trip.summary().duration().value(), seconds);
  EXPECT_FALSE(trip.has_trip_update_token());
  EXPECT_FALSE(trip.has_bytes_27());

  // The device followed by old results 1 to 3; \"rejoin\" and \"old 0\" are both left out.
  ASSERT_EQ(d.waypoint_results_size(), 4);
  EXPECT_EQ(d.waypoint_results(0).text_4(), "device");
  EXPECT_EQ(d.waypoint_results(1).text_4(), "old 1");
  EXPECT_EQ(d.waypoint_results(3).text_4(), "old 3");
}

TEST(SpliceRerouteTest, OneLegTripSumsToItsPath) {
  const TarvexDirectionsResponseProto old_route = OldRoute(1);
  TarvexDirectionsResponseProto r = NewRoute();
  ASSERT_TRUE(SpliceReroute(old_route, 0, FirstLeg(old_route), 3, &r).ok());
  const Trip& trip = r.directions_response().directions().trips(0);
  ASSERT_EQ(trip.paths_size(), 1);
  EXPECT_EQ(trip.summary().distance().meters(), trip.paths(0).summary().distance().meters());
  EXPECT_EQ(trip.summary().duration().value(), trip.paths(0).summary().duration().value());
  // The device and \"old 1\", the end of the only leg.
  EXPECT_EQ(r.directions_response().directions().waypoint_results_size(), 2);
}

TEST(SpliceRerouteTest, RejoinAtTheLastVertexAppendsOnlyLaterLegs) {
  const TarvexDirectionsResponseProto old_route = OldRoute();
  TarvexDirectionsResponseProto r = NewRoute();
  // The new route ends at old point 4, where the second leg starts.
  auto* polyline = Directions(&r)->mutable_compact_polylines(0);
  // Both delta lists are emptied so that the polyline holds just the two points written below.
  polyline->clear_lat_deltas_e7();
  polyline->clear_lng_deltas_e7();
  vzd::directions::CompactPolylineWriter writer(polyline);
  writer.AddE7(5000, 24000);
  writer.AddE7(0, 40000);
  // The first leg has 5 vertices, so index 5 means that none of them is left to append.
  ASSERT_TRUE(SpliceReroute(old_route, 0, FirstLeg(old_route), 5, &r).ok());
  const Trip& trip = r.directions_response().directions().trips(0);
  ASSERT_EQ(trip.paths_size(), 3);
  // The first path stays as assembled, destination step included.
  EXPECT_EQ(StartsOf(trip.paths(0)), (std::vector<int>{0, 1}));
  EXPECT_EQ(trip.paths(0).step_groups(0).steps(1).maneuver(), kDestination);
  // Old point 4 is now index 1, so old starts 4, 6 and 8 become 1, 3 and 5.
  EXPECT_EQ(StartsOf(trip.paths(1)), (std::vector<int>{1, 3, 5}));
  // The two new points plus old points 5 to 10. The pointer still reads the right polyline because
  // the splice appends to it in place.
  EXPECT_EQ(vzd::directions::CompactPolylinePointCount(*polyline), 8);
}

TEST(SpliceRerouteTest, RefusesMalformedRoutes) {
  struct Case {
    const char* name;
    int trip_index;
    int rejoin;
    void (*change_new)(TarvexDirectionsResponseProto*);
  };
  // The cases stop at different stages: the shape checks on entry, the search for the rejoin step,
  // and the waypoint count, which is looked at only after the legs have been appended.
  const Case cases[] = {
      {"no destination step", 0, 3,
       [](TarvexDirectionsResponseProto* r) {
         Directions(r)->mutable_trips(0)->mutable_paths(0)->mutable_step_groups(0)->mutable_steps(1)
             ->set_maneuver(static_cast<Step::Maneuver>(3));
       }},
      {"two trips", 0, 3, [](TarvexDirectionsResponseProto* r) { Directions(r)->add_trips(); }},
      {"two paths", 0, 3,
       [](TarvexDirectionsResponseProto* r) { Directions(r)->mutable_trips(0)->add_paths(); }},
      {"no polyline", 0, 3,
       [](TarvexDirectionsResponseProto* r) { Directions(r)->clear_compact_polylines(); }},
      {"three waypoint results", 0, 3,
       [](TarvexDirectionsResponseProto* r) { Directions(r)->add_waypoint_results(); }},
      {"old trip index", 1, 3, nullptr},
      {"rejoin before the first step", 0, 0, nullptr},
      {"rejoin past the leg", 0, 6, nullptr},
  };
  const TarvexDirectionsResponseProto old_route = OldRoute();
  for (const Case& c : cases) {
    // A failed splice may leave `r` partly extended, so each case needs its own; the old route is
    // only read and can be shared.
    TarvexDirectionsResponseProto r = NewRoute();
    if (c.change_new != nullptr) c.change_new(&r);
    const common::Status s = SpliceReroute(old_route, c.trip_index, FirstLeg(old_route), c.rejoin, &r);
    EXPECT_EQ(s.code(), 2) << c.name;
    EXPECT_EQ(s.logged_code(), 0) << c.name;
  }
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
