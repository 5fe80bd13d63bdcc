// Trips assembled from found paths over a stored chain of roads.
#include "offline/routing/describer/response_assembler.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/road_chain.h"
#include "offline/routing/directions/directions_flow.h"
#include "offline/routing/proto/trip_update_token.sx.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using carmo_tarvex::directions::Trip;
using carmo_tarvex::directions::WaypointResult;
using vzd::directions::TarvexDirectionsResponseProto;

// Checked at compile time: a virtual method left pure in the flow stops the build of this test.
static_assert(!std::is_abstract<DirectionsFlow>::value, "the flow makes its own assembler");

// The fixed time Build hands to the assembler as its clock, so the token's creation time can be
// compared exactly.
constexpr int64_t kNow = 1798329600;

const vzd::directions::DirectionsProto& DirectionsOf(const TarvexDirectionsResponseProto& r) {
  return r.directions_response().directions();
}

// Without an address the waypoint location is not created at all, which gives FinishPath a stop
// with nothing to copy.
WaypointResult Stop(const std::string& address = std::string()) {
  WaypointResult r;
  if (!address.empty()) {
    r.mutable_waypoint_location()->mutable_address()->add_texts_1(address);
  }
  return r;
}

// A test sets `configure_` and `unit_system_` before Build: the first has to run before the chain
// is committed, and the second is copied into the assembler. The assembler borrows the graph,
// context, options and response, and being declared last it is destroyed first, while they still
// exist.
class ResponseAssemblerTest : public ::testing::Test {
 protected:
  void Build(int segments = 6) {
    chain_ = std::make_unique<wendric::RoadChain>(segments);
    configure_(chain_.get());
    ASSERT_TRUE(chain_->Commit());
    assembler_ =
        std::make_unique<ResponseAssembler>(chain_->graph(), &context_, &waypoints_, unit_system_,
                                            &options_, &response_, nullptr, [] { return kNow; });
  }
  // The path over segments [from, to), starting and ending at the fractions.
  FoundPath Leg(int from, int to, double start = 0.0, double end = 1.0) const {
    FoundPath p;
    // The nodes share the chain's one cell id, so the segment index alone tells them apart.
    for (int i = from; i < to; ++i) p.nodes.push_back(NodeRef(i, chain_->cell_id()));
    p.origin_fraction = start;
    p.destination_fraction = end;
    return p;
  }
  const Trip& TripAt(int i) const { return DirectionsOf(response_).trips(i); }

  std::function<void(wendric::RoadChain*)> configure_ = [](wendric::RoadChain*) {};
  std::unique_ptr<wendric::RoadChain> chain_;
  common::RequestContext context_;
  WaypointList waypoints_;
  uint32_t unit_system_ = 0;
  vzd::directions::Options options_;
  TarvexDirectionsResponseProto response_;
  std::unique_ptr<ResponseAssembler> assembler_;
};

TEST(NoticeTypeTest, KindsMapToNoticeTypes) {
  // The last three rows have no entry of their own and fall to the default of 0.
  const std::pair<int32_t, uint32_t> table[] = {{2, 16}, {3, 15}, {4, 4}, {5, 18}, {6, 19},
                                                {7, 2},  {8, 17}, {0, 0}, {9, 0},  {100, 0}};
  for (const auto& row : table) EXPECT_EQ(row.second, NoticeTypeOfKind(row.first)) << row.first;
}

TEST_F(ResponseAssemblerTest, NoTripFails) {
  Build();
  EXPECT_EQ(4, assembler_->Assemble());
  // An unset status could also read as a number, so presence is checked beside the value.
  EXPECT_TRUE(DirectionsOf(response_).has_status());
  EXPECT_EQ(4, DirectionsOf(response_).status());
  EXPECT_EQ(0, DirectionsOf(response_).trips_size());
}

