/*
 * Positions arc iterators on a node, builds two searches on them (by target and by ordinal), and
 * reads a segment's points in its own direction. Init and InitBoth look up the node record, extend
 * the cell's reverse index, then let Start put the iterator on its first arc or at the end. Both
 * searches skip shortcuts before reading an arc's other end.
 */
#include "offline/routing/store/rgraph_arcs.h"

#include <algorithm>

#include "offline/routing/store/rgraph.h"

namespace carmo_vzd_offline {
namespace routing {
void RGraphArcIterator::Init(RCell* c, uint32_t node, uint32_t dir) {
  const NodeRecord* record = c->Node(node);
  // Must precede Start, which takes the node's list head from this index.
  if (record != nullptr) c->BuildReverseIndex(c->nodes().BlockOf(node));
  Start(c, node, record, dir);
}

void RGraphArcIterator::InitBoth(RCell* c, uint32_t node, RGraphArcIterator* outgoing,
                                 RGraphArcIterator* incoming) {
  const NodeRecord* record = c->Node(node);
  if (record != nullptr) c->BuildReverseIndex(c->nodes().BlockOf(node));
  outgoing->Start(c, node, record, kOutgoing);
  incoming->Start(c, node, record, kIncoming);
}

void RGraphArcIterator::Start(RCell* c, uint32_t node, const NodeRecord* record, uint32_t dir) {
  cell = c;
  direction = dir;
  mode = kEnd;
  arc = cursor = packed_end = arc_end = nullptr;
  next_entry = owner = kNone32;
  // A node that cannot be read has no arcs.
  if (record == nullptr) return;
  // The two packed lists adjoin, outgoing first: end_outgoing closes one and opens the other.
  cursor = dir == kIncoming ? record->end_outgoing : record->first_outgoing;
  packed_end = dir == kIncoming ? record->end_incoming : record->end_outgoing;
  next_entry = cell->ReverseHead(node, dir);
  Reload();
}

uint32_t RGraphArcIterator::OtherEnd() const {
  if (mode == kReverseIndex) return owner;
  ArcFields f;
  return DecodeArcRecord(arc, arc_end, &f) ? f.other_end : kNone32;
}

bool RGraphArcIterator::CurrentIsShortcut() const {
  ArcFields f;
  // A record that fails to decode counts as a shortcut, so both searches below pass over it.
  return !DecodeArcRecord(arc, arc_end, &f) || f.has_shortcut;
}

std::pair<const uint8_t*, uint32_t> FindArcTo(RCell* cell, uint32_t node, NodeRef target,
                                              uint32_t direction) {
  RGraphArcIterator it;
  for (it.Init(cell, node, direction); !it.at_end(); it.Next()) {
    if (it.CurrentIsShortcut()) continue;
    if (cell->ResolveNodeRef(it.OtherEnd()) == target) return {it.arc, it.owner};
  }
  return {nullptr, kNone32};
}

int64_t NthPlainArcNeighbor(RCell* cell, uint32_t segment, uint32_t direction, uint32_t k) {
  RGraphArcIterator it;
  for (it.Init(cell, segment, direction); !it.at_end(); it.Next()) {
    if (it.CurrentIsShortcut()) continue;
    // Only plain arcs lower k: with k = 1 over shortcut, A, B, passing A makes it 0 and B is
    // returned.
    if (k-- == 0) {
      const uint32_t n = it.OtherEnd();
      return n == kNone32 ? -1 : int64_t{n};
    }
  }
  return -1;
}

void GlobalRGraph::GetArcPolyline(const SegmentRecord* segment, RCell* cell,
                                  std::vector<LatLngE5>* points) {
  if (segment == nullptr) return;
  const size_t before = points->size();
  cell->FindPolyline(segment->polyline_index, points);
  // Reversal starts at the old size, so points the caller already had keep their order.
  if (segment->reversed) std::reverse(points->begin() + before, points->end());
}

}  // namespace routing
}  // namespace carmo_vzd_offline
