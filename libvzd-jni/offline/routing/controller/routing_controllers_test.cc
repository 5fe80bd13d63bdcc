// The routing and rerouting controllers: start-up and the requests that
// wait for it, directions through a flow, and the data-processing
// operations with their transactions.
#include "offline/routing/controller/routing_controllers.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "gtest/gtest.h"
#include "offline/common/resource/resource_file_writer.h"
#include "offline/routing/controller/directions_flows.h"
#include "offline/routing/controller/testing/controller_test_support.h"
#include "ovra/strings/escaping.h"
#include "wireless/qestral/proto/click_tracking.sx.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::ChainRequest;
using testing_support::FindEntry;
using testing_support::PositionResolver;
using testing_support::TestDirectionsFlows;
using testing_support::TestRoots;
using testing_support::WriteChainGraph;
using testing_support::WriteGuidanceGraph;
using vzd::directions::TarvexDirectionsResponseProto;

// The dataset number goes both to the graph writers and into the key below. If the two differed,
// FindEntry would look for an entry that was never written.
constexpr int32_t kDataset = 7;
// The first three numbers are the cell's x, y and level, the same 512, 511 and 10 that the
// store-format test hands to ToSuperblockCoords. Tests that look on disk use this key to tell
// whether the chain graph survived.
const RoutingDB::PrimaryKey kChainKey = {512, 511, 10, kDataset, 1};

// Builds a controller but does not call PerformExpensiveInitialization, so a test can decide when
// start-up happens or let it fail. The resolver goes in as a plain pointer and stays owned by the
// test, which has to keep it alive as long as the controller.
std::unique_ptr<OfflineRoutingController> Unstarted(const TestRoots& roots,
                                                   WaypointResolverInterface* resolver,
                                                   DirectionsFlowFactory flows) {
  std::unique_ptr<OfflineRoutingController> controller;
  EXPECT_TRUE(OfflineRoutingController::Create(
                  std::make_unique<common::PosixFileManager>(roots.first()),
                  std::make_unique<common::PosixFileManager>(roots.second()), resolver,
                  std::move(flows), &controller)
                  .ok());
  return controller;
}

// The logged code is compared when the status is a failure. For an expected success, as in
// ExpectStatus(status, 0, 0), the last argument therefore plays no part. If a failure was expected
// and the call succeeded, the first check reports it.
void ExpectStatus(const common::Status& s, int code, int logged_code) {
  EXPECT_EQ(s.code(), code);
  if (!s.ok()) {
    EXPECT_EQ(s.logged_code(), logged_code);
  }
}

// One thread asks for directions while the controller has not started, and the main thread starts
// it later. The request has to block, then finish normally with a full answer, and the flow must
// not be made early.
TEST(RoutingControllerTest, DirectionsFromAnotherThreadWaitForStartUp) {
  TestRoots roots;
  ASSERT_TRUE(WriteChainGraph(roots.first(), roots.second(), kDataset, 10).ok());
  PositionResolver resolver;
  // The flags are atomic because the caller thread and the main thread both touch them. The
  // factory holds them by reference, so they are declared ahead of the controller and outlive it.
  std::atomic<bool> started{false};
  std::atomic<bool> flow_made_before_start_up{false};
  DirectionsFlowFactory flows = [&](GraphFactory graphs, DebugTextSink* sink) {
    // Notes a factory call that comes before the main thread has allowed start-up. It records a
    // flag instead of asserting here, since the call may run on either thread, and the main thread
    // checks the flag after the join.
    if (!started) flow_made_before_start_up = true;
    return TestDirectionsFlows()(std::move(graphs), sink);
  };
  auto controller = Unstarted(roots, &resolver, flows);
  TarvexDirectionsResponseProto response;
  common::Status directions;
  std::atomic<bool> done{false};
  std::thread caller([&] {
    directions = controller->GetDirections(common::RequestContext(), ChainRequest(), &response,
                                           nullptr);
    done = true;
  });
  // The pause gives the request time to return wrongly. A thread that is scheduled late has not
  // set the flag either, so a slow machine cannot make this check fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  // Set before start-up, because the factory may run inside the initialization call and would
  // otherwise count as early.
  started = true;
  // Starts as true so that the false expected below proves start-up wrote it: the chain graph is
  // on disk, so the store is not empty.
  bool empty = true;
  ASSERT_TRUE(controller->PerformExpensiveInitialization(&empty).ok());
  // The status and the response are plain objects written by the caller thread. The join has to
  // come before they are read.
  caller.join();
  EXPECT_FALSE(empty);
  EXPECT_FALSE(flow_made_before_start_up);
  ASSERT_TRUE(directions.ok()) << directions.logged_code();
  // Two waypoints were resolved, the origin and the destination of the chain request, so the
  // waiting request was carried out once and not repeated after start-up.
  EXPECT_EQ(resolver.resolved, 2);
  EXPECT_EQ(response.directions_response().directions().status(), 0);
  EXPECT_EQ(response.directions_response().directions().trips_size(), 1);
}

