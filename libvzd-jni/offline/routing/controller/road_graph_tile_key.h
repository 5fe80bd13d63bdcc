// The process-wide key of encrypted road-graph tiles. It comes from the
// build (the ORV_ROAD_GRAPH_TILE_KEY setting) or is set by the device
// configuration at start-up, and is never part of the source.
#ifndef VZD_OFFLINE_ROUTING_CONTROLLER_ROAD_GRAPH_TILE_KEY_H_
#define VZD_OFFLINE_ROUTING_CONTROLLER_ROAD_GRAPH_TILE_KEY_H_

#include <string>

namespace carmo_vzd_offline {
namespace routing {

// 16 bytes of AES-128 key; empty (the default without a build key) leaves
// encrypted tiles undecodable.
void SetRoadGraphTileKey(const std::string& key);
std::string RoadGraphTileKey();

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_CONTROLLER_ROAD_GRAPH_TILE_KEY_H_
