// What a path search gives back, its counters, and the interface of the
// searchers over the road graph.
#ifndef VZD_OFFLINE_ROUTING_SEARCH_PATH_SEARCHER_H_
#define VZD_OFFLINE_ROUTING_SEARCH_PATH_SEARCHER_H_

#include <stdint.h>
#include <string.h>

#include <vector>

#include "offline/routing/search/routing_cost_model.h"
#include "offline/routing/store/rgraph.h"
#include "util/hash/hash.h"

namespace carmo_vzd_offline {
namespace routing {

struct FoundPath {
  uint32_t cost = kInfiniteCost;
  std::vector<NodeRef> nodes;
  int32_t meeting_index = -1;
  double origin_fraction = -1.0;
  double destination_fraction = -1.0;
  uint32_t origin_cost = kInfiniteCost;
  uint32_t destination_cost = kInfiniteCost;
  uint32_t origin_tag = 0xFFFFFFFFu;
  uint32_t destination_tag = 0xFFFFFFFFu;
};

struct SearchStats {
  uint32_t searches = 0;
  uint32_t labels_queued = 0;
  uint32_t priority_changes = 0;
  uint32_t labels_settled = 0;
  uint32_t labels_stalled = 0;
  uint32_t meeting_candidates = 0;
  uint32_t missing = 0;  // cells or node records that could not be loaded
};

// A search rectangle on the level-15 grid, x low, y low, x high, y high.
struct SearchRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 32768;
  int32_t y1 = 32768;
  // Whether a cell's rectangle meets it: x on a circle of 32768 columns
  // (a low end above the high end wraps), y linear, both half open.
  bool Intersects(const CellRect& r) const;
  // From two corners, each with x in the low and y in the high 32 bits.
  static SearchRect FromCorners(uint64_t low, uint64_t high) {
    return {static_cast<int32_t>(low), static_cast<int32_t>(low >> 32), static_cast<int32_t>(high),
            static_cast<int32_t>(high >> 32)};
  }
};

// An endpoint as the caller gave it.
struct EndpointEntry {
  double fraction;
  uint32_t cost;
  uint32_t tag;
};

// The cell of an endpoint's first reference when it and the node's record
// load; null (counted as missing) otherwise.
RCell* LoadEndpointCell(GlobalRGraph* graph, const NodeRef& ref, SearchStats* stats);

class PathSearcher {
 public:
  enum Side { kOrigin = 0, kDestination = 1 };
  virtual ~PathSearcher() = default;
  virtual void SetGraph(GlobalRGraph* graph) = 0;
  virtual void Reset() = 0;
  // Each corner: x in the low, y in the high 32 bits.
  virtual void SetSearchParameters(uint64_t low, uint64_t high) = 0;
  // The references stand for one point at `fraction` along their node.
  virtual void AddEndpoint(int side, const std::vector<NodeRef>& refs, uint32_t cost, uint32_t tag,
                           double fraction) = 0;
  virtual bool Search(FoundPath* path) = 0;
  virtual const SearchStats* GetStats() const = 0;
};

// Fingerprint64 of the reference's 8 bytes: cell id, then node number.
struct NodeRefHash {
  size_t operator()(const NodeRef& r) const {
    const uint64_t word = static_cast<uint64_t>(static_cast<uint32_t>(r.first)) << 32 |
                          static_cast<uint32_t>(r.second);
    return static_cast<size_t>(Fingerprint64OfWord(word));
  }
};
struct NodeRefEqual {
  bool operator()(const NodeRef& a, const NodeRef& b) const {
    return a.first == b.first && a.second == b.second;
  }
};

// Puts the graph into its search mode: node blocks are read ahead, segment
// blocks only when asked for (a search reads no segments).
void BeginSearch(GlobalRGraph* graph);
// Ends the search mode: reads the segment blocks of every node ahead, then
// loads the cell and node record of every node; false when one fails.
bool PreparePath(GlobalRGraph* graph, const std::vector<NodeRef>& nodes);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_SEARCH_PATH_SEARCHER_H_
