/*
 * Looks for the cheapest path by growing labels from the origin and the destination side through
 * one shared queue. Endpoint labels wait in a list per side; the first Search moves them into an
 * index that chains the labels of a node, runs the main loop and keeps the best meeting, and later
 * calls read that result back. Labels are addressed by number because their vector grows during
 * the search. A label's cost leaves out its own node's cost, and a stalled label stores one more
 * than the cheaper cost found.
 */
#include "offline/routing/search/routile_path_searcher.h"

#include <stdlib.h>

#include <algorithm>

#include "offline/routing/store/rgraph_arcs.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

constexpr size_t kExpectedNodes = 8192;
constexpr size_t kReservedLabels = 16384;
// Largest cost a path may have less its endpoint costs.
constexpr int64_t kLargestPathCost = 0xFFFFE;

// The arc may be used by the search: the access bit the iterator's mode
// reads (the second one for arcs found through the reverse index).
bool Admitted(const RGraphArcIterator& it, const ArcFields& f) {
  return it.mode == RGraphArcIterator::kReverseIndex ? f.second_access : f.first_access;
}

}  // namespace

RoutilePathSearcher::RoutilePathSearcher()
    : index_(kExpectedNodes, kUnsetNode, kNone32, 0.8f, 0.32f) {}

void RoutilePathSearcher::SetGraph(GlobalRGraph* graph) {
  graph_ = graph;
  Reset();
}

// Keeps the graph but puts rect_ back to the whole grid, so SetSearchParameters has to be called
// after Reset.
void RoutilePathSearcher::Reset() {
  labels_.clear();
  if (labels_.capacity() < kReservedLabels) labels_.reserve(kReservedLabels);
  index_.Clear();
  queue_.Clear();
  endpoints_.clear();
  overlap_.clear();
  first_label_[0] = first_label_[1] = kNone32;
  best_ = Meeting();
  searched_ = false;
  smallest_endpoint_cost_ = kInfiniteCost;
  queued_without_leading_ = 0;
  queued_per_side_[0] = queued_per_side_[1] = 0;
  stats_ = SearchStats();
  rect_ = SearchRect();
}

void RoutilePathSearcher::SetSearchParameters(uint64_t low, uint64_t high) {
  rect_ = SearchRect::FromCorners(low, high);
}

// push_back may move the labels, so a Label reference taken before this call must not be used
// after it; the returned number stays good.
uint32_t RoutilePathSearcher::NewLabel(int side, NodeRef node, int32_t cost) {
  Label l;
  l.node = node;
  l.word = side ? kSideBit : 0;
  SetCost(&l, cost);
  labels_.push_back(l);
  return static_cast<uint32_t>(labels_.size() - 1);
}

void RoutilePathSearcher::WorkOutNodeCost(Label* label, RCell* cell) {
  const bool usable = model_.NodeCost(cell, label->node.first, &label->node_cost);
  label->word |= kNodeCostKnownBit | (usable ? 0 : kNodeUnusableBit);
}

uint32_t RoutilePathSearcher::ChainHead(const NodeRef& n) const {
  const uint32_t* head = index_.Find(n);
  return head == nullptr ? kNone32 : *head;
}

// Makes l the head of a node's chain and marks the old head as preceded. A label with neither a
// next nor that mark is alone at its node, which lets the main loop skip the index probe.
void RoutilePathSearcher::Prepend(uint32_t l, uint32_t* head) {
  if (*head != kNone32) Set(&labels_[*head], kPrecededBit, true);
  labels_[l].next = *head;
  *head = l;
}

bool RoutilePathSearcher::InLeadingBlocks(RCell* cell, uint32_t node) const {
  // A negative block count is raised to 0 before the cast, which would otherwise turn it into a
  // huge number and make every node leading.
  return cell->nodes().BlockOf(node) < static_cast<uint32_t>(std::max(0, cell->leading_node_blocks()));
}

// The first reference alone is loaded and priced; the others share its cost. In an endpoint label,
// parent is an index into endpoints_ and not a label number, so kEndpointBit has to be tested
// before parent is followed.
void RoutilePathSearcher::AddEndpoint(int side, const std::vector<NodeRef>& refs, uint32_t cost,
                                      uint32_t tag, double fraction) {
  if (refs.empty() || graph_ == nullptr) return;
  RCell* cell = LoadEndpointCell(graph_, refs[0], &stats_);
  if (cell == nullptr) return;
  int32_t label_cost = static_cast<int32_t>(cost);
  if (!model_.EndpointCost(side, cell, refs[0].first, &label_cost, fraction)) return;
  smallest_endpoint_cost_ = std::min(smallest_endpoint_cost_, label_cost);
  endpoints_.push_back({fraction, cost, tag});
  for (const NodeRef& r : refs) {
    const uint32_t l = NewLabel(side, r, label_cost);
    Set(&labels_[l], kEndpointBit, true);
    labels_[l].parent = static_cast<uint32_t>(endpoints_.size() - 1);
    labels_[l].next = first_label_[side];
    first_label_[side] = l;
  }
}

