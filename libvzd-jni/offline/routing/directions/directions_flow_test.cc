/*
 * Drives DirectionsFlow over a small graph store, with the waypoint resolver and the response
 * assembler faked and the path searcher only wrapped, so snapping and searching run on the shared
 * graph. TestFlow plugs these in through the flow's virtual factory methods and gives it a clock
 * that moves on with every read. What the fakes see goes into records: trips, paths and finished
 * waypoints in an AssemblyRecord owned by the test, endpoints per leg and the search rectangle in
 * the flow itself. Positions are picked against one one-way chain of roads, where a route exists
 * only towards greater longitude.
 */
#include "offline/routing/directions/directions_flow.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "offline/routing/search/routile_path_searcher.h"
#include "offline/routing/store/testing/test_graph.h"
#include "wireless/qestral/proto/compact_polyline.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::BoundOfE5;
using testing_support::EncodeSpatialIndexForTest;
using testing_support::TestBlock;
using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;
using testing_support::TestIndexedSegment;
using vzd::directions::DirectionsProto;
using vzd::directions::TarvexDirectionsRequestProto;
using vzd::directions::TarvexDirectionsResponseProto;

// The debug texts expected further down print this number as dataset_version:7, so the two change
// together.
constexpr int32_t kDataset = 7;
// Segment i runs from longitude 0.1 + 0.001 * i to 0.101 + 0.001 * i, so 0.1005 is the middle of
// segment 0 and 0.1055 the middle of segment 5.
constexpr int kChain = 10;  // segments along latitude 0.1, 111 m each from longitude 0.1

// A one-way chain of roads and one unconnected road (segment kChain) at
// latitude 0.15, longitude 0.2.
class ChainStore {
 public:
  ChainStore() {
    TestCellBuilder cell(512, 511, 10, kChain + 1);
    TestBlock& b = cell.Block(0);
    std::vector<TestIndexedSegment> indexed;
    // Grows with each road added. The spatial index is encoded against it, so all roads have to be
    // in before SetSpatialIndex is called.
    SpherixLatLngRect root;
    auto add = [&](const std::vector<LatLngE5>& points) {
      const int s = b.AddSegment(b.AddPolyline(points));
      b.SetNodeCost(s, 10);
      indexed.push_back({static_cast<uint32_t>(s), BoundOfE5(points)});
      root = root.Union(BoundOfE5(points));
      return s;
    };
    for (int i = 0; i < kChain; ++i) add({{10000, 10000 + 100 * i}, {10000, 10100 + 100 * i}});
    // Added after the chain so that it gets index kChain, which the arc loop below stops short of.
    add({{15000, 20000}, {15000, 20100}});
    // Nine arcs join the ten segments, each leading from segment i to i + 1 only. A leg from
    // 0.1055 back to 0.1005 therefore has no path, which one of the cases relies on.
    for (int i = 0; i + 1 < kChain; ++i) TestBlock::SetAdmittedFromOtherEnd(b.AddArc(i, i + 1, true));
    b.SetSpatialIndex(EncodeSpatialIndexForTest(root, indexed, {}));
    // A constructor cannot use ASSERT_TRUE, so a failure here is reported in whichever test first
    // calls Store() and the setup goes on.
    EXPECT_TRUE(store_.AddDataset(kDataset, 10, 1).ok());
    EXPECT_TRUE(store_.AddCell(kDataset, cell.Finish(), 1).ok());
    EXPECT_TRUE(store_.Commit().ok());
  }
  // Both this store and `opened` must outlive the returned factory, which captures them. The count
  // tells a test whether a request got as far as opening the graph.
  GraphFactory Factory(int* opened) {
    return [this, opened](std::unique_ptr<GlobalRGraph>* out) {
      ++*opened;
      *out = store_.NewGraph();
      return common::Status();
    };
  }

 private:
  TestGraphStore store_;
};

// Shared by every test; destroyed at exit, which removes its directory.
ChainStore& Store() {
  static ChainStore s;
  return s;
}

