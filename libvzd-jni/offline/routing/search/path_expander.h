// Turns a found path's nodes into the full sequence of road nodes: a
// compound arc is recovered through the intermediate node it names or by
// a small search inside one cell.
#ifndef VZD_OFFLINE_ROUTING_SEARCH_PATH_EXPANDER_H_
#define VZD_OFFLINE_ROUTING_SEARCH_PATH_EXPANDER_H_

#include <stdint.h>

#include <vector>

#include "offline/routing/search/dijkstra_path_searcher.h"
#include "offline/routing/search/routing_cost_model.h"

namespace carmo_vzd_offline {
namespace routing {

class PathExpander {
 public:
  static constexpr uint32_t kFailed = 0x7FFFFFFF;

  void Init(GlobalRGraph* graph, const std::vector<NodeRef>& nodes, const RoutingCostModel* model);
  // The node of the current segment; meaningful while !finished().
  const NodeRef& current() const { return stack_.back().node; }
  void Advance();
  bool finished() const { return stack_.empty(); }
  bool failed() const { return position_ == kFailed; }

 private:
  struct Pending {
    NodeRef node;
    FoundArc arc;  // from this node to the entry below it, or none
  };
  // False when the node's cell or record does not load.
  bool Loads(const NodeRef& n);
  void Fail();
  // Expands `arc` (from n to the node on top); the next arc to consider.
  bool Expand(const NodeRef& n, const FoundArc& arc, FoundArc* next);
  bool ExpandThroughNode(const NodeRef& n, const FoundArc& arc, uint32_t k, FoundArc* next);
  bool ExpandBySearch(const NodeRef& n, uint32_t block);
  RCell* ExpansionCell(const NodeRef& n);

  GlobalRGraph* graph_ = nullptr;
  std::vector<NodeRef> nodes_;
  const RoutingCostModel* model_ = nullptr;
  uint32_t position_ = 0;
  std::vector<Pending> stack_;
  std::vector<LatLngE5> points_;
  DijkstraPathSearcher searcher_;
};

// The Web Mercator tile at zoom z holding the point (1e-5 degrees); false
// at the poles or outside the tile range.
bool TileOfPoint(const LatLngE5& point, int z, int32_t* x, int32_t* y);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_SEARCH_PATH_EXPANDER_H_
