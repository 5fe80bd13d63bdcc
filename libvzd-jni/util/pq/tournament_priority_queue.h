// A winner tree over a power-of-two number of slots: 32-bit payloads under
// signed 32-bit priorities, minimum at the root. A payload keeps its slot
// until it is removed, so callers store the slot instead of tracking heap
// positions; any priority change replays the slot's leaf-to-root path
// (up to the first match whose winner stays).
#ifndef VZD_UTIL_PQ_TOURNAMENT_PRIORITY_QUEUE_H_
#define VZD_UTIL_PQ_TOURNAMENT_PRIORITY_QUEUE_H_

#include <stdint.h>

#include <vector>

namespace util {

class TournamentPriorityQueue {
 public:
  // Reserved for free leaves; real priorities are smaller.
  static constexpr int32_t kEmptyPriority = 0x7FFFFFFF;
  static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

  TournamentPriorityQueue();

  void Clear();
  uint32_t Insert(uint32_t payload, int32_t priority);
  void SetPriority(uint32_t slot, int32_t priority);
  void Remove(uint32_t slot);

  // Meaningful only while size() > 0.
  uint32_t top_slot() const { return SlotWord(tree_[1]); }
  int32_t top_priority() const { return Priority(tree_[1]); }
  uint32_t top_payload() const { return payload_[top_slot()]; }
  uint32_t payload(uint32_t slot) const { return payload_[slot]; }
  int32_t priority(uint32_t slot) const { return Priority(tree_[slot_count() + slot]); }

  uint32_t size() const { return size_; }
  uint32_t slot_count() const { return static_cast<uint32_t>(payload_.size()); }
  uint32_t free_head() const { return free_head_; }

 private:
  // Priority in the high half, slot word in the low half: comparing the
  // entries as signed 64-bit numbers orders by priority, then slot.
  static int64_t Entry(uint32_t slot_word, int32_t priority) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(priority)) << 32 |
                                slot_word);
  }
  static uint32_t SlotWord(int64_t e) { return static_cast<uint32_t>(e); }
  static int32_t Priority(int64_t e) { return static_cast<int32_t>(static_cast<uint64_t>(e) >> 32); }

  friend class TournamentPriorityQueuePeer;  // tests break the invariant

  void ReplayPath(uint32_t index);
  // The same, stopping at the first match whose winner stays: an inserted
  // or changed entry mostly loses a few matches up. (Removing the minimum
  // changes every match on its path, so removal replays it whole.)
  void ReplayChangedPath(uint32_t index);
  void Grow();

  std::vector<int64_t> tree_;
  std::vector<uint32_t> payload_;
  uint32_t size_ = 0;
  uint32_t free_head_ = kNoSlot;
};

}  // namespace util

#endif  // VZD_UTIL_PQ_TOURNAMENT_PRIORITY_QUEUE_H_
