// Prices the road graph for the path searchers, the path expansion and the
// describer: node costs, endpoint offsets, arc costs with their attribute
// entries, and the arcs joining two nodes of a path.
#ifndef VZD_OFFLINE_ROUTING_SEARCH_ROUTING_COST_MODEL_H_
#define VZD_OFFLINE_ROUTING_SEARCH_ROUTING_COST_MODEL_H_

#include <stdint.h>

#include "offline/routing/store/cell_records.h"
#include "offline/routing/store/rcell.h"
#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/rgraph_segment.h"

namespace carmo_vzd_offline {
namespace routing {

// Unknown or infinite cost.
constexpr int32_t kInfiniteCost = 0xFFFFF;
// The unset node: no cell, node number 0xFFFFFFFF.
constexpr NodeRef kUnsetNode{kNone32, kNoCell};

inline uint32_t CellLevelOf(uint32_t cell_id) { return cell_id >> 30; }
// Level, then x, then y, then node number.
inline bool NodeRefLess(const NodeRef& a, const NodeRef& b) {
  auto key = [](const NodeRef& r) {
    return uint64_t{CellLevelOf(r.second)} << 62 | uint64_t(CellX(r.second)) << 47 |
           uint64_t(CellY(r.second)) << 32 | r.first;
  };
  return key(a) < key(b);
}

// An arc found at a node: its record and the end of the list holding it.
struct FoundArc {
  const uint8_t* arc = nullptr;
  const uint8_t* end = nullptr;
  uint32_t index = kNone32;  // the owner in reverse-index mode, else none
  RCell* cell = nullptr;     // the cell holding the arc
  explicit operator bool() const { return arc != nullptr; }
};

class RoutingCostModel {
 public:
  enum Mode : uint32_t { kRoutingCost = 0, kPlainCost = 1 };
  explicit RoutingCostModel(uint32_t mode = kRoutingCost) : mode_(mode) {}
  uint32_t mode() const { return mode_; }

  // False (cost 0xFFFFF) for a node with base cost 0 or no record.
  bool NodeCost(RCell* cell, uint32_t node, int32_t* cost) const {
    const NodeRecord* r = cell == nullptr ? nullptr : cell->Node(node);
    if (r == nullptr || r->a == 0) {
      *cost = kInfiniteCost;
      return false;
    }
    *cost = static_cast<int32_t>(r->a) + (mode_ == kRoutingCost ? r->b : 0);
    return true;
  }
  // Side 0 an origin, 1 a destination, at fraction f along the node;
  // *cost is left alone for an unusable node.
  bool EndpointCost(int side, RCell* cell, uint32_t node, int32_t* cost, double f) const;
  // `cell` holds the arc (its shared attribute table is used). False (cost
  // 0xFFFFF) for a forbidden arc.
  bool ArcCost(RCell* cell, const ArcFields& arc, int32_t* cost) const {
    // Most arcs carry no attribute entry: their base cost, inline.
    if (!arc.has_dictionary_word && arc.inline_word_count == 0) {
      *cost = static_cast<int32_t>(arc.cost);
      return true;
    }
    return ArcCostWithEntries(cell, arc, cost);
  }
  bool ArcCost(const FoundArc& arc, int32_t* cost) const;
  // The cheapest arc of the node in `direction` whose other end is
  // `target`; the first wins ties, forbidden arcs count as 0xFFFFF.
  FoundArc CheapestArc(RCell* cell, uint32_t node, NodeRef target, uint32_t direction,
                       int32_t* cost = nullptr) const;
  // The arc joining two consecutive path nodes: A's outgoing one unless
  // B's incoming one is strictly cheaper.
  FoundArc ConnectingArc(GlobalRGraph* graph, NodeRef a, NodeRef b) const;
  // The cost of the first outgoing arc of A's node leading to B's node.
  bool TurnCost(const RGraphSegment& a, const RGraphSegment& b, int32_t* cost = nullptr) const;

 private:
  bool ArcCostWithEntries(RCell* cell, const ArcFields& arc, int32_t* cost) const;

  uint32_t mode_;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_SEARCH_ROUTING_COST_MODEL_H_