// Positions are in degrees, access points as latitude then longitude. `status` is cast straight to
// the resolution status. With no access points, the leg ends at lat and lng themselves.
struct TestWaypoint {
  int status;
  double lat, lng;
  std::vector<std::pair<double, double>> access_points;
};

// Ignores the request and fills both outputs in step: waypoint result i in the response and entry
// i in the internal data both describe waypoints[i]. It returns OK even for a failed resolution
// status, which leaves the flow to decide the outcome from the results.
class FakeResolver : public WaypointResolverInterface {
 public:
  std::vector<TestWaypoint> waypoints;
  common::Status ResolveWaypoints(const common::RequestContext&, const TarvexDirectionsRequestProto&,
                                  TarvexDirectionsResponseProto* response,
                                  InternalDirectionsRequestData* internal) override {
    DirectionsProto* d = response->mutable_directions_response()->mutable_directions();
    for (const TestWaypoint& w : waypoints) {
      auto* r = d->add_waypoint_results();
      r->set_resolution_status(
          static_cast<carmo_tarvex::directions::WaypointResult::ResolutionStatus>(w.status));
      auto* q = r->mutable_waypoint_location()->mutable_waypoint_query();
      q->mutable_lat_lng()->set_lat_degrees(w.lat);
      q->mutable_lat_lng()->set_lng_degrees(w.lng);
      auto* entry = internal->add_waypoints();
      for (const auto& a : w.access_points) {
        auto* location = entry->add_access_points()->mutable_location();
        location->set_lat_degrees(a.first);
        location->set_lng_degrees(a.second);
      }
    }
    return common::Status();
  }
};

// What the flow handed the assembler, and a one-path trip from the first
// waypoint to the position the last path ended at.
struct AssemblyRecord {
  int trips = 0;
  std::vector<FoundPath> paths;
  // Pointers into the response's waypoint results, so the response must outlive any use of them.
  // They let a test check that the very same result was passed, not just an equal one.
  std::vector<const carmo_tarvex::directions::WaypointResult*> finished;
  int assembled = 0;
};

// Serves as both the assembler and the trip it hands out, so AddTrip returns the object itself and
// the paths land in the same record. The waypoint list is copied, while the record and the
// response are borrowed.
class RecordingAssembler : public ResponseAssemblerInterface, public TripAssemblerInterface {
 public:
  RecordingAssembler(AssemblyRecord* record, const WaypointList& waypoints,
                     TarvexDirectionsResponseProto* response)
      : record_(record), waypoints_(waypoints), response_(response) {}
  TripAssemblerInterface* AddTrip() override {
    ++record_->trips;
    return this;
  }
  void AddPath(const FoundPath& path) override { record_->paths.push_back(path); }
  bool FinishPath(const carmo_tarvex::directions::WaypointResult& result) override {
    record_->finished.push_back(&result);
    return true;
  }
  int Assemble() override {
    ++record_->assembled;
    DirectionsProto* d = response_->mutable_directions_response()->mutable_directions();
    // Reached when a leg had no path: the assembler is run without a trip, and status 4 is both
    // written and returned.
    if (record_->trips == 0) {
      d->set_status(static_cast<carmo_tarvex::directions::DirectionsStatus>(4));
      return 4;
    }
    const WaypointPosition& from = waypoints_.front()[0];
    // The tag of the last path is an index into the last waypoint's positions, so tag 1 picks its
    // second access point. A trip must therefore hold at least one path by now.
    const WaypointPosition& to = waypoints_.back()[record_->paths.back().destination_tag];
    auto* polyline = d->add_compact_polylines();
    vzd::directions::CompactPolylineWriter writer(polyline);
    // Waypoint positions are in radians and the writer takes degrees; the factor is 180 / pi.
    writer.AddDegrees(from.latitude * 57.29577951308232, from.longitude * 57.29577951308232);
    writer.AddDegrees(to.latitude * 57.29577951308232, to.longitude * 57.29577951308232);
    auto* group = d->add_trips()->add_paths()->add_step_groups();
    auto* depart = group->add_steps();
    // The two steps refer to the polyline's two points, 0 and 1, which gives a reroute a complete
    // little route to splice the old one onto.
    depart->set_polyline_point_index(0);
    depart->mutable_summary()->mutable_distance()->set_meters(100);
    auto* arrive = group->add_steps();
    arrive->set_polyline_point_index(1);
    arrive->set_maneuver(static_cast<carmo_tarvex::directions::Step::Maneuver>(30));
    d->set_status(static_cast<carmo_tarvex::directions::DirectionsStatus>(0));
    return 0;
  }