// Inserts l or moves it by the cost stored in the label, so SetCost comes first.
// queued_without_leading_ counts queued labels without the leading bit: a queued label that turns
// leading lowers it by one.
void RoutilePathSearcher::Queue(uint32_t l, bool leading) {
  Label& label = labels_[l];
  Set(&label, kStalledBit, false);
  const bool was_leading = Is(label, kLeadingBit);
  if (label.slot >= 0) {
    queue_.SetPriority(static_cast<uint32_t>(label.slot), CostOf(label));
    if (was_leading != leading) {
      if (leading) {
        --queued_without_leading_;
      } else {
        ++queued_without_leading_;
      }
    }
    ++stats_.priority_changes;
  } else {
    label.slot = static_cast<int32_t>(queue_.Insert(l, CostOf(label)));
    if (!leading) ++queued_without_leading_;
    ++queued_per_side_[SideOf(label)];
    ++stats_.labels_queued;
  }
  Set(&label, kLeadingBit, leading);
}

void RoutilePathSearcher::BuildOverlapSet() {
  index_.ForEach([this](const NodeRef&, uint32_t head) {
    if (head == kNone32 || labels_[head].next == kNone32) return;
    double origin = 0.0, destination = 1.0;
    for (uint32_t l = head; l != kNone32; l = labels_[l].next) {
      const double f = endpoints_[labels_[l].parent].fraction;
      if (SideOf(labels_[l]) == 0) {
        origin = std::max(origin, f);
      } else {
        destination = std::min(destination, f);
      }
    }
    if (origin <= destination) return;
    for (int side = 0; side < 2; ++side) {
      for (uint32_t l = head; l != kNone32; l = labels_[l].next) {
        if (SideOf(labels_[l]) == side) overlap_.insert(l);
      }
    }
  });
}

bool RoutilePathSearcher::Search(FoundPath* path) {
  ++stats_.searches;
  // The two sides can only meet when each kept an endpoint; with one side's
  // endpoints all dropped the search would grow the other side over the
  // whole graph to find nothing.
  if (!searched_ && (first_label_[0] == kNone32 || first_label_[1] == kNone32)) searched_ = true;
  if (!searched_) {
    for (int side = 0; side < 2; ++side) {
      for (uint32_t l = first_label_[side]; l != kNone32;) {
        // Prepend overwrites the next link of l, so the rest of the list is saved first.
        const uint32_t next = labels_[l].next;
        Prepend(l, &index_.FindOrInsert(labels_[l].node));
        RCell* cell = graph_->GetCell(labels_[l].node.second);
        Queue(l, cell != nullptr && InLeadingBlocks(cell, labels_[l].node.first));
        l = next;
      }
      first_label_[side] = kNone32;
    }
    BuildOverlapSet();
    BeginSearch(graph_);
    MainLoop();
    searched_ = true;
  }
  bool found = false;
  if (best_.forward >= 0 || best_.backward >= 0) {
    found = ReadBack(path);
    if (!found) path->nodes.clear();
  }
  if (!PreparePath(graph_, path->nodes)) {
    path->nodes.clear();
    return false;
  }
  return found;
}

