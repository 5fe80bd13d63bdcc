// The bidirectional search of one leg: a forward search from the origins
// and a backward one from the destinations share one queue, labels that a
// neighbour of the same side beats by one arc are stalled, and the best
// meeting of the two is read back as the path.
#ifndef VZD_OFFLINE_ROUTING_SEARCH_ROUTILE_PATH_SEARCHER_H_
#define VZD_OFFLINE_ROUTING_SEARCH_ROUTILE_PATH_SEARCHER_H_

#include <stdint.h>

#include <unordered_set>
#include <vector>

#include "offline/routing/search/path_searcher.h"
#include "offline/routing/search/routing_cost_model.h"
#include "offline/routing/store/rgraph_arcs.h"
#include "util/pq/tournament_priority_queue.h"
#include "util/qmb/densehashtable.h"

namespace carmo_vzd_offline {
namespace routing {

class RoutilePathSearcher : public PathSearcher {
 public:
  RoutilePathSearcher();
  ~RoutilePathSearcher() override = default;

  void SetGraph(GlobalRGraph* graph) override;
  void Reset() override;
  void SetSearchParameters(uint64_t low, uint64_t high) override;
  void AddEndpoint(int side, const std::vector<NodeRef>& refs, uint32_t cost, uint32_t tag,
                   double fraction) override;
  bool Search(FoundPath* path) override;
  const SearchStats* GetStats() const override { return &stats_; }

  size_t node_index_buckets() const { return index_.bucket_count(); }
  const SearchRect& search_rect() const { return rect_; }

 private:
  // 28 bytes of fields aligned to 32, so that reading a label never takes
  // two cache lines.
  struct alignas(32) Label {
    uint32_t next = kNone32;
    uint32_t parent = kNone32;
    NodeRef node = kUnsetNode;
    uint32_t word = kInfiniteCost;  // cost (21 bits signed), side, flags
    int32_t slot = -1;
    // The node's cost once kNodeCostKnownBit is set (and the node usable).
    int32_t node_cost = 0;
  };
  struct Meeting {
    int64_t forward = -1;
    int64_t backward = -1;
    int32_t cost = kInfiniteCost;
  };
  using NodeIndex = qmb::DenseHashTable<NodeRef, uint32_t, NodeRefHash, NodeRefEqual>;

  static constexpr uint32_t kSideBit = 1u << 21;
  static constexpr uint32_t kEndpointBit = 1u << 22;
  static constexpr uint32_t kStalledBit = 1u << 23;
  static constexpr uint32_t kLeadingBit = 1u << 24;
  // Another label was put before this one in its node's chain: with this
  // clear and no next label, the label is alone at its node.
  static constexpr uint32_t kPrecededBit = 1u << 25;
  // The node's cost was worked out once (a settled label's always is): the
  // stall tests of its neighbours read it here instead of the node record.
  static constexpr uint32_t kNodeCostKnownBit = 1u << 26;
  static constexpr uint32_t kNodeUnusableBit = 1u << 27;

  static int32_t CostOf(const Label& l) { return static_cast<int32_t>(l.word << 11) >> 11; }
  static void SetCost(Label* l, int32_t c) {
    l->word = (l->word & ~0x1FFFFFu) | (static_cast<uint32_t>(c) & 0x1FFFFFu);
  }
  static int SideOf(const Label& l) { return (l.word & kSideBit) ? 1 : 0; }
  static bool Is(const Label& l, uint32_t bit) { return (l.word & bit) != 0; }
  static void Set(Label* l, uint32_t bit, bool on) { l->word = on ? l->word | bit : l->word & ~bit; }

  uint32_t NewLabel(int side, NodeRef node, int32_t cost);
  // NodeCost of label l's node (in `cell`), kept in the label after the
  // first call.
  bool LabelNodeCost(uint32_t l, RCell* cell, int32_t* cost) {
    Label& label = labels_[l];
    if (!Is(label, kNodeCostKnownBit)) WorkOutNodeCost(&label, cell);
    *cost = label.node_cost;
    return !Is(label, kNodeUnusableBit);
  }
  void WorkOutNodeCost(Label* label, RCell* cell);
  // The head of the node's chain; kNone32 when it has none.
  uint32_t ChainHead(const NodeRef& n) const;
  // Puts label l at the head of the chain whose head is `head`.
  void Prepend(uint32_t l, uint32_t* head);
  bool InLeadingBlocks(RCell* cell, uint32_t node) const;
  void Queue(uint32_t l, bool leading);
  void BuildOverlapSet();
  void MainLoop();
  void FormMeetings(uint32_t u, uint32_t head, int32_t node_cost);
  // An arc of the node at hand, decoded ahead of its use.
  struct PendingArc {
    ArcFields fields;
    bool admitted;
    bool local;         // the other end lies in the node's cell
    uint32_t other_end;  // a node number of the cell
    size_t hash;        // of the other end's reference, once known
  };
  // Calls visit(PendingArc&) for the arcs `it` walks that decode, in its
  // order, until it returns false (then false). The index buckets of the
  // arcs' ends in `cell` are fetched ahead, except for the node `unfetched`.
  template <typename Visit>
  bool ForEachArc(RCell* cell, RGraphArcIterator* it, uint32_t unfetched, Visit visit);
  // The arc's other end, resolved (and hashed) when not in `cell`.
  NodeRef Target(RCell* cell, PendingArc* a);
  // The cell of that end: `cell` itself for a local one, else loaded (null
  // when it cannot be).
  RCell* CellOf(RCell* cell, const PendingArc& a, const NodeRef& target);
  // False when the graph reported a read error.
  // Each walks `arcs`, the iterator of u's node in the direction it needs.
  bool StallTest(uint32_t u, RCell* cell, RGraphArcIterator* arcs);
  void Relax(uint32_t u, RCell* cell, int32_t node_cost, bool pass_on_stall,
             RGraphArcIterator* arcs);
  // > 0: q is preferred over the present parent p; < 0: not; 0: equal.
  int ParentCompare(int64_t p, int64_t q) const;
  // Whether a label of cost `cost` reached from `parent` replaces label t.
  int UpdateCompare(uint32_t t, int32_t cost, int64_t parent) const;
  bool Better(const Meeting& a, const Meeting& b) const;
  bool ReadBack(FoundPath* path) const;

  GlobalRGraph* graph_ = nullptr;
  std::vector<Label> labels_;
  NodeIndex index_;
  util::TournamentPriorityQueue queue_;
  std::vector<EndpointEntry> endpoints_;
  std::unordered_set<uint32_t> overlap_;
  SearchRect rect_;
  uint32_t first_label_[2] = {kNone32, kNone32};
  bool searched_ = false;
  Meeting best_;
  int32_t smallest_endpoint_cost_ = kInfiniteCost;
  uint32_t queued_without_leading_ = 0;
  uint32_t queued_per_side_[2] = {0, 0};
  RoutingCostModel model_{RoutingCostModel::kRoutingCost};
  SearchStats stats_;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_SEARCH_ROUTILE_PATH_SEARCHER_H_
