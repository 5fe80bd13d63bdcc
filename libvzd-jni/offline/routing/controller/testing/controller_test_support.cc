#include "offline/routing/controller/testing/controller_test_support.h"

#include <utility>

#include "offline/routing/directions/response_assembler_interface.h"
#include "offline/routing/store/testing/test_graph.h"
#include "wendric/offline/client/proto/testing/payload_for_test.h"

namespace carmo_vzd_offline {
namespace routing {
namespace testing_support {

namespace {

template <typename T>
std::unique_ptr<T> Started(std::unique_ptr<T> controller) {
  bool empty = false;
  if (!controller->PerformExpensiveInitialization(&empty).ok()) return nullptr;
  return controller;
}

std::string Tile(int kind, const zentrik::serix::MessageLite* body,
                 const zentrik::serix::MessageLite* metadata) {
  wendric::RoadGraphTileProto tile;
  tile.set_payload_type(static_cast<wendric::RoadGraphTileProto::PayloadType>(kind));
  if (body != nullptr) {
    *tile.mutable_tile() = wendric::testing_support::PlainPayload(body->SerializeAsString());
  }
  if (metadata != nullptr) {
    *tile.mutable_metadata() =
        wendric::testing_support::PlainPayload(metadata->SerializeAsString());
  }
  return tile.SerializeAsString();
}

}  // namespace

std::unique_ptr<OfflineReroutingController> TestRoots::NewRerouting(common::Syscalls& sys) {
  std::unique_ptr<OfflineReroutingController> controller;
  OfflineReroutingController::Create(std::make_unique<common::PosixFileManager>(first(), sys),
                                     std::make_unique<common::PosixFileManager>(second(), sys),
                                     nullptr, &controller, sys);
  return Started(std::move(controller));
}

std::unique_ptr<OfflineRoutingController> TestRoots::NewRouting(WaypointResolverInterface* resolver,
                                                                DirectionsFlowFactory flows,
                                                                common::Syscalls& sys) {
  std::unique_ptr<OfflineRoutingController> controller;
  OfflineRoutingController::Create(std::make_unique<common::PosixFileManager>(first(), sys),
                                   std::make_unique<common::PosixFileManager>(second(), sys),
                                   resolver, std::move(flows), &controller, sys);
  if (controller == nullptr) return nullptr;
  return Started(std::move(controller));
}

std::shared_ptr<RoutingDB> TestRoots::OpenStore() {
  std::shared_ptr<RoutingDB> store;
  if (!RoutingDB::Open(first(), second(), &store).ok()) return nullptr;
  return store;
}

std::string RoutilesTile(const wendric::RoutilesForCell* body,
                         const wendric::RoutileDatasetMetadata* metadata) {
  return Tile(1, body, metadata);
}

std::string SnaptileTile(const wendric::Snaptile* body,
                         const wendric::SnaptileDatasetMetadata* metadata) {
  return Tile(2, body, metadata);
}

wendric::RoutilesForCell RoutilesCell(int x, int y, int blocks) {
  std::vector<std::pair<int, int>> nodes(static_cast<size_t>(blocks), {10, 0});
  wendric::RoutilesForCell cell = MakeFlatNetwork(x, y, 10, nodes, {}, 1);
  if (blocks > 0) cell.mutable_routiles(0)->add_countries()->set_country_code("DE");
  return cell;
}

wendric::RoutileDatasetMetadata RoutileMetadata(int32_t version) {
  wendric::RoutileDatasetMetadata m;
  m.set_dataset_id(version);
  m.mutable_tiling_metadata()->set_level(10);
  m.mutable_tiling_metadata()->set_int32_11(3);
  return m;
}

const RCellEntry* FindEntry(RoutingDB* store, const RoutingDB::PrimaryKey& key) {
  RCellEntry* entry = nullptr;
  if (!store->FindOrCreateRCellEntry(key, false, &entry).ok()) return nullptr;
  return entry;
}

RoutingDB::PrimaryKey Key(int x, int y, int version, int blocks) {
  RoutingDB::PrimaryKey key;
  key.x = x;
  key.y = y;
  key.level = 10;
  key.version = version;
  key.block_count = blocks;
  return key;
}

common::Status WriteCells(const std::string& first, const std::string& second, int32_t version,
                          const std::vector<wendric::RoutilesForCell>& cells) {
  RoutingStoreHolder holder(first, second);
  RegionConverter converter(&holder, first, second, kRegionProcessingMode);
  common::Status status = converter.Begin();
  if (status.ok()) status = AddTestDataset(&converter, version, 10, 1);
  for (const wendric::RoutilesForCell& cell : cells) {
    if (status.ok()) status = AddTestCell(&converter, version, cell, 1);
  }
  if (status.ok()) {
    status = converter.Commit();
  } else if (converter.is_open()) {
    converter.Abort();
  }
  converter.ReleaseStore();
  return status;
}

common::Status WriteChainGraph(const std::string& first, const std::string& second,
                               int32_t version, int segments) {
  TestCellBuilder cell(512, 511, 10, segments);
  TestBlock& b = cell.Block(0);
  b.AddCountry("DE");
  std::vector<TestIndexedSegment> indexed;
  SpherixLatLngRect root;
  for (int i = 0; i < segments; ++i) {
    const std::vector<LatLngE5> points = {{10000, 10000 + 100 * i}, {10000, 10100 + 100 * i}};
    const int s = b.AddSegment(b.AddPolyline(points));
    b.SetNodeCost(s, 10);
    indexed.push_back({static_cast<uint32_t>(s), BoundOfE5(points)});
    root = root.Union(BoundOfE5(points));
  }
  for (int i = 0; i + 1 < segments; ++i) {
    TestBlock::SetAdmittedFromOtherEnd(b.AddArc(i, i + 1, true));
  }
  b.SetSpatialIndex(EncodeSpatialIndexForTest(root, indexed, {}));
  return WriteCells(first, second, version, {cell.Finish()});
}

vzd::directions::TarvexDirectionsRequestProto ChainRequest() {
  vzd::directions::TarvexDirectionsRequestProto request;
  auto* dr = request.mutable_directions_request();
  dr->mutable_options()->mutable_travel_mode_options()->set_travel_mode(
      static_cast<carmo_tarvex::directions::TravelMode>(0));
  for (double lng : {0.1005, 0.1055}) {
    auto* q = dr->add_waypoint_queries();
    q->mutable_lat_lng()->set_lat_degrees(0.1);
    q->mutable_lat_lng()->set_lng_degrees(lng);
  }
  return request;
}

common::Status PositionResolver::ResolveWaypoints(
    const common::RequestContext&, const vzd::directions::TarvexDirectionsRequestProto& request,
    vzd::directions::TarvexDirectionsResponseProto* response,
    InternalDirectionsRequestData* internal) {
  auto* directions = response->mutable_directions_response()->mutable_directions();
  for (const auto& query : request.directions_request().waypoint_queries()) {
    *directions->add_waypoint_results()->mutable_waypoint_location()->mutable_waypoint_query() =
        query;
    auto* location = internal->add_waypoints()->add_access_points()->mutable_location();
    location->set_lat_degrees(query.lat_lng().lat_degrees());
    location->set_lng_degrees(query.lat_lng().lng_degrees());
    ++resolved;
  }
  return common::Status();
}

namespace {

class OneTripAssembler : public ResponseAssemblerInterface, public TripAssemblerInterface {
 public:
  explicit OneTripAssembler(vzd::directions::TarvexDirectionsResponseProto* response)
      : response_(response) {}
  TripAssemblerInterface* AddTrip() override { return this; }
  void AddPath(const FoundPath&) override { ++paths_; }
  bool FinishPath(const carmo_tarvex::directions::WaypointResult&) override { return true; }
  int Assemble() override {
    auto* d = response_->mutable_directions_response()->mutable_directions();
    const int status = paths_ > 0 ? 0 : 4;
    if (paths_ > 0) d->add_trips()->add_paths();
    d->set_status(static_cast<carmo_tarvex::directions::DirectionsStatus>(status));
    return status;
  }

 private:
  vzd::directions::TarvexDirectionsResponseProto* response_;
  int paths_ = 0;
};

class TestFlow : public DirectionsFlow {
 public:
  using DirectionsFlow::DirectionsFlow;
  std::unique_ptr<ResponseAssemblerInterface> CreateResponseAssembler(
      const common::RequestContext&, const WaypointList&, int32_t, const vzd::directions::Options&,
      vzd::directions::TarvexDirectionsResponseProto* response, DirectionsTrace*,
      GlobalRGraph*) override {
    return std::make_unique<OneTripAssembler>(response);
  }
};

}  // namespace

DirectionsFlowFactory TestDirectionsFlows() {
  return [](GraphFactory graphs, DebugTextSink* sink) -> std::unique_ptr<DirectionsFlow> {
    return std::make_unique<TestFlow>(std::move(graphs), sink);
  };
}

}  // namespace testing_support
}  // namespace routing
}  // namespace carmo_vzd_offline
