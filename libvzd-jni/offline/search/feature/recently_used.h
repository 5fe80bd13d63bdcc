// A fixed number of values by key, the least recently used leaving first:
// what the feature source cache keeps of the features and addresses it
// decoded, which a request asks for again in turn with the others.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_RECENTLY_USED_H_
#define VZD_OFFLINE_SEARCH_FEATURE_RECENTLY_USED_H_

#include <stddef.h>

#include <list>
#include <unordered_map>
#include <utility>

namespace carmo_vzd_offline {
namespace search {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class RecentlyUsed {
 public:
  explicit RecentlyUsed(size_t capacity) : capacity_(capacity) {}

  // The value under `key`, now the most recent; null when absent.
  Value* Find(const Key& key) {
    const auto found = by_key_.find(key);
    if (found == by_key_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return &found->second->second;
  }

  // Stores `value` under `key` as the most recent, dropping the least
  // recent one when full.
  void Put(const Key& key, Value value) {
    if (Value* present = Find(key)) {
      *present = std::move(value);
      return;
    }
    if (capacity_ == 0) return;
    if (order_.size() == capacity_) {
      by_key_.erase(order_.back().first);
      order_.pop_back();
    }
    order_.emplace_front(key, std::move(value));
    by_key_.emplace(key, order_.begin());
  }

  void Clear() {
    by_key_.clear();
    order_.clear();
  }

 private:
  using Entry = std::pair<Key, Value>;
  const size_t capacity_;
  // Most recent first.
  std::list<Entry> order_;
  std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> by_key_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_RECENTLY_USED_H_