 private:
  AssemblyRecord* record_;
  WaypointList waypoints_;
  TarvexDirectionsResponseProto* response_;
};

// Forwards to the routile searcher, recording the search rectangle and the
// endpoints of each leg.
class RecordingSearcher : public PathSearcher {
 public:
  // Side 0 holds the origins of a leg. Cost and fraction are passed on to the real searcher but
  // not kept.
  struct Endpoint {
    int side;
    std::vector<NodeRef> refs;
    uint32_t tag;
  };
  explicit RecordingSearcher(std::vector<std::vector<Endpoint>>* legs, uint64_t* rect)
      : legs_(legs), rect_(rect) {}
  void SetGraph(GlobalRGraph* graph) override { inner_.SetGraph(graph); }
  // Starts the record of a new leg. It has to run before the first AddEndpoint, which appends to
  // the last record and would otherwise call back() on an empty list.
  void Reset() override {
    legs_->emplace_back();
    inner_.Reset();
  }
  void SetSearchParameters(uint64_t low, uint64_t high) override {
    rect_[0] = low;
    rect_[1] = high;
    inner_.SetSearchParameters(low, high);
  }
  void AddEndpoint(int side, const std::vector<NodeRef>& refs, uint32_t cost, uint32_t tag,
                   double fraction) override {
    legs_->back().push_back({side, refs, tag});
    inner_.AddEndpoint(side, refs, cost, tag, fraction);
  }
  bool Search(FoundPath* path) override { return inner_.Search(path); }
  const SearchStats* GetStats() const override { return inner_.GetStats(); }

 private:
  RoutilePathSearcher inner_;
  std::vector<std::vector<Endpoint>>* legs_;
  uint64_t* rect_;
};

class TextRecorder : public DebugTextSink {
 public:
  std::vector<std::string> texts;
  void Write(const std::string& text) override { texts.push_back(text); }
};

class TestFlow : public DirectionsFlow {
 public:
  // Each clock read moves time on by 1,000,000 ns, one millisecond, so a stretch timed between two
  // reads is never zero and tests can expect positive durations without waiting.
  TestFlow(int* opened, DebugTextSink* sink, AssemblyRecord* record)
      : DirectionsFlow(Store().Factory(opened), sink, nullptr, [this] { return now_ += 1000000; }),
        record_(record) {}
  std::unique_ptr<PathSearcher> CreatePathSearcher() override {
    return std::make_unique<RecordingSearcher>(&legs, rect);
  }
  std::unique_ptr<ResponseAssemblerInterface> CreateResponseAssembler(
      const common::RequestContext&, const WaypointList& waypoints, int32_t,
      const vzd::directions::Options&, TarvexDirectionsResponseProto* response, DirectionsTrace*,
      GlobalRGraph*) override {
    return std::make_unique<RecordingAssembler>(record_, waypoints, response);
  }
  // Filled by the searcher through pointers into this flow, so a test has to read or copy them
  // while the flow is alive.
  std::vector<std::vector<RecordingSearcher::Endpoint>> legs;
  uint64_t rect[2] = {0, 0};

 private:
  AssemblyRecord* record_;
  int64_t now_ = 1;
};

