// The rerouting controller's base: a rolling cache of road-graph tiles in
// the routing store, fed tile by tile, expired by age and trimmed to a byte
// budget, all inside a tile-work period and its one tile transaction.
#ifndef VZD_OFFLINE_ROUTING_CONTROLLER_SNAPTILE_CONTROLLER_H_
#define VZD_OFFLINE_ROUTING_CONTROLLER_SNAPTILE_CONTROLLER_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "offline/routing/controller/snaptile_provider.h"
#include "offline/routing/store/region_converter.h"
#include "wendric/offline/client/proto/routile_road_graph_tile.sx.h"

namespace carmo_vzd_offline {
namespace routing {

class SnaptileController : public SnaptileProvider {
 public:
  SnaptileController(std::unique_ptr<common::FileManager> first,
                     std::unique_ptr<common::FileManager> second,
                     common::Syscalls& sys = common::DefaultSyscalls());
  ~SnaptileController() override;

  // A serialized RoadGraphTileProto of `version`; `time` 0 records none.
  common::Status AddRoadGraphTile(const std::string& bytes, int32_t version, int64_t time);
  // Drops every tile entry whose time is at or before `cutoff`, and every
  // dataset left without a live tile entry.
  common::Status ExpireAllRoadGraphTilesOlderThan(int64_t cutoff);
  // Drops the tile entries of the least recently used data files (per byte,
  // ages above `reference_time`) until the files fit `limit` bytes.
  common::Status TrimToSize(int64_t limit, int64_t reference_time);

 protected:
  common::Status OnRoadGraphTileWorkFinished() override;

 private:
  common::Status EnsureTransaction();
  common::Status AddRoutilesForCell(const wendric::RoadGraphTileProto& tile, int32_t version,
                                    int64_t time);
  common::Status AddSnaptile(const wendric::RoadGraphTileProto& tile, int32_t version,
                             int64_t time);
  // Names the tile's entry after the dataset it came with.
  common::Status AddResourceName(const RoutingDB::PrimaryKey& key, int32_t version);

  RegionConverter tile_transaction_;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_CONTROLLER_SNAPTILE_CONTROLLER_H_
