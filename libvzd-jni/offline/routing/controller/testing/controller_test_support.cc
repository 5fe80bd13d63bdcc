#include "offline/routing/controller/testing/controller_test_support.h"

#include <utility>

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
  return MakeFlatNetwork(x, y, 10, nodes, {}, 1);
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

}  // namespace testing_support
}  // namespace routing
}  // namespace carmo_vzd_offline