// Settles labels from the top of the queue: each usable one forms meetings, is tested for a stall
// and then relaxes its arcs. A read error resets best_, so that Search does not report a path from
// an incomplete search.
void RoutilePathSearcher::MainLoop() {
  while (queue_.size() > 0) {
    // Taken before u is removed, so 0 means that u and the rest of the queue all carry the leading
    // bit.
    const uint32_t noted = queued_without_leading_;
    const uint32_t u = queue_.top_payload();
    queue_.Remove(queue_.top_slot());
    Label& lu = labels_[u];
    lu.slot = -1;
    if (!Is(lu, kLeadingBit)) --queued_without_leading_;
    --queued_per_side_[SideOf(lu)];
    ++stats_.labels_settled;
    // Likely the next label to settle: its label now, its node's records
    // once u's stall test has run.
    const uint32_t next = queue_.size() > 0 ? queue_.top_payload() : kNone32;
    if (next != kNone32) __builtin_prefetch(&labels_[next]);

    RCell* cell = graph_->GetCell(lu.node.second);
    if (cell == nullptr || cell->Node(lu.node.first) == nullptr) {
      ++stats_.missing;
      if (!graph_->first_error().ok()) {
        best_ = Meeting();
        return;
      }
      continue;
    }
    const int32_t cost_u = CostOf(labels_[u]);
    // The comparison is strict, so meetings of equal cost still get compared. With best 27 and
    // smallest endpoint cost 3, the loop goes on at cost_u 24 (27 < 27 fails) and ends at 25 (27 <
    // 28).
    if (best_.cost < cost_u + smallest_endpoint_cost_) return;
    if (noted == 0) {
      // With leading labels alone in the queue a second bound applies: best 27 ends the loop at
      // cost_u 14, as 27 < 28.
      if (best_.cost < 2 * cost_u) return;
      if (queued_per_side_[1 - SideOf(labels_[u])] == 0) return;
    }
    int32_t c_u;
    if (!LabelNodeCost(u, cell, &c_u)) continue;
    // The stall test walks the arcs into u's side, relaxing those out of it.
    RGraphArcIterator arcs[2];
    RGraphArcIterator::InitBoth(cell, labels_[u].node.first, &arcs[kOutgoing], &arcs[kIncoming]);
    RGraphArcIterator* const stall_arcs = &arcs[SideOf(labels_[u]) == 0 ? kIncoming : kOutgoing];
    RGraphArcIterator* const relax_arcs = &arcs[SideOf(labels_[u]) == 0 ? kOutgoing : kIncoming];
    if (!Is(labels_[u], kStalledBit)) {
      // Only a node holding more than u can meet here; most hold u alone,
      // and those need no index probe.
      if (labels_[u].next != kNone32 || Is(labels_[u], kPrecededBit)) {
        const uint32_t head = ChainHead(labels_[u].node);
        if (head != kNone32 && labels_[head].next != kNone32) FormMeetings(u, head, c_u);
      }
      if (!StallTest(u, cell, stall_arcs)) {
        best_ = Meeting();
        return;
      }
    }
    if (next != kNone32) {
      const RCell* next_cell = graph_->LastCell(labels_[next].node.second);
      if (next_cell != nullptr) next_cell->PrefetchNode(labels_[next].node.first);
    }
    Relax(u, cell, c_u, Is(labels_[u], kStalledBit), relax_arcs);
  }
}

// Pairs u with the labels of the other side that are not stalled. Neither cost holds the node's
// own, so it is added once: 12 + 10 + 2 = 24. Two endpoints pair up only if the origin does not
// lie beyond the destination, as going from 0.75 to 0.25 would run backwards.
void RoutilePathSearcher::FormMeetings(uint32_t u, uint32_t head, int32_t node_cost) {
  const int side = SideOf(labels_[u]);
  for (uint32_t l = head; l != kNone32; l = labels_[l].next) {
    const Label& other = labels_[l];
    if (SideOf(other) == side || Is(other, kStalledBit)) continue;
    Meeting m;
    m.forward = side == 0 ? u : l;
    m.backward = side == 0 ? l : u;
    m.cost = CostOf(labels_[u]) + node_cost + CostOf(other);
    const Label& f = labels_[m.forward];
    const Label& b = labels_[m.backward];
    if (Is(f, kEndpointBit) && Is(b, kEndpointBit) &&
        endpoints_[f.parent].fraction > endpoints_[b.parent].fraction) {
      continue;
    }
    ++stats_.meeting_candidates;
    if (Better(m, best_)) best_ = m;
  }
}

template <typename Visit>
bool RoutilePathSearcher::ForEachArc(RCell* cell, RGraphArcIterator* arcs, uint32_t unfetched,
                                     Visit visit) {
  // Arcs are decoded a few at a time; the index buckets of their targets in
  // the same cell are fetched while the earlier ones are worked on.
  constexpr int kBatch = 8;
  PendingArc batch[kBatch];
  RGraphArcIterator& it = *arcs;
  it.PrefetchReverseArcs(kBatch);
  while (!it.at_end()) {
    int n = 0;
    while (n < kBatch && !it.at_end()) {
      PendingArc& a = batch[n];
      if (!DecodeArcRecord(it.arc, it.arc_end, &a.fields)) {
        it.Next();
        continue;
      }
      a.admitted = Admitted(it, a.fields);
      a.other_end = it.OtherEnd(a.fields);
      it.NextAfter(a.fields.length);
      a.local = a.other_end < cell->local_node_count();
      if (a.local) {
        a.hash = index_.HashOf({a.other_end, cell->id()});
        if (a.other_end != unfetched) index_.Prefetch(a.hash);
      }
      ++n;
    }
    for (int i = 0; i < n; ++i) {
      if (!visit(batch[i])) return false;
    }
  }
  return true;
}

