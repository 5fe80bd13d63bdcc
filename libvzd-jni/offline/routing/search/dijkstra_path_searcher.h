// A one-directional search from the origins that hands out the reached
// destinations one by one, cheapest first; used inside one cell to recover
// the road behind a compound arc.
#ifndef VZD_OFFLINE_ROUTING_SEARCH_DIJKSTRA_PATH_SEARCHER_H_
#define VZD_OFFLINE_ROUTING_SEARCH_DIJKSTRA_PATH_SEARCHER_H_

#include <stdint.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "offline/routing/search/path_searcher.h"
#include "offline/routing/search/routing_cost_model.h"
#include "util/pq/tournament_priority_queue.h"

namespace carmo_vzd_offline {
namespace routing {

class DijkstraPathSearcher : public PathSearcher {
 public:
  DijkstraPathSearcher();
  ~DijkstraPathSearcher() override = default;

  void SetGraph(GlobalRGraph* graph) override;
  void Reset() override;
  void SetSearchParameters(uint64_t low, uint64_t high) override;
  void AddEndpoint(int side, const std::vector<NodeRef>& refs, uint32_t cost, uint32_t tag,
                   double fraction) override;
  // The first call searches; each call hands out the best remaining
  // destination, false when none is left.
  bool Search(FoundPath* path) override;
  const SearchStats* GetStats() const override { return &stats_; }
  // Only nodes of the cell below `node_limit` (and destination nodes) are
  // entered; a limit of -1 lifts the restriction.
  void RestrictToCell(uint32_t cell_id, int64_t node_limit);

 private:
  struct Label {
    uint32_t next = kNone32;
    uint32_t parent = kNone32;
    NodeRef node = kUnsetNode;
    uint32_t word = kInfiniteCost;  // cost (31 bits signed), bit 31 origin
    int32_t slot = -1;
  };
  struct Destination {
    double fraction;
    int32_t offset;  // from the node's start to the point, caller's cost included
    uint32_t cost;
    uint32_t tag;
    int32_t best_total = kInfiniteCost;
    int64_t best_label = -1;
    int32_t best_label_cost = kInfiniteCost;
    NodeRef node;
    int64_t heap_position = -1;
  };
  static constexpr uint32_t kOriginBit = 1u << 31;
  static int32_t CostOf(const Label& l) { return static_cast<int32_t>(l.word << 1) >> 1; }
  static bool IsOrigin(const Label& l) { return (l.word & kOriginBit) != 0; }
  static void SetCost(Label* l, int32_t c) {
    l->word = (l->word & kOriginBit) | (static_cast<uint32_t>(c) & 0x7FFFFFFFu);
  }

  uint32_t NewLabel(NodeRef node, int32_t cost, bool origin);
  void Queue(uint32_t l);
  void MainLoop();
  bool Enters(const NodeRef& n) const;
  // > 0 when q is preferred over the present parent p (-1: none).
  int ParentCompare(int64_t p, int64_t q) const;
  int64_t ParentOf(uint32_t l) const { return IsOrigin(labels_[l]) ? -1 : int64_t{labels_[l].parent}; }
  // The destination heap: best total, best label cost, node.
  bool HeapLess(const Destination* a, const Destination* b) const;
  void HeapUp(size_t i);
  void HeapDown(size_t i);
  void HeapPlace(size_t i, Destination* d);
  Destination* HeapPop();

  GlobalRGraph* graph_ = nullptr;
  SearchRect rect_;
  util::TournamentPriorityQueue queue_;
  bool searched_ = false;
  std::unordered_map<NodeRef, uint32_t, NodeRefHash, NodeRefEqual> index_;
  std::vector<Label> labels_;
  std::vector<EndpointEntry> endpoints_;
  std::unordered_map<NodeRef, std::vector<std::unique_ptr<Destination>>, NodeRefHash, NodeRefEqual>
      destinations_;
  std::vector<Destination*> heap_;
  RoutingCostModel model_{RoutingCostModel::kRoutingCost};
  SearchStats stats_;
  uint32_t restricted_cell_ = kNoCell;
  int64_t node_limit_ = -1;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_SEARCH_DIJKSTRA_PATH_SEARCHER_H_