TEST_F(ResponseAssemblerTest, EachFinishedLegIsOnePath) {
  Build();
  TripAssemblerInterface* trip = assembler_->AddTrip();
  trip->AddPath(Leg(0, 3));
  EXPECT_TRUE(trip->FinishPath(Stop("Via")));
  // Starts at segment 2, which the first leg also holds. The stop closed the first piece, so this
  // leg opens a new one and keeps its first node.
  trip->AddPath(Leg(2, 6));
  EXPECT_TRUE(trip->FinishPath(Stop()));
  EXPECT_EQ(0, assembler_->Assemble());
  EXPECT_TRUE(DirectionsOf(response_).has_status());
  ASSERT_EQ(1, DirectionsOf(response_).trips_size());
  const Trip& t = TripAt(0);
  ASSERT_EQ(2, t.paths_size());
  EXPECT_EQ("Via", t.paths(0).destination().address().texts_1(0));
  // A destination without an address leaves the field out.
  EXPECT_TRUE(t.paths(1).has_destination());
  EXPECT_FALSE(t.paths(1).destination().has_address());
  // The second path's steps continue the trip polyline.
  EXPECT_EQ(3, t.paths(1).step_groups(0).steps(0).polyline_point_index());
  EXPECT_EQ(0, t.compact_polyline_index());
  ASSERT_EQ(1, DirectionsOf(response_).compact_polylines_size());
  EXPECT_GE(DirectionsOf(response_).compact_polylines(0).value_4(),
            vzd::directions::kDescribedPolylineMinValue4);
  // Both pieces hold segment 2: its start is drawn again after the stop.
  EXPECT_EQ(
      9, vzd::directions::CompactPolylinePointCount(DirectionsOf(response_).compact_polylines(0)));
  // The paths hold 3 + 4 = 7 segments, about 222 m each on average; segment 2 counts in both.
  EXPECT_EQ(1557, t.summary().distance().meters());
}

TEST_F(ResponseAssemblerTest, LegsJoinedWithoutAStopShareTheirNode) {
  Build();
  // The cast reaches pieces(), so joining can be checked without running Assemble. It holds
  // because NewTripAssembler makes a TripAssembler.
  auto* trip = static_cast<TripAssembler*>(assembler_->AddTrip());
  trip->AddPath(Leg(0, 3, 0.5));
  trip->AddPath(Leg(2, 5));
  // a leg that does not resume at the last node is joined without its first
  trip->AddPath(Leg(0, 6, 0.0, 0.5));
  trip->FinishPath(Stop());
  ASSERT_EQ(1u, trip->pieces().size());
  std::vector<uint64_t> nodes;
  for (const NodeRef& n : trip->pieces()[0].nodes) nodes.push_back(n.first);
  // The first leg gives 0 1 2, the second adds 3 4 without its 2, and the third adds 1 to 5
  // without its 0.
  EXPECT_EQ((std::vector<uint64_t>{0, 1, 2, 3, 4, 1, 2, 3, 4, 5}), nodes);
  // The start comes from the first leg and the end from the third; the fractions where legs were
  // joined are gone.
  EXPECT_EQ(0.5, trip->pieces()[0].start_fraction);
  EXPECT_EQ(0.5, trip->pieces()[0].end_fraction);
}

TEST_F(ResponseAssemblerTest, AnEmptyLegChangesNothing) {
  Build();
  auto* trip = static_cast<TripAssembler*>(assembler_->AddTrip());
  // A leg without nodes returns before a piece is opened, so the stop that follows has no piece to
  // give its address to.
  trip->AddPath(FoundPath());
  EXPECT_TRUE(trip->pieces().empty());
  trip->FinishPath(Stop("Nowhere"));
  EXPECT_TRUE(trip->pieces().empty());
}

TEST_F(ResponseAssemblerTest, UnitSystemOfTheRouteComesFromItsFirstCountry) {
  // The two countries are given different units, 1 and 0, so a step that took its units from the
  // second country would show.
  configure_ = [](wendric::RoadChain* c) {
    c->Country("US", 1, true, 0);
    c->Country("CA", 0, true, 3);
  };
  unit_system_ = 2;
  Build();
  // The first trip replaces the 2 held by the assembler, and the second then uses the stored value
  // without asking its own first segment.
  for (int t = 0; t < 2; ++t) {
    TripAssemblerInterface* trip = assembler_->AddTrip();
    trip->AddPath(Leg(0, 6));
    trip->FinishPath(Stop());
  }
  ASSERT_EQ(0, assembler_->Assemble());
  ASSERT_EQ(2, DirectionsOf(response_).trips_size());
  for (int t = 0; t < 2; ++t) {
    const Trip& trip = TripAt(t);
    // The units have to agree at three levels: the trip, the path and each step.
    EXPECT_EQ(1, trip.summary().distance().units()) << t;
    EXPECT_EQ(1, trip.paths(0).summary().distance().units()) << t;
    for (const auto& step : trip.paths(0).step_groups(0).steps()) {
      EXPECT_EQ(1, step.summary().distance().units()) << t;
    }
    // Countries once each, sorted.
    ASSERT_EQ(2, trip.texts_12_size());
    EXPECT_EQ("CA", trip.texts_12(0));
    EXPECT_EQ("US", trip.texts_12(1));
  }
}