RCell* RoutilePathSearcher::CellOf(RCell* cell, const PendingArc& a, const NodeRef& target) {
  if (a.local) return cell;
  return target.second == kNoCell ? nullptr : graph_->GetCell(target.second);
}

// For an arc that leaves the cell a->hash is filled in here, so this has to run before a lookup by
// that hash.
NodeRef RoutilePathSearcher::Target(RCell* cell, PendingArc* a) {
  if (a->local) return {a->other_end, cell->id()};
  const NodeRef target = cell->ResolveNodeRef(a->other_end);
  a->hash = index_.HashOf(target);
  return target;
}

// Marks u stalled when a label w of its side gets there more cheaply: w at 20, its node 10 and the
// arc 5 make s = 35, which stalls a u at 50. The result is false for a read error, not for a
// stall.
bool RoutilePathSearcher::StallTest(uint32_t u, RCell* cell, RGraphArcIterator* arcs) {
  const int side = SideOf(labels_[u]);
  // A node holds at most one non-endpoint label of a side, so at the node
  // of u's parent (one of those) that label is the parent: it is read
  // without the index probe, and the node's bucket is not fetched.
  uint32_t parent = kNone32;
  NodeRef parent_node = kUnsetNode;
  uint32_t parent_local = kNone32;
  if (!Is(labels_[u], kEndpointBit) && !Is(labels_[labels_[u].parent], kEndpointBit)) {
    parent = labels_[u].parent;
    parent_node = labels_[parent].node;
    if (parent_node.second == cell->id()) parent_local = parent_node.first;
  }
  bool read_error = false;
  ForEachArc(cell, arcs, parent_local, [&](PendingArc& a) {
    if (!a.admitted) return true;
    const NodeRef other = Target(cell, &a);
    RCell* other_cell = CellOf(cell, a, other);
    if (other_cell == nullptr) {
      read_error = !graph_->first_error().ok();
      return !read_error;
    }
    uint32_t w = parent;
    if (other != parent_node) {
      const uint32_t* head = index_.FindHashed(other, a.hash);
      w = head == nullptr ? kNone32 : *head;
      while (w != kNone32 && (SideOf(labels_[w]) != side || Is(labels_[w], kEndpointBit))) {
        w = labels_[w].next;
      }
    }
    if (w == kNone32) return true;
    int32_t c_w, arc_cost;
    if (!LabelNodeCost(w, other_cell, &c_w)) return true;
    if (!model_.ArcCost(cell, a.fields, &arc_cost)) return true;
    // A stalled w stores its cost plus 1, which is taken off again.
    const int32_t s = CostOf(labels_[w]) - (Is(labels_[w], kStalledBit) ? 1 : 0) + c_w + arc_cost;
    if (s < CostOf(labels_[u])) {
      Set(&labels_[u], kStalledBit, true);
      // Storing s + 1 leaves room for the real path of cost s: when Relax brings it, it is
      // cheaper, replaces this cost and clears the stall through Queue.
      SetCost(&labels_[u], s + 1);
      ++stats_.labels_stalled;
      return false;
    }
    return true;
  });
  return !read_error;
}