// The queries stay empty because FakeResolver never reads them and supplies the positions itself.
// Reroute tests pass 0, since the device and the old route give both ends.
TarvexDirectionsRequestProto Request(int queries, int travel_mode = 0) {
  TarvexDirectionsRequestProto request;
  auto* dr = request.mutable_directions_request();
  for (int i = 0; i < queries; ++i) dr->add_waypoint_queries();
  dr->mutable_options()->mutable_travel_mode_options()->set_travel_mode(
      static_cast<carmo_tarvex::directions::TravelMode>(travel_mode));
  return request;
}

const DirectionsProto& Directions(const TarvexDirectionsResponseProto& r) {
  return r.directions_response().directions();
}

// The followed route: 6 points along the chain, steps at 0, 3 and 5.
TarvexDirectionsResponseProto OldRoute() {
  TarvexDirectionsResponseProto old;
  DirectionsProto* d = old.mutable_directions_response()->mutable_directions();
  auto* polyline = d->add_compact_polylines();
  vzd::directions::CompactPolylineWriter writer(polyline);
  // Latitude 0.1 and longitudes 0.1 to 0.105 in E7 units, so point i lies where segment i of the
  // chain begins.
  for (int i = 0; i <= 5; ++i) writer.AddE7(1000000, 1000000 + 10000 * i);
  auto* trip = d->add_trips();
  trip->set_compact_polyline_index(0);
  auto* group = trip->add_paths()->add_step_groups();
  for (int start : {0, 3, 5}) {
    auto* step = group->add_steps();
    step->set_polyline_point_index(start);
    step->mutable_summary()->mutable_distance()->set_meters(333);
    step->mutable_summary()->mutable_duration()->set_value(30);
  }
  group->mutable_steps(2)->set_maneuver(static_cast<carmo_tarvex::directions::Step::Maneuver>(30));
  // The texts let the splice test tell which of the old results were carried over.
  d->add_waypoint_results()->set_text_4("old origin");
  d->add_waypoint_results()->set_text_4("old destination");
  return old;
}

common::RequestContext DeviceAt(double lat, double lng) {
  common::RequestContext context;
  // Rounded rather than truncated, because a product such as 0.1015 * 1e7 may fall just below the
  // whole number.
  context.mutable_location()->mutable_lat_lng()->set_latitude_e7(static_cast<int32_t>(std::lrint(lat * 1e7)));
  context.mutable_location()->mutable_lat_lng()->set_longitude_e7(static_cast<int32_t>(std::lrint(lng * 1e7)));
  return context;
}

// The lookahead limits lie well to either side of the 150 m at which the splice test expects to
// rejoin, so neither bound sets that distance.
vzd::OfflineReroutingParametersProto RerouteParameters() {
  vzd::OfflineReroutingParametersProto p;
  p.set_route_area_margin_meters(1500);
  p.set_min_lookahead_meters(50);
  p.set_max_lookahead_meters(1000);
  return p;
}

