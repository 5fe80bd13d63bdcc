/*
 * Grows labels from the origins along outgoing arcs and keeps the destinations they reach in a
 * heap of their own. AddEndpoint stores origins as labels and destinations as records; the first
 * Search queues the origin labels and runs MainLoop, and each Search takes the top of the
 * destination heap and follows parents back to an origin. Queue links the two sides: whenever a
 * label's cost or parent changes, it updates the destinations at that node. Labels refer to each
 * other by index, because the label vector moves as it grows.
 */
#include "offline/routing/search/dijkstra_path_searcher.h"

#include <algorithm>

#include "offline/routing/store/rgraph_arcs.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {
// Costs stay in 31 bits.
constexpr int64_t kLargestCost = 0x3FFFFFFF;
}  // namespace

DijkstraPathSearcher::DijkstraPathSearcher() {
  // The load factor comes before the reserve, which works out the bucket count from it.
  index_.max_load_factor(1.0f);
  index_.reserve(128);
  destinations_.max_load_factor(1.0f);
  destinations_.reserve(10);
  labels_.reserve(128);
}

// The reset drops endpoints and the search rectangle, so both have to be given after the graph.
void DijkstraPathSearcher::SetGraph(GlobalRGraph* graph) {
  graph_ = graph;
  Reset();
}

void DijkstraPathSearcher::Reset() {
  queue_.Clear();
  searched_ = false;
  index_.clear();
  labels_.clear();
  endpoints_.clear();
  destinations_.clear();
  // Swapping with an empty vector also gives the memory back. The heap holds bare pointers to the
  // records freed just above, so it must not keep any of them. The cell restriction is not touched
  // by a reset.
  std::vector<Destination*>().swap(heap_);
  stats_ = SearchStats();
  rect_ = SearchRect();
}

void DijkstraPathSearcher::SetSearchParameters(uint64_t low, uint64_t high) {
  rect_ = SearchRect::FromCorners(low, high);
}

void DijkstraPathSearcher::RestrictToCell(uint32_t cell_id, int64_t node_limit) {
  restricted_cell_ = cell_id;
  node_limit_ = node_limit;
}

uint32_t DijkstraPathSearcher::NewLabel(NodeRef node, int32_t cost, bool origin) {
  Label l;
  l.node = node;
  // The origin bit goes in first, because SetCost keeps that bit and replaces the other 31.
  l.word = origin ? kOriginBit : 0;
  SetCost(&l, cost);
  labels_.push_back(l);
  return static_cast<uint32_t>(labels_.size() - 1);
}

// Only the first reference is loaded and costed; the others share its result. An endpoint is
// dropped without a word when the list is empty, no graph is set, the cell does not load or the
// cost model refuses it.
void DijkstraPathSearcher::AddEndpoint(int side, const std::vector<NodeRef>& refs, uint32_t cost,
                                       uint32_t tag, double fraction) {
  if (refs.empty() || graph_ == nullptr) return;
  RCell* cell = LoadEndpointCell(graph_, refs[0], &stats_);
  if (cell == nullptr) return;
  int32_t label_cost = static_cast<int32_t>(cost);
  if (!model_.EndpointCost(side, cell, refs[0].first, &label_cost, fraction)) return;
  // A label's cost leaves out its own node, which MainLoop adds only on leaving it, so a
  // destination has to add its node's cost here.
  if (side == kDestination) {
    int32_t c;
    if (!model_.NodeCost(cell, refs[0].first, &c)) return;
    label_cost += c;
  }
  endpoints_.push_back({fraction, cost, tag});
  const uint32_t entry = static_cast<uint32_t>(endpoints_.size() - 1);
  for (const NodeRef& r : refs) {
    if (side == kOrigin) {
      const uint32_t l = NewLabel(r, label_cost, true);
      // In an origin label the parent is an index into `endpoints_`, not `labels_`, so check
      // IsOrigin before following it.
      labels_[l].parent = entry;
      // Several origins may share a node. The new label goes to the front of that node's chain:
      // with label 0 there and label 3 added, the index names 3 and 3 points to 0.
      auto it = index_.emplace(r, kNone32).first;
      labels_[l].next = it->second;
      it->second = l;
    } else {
      std::unique_ptr<Destination> d(new Destination());
      d->fraction = fraction;
      d->offset = label_cost;
      d->cost = cost;
      d->tag = tag;
      d->node = r;
      // The heap points at these records, so each has its own allocation and stays put when the
      // list grows.
      destinations_[r].push_back(std::move(d));
    }
  }
}

// Destinations are let in even outside the cell or at the limit and above, so a path can end
// there. With a limit of 128, node 127 enters and node 128 does not, unless it is a destination.
bool DijkstraPathSearcher::Enters(const NodeRef& n) const {
  if (node_limit_ < 0) return true;
  if (n.second == restricted_cell_ && int64_t{n.first} < node_limit_) return true;
  return destinations_.count(n) > 0;
}