// A stalled u (pass_on_stall) marks existing labels it can undercut and creates none. Otherwise
// targets get a new or improved label and are queued.
void RoutilePathSearcher::Relax(uint32_t u, RCell* cell, int32_t node_cost, bool pass_on_stall,
                                RGraphArcIterator* arcs) {
  const int side = SideOf(labels_[u]);
  const bool overlapping = Is(labels_[u], kEndpointBit) && overlap_.count(u) > 0;
  const bool leading = InLeadingBlocks(cell, labels_[u].node.first);
  ForEachArc(cell, arcs, kNone32, [&](PendingArc& a) {
    const ArcFields& f = a.fields;
    // An endpoint in the overlap set may also leave by arcs that are not admitted, provided they
    // carry no shortcut. FormMeetings refuses a pair whose origin lies beyond its destination, so
    // such a path has to leave the node and come back.
    if (!a.admitted && !(overlapping && !f.has_shortcut)) return true;
    int32_t arc_cost;
    if (!model_.ArcCost(cell, f, &arc_cost)) return true;
    const NodeRef target = Target(cell, &a);
    RCell* target_cell = CellOf(cell, a, target);
    if (target_cell == nullptr || target.first >= target_cell->nodes().record_count()) {
      ++stats_.missing;
      return true;
    }
    // Arcs inside the cell are not held against the rectangle, so an endpoint outside it can still
    // grow within its own cell.
    if (target_cell != cell && !rect_.Intersects(CellRect::FromCellId(*target_cell))) return true;
    if (pass_on_stall) {
      const uint32_t* head = index_.FindHashed(target, a.hash);
      uint32_t w = head == nullptr ? kNone32 : *head;
      while (w != kNone32 && (SideOf(labels_[w]) != side || Is(labels_[w], kEndpointBit))) {
        w = labels_[w].next;
      }
      if (w == kNone32) return true;
      // The stored cost of u is one too high, so 1 comes off: 36 - 1 + 10 + 5 = 50, and a label at
      // 70 becomes stalled at 51.
      const int64_t s = int64_t{CostOf(labels_[u])} - 1 + node_cost + arc_cost;
      Label& lw = labels_[w];
      if (s < CostOf(lw) - (Is(lw, kStalledBit) ? 1 : 0) && s + 1 <= kInfiniteCost) {
        Set(&lw, kStalledBit, true);
        SetCost(&lw, static_cast<int32_t>(s + 1));
        if (lw.slot >= 0) queue_.SetPriority(static_cast<uint32_t>(lw.slot), CostOf(lw));
        ++stats_.labels_stalled;
      }
      return true;
    }
    uint32_t& head = index_.FindOrInsertHashed(target, a.hash);
    uint32_t t = head;
    while (t != kNone32 && (SideOf(labels_[t]) != side || Is(labels_[t], kEndpointBit))) {
      t = labels_[t].next;
    }
    if (t == kNone32) {
      // Starts at kInfiniteCost, so a lower cost replaces it below and an equal one leaves the
      // label unqueued.
      t = NewLabel(side, target, kInfiniteCost);
      labels_[t].parent = u;
      Prepend(t, &head);
    }
    // A cost beyond 21 bits would wrap: such a node counts as unreachable.
    const int64_t new_cost = int64_t{CostOf(labels_[u])} + node_cost + arc_cost;
    if (new_cost > kInfiniteCost) return true;
    if (UpdateCompare(t, static_cast<int32_t>(new_cost), u) > 0) {
      labels_[t].parent = u;
      SetCost(&labels_[t], static_cast<int32_t>(new_cost));
      Set(&labels_[t], kEndpointBit, false);
      // leading describes u's node, not the target's. A label settled earlier goes back into the
      // queue here.
      Queue(t, leading);
    }
    return true;
  });
}

// Breaks ties between two parent chains, where a negative number means no parent and a positive
// result prefers q. Walking back, the first difference decides: the chain that ends first wins, or
// the one with the higher cost, so p with 12, 5 loses to q with 12, 8. Equal chains fall back to
// the smaller starting node.
int RoutilePathSearcher::ParentCompare(int64_t p, int64_t q) const {
  const int64_t p0 = p, q0 = q;
  bool p_ended = p < 0, q_ended = q < 0;
  while (true) {
    if (p_ended && !q_ended) return -1;
    if (q_ended && !p_ended) return 1;
    if (p_ended && q_ended) break;
    // Chains that meet go on as one to the same end: equal.
    if (p == q) break;
    const Label& lp = labels_[p];
    const Label& lq = labels_[q];
    if (CostOf(lp) < CostOf(lq)) return 1;
    if (CostOf(lp) > CostOf(lq)) return -1;
    p_ended = Is(lp, kEndpointBit);
    q_ended = Is(lq, kEndpointBit);
    if (!p_ended) p = lp.parent;
    if (!q_ended) q = lq.parent;
  }
  if (p0 < 0 || q0 < 0) return 0;
  if (NodeRefLess(labels_[q0].node, labels_[p0].node)) return 1;
  if (NodeRefLess(labels_[p0].node, labels_[q0].node)) return -1;
  return 0;
}

// Positive when the new cost and parent should replace those of t, negative when t should stay, 0
// on a tie.
int RoutilePathSearcher::UpdateCompare(uint32_t t, int32_t cost, int64_t parent) const {
  const Label& lt = labels_[t];
  if (cost < CostOf(lt)) return 1;
  if (cost > CostOf(lt)) return -1;
  return ParentCompare(Is(lt, kEndpointBit) ? -1 : int64_t{lt.parent}, parent);
}

