/*
 * Tests search rectangles against cell rectangles and does the graph loading around a search.
 * BeginSearch comes before a search and PreparePath after it, on the nodes found. Loading failures
 * come back as null or false, and a failed endpoint is also counted in the statistics.
 */
#include "offline/routing/search/path_searcher.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

constexpr int32_t kColumns = 32768;

// In C++ the remainder of a negative number is not positive, so a turn is added: -1 gives 32767,
// and 32768 gives 0.
int32_t Wrap(int32_t x) { return ((x % kColumns) + kColumns) % kColumns; }
// x in the circular half-open interval [lo, hi).
bool InCircular(int32_t x, int32_t lo, int32_t hi) {
  x = Wrap(x);
  lo = Wrap(lo);
  hi = Wrap(hi);
  return lo <= hi ? (lo <= x && x < hi) : (x >= lo || x < hi);
}

}  // namespace

bool SearchRect::Intersects(const CellRect& r) const {
  // A full turn is no empty interval.
  const bool search_empty = x0 == x1, cell_empty = r.x0 == r.x1;
  if (search_empty || cell_empty) return false;
  const bool search_full = x1 - x0 >= kColumns, cell_full = r.x1 - r.x0 >= kColumns;
  // Two arcs on a circle meet when either one holds the other's start; a full turn wraps to lo ==
  // hi, which InCircular takes as empty, hence the separate flags.
  const bool x_meets = search_full || cell_full || InCircular(r.x0, x0, x1) ||
                       InCircular(x0, r.x0, r.x1);
  const bool y_meets = (y0 <= r.y0 && r.y0 < y1) || (r.y0 <= y0 && y0 < r.y1);
  return x_meets && y_meets;
}

RCell* LoadEndpointCell(GlobalRGraph* graph, const NodeRef& ref, SearchStats* stats) {
  RCell* cell = graph->GetCell(ref.second);
  if (cell == nullptr || cell->Node(ref.first) == nullptr) {
    ++stats->missing;
    return nullptr;
  }
  return cell;
}

void BeginSearch(GlobalRGraph* graph) { graph->StopSegmentPrefetch(); }

bool PreparePath(GlobalRGraph* graph, const std::vector<NodeRef>& nodes) {
  std::vector<std::pair<uint32_t, uint32_t>> cell_nodes;
  cell_nodes.reserve(nodes.size());
  for (const NodeRef& n : nodes) cell_nodes.emplace_back(n.second, n.first);
  if (!graph->PrefetchSegmentsForNodes(cell_nodes)) return false;
  for (const NodeRef& n : nodes) {
    RCell* cell = graph->GetCell(n.second);
    if (cell == nullptr || cell->Node(n.first) == nullptr) return false;
  }
  return true;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
