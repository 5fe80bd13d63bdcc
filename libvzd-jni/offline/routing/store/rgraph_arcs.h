// Walking the arcs of a graph node: its own packed arcs of the wanted
// direction, then the arcs stored at other nodes of the cell that name it,
// found through the cell's reverse arc index.
#ifndef VZD_OFFLINE_ROUTING_STORE_RGRAPH_ARCS_H_
#define VZD_OFFLINE_ROUTING_STORE_RGRAPH_ARCS_H_

#include <stdint.h>

#include <utility>

#include "offline/routing/store/rcell.h"

namespace carmo_vzd_offline {
namespace routing {

enum ArcDirection : uint32_t { kOutgoing = 0, kIncoming = 1 };

struct RGraphArcIterator {
  enum Mode : uint32_t { kPacked = 0, kReverseIndex = 1, kEnd = 2 };

  void Init(RCell* cell, uint32_t node, uint32_t direction);
  // Both directions' iterators of one node from one record lookup, as two
  // Init calls would set them up.
  static void InitBoth(RCell* cell, uint32_t node, RGraphArcIterator* outgoing,
                       RGraphArcIterator* incoming);
  void Next() {
    if (mode == kPacked) {
      cursor = NextArcRecord(cursor, packed_end);
      if (cursor == nullptr) cursor = packed_end;
    } else if (mode == kReverseIndex) {
      next_entry = cell->ReverseEntry(next_entry).next;
    } else {
      return;
    }
    Reload();
  }
  // Next() once the current arc has decoded to a record of `length` bytes.
  void NextAfter(int length) {
    if (mode == kPacked) {
      cursor = arc + length;
      Reload();
    } else {
      Next();
    }
  }
  bool at_end() const { return mode == kEnd; }
  // Starts fetching the records of up to n reverse-index arcs still to come:
  // they lie at other nodes, and a walk would otherwise miss on each in turn.
  void PrefetchReverseArcs(int n) const {
    for (uint32_t e = next_entry; e != kNone32 && n-- > 0; e = cell->ReverseEntry(e).next) {
      __builtin_prefetch(cell->ReverseEntry(e).arc);
    }
  }
  // The arc's other end as a node number of the cell: the owner in reverse
  // index mode, else the record's node.
  uint32_t OtherEnd() const;
  // The same from the current arc's decoded record.
  uint32_t OtherEnd(const ArcFields& f) const { return mode == kReverseIndex ? owner : f.other_end; }
  bool CurrentIsShortcut() const;

  RCell* cell = nullptr;
  uint32_t direction = kOutgoing;
  Mode mode = kEnd;
  const uint8_t* cursor = nullptr;
  const uint8_t* packed_end = nullptr;
  uint32_t next_entry = kNone32;
  const uint8_t* arc = nullptr;
  // The end of the packed list holding `arc`; in reverse-index mode a bound
  // past the record's own end (the longest record's).
  const uint8_t* arc_end = nullptr;
  uint32_t owner = kNone32;

 private:
  // A long arc with seven inline entries and a shortcut word.
  static constexpr int kLongestArcRecord = 8 + 4 * 7 + 4;

  // Init once the node's record is known and its block's reverse index built.
  void Start(RCell* cell, uint32_t node, const NodeRecord* record, uint32_t direction);
  void Reload();
};

// Inline, as the searches step through every arc they walk.
inline void RGraphArcIterator::Reload() {
  if (cursor != nullptr && cursor < packed_end) {
    arc = cursor;
    arc_end = packed_end;
    mode = kPacked;
    owner = kNone32;
    return;
  }
  // The lists hold only entries of the iterator's direction.
  if (next_entry != kNone32) {
    mode = kReverseIndex;
    const ReverseArcEntry& e = cell->ReverseEntry(next_entry);
    arc = e.arc;
    // The record was checked whole when it was indexed, and a record is
    // decoded by its own length, never longer than this: its bytes need not
    // be read yet (the walk fetches them ahead).
    arc_end = e.arc + kLongestArcRecord;
    owner = e.owner;
    return;
  }
  mode = kEnd;
  arc = nullptr;
}

// The first arc of the node in `direction` whose other end is `target`,
// and its owner (-1 in packed mode); (null, -1) when none.
std::pair<const uint8_t*, uint32_t> FindArcTo(RCell* cell, uint32_t node, NodeRef target,
                                              uint32_t direction);
// The other end of the k-th arc that is not a shortcut; -1 when none.
int64_t NthPlainArcNeighbor(RCell* cell, uint32_t segment, uint32_t direction, uint32_t k);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_RGRAPH_ARCS_H_