// The library's own flows: the describer assembles the route, and a
// reroute from 50 m north of it rejoins it.
TEST(RoutingControllerTest, DescribedFlowsRouteAndReroute) {
  TestRoots roots;
  ASSERT_TRUE(WriteChainGraph(roots.first(), roots.second(), kDataset, 10).ok());
  PositionResolver resolver;
  auto controller = roots.NewRouting(&resolver, DescribedDirectionsFlows());
  ASSERT_NE(controller, nullptr);
  TarvexDirectionsResponseProto route;
  ASSERT_TRUE(
      controller->GetDirections(common::RequestContext(), ChainRequest(), &route, nullptr).ok());
  const auto& d = route.directions_response().directions();
  EXPECT_EQ(d.status(), 0);
  ASSERT_EQ(d.trips_size(), 1);
  EXPECT_GT(d.trips(0).paths_size(), 0);
  common::RequestContext device;
  // In units of 1e-7 degrees this is latitude 0.1004497, which is 0.0004497 above 0.1. At about
  // 111.2 km for a degree, that is the 50 m north of the road. The longitude is 0.1015.
  device.mutable_location()->mutable_lat_lng()->set_latitude_e7(1004497);
  device.mutable_location()->mutable_lat_lng()->set_longitude_e7(1015000);
  vzd::OfflineReroutingParametersProto parameters;
  parameters.set_route_area_margin_meters(1500);
  parameters.set_min_lookahead_meters(50);
  parameters.set_max_lookahead_meters(1000);
  // The first response is an input of the reroute, so the answer goes into a message of its own.
  // That also keeps the reference d, which points into the first response, valid.
  TarvexDirectionsResponseProto reroute;
  ASSERT_TRUE(
      controller->GetReroute(device, parameters, ChainRequest(), route, 0, &reroute, nullptr).ok());
  EXPECT_EQ(reroute.directions_response().directions().status(), 0);
  EXPECT_EQ(reroute.directions_response().directions().waypoint_results_size(), 2);
}