TEST(DirectionsFlowTest, RequestOutcomes) {
  struct Case {
    const char* name;
    bool reroute;
    int queries;
    int travel_mode;
    bool via;
    std::vector<TestWaypoint> waypoints;
    bool options_7;
    int code;              // 0: OK
    int status;            // DP field 4
    int outcome;           // DP field 23 field 1, -1 absent
    bool graph_opened;
    int trips;
  };
  const std::vector<TestWaypoint> two_on_chain = {{0, 0.1, 0.1005, {}}, {0, 0.1, 0.1055, {}}};
  // Refusals with code 2 and unsupported travel modes end before the graph is opened, as do failed
  // waypoints, where results 0, 2, 5 give response status 3 and 2, 1 give status 2. Latitude 40
  // lies far from the roads, so that case opens the graph but builds no trip. Only the last two
  // cases yield a trip, and they differ just in the flag, which adds outcome 2.
  const Case cases[] = {
      {"travel mode 5", false, 2, 5, false, two_on_chain, false, 0, 4, 1, false, 0},
      {"reroute, travel mode 5", true, 0, 5, false, {}, false, 0, 4, 1, false, 0},
      {"one query", false, 1, 0, false, {{0, 0.1, 0.1005, {}}}, false, 2, 4, -1, false, 0},
      {"via point", false, 2, 0, true, two_on_chain, false, 2, 4, -1, false, 0},
      {"statuses 2 then 5", false, 3, 0, false,
       {{0, 0.1, 0.1005, {}}, {2, 0.1, 0.1015, {}}, {5, 0.1, 0.1055, {}}}, false, 0, 3, -1, false, 0},
      {"statuses 2 and 1", false, 2, 0, false, {{2, 0.1, 0.1005, {}}, {1, 0.1, 0.1055, {}}}, false, 0,
       2, -1, false, 0},
      {"no data set covers", false, 2, 0, false, {{0, 40, 0.1005, {}}, {0, 40, 0.1055, {}}}, false,
       0, 4, -1, true, 0},
      {"a leg without a path", false, 2, 0, false, {{0, 0.1, 0.1055, {}}, {0, 0.1, 0.1005, {}}},
       false, 0, 4, -1, true, 0},
      {"options field 7", false, 2, 0, false, two_on_chain, true, 0, 0, 2, true, 1},
      {"plain success", false, 2, 0, false, two_on_chain, false, 0, 0, -1, true, 1},
  };
  for (const Case& c : cases) {
    int opened = 0;
    AssemblyRecord record;
    TarvexDirectionsResponseProto response;
    GetDirectionsStatsProto stats;
    common::Status s;
    {
      // The flow and the resolver are gone by the time of the checks; the response, the stats and
      // the record live outside this block.
      TestFlow flow(&opened, nullptr, &record);
      TarvexDirectionsRequestProto request = Request(c.queries, c.travel_mode);
      if (c.via) request.mutable_directions_request()->add_via_points();
      request.mutable_directions_request()->mutable_options()->set_flag_7(c.options_7);
      if (c.reroute) {
        s = flow.GetReroute(DeviceAt(0.1, 0.1015), RerouteParameters(), request, OldRoute(), 0,
                            &response, &stats);
      } else {
        FakeResolver resolver;
        resolver.waypoints = c.waypoints;
        s = flow.GetDirections(&resolver, common::RequestContext(), request, &response, &stats);
      }
    }
    const DirectionsProto& d = Directions(response);
    EXPECT_EQ(s.ok() ? 0 : s.code(), c.code) << c.name;
    if (!s.ok()) {
      // A refused request carries its code alone, with nothing logged and no text.
      EXPECT_EQ(s.logged_code(), 0) << c.name;
      EXPECT_EQ(s.error(), "") << c.name;
    }
    // Checked for errors as well: even a refused request leaves a response with its status, travel
    // mode and kind filled in.
    EXPECT_EQ(d.status(), c.status) << c.name;
    EXPECT_EQ(d.travel_mode(), c.travel_mode) << c.name;
    EXPECT_EQ(response.kind_20(), 2) << c.name;
    EXPECT_EQ(d.has_offline_info() ? d.offline_info().outcome() : -1, c.outcome) << c.name;
    EXPECT_EQ(opened > 0, c.graph_opened) << c.name;
    EXPECT_EQ(record.trips, c.trips) << c.name;
    EXPECT_TRUE(stats.has_int64_100()) << c.name;
    if (c.graph_opened) {
      EXPECT_TRUE(stats.has_int64_120()) << c.name;
      // When no data set covers the waypoints the assembler is not run at all, whereas a leg
      // without a path still runs it, with no trips, to get the status.
      EXPECT_EQ(record.assembled > 0, c.trips > 0 || std::string(c.name) == "a leg without a path")
          << c.name;
    }
    if (std::string(c.name) == "a leg without a path") {
      // The search did take place and was timed, although it found nothing.
      EXPECT_GT(stats.endpoint_finding_ms(), 0);
      EXPECT_GT(stats.path_search_ms(), 0);
      EXPECT_EQ(d.trips_size(), 0);
    }
    if (c.trips > 0) {
      for (bool present : {stats.has_int64_110(), stats.has_endpoint_finding_ms(),
                           stats.has_path_search_ms(), stats.has_int64_150(), stats.has_int64_180(),
                           stats.has_searches(), stats.has_labels_settled(), stats.has_int64_510()}) {
        EXPECT_TRUE(present) << c.name;
      }
      // Two waypoints make one leg, and one leg takes one search.
      EXPECT_EQ(stats.searches(), 1) << c.name;
      EXPECT_GT(stats.int64_510(), 0) << c.name;
    }
  }
}