// True when a is strictly preferred. At equal cost a set meeting beats an unset one; then endpoint
// positions, balance, node and parent chains decide in turn.
bool RoutilePathSearcher::Better(const Meeting& a, const Meeting& b) const {
  if (a.cost != b.cost) return a.cost < b.cost;
  if (a.forward < 0) return false;
  if (b.forward < 0) return true;
  const Label& af = labels_[a.forward];
  const Label& bf = labels_[b.forward];
  const Label& ab = labels_[a.backward];
  const Label& bb = labels_[b.backward];
  auto fraction = [this](const Label& l) { return endpoints_[l.parent].fraction; };
  auto forward_at_end = [&](const Label& l) { return Is(l, kEndpointBit) && fraction(l) == 1.0; };
  auto backward_at_start = [&](const Label& l) { return Is(l, kEndpointBit) && fraction(l) == 0.0; };
  if (forward_at_end(af) != forward_at_end(bf)) return !forward_at_end(af);
  if (backward_at_start(ab) != backward_at_start(bb)) return !backward_at_start(ab);
  auto forward_inside = [&](const Label& l) { return Is(l, kEndpointBit) && fraction(l) < 1.0; };
  auto backward_inside = [&](const Label& l) { return Is(l, kEndpointBit) && fraction(l) > 0.0; };
  if (forward_inside(af) != forward_inside(bf)) return forward_inside(af);
  if (backward_inside(ab) != backward_inside(bb)) return backward_inside(ab);
  // The better balanced pair wins: 12 and 14 differ by 2 and beat 5 and 21, which differ by 16.
  const int64_t da = std::llabs(int64_t{CostOf(af)} - CostOf(ab));
  const int64_t db = std::llabs(int64_t{CostOf(bf)} - CostOf(bb));
  if (da != db) return da < db;
  if (!NodeRefEqual()(af.node, bf.node)) return NodeRefLess(af.node, bf.node);
  auto parent_of = [](const Label& l) { return Is(l, kEndpointBit) ? int64_t{-1} : int64_t{l.parent}; };
  const int forward = UpdateCompare(static_cast<uint32_t>(a.forward), CostOf(bf), parent_of(bf));
  if (forward != 0) return forward < 0;
  return UpdateCompare(static_cast<uint32_t>(a.backward), CostOf(bb), parent_of(bb)) < 0;
}

bool RoutilePathSearcher::ReadBack(FoundPath* path) const {
  if (best_.forward < 0 || best_.backward < 0) return false;
  // A label can be stalled after its meeting was formed; its cost then no longer matches its
  // parent chain, so no path is read.
  if (Is(labels_[best_.forward], kStalledBit) || Is(labels_[best_.backward], kStalledBit)) {
    return false;
  }
  path->nodes.clear();
  uint32_t l = static_cast<uint32_t>(best_.forward);
  while (true) {
    path->nodes.push_back(labels_[l].node);
    if (Is(labels_[l], kEndpointBit)) break;
    l = labels_[l].parent;
  }
  const EndpointEntry& origin = endpoints_[labels_[l].parent];
  std::reverse(path->nodes.begin(), path->nodes.end());
  // The backward chain starts with the meeting node again, so it is dropped here. For 0 -> 1 -> 2
  // meeting at 1, {0, 1} becomes {0}, meeting_index is 1, and {1, 2} follows.
  path->nodes.pop_back();
  path->meeting_index = static_cast<int32_t>(path->nodes.size());
  l = static_cast<uint32_t>(best_.backward);
  while (true) {
    path->nodes.push_back(labels_[l].node);
    if (Is(labels_[l], kEndpointBit)) break;
    l = labels_[l].parent;
  }
  const EndpointEntry& destination = endpoints_[labels_[l].parent];
  path->cost = static_cast<uint32_t>(best_.cost);
  path->origin_fraction = origin.fraction;
  path->origin_cost = origin.cost;
  path->origin_tag = origin.tag;
  path->destination_fraction = destination.fraction;
  path->destination_cost = destination.cost;
  path->destination_tag = destination.tag;
  // Takes off the endpoint costs as the caller gave them. Above the limit of 1048574 the fields
  // are already filled, and Search then clears the nodes.
  return int64_t{best_.cost} - origin.cost - destination.cost <= kLargestPathCost;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