// The library's flows write the response metadata of a request that has an
// event id: waypoints first, then the trip and its steps, numbered from 1.
TEST(RoutingControllerTest, DescribedFlowsStampTheEventId) {
  TestRoots roots;
  ASSERT_TRUE(WriteChainGraph(roots.first(), roots.second(), kDataset, 10).ok());
  PositionResolver resolver;
  auto controller = roots.NewRouting(&resolver, DescribedDirectionsFlows());
  ASSERT_NE(controller, nullptr);
  // Unpacks one tracking parameter: a leading character "0", then a web-safe base64
  // ClickTrackingCGI record. It checks that the record carries the 5 that follows the colon in the
  // request's event id, and returns the item kind with its position. The checks are EXPECT and not
  // ASSERT because a gtest ASSERT returns without a value, which a lambda that returns a pair
  // cannot do.
  auto kind_and_index = [](const std::string& parameter) {
    std::string bytes;
    EXPECT_EQ(parameter.substr(0, 1), "0");
    EXPECT_TRUE(ovra::DecodeWebSafeBase64(parameter.data() + 1,
                                          static_cast<int64_t>(parameter.size()) - 1, &bytes));
    logs::ClickTrackingCGI record;
    EXPECT_TRUE(record.ParseFromString(bytes));
    EXPECT_EQ(record.client_event_id().value_2(), 5);
    return std::make_pair(record.item_kind(), record.position());
  };
  common::RequestContext context;
  context.set_event_id("AQAAAAIDBA:5");
  TarvexDirectionsResponseProto route;
  ASSERT_TRUE(controller->GetDirections(context, ChainRequest(), &route, nullptr).ok());
  EXPECT_EQ(route.directions_response().event_id(), "AQAAAAIDBA:5");
  const auto& d = route.directions_response().directions();
  ASSERT_EQ(d.waypoint_results_size(), 2);
  // One counter runs through the whole response: the waypoints take 1 and 2, the trip 3, its first
  // step group 4 and the first step in that group 5. An element stamped earlier than these would
  // shift the later numbers. The kind differs between waypoint, trip, step group and step, so a
  // stamp put on the wrong level shows up as well.
  EXPECT_EQ(kind_and_index(d.waypoint_results(0).waypoint_location().text_16()),
            std::make_pair(24189, 1));
  EXPECT_EQ(kind_and_index(d.waypoint_results(1).waypoint_location().text_16()),
            std::make_pair(24189, 2));
  ASSERT_EQ(d.trips_size(), 1);
  EXPECT_EQ(d.trips(0).text_5(), "AQAAAAIDBA:5");
  EXPECT_EQ(kind_and_index(d.trips(0).text_6()), std::make_pair(16485, 3));
  // The size checks are ASSERTs because the lines after them index element 0, which must exist.
  ASSERT_GT(d.trips(0).paths_size(), 0);
  ASSERT_GT(d.trips(0).paths(0).step_groups_size(), 0);
  EXPECT_EQ(kind_and_index(d.trips(0).paths(0).step_groups(0).text_5()),
            std::make_pair(11244, 4));
  ASSERT_GT(d.trips(0).paths(0).step_groups(0).steps_size(), 0);
  EXPECT_EQ(kind_and_index(d.trips(0).paths(0).step_groups(0).steps(0).text_6()),
            std::make_pair(4726, 5));

  // Without an event id nothing is written.
  TarvexDirectionsResponseProto plain;
  // This uses the same controller as the stamped request, so it also shows that the event id of
  // one request does not carry over into the next.
  ASSERT_TRUE(
      controller->GetDirections(common::RequestContext(), ChainRequest(), &plain, nullptr).ok());
  EXPECT_FALSE(plain.directions_response().has_event_id());
  ASSERT_EQ(plain.directions_response().directions().trips_size(), 1);
  EXPECT_FALSE(plain.directions_response().directions().trips(0).has_text_6());
}

// A trip that starts where it ends departs along the road it stands on
// (Main Street runs east), not toward the north a single point would give.
TEST(RoutingControllerTest, ATripToItsOwnOriginHeadsAlongItsRoad) {
  TestRoots roots;
  ASSERT_TRUE(WriteGuidanceGraph(roots.first(), roots.second(), kDataset).ok());
  PositionResolver resolver;
  auto controller = roots.NewRouting(&resolver, DescribedDirectionsFlows());
  ASSERT_NE(controller, nullptr);
  TarvexDirectionsResponseProto route;
  // Origin and destination are the same position, so there is no line between two points to take a
  // heading from. The direction has to come from the road itself.
  ASSERT_TRUE(controller
                  ->GetDirections(common::RequestContext(), ChainRequest(0.1015, 0.1015), &route,
                                  nullptr)
                  .ok());
  const auto& d = route.directions_response().directions();
  ASSERT_EQ(d.status(), 0);
  ASSERT_EQ(d.trips_size(), 1);
  ASSERT_GT(d.trips(0).paths_size(), 0);
  const auto& depart = d.trips(0).paths(0).step_groups(0).steps(0);
  // A length of zero shows that the trip really stays where it is, and that the heading below was
  // not taken from some loop back to the start.
  EXPECT_EQ(depart.summary().distance().meters(), 0);
  EXPECT_EQ(depart.summary().renderable_components(0).component_text_box().text(),
            "Head east on Main Street");
  EXPECT_EQ(static_cast<int>(depart.kind_10()), 3);  // east
}