// A null `stats` has to be accepted all the way to a finished trip, not just on the early exits.
TEST(DirectionsFlowTest, WithoutAStatsMessageNothingIsCounted) {
  int opened = 0;
  AssemblyRecord record;
  TarvexDirectionsResponseProto response;
  TestFlow flow(&opened, nullptr, &record);
  FakeResolver resolver;
  resolver.waypoints = {{0, 0.1, 0.1005, {}}, {0, 0.1, 0.1055, {}}};
  ASSERT_TRUE(flow.GetDirections(&resolver, common::RequestContext(), Request(2), &response, nullptr).ok());
  EXPECT_EQ(record.trips, 1);
  EXPECT_EQ(Directions(response).status(), 0);
}

TEST(DirectionsFlowTest, LegsChainThroughThePositionWhereTheLastOneEnded) {
  int opened = 0;
  AssemblyRecord record;
  // Declared before the flow because the flow's destructor still writes to it.
  TextRecorder sink;
  TarvexDirectionsResponseProto response;
  std::vector<std::vector<RecordingSearcher::Endpoint>> legs;
  {
    TestFlow flow(&opened, &sink, &record);
    FakeResolver resolver;
    // The middle waypoint has two access points: one on the unconnected road,
    // then one on the chain.
    resolver.waypoints = {{0, 0.1, 0.1005, {}},
                          {0, 0.1, 0.1045, {{0.15, 0.20005}, {0.1, 0.1045}}},
                          {0, 0.1, 0.1085, {}}};
    ASSERT_TRUE(
        flow.GetDirections(&resolver, common::RequestContext(), Request(3), &response, nullptr).ok());
    legs = flow.legs;
    // Two legs and the end of the search so far; the fourth text appears only once the flow is
    // destroyed.
    EXPECT_EQ(sink.texts.size(), 3u);
  }
  ASSERT_EQ(record.paths.size(), 2u);
  // The road at latitude 0.15 has no arcs, so only the second access point, tag 1, can be reached
  // from the chain.
  EXPECT_EQ(record.paths[0].destination_tag, 1u);
  ASSERT_EQ(legs.size(), 2u);
  std::vector<RecordingSearcher::Endpoint> origins;
  for (const auto& e : legs[1]) {
    if (e.side == 0) origins.push_back(e);
  }
  // The second leg may start only where the first one ended. Were both access points offered as
  // origins, the joined paths could have a gap at the middle waypoint.
  ASSERT_EQ(origins.size(), 1u);
  EXPECT_EQ(origins[0].refs, (std::vector<NodeRef>{record.paths[0].nodes.back()}));
  EXPECT_EQ(record.paths[1].nodes.front(), record.paths[0].nodes.back());
  ASSERT_EQ(record.finished.size(), 2u);
  // Compares addresses: the second leg is finished with the response's own result for the third
  // waypoint.
  EXPECT_EQ(record.finished[1], &Directions(response).waypoint_results(2));

  // One text per leg, the end of the search, then the end of the flow.
  ASSERT_EQ(sink.texts.size(), 4u);
  // The destination lists both access points in tag order, while the next leg's source shows just
  // the one that was reached.
  EXPECT_EQ(sink.texts[0],
            "dataset_version:7 src_waypoint:[0.100000,0.100500(bearing=inf) ] dst_waypoint:["
            "0.150000,0.200050(bearing=inf) 0.100000,0.104500(bearing=inf) ]");
  EXPECT_EQ(sink.texts[1],
            "dataset_version:7 src_waypoint:[0.100000,0.104500(bearing=inf) ] dst_waypoint:["
            "0.100000,0.108500(bearing=inf) ]");
  EXPECT_EQ(sink.texts[2], "");
  EXPECT_EQ(sink.texts[3], "");
}

