// The drawing order (z-order) of a set of ids, bottom first. The scene graph
// keeps one of ElementId, the document storage one of uuid strings.
//
// The truth is a linked list; readers use a contiguous cached list and a z
// table built from it. Adding on top keeps both caches valid; adding below and
// removing only mark them stale, and the next reader rebuilds them once,
// however many changes came in between. Reads may therefore rebuild: even
// they modify the index. Single-threaded.
//
// Each node also carries an order label that grows from bottom to top, so
// that sorting a few ids costs what they are, without the z table: removing
// leaves the other labels alone, and adding below takes the middle of the
// gap underneath, relabelling a small neighbourhood when the gap is used up.
#ifndef ENGINE_SCENE_TYPES_ELEMENT_INDEX_H_
#define ENGINE_SCENE_TYPES_ELEMENT_INDEX_H_

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/types/element_id.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace element_index_internal {

inline std::string IdText(ElementId id) { return id.ToString(); }
inline const std::string& IdText(const std::string& uuid) { return uuid; }

}  // namespace element_index_internal

template <typename IdType>
class ElementIndex {
 public:
  ElementIndex() {
    positions_.max_load_factor(1.0f);
    z_indices_.max_load_factor(1.0f);
  }
  // The positions point into the order list.
  ElementIndex(const ElementIndex&) = delete;
  ElementIndex& operator=(const ElementIndex&) = delete;

  bool Contains(const IdType& id) const { return positions_.count(id) != 0; }
  size_t size() const { return order_.size(); }

  // Room for `count` ids, so that filling the index does not rehash it or
  // grow its cached list again and again.
  void Reserve(size_t count) {
    positions_.reserve(count);
    if (!z_dirty_) z_indices_.reserve(count);
    if (!list_dirty_) cached_list_.reserve(count);
  }

  // Puts the id on top. An id already present fails the check and stays
  // where it is.
  void AddToTop(const IdType& id) {
    QN_EXPECT(!Contains(id));
    if (Contains(id)) return;
    uint64_t label = kTopGap;
    if (!order_.empty()) {
      if (order_.back().label > std::numeric_limits<uint64_t>::max() - kTopGap) RelabelAll();
      label = order_.back().label + kTopGap;
    }
    positions_.emplace(id, order_.insert(order_.end(), Node{id, label}));
    // Nothing else moves: the caches stay valid when they were.
    if (!list_dirty_) cached_list_.push_back(id);
    if (!z_dirty_) z_indices_[id] = static_cast<uint32_t>(order_.size() - 1);
  }

  // Puts `id_to_add` directly beneath `below`. An id already present fails the
  // check and stays; a `below` that is not in the index is reported and the
  // id goes on top.
  void AddBelow(const IdType& id_to_add, const IdType& below) {
    QN_EXPECT(!Contains(id_to_add));
    if (Contains(id_to_add)) return;
    const auto it = positions_.find(below);
    if (it == positions_.end()) {
      RuntimeErrorImpl(FormatErrorLocation(
          StringPrintf("attempting to add id %s below unmapped id: %s!",
                       element_index_internal::IdText(id_to_add).c_str(),
                       element_index_internal::IdText(below).c_str()),
          __PRETTY_FUNCTION__, __FILE__, __LINE__));
      AddToTop(id_to_add);
      return;
    }
    const auto at = it->second;
    if (LabelBelow(at) + 1 >= at->label) MakeRoomBelow(at);
    const uint64_t low = LabelBelow(at);
    positions_.emplace(id_to_add, order_.insert(at, Node{id_to_add, low + (at->label - low) / 2}));
    list_dirty_ = true;
    z_dirty_ = true;
  }

  // An id that is not in the index is logged and ignored.
  void Remove(const IdType& id) {
    const auto it = positions_.find(id);
    if (it == positions_.end()) {
      QN_LOG(kLogCategoryError, "removing unmapped id: %s!",
             element_index_internal::IdText(id).c_str());
      return;
    }
    order_.erase(it->second);
    positions_.erase(it);
    list_dirty_ = true;
    z_dirty_ = true;
  }

  // Walking up the order from `id`: the nearest id above it for which
  // `pick` is true; null when none is or `id` is not in the index. Costs the
  // distance walked and never rebuilds a cache.
  template <typename Pick>
  const IdType* FindAbove(const IdType& id, Pick pick) const {
    const auto it = positions_.find(id);
    if (it == positions_.end()) return nullptr;
    for (auto above = std::next(it->second); above != order_.end(); ++above) {
      if (pick(above->id)) return &above->id;
    }
    return nullptr;
  }