// NewRouting is called without a flow factory here. The controller is still created and started,
// and the failure comes with the request. The untouched resolver count shows that the request is
// refused before its waypoints are resolved.
TEST(RoutingControllerTest, WithoutAFlowRequestsFail) {
  TestRoots roots;
  PositionResolver resolver;
  auto controller = roots.NewRouting(&resolver);
  ASSERT_NE(controller, nullptr);
  TarvexDirectionsResponseProto response;
  ExpectStatus(controller->GetDirections(common::RequestContext(), ChainRequest(), &response,
                                         nullptr),
               2, 0);
  EXPECT_EQ(resolver.resolved, 0);
}

// The flow factory is null here too, but Unstarted passes a null factory in a later test and
// succeeds, so it is the resolver that is refused. The output pointer stays null on failure.
TEST(RoutingControllerTest, CreateRefusesANullResolver) {
  TestRoots roots;
  std::unique_ptr<OfflineRoutingController> controller;
  ExpectStatus(OfflineRoutingController::Create(
                   std::make_unique<common::PosixFileManager>(roots.first()),
                   std::make_unique<common::PosixFileManager>(roots.second()), nullptr, nullptr,
                   &controller),
               2, 0);
  EXPECT_EQ(controller, nullptr);
}

TEST(StartUpTest, MissingRootsAreCreatedAndReportedEmpty) {
  TestRoots parent;
  // The first root lies two levels below an existing directory and the second one level, so
  // start-up has to create parent directories as well.
  const std::string first = parent.first() + "/a/b", second = parent.second() + "/c";
  std::unique_ptr<OfflineReroutingController> controller;
  ASSERT_TRUE(OfflineReroutingController::Create(std::make_unique<common::PosixFileManager>(first),
                                                 std::make_unique<common::PosixFileManager>(second),
                                                 nullptr, &controller)
                  .ok());
  // Starts as false so that the expected true must have been written by start-up.
  bool empty = false;
  ASSERT_TRUE(controller->PerformExpensiveInitialization(&empty).ok());
  EXPECT_TRUE(empty);
  EXPECT_TRUE(std::filesystem::is_directory(first));
  EXPECT_TRUE(std::filesystem::is_directory(second));
  // Only once, whatever the first outcome.
  ExpectStatus(controller->PerformExpensiveInitialization(&empty), 2, 0);
}

TEST(StartUpTest, StoredDataOfAnotherFormatResetsTheStore) {
  // The stored entry is marked with format 10 in one round and 11 in the other. Start-up succeeds
  // both times, but with 10 it reports an empty store and with 11 it keeps the data. Fresh roots
  // in each round keep the first outcome from affecting the second.
  for (int format : {10, 11}) {
    SCOPED_TRACE(format);
    TestRoots roots;
    ASSERT_TRUE(WriteChainGraph(roots.first(), roots.second(), kDataset, 3).ok());
    {
      // The store lives in a block of its own so that it is closed before the controller starts. A
      // store that is held open elsewhere makes start-up fail.
      auto store = roots.OpenStore();
      RCellEntry* entry = nullptr;
      ASSERT_TRUE(store->FindOrCreateRCellEntry(kChainKey, false, &entry).ok());
      ASSERT_NE(entry, nullptr);
      // The entry is edited in place through the store's pointer. The WriteAll below is the step
      // that puts the new format on disk, where start-up will find it.
      entry->set_format(format);
      ASSERT_TRUE(store->GetModifiableSuperblock(store->ToSuperblockCoords(512, 511, 10)).ok());
      ASSERT_TRUE(store->WriteAll().ok());
    }
    std::unique_ptr<OfflineReroutingController> controller;
    OfflineReroutingController::Create(std::make_unique<common::PosixFileManager>(roots.first()),
                                       std::make_unique<common::PosixFileManager>(roots.second()),
                                       nullptr, &controller);
    bool empty = false;
    ASSERT_TRUE(controller->PerformExpensiveInitialization(&empty).ok());
    EXPECT_EQ(empty, format == 10);
  }
}