// Covers a context with no location at all and one whose location lacks coordinates. Both are
// refused with code 2 before the graph factory is called.
TEST(DirectionsFlowTest, RerouteWithoutADevicePositionOpensNoGraph) {
  int opened = 0;
  AssemblyRecord record;
  TarvexDirectionsResponseProto response;
  TestFlow flow(&opened, nullptr, &record);
  common::RequestContext no_lat_lng;
  no_lat_lng.mutable_location();
  for (const common::RequestContext& context : {common::RequestContext(), no_lat_lng}) {
    const common::Status s = flow.GetReroute(context, RerouteParameters(), Request(0), OldRoute(), 0,
                                             &response, nullptr);
    EXPECT_EQ(s.code(), 2);
    EXPECT_EQ(s.logged_code(), 0);
  }
  EXPECT_EQ(opened, 0);
}

TEST(DirectionsFlowTest, RerouteRejoinsAheadAndSplicesTheRestOn) {
  int opened = 0;
  AssemblyRecord record;
  TarvexDirectionsResponseProto response;
  TestFlow flow(&opened, nullptr, &record);
  // 50 m north of the route at longitude 0.1015: the rejoin lies 150 m on,
  // at longitude 0.10285, before old point 3.
  const double north = 50 / kEarthRadiusMeters * 57.29577951308232;
  ASSERT_TRUE(flow.GetReroute(DeviceAt(0.1 + north, 0.1015), RerouteParameters(), Request(0),
                              OldRoute(), 0, &response, nullptr)
                  .ok());
  const DirectionsProto& d = Directions(response);
  EXPECT_EQ(d.status(), 0);
  // The device's result, then the old route's from its second on.
  ASSERT_EQ(d.waypoint_results_size(), 2);
  // The new trip starts at the device itself, not at the point snapped to the road.
  EXPECT_NEAR(d.waypoint_results(0).waypoint_location().waypoint_query().lat_lng().lat_degrees(),
              0.1 + north, 1e-7);
  EXPECT_EQ(d.waypoint_results(1).text_4(), "old destination");

  // Spliced from polyline index 3: device, rejoin, old points 3, 4 and 5.
  const auto points = vzd::directions::ReadCompactPolyline(d.compact_polylines(0));
  ASSERT_EQ(points.size(), 5u);
  // So close to the equator a degree of longitude is as long as one of latitude to within the
  // tolerance, so no cosine is needed. 150 m adds about 0.00135 degrees.
  EXPECT_NEAR(points[1].lng_degrees(), 0.1015 + 150 / kEarthRadiusMeters * 57.29577951308232, 2e-6);
  EXPECT_NEAR(points[1].lat_degrees(), 0.1, 1e-6);
  EXPECT_EQ(points[2], (vzd::directions::PolylinePointE7{1000000, 1030000}));
  EXPECT_EQ(points[4], (vzd::directions::PolylinePointE7{1000000, 1050000}));

  // Tiles at zoom 15 of the two positions grown by 1500 m.
  const SearchRect rect = SearchRect::FromCorners(flow.rect[0], flow.rect[1]);
  EXPECT_EQ(rect.x0, 16392);
  EXPECT_EQ(rect.x1, 16395);
  EXPECT_EQ(rect.y0, 16373);
  EXPECT_EQ(rect.y1, 16377);
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
