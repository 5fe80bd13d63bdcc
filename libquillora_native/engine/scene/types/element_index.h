// The drawing order (z-order) of a set of ids, bottom first, as the scene
// graph keeps it.
//
// The truth is a labelled linked list (labelled_order.h), whose labels sort a
// few ids without the z table; readers use a contiguous cached list and a z
// table built from it. Adding on top keeps both caches valid; adding below and
// removing only mark them stale, and the next reader rebuilds them once,
// however many changes came in between. Reads may therefore rebuild: even
// they modify the index. Single-threaded.
#ifndef ENGINE_SCENE_TYPES_ELEMENT_INDEX_H_
#define ENGINE_SCENE_TYPES_ELEMENT_INDEX_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/types/element_id.h"
#include "engine/scene/types/labelled_order.h"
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
  ElementIndex() { z_indices_.max_load_factor(1.0f); }
  ElementIndex(const ElementIndex&) = delete;
  ElementIndex& operator=(const ElementIndex&) = delete;

  bool Contains(const IdType& id) const { return order_.Contains(id); }
  size_t size() const { return order_.size(); }

  // Room for `count` ids, so that filling the index does not rehash it or
  // grow its cached list again and again.
  void Reserve(size_t count) {
    order_.Reserve(count);
    if (!z_dirty_) z_indices_.reserve(count);
    if (!list_dirty_) cached_list_.reserve(count);
  }

  // Puts the id on top. An id already present fails the check and stays
  // where it is.
  void AddToTop(const IdType& id) {
    QN_EXPECT(!Contains(id));
    if (order_.AddToTop(id) == nullptr) return;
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
    if (order_.AddBelow(id_to_add, below) == nullptr) {
      RuntimeErrorImpl(FormatErrorLocation(
          StringPrintf("attempting to add id %s below unmapped id: %s!",
                       element_index_internal::IdText(id_to_add).c_str(),
                       element_index_internal::IdText(below).c_str()),
          __PRETTY_FUNCTION__, __FILE__, __LINE__));
      AddToTop(id_to_add);
      return;
    }
    list_dirty_ = true;
    z_dirty_ = true;
  }

  // An id that is not in the index is logged and ignored.
  void Remove(const IdType& id) {
    if (!order_.Remove(id)) {
      QN_LOG(kLogCategoryError, "removing unmapped id: %s!",
             element_index_internal::IdText(id).c_str());
      return;
    }
    list_dirty_ = true;
    z_dirty_ = true;
  }

  // Walking up the order from `id`: the nearest id above it for which
  // `pick` is true; null when none is or `id` is not in the index. Costs the
  // distance walked and never rebuilds a cache.
  template <typename Pick>
  const IdType* FindAbove(const IdType& id, Pick pick) const {
    return order_.FindAbove(id, [&pick](const IdType& above, const NoPayload&) {
      return pick(above);
    });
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
    order_.Sort(begin, end);
  }

  // How often each cache was rebuilt, for measuring the laziness.
  uint32_t list_rebuilds() const { return list_rebuilds_; }
  uint32_t z_rebuilds() const { return z_rebuilds_; }

 private:
  void UpdateCachedList() {
    if (!list_dirty_) return;
    cached_list_.clear();
    cached_list_.reserve(order_.size());
    order_.ForEach([this](const IdType& id, const NoPayload&) { cached_list_.push_back(id); });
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

  LabelledOrder<IdType> order_;
  bool list_dirty_ = false;
  std::vector<IdType> cached_list_;
  bool z_dirty_ = false;
  std::unordered_map<IdType, uint32_t> z_indices_;
  uint32_t list_rebuilds_ = 0;
  uint32_t z_rebuilds_ = 0;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_ELEMENT_INDEX_H_