// Walks both chains back towards their origins in step. The first differing node decides, the
// smaller one being preferred; if one chain ends first, the shorter is preferred. Equal costs thus
// get the same path whatever order the labels were found in.
int DijkstraPathSearcher::ParentCompare(int64_t p, int64_t q) const {
  bool p_ended = p < 0, q_ended = q < 0;
  while (true) {
    if (q_ended && !p_ended) return 1;
    if (p_ended && !q_ended) return -1;
    if (p_ended && q_ended) return 0;
    const Label& lp = labels_[p];
    const Label& lq = labels_[q];
    if (NodeRefLess(lq.node, lp.node)) return 1;
    if (NodeRefLess(lp.node, lq.node)) return -1;
    p_ended = IsOrigin(lp);
    q_ended = IsOrigin(lq);
    if (!p_ended) p = lp.parent;
    if (!q_ended) q = lq.parent;
  }
}

bool DijkstraPathSearcher::HeapLess(const Destination* a, const Destination* b) const {
  if (a->best_total != b->best_total) return a->best_total < b->best_total;
  if (a->best_label_cost != b->best_label_cost) return a->best_label_cost < b->best_label_cost;
  return NodeRefLess(a->node, b->node);
}

// Queue finds a record's slot through `heap_position`, so every move within the heap has to go
// through here.
void DijkstraPathSearcher::HeapPlace(size_t i, Destination* d) {
  heap_[i] = d;
  d->heap_position = static_cast<int64_t>(i);
}

void DijkstraPathSearcher::HeapUp(size_t i) {
  Destination* d = heap_[i];
  while (i > 0 && HeapLess(d, heap_[(i - 1) / 2])) {
    HeapPlace(i, heap_[(i - 1) / 2]);
    i = (i - 1) / 2;
  }
  HeapPlace(i, d);
}

void DijkstraPathSearcher::HeapDown(size_t i) {
  Destination* d = heap_[i];
  const size_t n = heap_.size();
  while (true) {
    size_t c = 2 * i + 1;
    if (c >= n) break;
    if (c + 1 < n && HeapLess(heap_[c + 1], heap_[c])) ++c;
    if (!HeapLess(heap_[c], d)) break;
    HeapPlace(i, heap_[c]);
    i = c;
  }
  HeapPlace(i, d);
}

// The heap must not be empty. If the top is also the last entry, nothing is put back and its
// position stays -1.
DijkstraPathSearcher::Destination* DijkstraPathSearcher::HeapPop() {
  Destination* top = heap_[0];
  top->heap_position = -1;
  Destination* last = heap_.back();
  heap_.pop_back();
  if (!heap_.empty()) {
    HeapPlace(0, last);
    HeapDown(0);
  }
  // Gives memory back once the heap is a quarter full or less: 16 entries in room for 64 move to
  // room for 32. Heaps below 8 entries are left alone.
  if (heap_.size() >= 8 && heap_.size() <= heap_.capacity() / 4) {
    std::vector<Destination*> smaller;
    smaller.reserve(2 * heap_.size());
    smaller.assign(heap_.begin(), heap_.end());
    heap_.swap(smaller);
  }
  return top;
}

void DijkstraPathSearcher::Queue(uint32_t l) {
  Label& label = labels_[l];
  if (label.slot >= 0) {
    queue_.SetPriority(static_cast<uint32_t>(label.slot), CostOf(label));
    ++stats_.priority_changes;
  } else {
    label.slot = static_cast<int32_t>(queue_.Insert(l, CostOf(label)));
    ++stats_.labels_queued;
  }
  auto found = destinations_.find(label.node);
  if (found == destinations_.end()) return;
  for (const std::unique_ptr<Destination>& d : found->second) {
    const Label& lab = labels_[l];
    // An origin further along the same segment than the destination cannot reach it without
    // leaving the node: from 0.7 to 0.3 is skipped.
    if (IsOrigin(lab) && endpoints_[lab.parent].fraction > d->fraction) continue;
    // Another label takes over only if it is cheaper, or equal with a preferred chain. The same
    // label always goes through, as its cost may have dropped.
    if (d->best_label >= 0 && d->best_label != l) {
      const bool takes =
          CostOf(lab) < d->best_label_cost ||
          (CostOf(lab) == d->best_label_cost &&
           ParentCompare(ParentOf(static_cast<uint32_t>(d->best_label)), ParentOf(l)) > 0);
      if (!takes) continue;
    }
    d->best_label = l;
    d->best_label_cost = CostOf(lab);
    d->best_total = CostOf(lab) + d->offset;
    if (d->heap_position >= 0) {
      HeapUp(static_cast<size_t>(d->heap_position));
      // HeapUp has updated the position, so this starts from the record's new slot.
      HeapDown(static_cast<size_t>(d->heap_position));
    } else {
      heap_.push_back(d.get());
      HeapUp(heap_.size() - 1);
    }
  }
}

