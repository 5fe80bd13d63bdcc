// The drawing order (z-order) of a set of ids, bottom first. The scene graph
// keeps one of ElementId, the document storage one of uuid strings.
//
// The truth is a linked list; readers use a contiguous cached list and a z
// table built from it. Adding on top keeps both caches valid; adding below and
// removing only mark them stale, and the next reader rebuilds them once,
// however many changes came in between. Reads may therefore rebuild: even
// they modify the index. Single-threaded.
#ifndef ENGINE_SCENE_TYPES_ELEMENT_INDEX_H_
#define ENGINE_SCENE_TYPES_ELEMENT_INDEX_H_

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <list>
#include <string>
#include <unordered_map>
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
    positions_.emplace(id, order_.insert(order_.end(), id));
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
    positions_.emplace(id_to_add, order_.insert(it->second, id_to_add));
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
      if (pick(*above)) return &*above;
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

  // Sorts the range bottom first; ids that are not in the index count as 0.
  template <typename Iterator>
  void Sort(Iterator begin, Iterator end) {
    UpdateZIndices();
    const auto z_of = [this](const IdType& id) {
      const auto it = z_indices_.find(id);
      return it == z_indices_.end() ? 0u : it->second;
    };
    std::stable_sort(begin, end,
                     [&z_of](const IdType& a, const IdType& b) { return z_of(a) < z_of(b); });
  }

  // How often each cache was rebuilt, for measuring the laziness.
  uint32_t list_rebuilds() const { return list_rebuilds_; }
  uint32_t z_rebuilds() const { return z_rebuilds_; }

 private:
  void UpdateCachedList() {
    if (!list_dirty_) return;
    cached_list_.assign(order_.begin(), order_.end());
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

  std::list<IdType> order_;
  std::unordered_map<IdType, typename std::list<IdType>::iterator> positions_;
  bool list_dirty_ = false;
  std::vector<IdType> cached_list_;
  bool z_dirty_ = false;
  std::unordered_map<IdType, uint32_t> z_indices_;
  uint32_t list_rebuilds_ = 0;
  uint32_t z_rebuilds_ = 0;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_ELEMENT_INDEX_H_
