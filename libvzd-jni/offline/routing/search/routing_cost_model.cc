#include "offline/routing/search/routing_cost_model.h"

#include <math.h>

#include "offline/routing/store/rgraph_arcs.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

// (low byte & 30) == 30: the entry adds a cost; bit 0 marks a penalty.
bool IsCostEntry(uint32_t word) { return (word & 30u) == 30u; }
bool IsPenaltyEntry(uint32_t word) { return (word & 1u) != 0; }

}  // namespace

bool RoutingCostModel::EndpointCost(int side, RCell* cell, uint32_t node, int32_t* cost,
                                    double f) const {
  int32_t c;
  if (!NodeCost(cell, node, &c)) return false;
  // Nearest integer, ties to even (the default rounding mode).
  const int32_t r = static_cast<int32_t>(lrint(c * f));
  *cost = side == 0 ? *cost - r : *cost + r - c;
  return true;
}

bool RoutingCostModel::ArcCostWithEntries(RCell* cell, const ArcFields& arc, int32_t* cost) const {
  int32_t total = static_cast<int32_t>(arc.cost);
  auto apply = [&](uint32_t word) {
    if (!IsCostEntry(word)) return true;
    if (mode_ == kPlainCost && IsPenaltyEntry(word)) return true;
    const int32_t value = AttributeWordSignedValue(word);
    if (value == 0) return false;
    total += value;
    return true;
  };
  bool allowed = true;
  if (arc.has_dictionary_word) {
    // A word the cell cannot give reads as "no entry".
    allowed = apply(cell->attribute_words().GetWord(arc.dictionary_index, 0));
  } else {
    for (int i = 0; allowed && i < arc.inline_word_count; ++i) {
      allowed = apply(LoadWord(arc.inline_words + 4 * i));
    }
  }
  *cost = allowed ? total : kInfiniteCost;
  return allowed;
}

bool RoutingCostModel::ArcCost(const FoundArc& arc, int32_t* cost) const {
  ArcFields f;
  if (!arc || !DecodeArcRecord(arc.arc, arc.end, &f)) {
    *cost = kInfiniteCost;
    return false;
  }
  return ArcCost(arc.cell, f, cost);
}

FoundArc RoutingCostModel::CheapestArc(RCell* cell, uint32_t node, NodeRef target,
                                       uint32_t direction, int32_t* cost) const {
  FoundArc best;
  int32_t best_cost = 0;
  RGraphArcIterator it;
  for (it.Init(cell, node, direction); !it.at_end(); it.Next()) {
    if (cell->ResolveNodeRef(it.OtherEnd()) != target) continue;
    FoundArc here{it.arc, it.arc_end, it.mode == RGraphArcIterator::kReverseIndex ? it.owner : kNone32,
                  cell};
    int32_t c;
    ArcCost(here, &c);
    if (!best || c < best_cost) {
      best = here;
      best_cost = c;
    }
  }
  if (cost != nullptr) *cost = best ? best_cost : kInfiniteCost;
  return best;
}

FoundArc RoutingCostModel::ConnectingArc(GlobalRGraph* graph, NodeRef a, NodeRef b) const {
  RCell* cell_a = graph->GetCell(a.second);
  RCell* cell_b = graph->GetCell(b.second);
  int32_t cost_a = kInfiniteCost, cost_b = kInfiniteCost;
  FoundArc out = cell_a == nullptr ? FoundArc() : CheapestArc(cell_a, a.first, b, kOutgoing, &cost_a);
  FoundArc in = cell_b == nullptr ? FoundArc() : CheapestArc(cell_b, b.first, a, kIncoming, &cost_b);
  if (out && in) return cost_b < cost_a ? in : out;
  return out ? out : in;
}

bool RoutingCostModel::TurnCost(const RGraphSegment& a, const RGraphSegment& b,
                                int32_t* cost) const {
  int32_t c = kInfiniteCost;
  bool allowed = false;
  if (a.cell() != nullptr && b.cell() != nullptr) {
    const NodeRef target{b.index(), b.cell()->id()};
    RGraphArcIterator it;
    for (it.Init(a.cell(), a.index(), kOutgoing); !it.at_end(); it.Next()) {
      if (a.cell()->ResolveNodeRef(it.OtherEnd()) != target) continue;
      allowed = ArcCost(FoundArc{it.arc, it.arc_end, kNone32, a.cell()}, &c);
      break;
    }
  }
  if (cost != nullptr) *cost = c;
  return allowed;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
