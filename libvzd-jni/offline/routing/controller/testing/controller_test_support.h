// Test-only support for the routing controllers: fresh roots with
// controllers over them, a look into the store they left, and serialized
// road-graph tiles.
#ifndef VZD_OFFLINE_ROUTING_CONTROLLER_TESTING_CONTROLLER_TEST_SUPPORT_H_
#define VZD_OFFLINE_ROUTING_CONTROLLER_TESTING_CONTROLLER_TEST_SUPPORT_H_

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/routing/controller/routing_controllers.h"
#include "wendric/offline/client/proto/routile_road_graph_tile.sx.h"
#include "wendric/offline/client/proto/routile_snaptile.sx.h"
#include "wendric/offline/client/proto/routile_snaptile_metadata.sx.h"
#include "wendric/offline/client/proto/routile_tiles.sx.h"

namespace carmo_vzd_offline {
namespace routing {
namespace testing_support {

// Two fresh root directories.
class TestRoots {
 public:
  TestRoots() = default;
  std::string first() const { return first_.path(); }
  std::string second() const { return second_.path(); }

  // Both made and started (store empty or not).
  std::unique_ptr<OfflineReroutingController> NewRerouting(
      common::Syscalls& sys = common::DefaultSyscalls());
  std::unique_ptr<OfflineRoutingController> NewRouting(
      WaypointResolverInterface* resolver, DirectionsFlowFactory flows = nullptr,
      common::Syscalls& sys = common::DefaultSyscalls());
  // The store the roots hold; only while no controller holds it.
  std::shared_ptr<RoutingDB> OpenStore();

 private:
  common::testing_support::ScopedTempDir first_;
  common::testing_support::ScopedTempDir second_;
};

// A routiles (kind 1) or snaptile (kind 2) tile with plain payloads; a null
// part is left out.
std::string RoutilesTile(const wendric::RoutilesForCell* body,
                         const wendric::RoutileDatasetMetadata* metadata);
std::string SnaptileTile(const wendric::Snaptile* body,
                         const wendric::SnaptileDatasetMetadata* metadata);
// A cell of `blocks` routiles at level 10 (one node each, no arcs) in
// Germany.
wendric::RoutilesForCell RoutilesCell(int x, int y, int blocks);
// Routile metadata of a dataset tiled at level 10.
wendric::RoutileDatasetMetadata RoutileMetadata(int32_t version);
// The entry of `key`, or null.
const RCellEntry* FindEntry(RoutingDB* store, const RoutingDB::PrimaryKey& key);
RoutingDB::PrimaryKey Key(int x, int y, int version, int blocks);

// Dataset `version` (tiled at level 10, cells of one block) with the
// cells, in region "region"; written into the roots and committed.
common::Status WriteCells(const std::string& first, const std::string& second, int32_t version,
                          const std::vector<wendric::RoutilesForCell>& cells);
// Dataset `version` (tiled at level 10) with cell (512, 511): a one-way
// chain of `segments` roads in Germany along latitude 0.1 from longitude
// 0.1, 0.001 degree each, in region "region"; written into the roots and committed.
common::Status WriteChainGraph(const std::string& first, const std::string& second,
                               int32_t version, int segments);
// The chain of WriteChainGraph, kGuidanceSegments long, with names and
// maneuvers: Main Street, a right turn onto Oak Avenue, a ramp on the right
// (segments 10 and 11) merging onto A1, the exit on the right (segments 40
// and 41), then the second exit of a roundabout onto Elm Road.
constexpr int kGuidanceSegments = 48;
constexpr int kRampNoteType = 17;
common::Status WriteGuidanceGraph(const std::string& first, const std::string& second,
                                  int32_t version);
// Dataset `version` (tiled at level 10) with cell (512, 511): a city of
// side x side intersections 0.0005 degree apart from (0.1, 0.1), in
// Germany, each pair of neighbours joined by a street in both directions,
// with every turn but the U-turn allowed. Rows are named "Row j Street",
// columns "Column i Avenue". A staircase from intersection (0, 0) to
// (steps, steps), east then north, costs 1 per street and every other
// street 10, so that its route turns at every corner, where a maneuver
// note says left or right.
common::Status WriteGridCity(const std::string& first, const std::string& second,
                             int32_t version, int side, int steps);
// The position of intersection (column, row) of WriteGridCity, in degrees.
std::pair<double, double> GridCityLatLng(double column, double row);
// A request between two (lat, lng) positions in degrees.
vzd::directions::TarvexDirectionsRequestProto LatLngRequest(std::pair<double, double> from,
                                                            std::pair<double, double> to);
// Two waypoints on the chain at these longitudes (latitude 0.1).
vzd::directions::TarvexDirectionsRequestProto ChainRequest(double from_lng = 0.1005,
                                                           double to_lng = 0.1055);

// Resolves every waypoint query to its own position, with one access point
// there, and counts the queries it answered.
class PositionResolver : public WaypointResolverInterface {
 public:
  common::Status ResolveWaypoints(const common::RequestContext& context,
                                  const vzd::directions::TarvexDirectionsRequestProto& request,
                                  vzd::directions::TarvexDirectionsResponseProto* response,
                                  InternalDirectionsRequestData* internal) override;
  std::atomic<int> resolved{0};
};

// Directions flows whose assembler, in place of the describer's, writes
// one trip per request that found paths, with status 0 (else 4).
DirectionsFlowFactory TestDirectionsFlows();

}  // namespace testing_support
}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_CONTROLLER_TESTING_CONTROLLER_TEST_SUPPORT_H_