bool DijkstraPathSearcher::Search(FoundPath* path) {
  ++stats_.searches;
  if (!searched_) {
    searched_ = true;
    // Without a destination (all dropped) nothing can be handed out: growing
    // the origins would be wasted work.
    if (!destinations_.empty()) {
      std::vector<uint32_t> heads;
      for (const auto& e : index_) heads.push_back(e.second);
      for (uint32_t head : heads) {
        for (uint32_t l = head; l != kNone32; l = labels_[l].next) Queue(l);
      }
      MainLoop();
    }
  }
  if (heap_.empty()) return false;
  Destination* d = HeapPop();
  path->cost = static_cast<uint32_t>(d->best_total);
  path->nodes.clear();
  uint32_t l = static_cast<uint32_t>(d->best_label);
  while (true) {
    path->nodes.push_back(labels_[l].node);
    if (IsOrigin(labels_[l])) break;
    l = labels_[l].parent;
  }
  std::reverse(path->nodes.begin(), path->nodes.end());
  // The whole path was grown from the origin side, so the last node counts as the meeting point.
  path->meeting_index = static_cast<int32_t>(path->nodes.size()) - 1;
  const EndpointEntry& origin = endpoints_[labels_[l].parent];
  path->origin_fraction = origin.fraction;
  path->origin_cost = origin.cost;
  path->origin_tag = origin.tag;
  path->destination_fraction = d->fraction;
  path->destination_cost = d->cost;
  path->destination_tag = d->tag;
  // The record is freed.
  std::vector<std::unique_ptr<Destination>>& list = destinations_[d->node];
  // This destroys the record, so everything needed from it was copied to the path before.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [d](const std::unique_ptr<Destination>& p) { return p.get() == d; }),
             list.end());
  return true;
}

void DijkstraPathSearcher::MainLoop() {
  while (queue_.size() > 0) {
    const uint32_t u = queue_.top_payload();
    // With a best total of 11, a top label of 10 is still settled and one of 11 ends the loop.
    if (!heap_.empty() && CostOf(labels_[u]) >= heap_[0]->best_total) return;
    queue_.Remove(queue_.top_slot());
    // Marks the label as out of the queue, so that Queue inserts it again if it improves later.
    labels_[u].slot = -1;
    ++stats_.labels_settled;
    const NodeRef node = labels_[u].node;
    RCell* cell = graph_->GetCell(node.second);
    if (cell == nullptr || cell->Node(node.first) == nullptr) {
      ++stats_.missing;
      // A graph error ends the search; a node that is merely absent is counted and skipped.
      if (!graph_->first_error().ok()) return;
      continue;
    }
    int32_t c_u;
    if (!model_.NodeCost(cell, node.first, &c_u)) continue;
    RGraphArcIterator it;
    for (it.Init(cell, node.first, kOutgoing); !it.at_end(); it.Next()) {
      ArcFields f;
      if (!DecodeArcRecord(it.arc, it.arc_end, &f) || f.has_shortcut) continue;
      const NodeRef target = cell->ResolveNodeRef(it.OtherEnd());
      if (!Enters(target)) continue;
      int32_t arc_cost;
      if (!model_.ArcCost(cell, f, &arc_cost)) continue;
      RCell* target_cell = target.second == kNoCell ? nullptr : graph_->GetCell(target.second);
      if (target_cell == nullptr || target_cell->Node(target.first) == nullptr) {
        ++stats_.missing;
        continue;
      }
      // The rectangle is tested only when an arc leads into another cell.
      if (target_cell != cell && !rect_.Intersects(CellRect::FromCellId(*target_cell))) continue;
      // Summed in 64 bits so that it cannot overflow before the check. The limit is the largest
      // value that CostOf reads back as positive: 0x40000000 would come out negative.
      const int64_t new_cost = int64_t{CostOf(labels_[u])} + c_u + arc_cost;
      if (new_cost > kLargestCost) continue;
      auto entry = index_.emplace(target, kNone32).first;
      // Origin labels keep their own cost and are passed over; the rest of the chain holds at most
      // one label reached by arcs.
      uint32_t t = entry->second;
      while (t != kNone32 && IsOrigin(labels_[t])) t = labels_[t].next;
      if (t == kNone32) {
        // This may move the label vector, so no reference into it is held across the call.
        t = NewLabel(target, kInfiniteCost, false);
        labels_[t].next = entry->second;
        entry->second = t;
      }
      const int32_t old = CostOf(labels_[t]);
      const bool update = new_cost < old || (new_cost == old && labels_[t].parent != u &&
                                             ParentCompare(ParentOf(t), u) > 0);
      if (!update) continue;
      labels_[t].parent = u;
      labels_[t].word &= ~kOriginBit;
      SetCost(&labels_[t], static_cast<int32_t>(new_cost));
      // Cost and parent have to be set by now, since Queue ranks destinations by both.
      Queue(t);
    }
  }
}

}  // namespace routing
}  // namespace carmo_vzd_offline