TEST_F(ResponseAssemblerTest, AFailedExpansionDropsTheTripAndKeepsEarlierOnes) {
  Build();
  TripAssemblerInterface* good = assembler_->AddTrip();
  good->AddPath(Leg(0, 3));
  good->FinishPath(Stop());
  // The failing trip comes second, so the test sees both effects: the status turns to failed, and
  // what the first trip appended stays.
  TripAssemblerInterface* bad = assembler_->AddTrip();
  FoundPath missing = Leg(0, 2);
  missing.nodes[1] = NodeRef(0, chain_->cell_id() + 1);  // a cell the store lacks
  bad->AddPath(missing);
  bad->FinishPath(Stop());
  EXPECT_EQ(4, assembler_->Assemble());
  EXPECT_EQ(4, DirectionsOf(response_).status());
  EXPECT_EQ(1, DirectionsOf(response_).trips_size());
  // One polyline for one trip: the failed trip's polyline was still local and was dropped with it.
  EXPECT_EQ(1, DirectionsOf(response_).compact_polylines_size());
}

TEST_F(ResponseAssemblerTest, TheRequeryTokenDecodesBack) {
  Build();
  TripAssemblerInterface* trip = assembler_->AddTrip();
  trip->AddPath(Leg(0, 6));
  trip->FinishPath(Stop());
  ASSERT_EQ(0, assembler_->Assemble());
  // The layers are undone from the outside in: the update token's bytes, the encoded token with
  // its version, then the message for that version.
  carmo_directions::TripUpdateToken update;
  ASSERT_TRUE(update.ParseFromString(TripAt(0).trip_update_token()));
  wendric::EncodedTripRequeryToken encoded;
  ASSERT_TRUE(encoded.ParseFromString(update.bytes_1()));
  EXPECT_EQ(3, encoded.version());
  wendric::TripRequeryToken_Version3 version3;
  ASSERT_TRUE(version3.ParseFromString(encoded.token()));
  EXPECT_EQ(kNow, version3.creation_time_seconds());
  // The trip has one piece and so one path in the token, with at least two sampled points.
  ASSERT_EQ(1, version3.paths_size());
  EXPECT_GE(version3.paths(0).points_size(), 2);
}

TEST_F(ResponseAssemblerTest, TripNoticesCarryTheirTypes) {
  configure_ = [](wendric::RoadChain* c) { c->Note(1, wendric::RoadChain::Toll(0)); };
  Build();
  TripAssemblerInterface* trip = assembler_->AddTrip();
  trip->AddPath(Leg(0, 4));
  trip->FinishPath(Stop());
  ASSERT_EQ(0, assembler_->Assemble());
  const auto& summary = TripAt(0).summary();
  ASSERT_EQ(1, summary.notices_size());
  EXPECT_EQ("This route has tolls.", summary.notices(0).text());
  EXPECT_EQ(1, summary.notices(0).kind_1());
  // In NoticeTypeOfKind only kind 7 gives 2, so this also shows that the notice did not go out as
  // a plain one.
  EXPECT_EQ(2, summary.notices(0).notice_kind());
  // Mode 0 has to be written out, so presence is tested as well as the value.
  EXPECT_TRUE(summary.has_travel_mode());
  EXPECT_EQ(0, summary.travel_mode());
}

TEST_F(ResponseAssemblerTest, TheRequestContextSelectsTheLanguage) {
  configure_ = [](wendric::RoadChain* c) { c->Note(1, wendric::RoadChain::Toll(0)); };
  // The context is passed by pointer and its language is read in Assemble.
  context_.set_locale("de");
  Build();
  TripAssemblerInterface* trip = assembler_->AddTrip();
  trip->AddPath(Leg(0, 4));
  trip->FinishPath(Stop());
  ASSERT_EQ(0, assembler_->Assemble());
  ASSERT_EQ(1, TripAt(0).summary().notices_size());
  // The road, note and leg match those of the test before, so the locale alone accounts for the
  // other wording.
  EXPECT_EQ("Diese Route ist mautpflichtig.", TripAt(0).summary().notices(0).text());
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
