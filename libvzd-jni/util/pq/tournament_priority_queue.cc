#include "util/pq/tournament_priority_queue.h"

#include "base/logging.h"

namespace util {

TournamentPriorityQueue::TournamentPriorityQueue() : tree_(512), payload_(256) { Clear(); }

void TournamentPriorityQueue::Clear() {
  const uint32_t n = slot_count();
  for (int64_t& e : tree_) e = Entry(0xFFFFFFFEu, kEmptyPriority);
  for (uint32_t s = 0; s < n; ++s) tree_[n + s] = Entry(s + 1 < n ? s + 1 : kNoSlot, kEmptyPriority);
  size_ = 0;
  free_head_ = 0;
}

uint32_t TournamentPriorityQueue::Insert(uint32_t payload, int32_t priority) {
  if (free_head_ == kNoSlot) Grow();
  const uint32_t s = free_head_;
  const uint32_t n = slot_count();
  free_head_ = SlotWord(tree_[n + s]);
  tree_[n + s] = Entry(s, priority);
  payload_[s] = payload;
  ReplayChangedPath(n + s);
  ++size_;
  return s;
}

void TournamentPriorityQueue::SetPriority(uint32_t slot, int32_t priority) {
  const uint32_t n = slot_count();
  tree_[n + slot] = Entry(slot, priority);
  ReplayChangedPath(n + slot);
}

void TournamentPriorityQueue::Remove(uint32_t slot) {
  const uint32_t n = slot_count();
  tree_[n + slot] = Entry(free_head_, kEmptyPriority);
  free_head_ = slot;
  ReplayPath(n + slot);
  --size_;
}

void TournamentPriorityQueue::ReplayPath(uint32_t index) {
  // The winner of each match plays the next one.
  int64_t winner = tree_[index];
  while (index > 1) {
    const int64_t sibling = tree_[index ^ 1];
    winner = winner < sibling ? winner : sibling;
    index /= 2;
    tree_[index] = winner;
  }
}

void TournamentPriorityQueue::ReplayChangedPath(uint32_t index) {
  // A match whose winner stays what it holds leaves every match above it as
  // it is: they are replayed from the same entries. (Matches over free
  // leaves only may hold any free entry; one against a used entry always
  // loses, so the winners over used leaves are those of a full replay.)
  int64_t winner = tree_[index];
  while (index > 1) {
    const int64_t sibling = tree_[index ^ 1];
    winner = winner < sibling ? winner : sibling;
    index /= 2;
    if (tree_[index] == winner) return;
    tree_[index] = winner;
  }
}

void TournamentPriorityQueue::Grow() {
  CHECK(tree_.size() == payload_.size() * 2);
  const uint32_t n = slot_count();
  payload_.resize(2 * static_cast<size_t>(n), 0);
  std::vector<int64_t> tree(4 * static_cast<size_t>(n), 0);
  for (uint32_t width = 1; width <= n; width *= 2) {
    for (uint32_t i = 0; i < width; ++i) {
      tree[2 * width + i] = tree_[width + i];
      tree[3 * width + i] = Entry(0, kEmptyPriority);
    }
  }
  for (uint32_t s = n; s < 2 * n; ++s) {
    tree[2 * n + s] = Entry(s + 1 < 2 * n ? s + 1 : kNoSlot, kEmptyPriority);
  }
  free_head_ = n;
  tree[1] = tree[2];
  tree_.swap(tree);
  CHECK(tree_.size() == payload_.size() * 2);
}

}  // namespace util