  // The id's position from the bottom (0). An id that is not in the index is
  // reported and reads as 0.
  uint32_t ZIndexOf(const IdType& id) {
    UpdateZIndices();
    const auto it = z_indices_.find(id);
    if (it == z_indices_.end()) {
      RuntimeErrorImpl(FormatErrorLocation(
          StringPrintf("zindex lookup of unmapped id %s",
                       element_index_internal::IdText(id).c_str()),
          __PRETTY_FUNCTION__, __FILE__, __LINE__));
      return 0;
    }
    return it->second;
  }

  // The ids bottom first; valid until the next change.
  const std::vector<IdType>& GetOrderedIds() {
    UpdateCachedList();
    return cached_list_;
  }

  // Sorts the range bottom first; ids that are not in the index count as 0
  // (level with the bottom one), the sort keeping their given order.
  template <typename Iterator>
  void Sort(Iterator begin, Iterator end) {
    const uint64_t bottom = order_.empty() ? 0 : order_.front().label;
    // Each label looked up once; the position breaks ties, keeping the sort
    // stable.
    std::vector<std::pair<uint64_t, size_t>> keys;
    std::vector<IdType> ids(begin, end);
    keys.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      const auto it = positions_.find(ids[i]);
      keys.emplace_back(it == positions_.end() ? bottom : it->second->label, i);
    }
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys) *begin++ = std::move(ids[key.second]);
  }

  // How often each cache was rebuilt, for measuring the laziness.
  uint32_t list_rebuilds() const { return list_rebuilds_; }
  uint32_t z_rebuilds() const { return z_rebuilds_; }

 private:
  struct Node {
    IdType id;
    uint64_t label;
  };
  using NodeIt = typename std::list<Node>::iterator;
  // The gap between labels of ids added on top, and the least gap a
  // relabelled neighbourhood leaves.
  static constexpr uint64_t kTopGap = uint64_t{1} << 32;
  static constexpr uint64_t kMinGap = uint64_t{1} << 16;

  uint64_t LabelBelow(NodeIt at) const {
    return at == order_.begin() ? 0 : std::prev(at)->label;
  }

  // Spreads the labels of the fewest nodes around `at` (doubling their
  // number) whose label range leaves every gap at least kMinGap; the whole
  // list when no smaller neighbourhood does.
  void MakeRoomBelow(NodeIt at) {
    NodeIt first = at == order_.begin() ? at : std::prev(at);
    NodeIt last = at;
    size_t count = first == last ? 1 : 2;
    for (size_t step = 1;; step *= 2) {
      const uint64_t low = first == order_.begin() ? 0 : std::prev(first)->label;
      const auto after = std::next(last);
      const uint64_t high = after == order_.end() ? std::numeric_limits<uint64_t>::max()
                                                  : after->label;
      if ((high - low) / (count + 1) >= kMinGap) {
        Spread(first, after, low, (high - low) / (count + 1));
        return;
      }
      if (first == order_.begin() && after == order_.end()) break;
      for (size_t i = 0; i < step && first != order_.begin(); ++i, ++count) --first;
      for (size_t i = 0; i < step && std::next(last) != order_.end(); ++i, ++count) ++last;
    }
    RelabelAll();
  }

  void RelabelAll() {
    const uint64_t n = order_.size();
    const uint64_t gap = n < (std::numeric_limits<uint64_t>::max() / kTopGap) - 1
                             ? kTopGap
                             : std::numeric_limits<uint64_t>::max() / (n + 1);
    Spread(order_.begin(), order_.end(), 0, gap);
  }

  static void Spread(NodeIt first, NodeIt end, uint64_t low, uint64_t gap) {
    for (uint64_t label = low + gap; first != end; ++first, label += gap) first->label = label;
  }

  void UpdateCachedList() {
    if (!list_dirty_) return;
    cached_list_.clear();
    cached_list_.reserve(order_.size());
    for (const Node& node : order_) cached_list_.push_back(node.id);
    list_dirty_ = false;
    ++list_rebuilds_;
  }

  void UpdateZIndices() {
    if (!z_dirty_) return;
    UpdateCachedList();
    z_indices_.clear();
    for (size_t i = 0; i < cached_list_.size(); ++i) {
      z_indices_[cached_list_[i]] = static_cast<uint32_t>(i);
    }
    z_dirty_ = false;
    ++z_rebuilds_;
  }

  std::list<Node> order_;
  std::unordered_map<IdType, NodeIt> positions_;
  bool list_dirty_ = false;
  std::vector<IdType> cached_list_;
  bool z_dirty_ = false;
  std::unordered_map<IdType, uint32_t> z_indices_;
  uint32_t list_rebuilds_ = 0;
  uint32_t z_rebuilds_ = 0;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_ELEMENT_INDEX_H_