// Each test begins with a started controller over a stored chain graph and then checks the disk
// through a second, separate store. The members are declared so that the controller is destroyed
// first, ahead of the resolver it points to and the roots it works on.
class DataProcessingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The graph is written before the controller exists, because a running controller holds the
    // store.
    ASSERT_TRUE(WriteChainGraph(roots_.first(), roots_.second(), kDataset, 3).ok());
    controller_ = roots_.NewRouting(&resolver_);
    ASSERT_NE(controller_, nullptr);
  }
  // What reached the disk, once the controller is gone.
  bool ChainStored() {
    // The store cannot be opened while the controller has it, so the controller goes first. A test
    // must not use controller_ after this call.
    controller_.reset();
    auto store = roots_.OpenStore();
    return FindEntry(store.get(), kChainKey) != nullptr;
  }
  // Whether the stored chain is still in its region.
  bool ChainInRegion() {
    controller_.reset();
    auto store = roots_.OpenStore();
    const RCellEntry* entry = FindEntry(store.get(), kChainKey);
    // The chain must belong to exactly one region, named "region". A missing entry and an entry
    // without that region both give false, so the tests do not depend on which of the two a region
    // deletion leaves behind.
    return entry != nullptr && entry->bytes_7_size() == 1 && entry->bytes_7(0) == "region";
  }
  TestRoots roots_;
  PositionResolver resolver_;
  std::unique_ptr<OfflineRoutingController> controller_;
};

TEST_F(DataProcessingTest, TransactionMisuse) {
  // Commit without a begin, a second begin, and deleting everything or finishing while a
  // transaction is open all give logged code 2001. None of the refused calls closes the open
  // transaction, which is why the commit that follows them still succeeds.
  ExpectStatus(controller_->TransactionCommit(), 2, 2001);
  ASSERT_TRUE(controller_->TransactionBegin().ok());
  ExpectStatus(controller_->TransactionBegin(), 2, 2001);
  ExpectStatus(controller_->DeleteAllData(), 2, 2001);
  ExpectStatus(controller_->OnProcessingFinished(), 2, 2001);
  ASSERT_TRUE(controller_->TransactionCommit().ok());
  ASSERT_TRUE(controller_->OnProcessingFinished().ok());
  // The refused DeleteAllData must not have removed anything, so the chain is still on disk after
  // the commit.
  EXPECT_TRUE(ChainStored());
}

TEST_F(DataProcessingTest, DeleteRegionOutsideATransactionIsCommitted) {
  // No transaction was begun here, so the controller has to open and commit one itself. The check
  // reads the disk through a new store, where a change that was never committed would not show.
  ASSERT_TRUE(controller_->DeleteRegion("region").ok());
  EXPECT_FALSE(ChainInRegion());
}

TEST_F(DataProcessingTest, DeleteAllDataOutsideATransaction) {
  ASSERT_TRUE(controller_->DeleteAllData().ok());
  EXPECT_FALSE(ChainStored());
}

