/*
 * Replaces the compound arcs of a node path by the plain road behind them, one node for each
 * Advance. The stack holds the nodes still ahead, the nearest on top, and Advance pops one and
 * resolves the arc to the next. A compound arc is split at a named middle node or by a search
 * within a cell, and the pieces go on the stack. Failures empty the stack, so later calls do
 * nothing until Init.
 */
#include "offline/routing/search/path_expander.h"

#include <math.h>

#include "offline/routing/store/rgraph_arcs.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {
// Larger expansion values name an intermediate node (value - 255).
constexpr uint32_t kFirstNodeValue = 255;
}  // namespace

// Gives the Web Mercator tile of a point, with longitude wrapped: at level 10, 180 degrees east is
// column 0. The outputs are written only on success.
bool TileOfPoint(const LatLngE5& point, int z, int32_t* x, int32_t* y) {
  if (z < 0 || z > 30) return false;
  const double lat = point.first * 1e-5, lng = point.second * 1e-5;
  if (lat >= 90.0 || lat <= -90.0) return false;
  const double scale = ldexp(1.0, z);
  const double u = lng / 360.0 + 0.5;
  const double fx = floor(scale * (u - floor(u)));
  double fy;
  // The equator is set directly, as rounding in the logarithm could put it in the row above.
  if (lat == 0.0) {
    fy = ldexp(1.0, z - 1);
  } else {
    const double rad = lat * M_PI / 180.0;
    fy = floor(scale * (0.5 - log(tan(rad / 2 + M_PI / 4)) / (2 * M_PI)));
  }
  if (fx < 0 || fx >= scale || fy < 0 || fy >= scale) return false;
  *x = static_cast<int32_t>(fx);
  *y = static_cast<int32_t>(fy);
  return true;
}

bool PathExpander::Loads(const NodeRef& n) {
  RCell* cell = n.second == kNoCell ? nullptr : graph_->GetCell(n.second);
  return cell != nullptr && cell->Node(n.first) != nullptr;
}

void PathExpander::Fail() {
  position_ = kFailed;
  stack_.clear();
}

void PathExpander::Init(GlobalRGraph* graph, const std::vector<NodeRef>& nodes,
                        const RoutingCostModel* model) {
  graph_ = graph;
  nodes_ = nodes;
  model_ = model;
  position_ = 0;
  stack_.clear();
  // An empty path is not a failure; there is just nothing to hand out.
  if (nodes_.empty()) return;
  if (!Loads(nodes_[0])) {
    Fail();
    return;
  }
  stack_.push_back({nodes_[0], FoundArc()});
  position_ = 1;
}

void PathExpander::Advance() {
  if (stack_.empty()) return;
  const Pending taken = stack_.back();
  stack_.pop_back();
  FoundArc arc;
  // The popped entry carries the arc to the node now on top. With an empty stack, the next node of
  // the path is fetched instead.
  if (!stack_.empty()) {
    arc = taken.arc;
  } else if (position_ < nodes_.size()) {
    const NodeRef& next = nodes_[position_];
    if (!Loads(next)) return Fail();
    stack_.push_back({next, FoundArc()});
    ++position_;
    arc = model_->ConnectingArc(graph_, taken.node, next);
    if (!arc) return Fail();
  } else {
    return;  // finished
  }
  // `from` is the node before the arc; the node after it is on top.
  NodeRef from = taken.node;
  // Each round takes the first piece of the arc, so `from` stays the same. An empty arc ends the
  // loop at once: the search has already found plain road there.
  while (arc) {
    ArcFields f;
    if (!DecodeArcRecord(arc.arc, arc.end, &f)) return Fail();
    if (!f.has_shortcut) break;
    FoundArc next;
    if (!Expand(from, arc, &next)) return Fail();
    arc = next;
  }
}

bool PathExpander::Expand(const NodeRef& n, const FoundArc& arc, FoundArc* next) {
  ArcFields f;
  DecodeArcRecord(arc.arc, arc.end, &f);
  *next = FoundArc();
  // A value of 300 names node 45 and 255 names node 0, while 254 is still a block number.
  if (f.shortcut >= kFirstNodeValue) return ExpandThroughNode(n, arc, f.shortcut - kFirstNodeValue, next);
  return ExpandBySearch(n, f.shortcut);
}

bool PathExpander::ExpandThroughNode(const NodeRef& n, const FoundArc& arc, uint32_t k,
                                     FoundArc* next) {
  const NodeRef middle = arc.cell->ResolveNodeRef(k);
  if (!Loads(middle)) return false;
  RCell* cell = graph_->GetCell(middle.second);
  const FoundArc in = model_->CheapestArc(cell, middle.first, n, kIncoming);
  // The far end is still on top of the stack, so this has to come before the push.
  const FoundArc out = model_->CheapestArc(cell, middle.first, stack_.back().node, kOutgoing);
  if (!in || !out) return false;
  stack_.push_back({middle, out});
  *next = in;
  return true;
}

RCell* PathExpander::ExpansionCell(const NodeRef& n) {
  RCell* cell = graph_->GetCell(n.second);
  const SegmentRecord* record = cell == nullptr ? nullptr : cell->Segment(n.first);
  if (record == nullptr) return nullptr;
  points_.clear();
  GlobalRGraph::GetArcPolyline(record, cell, &points_);
  int32_t x, y;
  // The tile at the segment's end picks the cell: the node's own, or else one that a plain
  // outgoing arc leads to.
  if (points_.empty() || !TileOfPoint(points_.back(), cell->tiling_level(), &x, &y)) return nullptr;
  if (cell->ContainsGridPoint(x, y)) return cell;
  RGraphArcIterator it;
  for (it.Init(cell, n.first, kOutgoing); !it.at_end(); it.Next()) {
    ArcFields f;
    if (!DecodeArcRecord(it.arc, it.arc_end, &f) || f.has_shortcut) continue;
    const NodeRef target = cell->ResolveNodeRef(it.OtherEnd());
    RCell* target_cell = target.second == kNoCell ? nullptr : graph_->GetCell(target.second);
    if (target_cell != nullptr && target_cell->ContainsGridPoint(x, y)) return target_cell;
  }
  return nullptr;
}

bool PathExpander::ExpandBySearch(const NodeRef& n, uint32_t block) {
  RCell* cell = ExpansionCell(n);
  if (cell == nullptr || block >= cell->nodes().block_count()) return false;
  if (cell->header().has_region_17() && cell->nodes().GetBlock(block) == nullptr) return false;
  const int64_t limit = cell->nodes().cumulative(block);
  searcher_.SetGraph(graph_);
  // From the end of this node's segment to the start of the far one, so only the road between them
  // is searched.
  searcher_.AddEndpoint(PathSearcher::kOrigin, {n}, 0, 0, 1.0);
  searcher_.AddEndpoint(PathSearcher::kDestination, {stack_.back().node}, 0, 0, 0.0);
  searcher_.RestrictToCell(cell->id(), limit);
  FoundPath found;
  if (!searcher_.Search(&found) || found.nodes.size() < 2) return false;
  // Pushed in reverse: for n, a, b, t, first b and then a, leaving a on top. The start is already
  // popped and the end already on the stack; two nodes add nothing.
  for (size_t i = found.nodes.size() - 2; i >= 1; --i) stack_.push_back({found.nodes[i], FoundArc()});
  return true;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