// A resource of two cells whose second one is refused after the first was
// written: nothing of it reaches the store.
TEST_F(DataProcessingTest, AFailedResourceLeavesTheStoreAsItWas) {
  // The identifier names cells (4, 4) and (5, 4) at level 9 of the dataset, and the resource below
  // carries the same two cells. Its numbers are also those of the key looked up at the end, {4, 4,
  // 9, kDataset, 2}.
  RoutingResourceIdentifier id;
  RoutileGroupIdentifier* group = id.mutable_routile_group();
  for (int x : {4, 5}) {
    wendric::RoutileCellIdProto* c = group->add_cell_ids();
    c->set_x(x);
    c->set_y(4);
  }
  group->set_int_2(9);
  group->set_int_3(kDataset);
  group->set_int_4(2);
  RoutingResource resource;
  resource.add_int_3(18);
  // The first cell lists its blocks as 0, 1 and the second as 1, 0. That order is the difference
  // that gets the second cell refused once the first has been accepted.
  for (const std::vector<int>& blocks : {std::vector<int>{0, 1}, std::vector<int>{1, 0}}) {
    wendric::RoutilesForCell* cell = resource.add_routiles();
    // The cell was already added, so the size is 1 in the first round, giving x = 4 + 1 - 1 = 4,
    // and 2 in the second, giving 5. These match the identifier's cells.
    cell->mutable_header()->mutable_cell_id()->set_x(4 + resource.routiles_size() - 1);
    cell->mutable_header()->mutable_cell_id()->set_y(4);
    cell->mutable_header()->set_level(9);
    for (int b : blocks) {
      wendric::Routile* r = cell->add_routiles();
      r->mutable_header()->set_block_number(b);
      r->set_bytes_8("cell data");
    }
  }
  const auto file = common::resource_testing::MakeResourceFile(
      ResourceResponseHeader().SerializeAsString(), resource.SerializeAsString());
  const std::string path = roots_.first() + "/download";
  // The stream is a temporary that is destroyed at the end of this statement, so the file is
  // flushed and closed before the controller reads it.
  std::ofstream(path, std::ios::binary) << file.file;
  const common::Status processed =
      controller_->ProcessResourceFile(id.SerializeAsString(), path, "", file.verification);
  ExpectStatus(processed, 2, 2024);
  EXPECT_EQ(processed.error(), "");
  std::filesystem::remove(path);
  // Closing the controller first means the checks see what is on disk. The old chain must still be
  // there, and cell (4, 4), which was fine by itself, must be gone with the rest of its resource.
  controller_.reset();
  auto store = roots_.OpenStore();
  EXPECT_NE(FindEntry(store.get(), kChainKey), nullptr);
  EXPECT_EQ(FindEntry(store.get(), {4, 4, 9, kDataset, 2}), nullptr);
}

// The store of these roots is held elsewhere: the automatic transaction
// cannot begin and says why.
TEST_F(DataProcessingTest, AnAutomaticTransactionThatCannotBeginFails) {
  controller_.reset();
  // This second store keeps the roots occupied until it is reset further down.
  auto other = roots_.OpenStore();
  ASSERT_NE(other, nullptr);
  controller_ = roots_.NewRouting(&resolver_);
  ASSERT_EQ(controller_, nullptr);  // start-up cannot open the store either
  // NewRouting gives back no controller when start-up fails, so this one is made without starting
  // it. Its start-up is then run by hand and is expected to fail.
  controller_ = Unstarted(roots_, &resolver_, nullptr);
  bool empty = false;
  EXPECT_FALSE(controller_->PerformExpensiveInitialization(&empty).ok());
  ExpectStatus(controller_->DeleteRegion("region"), 2, 2045);
  // Frees the roots. The same controller can now open the store, although its own start-up failed.
  other.reset();
  // Nothing was left marked open: the next one begins, and commits.
  ExpectStatus(controller_->DeleteRegion("region"), 0, 0);
  EXPECT_FALSE(ChainInRegion());
}

TEST_F(DataProcessingTest, RegionProcessedWithoutResourcesDeletesIt) {
  // The empty list means the region now needs no resources. The call succeeds with a size of 0 and
  // takes the chain out of the region.
  common::StatusOr<int64_t> size = controller_->OnRegionProcessed("region", {});
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(*size, 0);
  EXPECT_FALSE(ChainInRegion());
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
