// SimpleLRUCache: owned values under keys, each weighted in units, kept under
// a capacity by evicting the least recently used. A value that a caller has
// pinned (Lookup, InsertPinned) is never evicted or freed until released,
// even after it was removed or replaced: it then waits in a deferred table.
//
// Not thread-safe: every owner guards its cache with its own mutex.
//
//   SimpleLRUCache<std::string, Tile> cache(/*capacity_units=*/70);
//   cache.Insert("k", new Tile, 1);
//   if (Tile* t = cache.Lookup("k")) { Use(t); cache.Release("k", t); }
//   ...
//   cache.Clear();  // required before destruction
#ifndef VZD_UTIL_CACHE_SIMPLE_LRU_CACHE_H_
#define VZD_UTIL_CACHE_SIMPLE_LRU_CACHE_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/cycle_counter.h"
#include "base/logging.h"
#include "ovra/strings/stringprintf.h"

namespace util {
namespace cache {
namespace internal {

// The reported source of the cache's checks.
constexpr char kLruSource[] = "util/cache/simple-lru-cache";

constexpr uint64_t kLruHashAdd = 0x0170F50358B5D5BFULL;
constexpr uint64_t kLruHashMul = 0xC6A4A7935BD1E995ULL;

// The default hash of a key of three 64-bit words (for the block cache: length,
// offset, reader id).
inline uint64_t HashUint64Triple(uint64_t w0, uint64_t w1, uint64_t w2) {
  constexpr uint64_t kC = kLruHashAdd;
  constexpr uint64_t kM = kLruHashMul;
  const auto rotr43 = [](uint64_t x) { return (x >> 43) | (x << 21); };
  uint64_t h = rotr43((w0 + kC) * kM);
  h = rotr43((h + w1) * kM);
  return (h + w2) * kM + kC;
}

template <typename Key>
struct SimpleLRUHash {
  size_t operator()(const Key& key) const { return std::hash<Key>()(key); }
};

// A 32-bit key: the key plus the constant.
template <>
struct SimpleLRUHash<uint32_t> {
  size_t operator()(uint32_t key) const { return static_cast<size_t>(key + kLruHashAdd); }
};
template <>
struct SimpleLRUHash<int32_t> {
  size_t operator()(int32_t key) const {
    return static_cast<size_t>(static_cast<uint64_t>(static_cast<uint32_t>(key)) + kLruHashAdd);
  }
};

// A pair of 32-bit values (a, b): b + C + rotr43((a + 109) * M).
template <>
struct SimpleLRUHash<std::pair<uint32_t, uint32_t>> {
  size_t operator()(const std::pair<uint32_t, uint32_t>& key) const {
    const uint64_t h = (static_cast<uint64_t>(key.first) + 109) * kLruHashMul;
    return static_cast<size_t>(key.second + kLruHashAdd + ((h >> 43) | (h << 21)));
  }
};

// Frees values through the cache's deleter.
template <typename Value, typename Deleter>
struct ForwardingDeleter {
  Deleter deleter;
  void operator()(Value* value) const { deleter(value); }
};

}  // namespace internal
}  // namespace cache
}  // namespace util

template <typename Key, typename Value>
struct SimpleLRUCacheElem {
  Key key;
  Value* value;
  int32_t pin;
  int64_t units;
  SimpleLRUCacheElem* prev;
  SimpleLRUCacheElem* next;
  int64_t last_use;

  bool linked() const { return next != nullptr; }
};

template <typename Key, typename Value, typename H = util::cache::internal::SimpleLRUHash<Key>,
          typename EQ = std::equal_to<Key>>
class SimpleLRUCacheBase {
 public:
  using Elem = SimpleLRUCacheElem<Key, Value>;

  // `max_idle`: entries unused for longer (in cycle-counter ticks) are dropped
  // at the next lookup; -1 for none.
  explicit SimpleLRUCacheBase(int64_t capacity_units, int64_t max_idle = -1)
      : max_units_(capacity_units), max_idle_(max_idle) {
    table_.reserve(100);
    head_.prev = head_.next = &head_;
    head_.last_use = -1;
  }
  SimpleLRUCacheBase(const SimpleLRUCacheBase&) = delete;
  SimpleLRUCacheBase& operator=(const SimpleLRUCacheBase&) = delete;

  virtual ~SimpleLRUCacheBase() {
    CHECK_EQ_AT(util::cache::internal::kLruSource, 255, table_.size(), 0)
        << "Need to call Clear() before destructing";
    CHECK_EQ_AT(util::cache::internal::kLruSource, 256, defer_.size(), 0)
        << "Need to call Clear() before destructing";
  }

  // The value of `key`, pinned, or null. Every hit must be released.
  Value* Lookup(const Key& key, bool count_as_use = true) {
    if (max_idle_ >= 0) DropIdleEntries(max_idle_);
    auto it = table_.find(key);
    if (it == table_.end()) return nullptr;
    Elem* e = it->second;
    if (e->pin == 0) {
      pinned_units_ += e->units;
      if (count_as_use) Unlink(e);
    }
    ++e->pin;
    return e->value;
  }

  // Takes ownership of `value` under `key`, replacing any earlier value, and
  // returns it pinned once.
  Value* InsertPinned(const Key& key, Value* value, int64_t units) {
    Remove(key);
    Elem* e = new Elem{key, value, 1, units, nullptr, nullptr, Now()};
    table_[key] = e;
    total_units_ += units;
    pinned_units_ += units;
    TrimToCapacity();
    return value;
  }

  // As InsertPinned, released at once.
  void Insert(const Key& key, Value* value, int64_t units) {
    InsertPinned(key, value, units);
    Release(key, value, true);
  }

  // Ends one pin of `value` under `key`.
  void Release(const Key& key, Value* value, bool count_as_use = true) {
    if (ReleaseDeferred(key, value)) return;
    auto iter = table_.find(key);
    CHECK_AT(util::cache::internal::kLruSource, 744, iter != table_.end())
        << ": Tried to release an element not in the cache: " << static_cast<const void*>(value);
    Elem* e = iter->second;
    CHECK_EQ_AT(util::cache::internal::kLruSource, 748, e->value, value);
    CHECK_GT_AT(util::cache::internal::kLruSource, 749, e->pin, 0);
    if (count_as_use) e->last_use = Now();
    if (--e->pin > 0) return;
    if (count_as_use || !e->linked()) {
      Unlink(e);
      AppendMostRecent(e);
    }
    pinned_units_ -= e->units;
    if (IsOverCapacity()) Remove(key);
  }

  // Takes the element of `key` out; an unpinned one is freed at once, a
  // pinned one when its last pin is released.
  void Remove(const Key& key) {
    auto it = table_.find(key);
    if (it == table_.end()) return;
    Elem* e = it->second;
    table_.erase(it);
    Unlink(e);
    if (e->pin == 0) {
      Discard(e);
      return;
    }
    pinned_units_ -= e->units;
    auto d = defer_.find(key);
    if (d == defer_.end()) {
      e->prev = e->next = e;  // a ring of one
      defer_.emplace(key, e);
    } else {
      Elem* ring = d->second;
      e->next = ring;
      e->prev = ring->prev;
      ring->prev->next = e;
      ring->prev = e;
    }
    // Deferred elements are linked to their ring, not the LRU list.
  }

  // Frees every element; none may be pinned or deferred.
  void Clear() {
    for (auto& entry : table_) {
      Elem* e = entry.second;
      Unlink(e);
      Discard(e);
    }
    table_.clear();
    CHECK_AT(util::cache::internal::kLruSource, 675, defer_.empty())
        << "Not all entries have been released.";
    head_.prev = head_.next = &head_;
    total_units_ = 0;
    pinned_units_ = 0;
  }

  // Evicts unpinned entries, least recently used first, while over capacity.
  void TrimToCapacity() {
    Elem* e = head_.next;
    while (e != &head_ && IsOverCapacity()) {
      Elem* next = e->next;
      if (e->pin == 0) {
        auto iter = table_.find(e->key);
        CHECK_AT(util::cache::internal::kLruSource, 889, iter != table_.end());
        CHECK_AT(util::cache::internal::kLruSource, 890, iter->second == e);
        table_.erase(iter);
        Unlink(e);
        Discard(e);
      }
      e = next;
    }
  }

  // Removes the entries unused for more than `max_idle` ticks.
  void DropIdleEntries(int64_t max_idle) {
    const int64_t oldest = Now() - max_idle;
    Elem* e = head_.next;
    while (e != &head_ && e->last_use < oldest) {
      Elem* next = e->next;
      CHECK_AT(util::cache::internal::kLruSource, 933, e->pin == 0 || !lru_);
      Remove(e->key);
      e = next;
    }
  }

  // Entries idle for more than `ticks` of the cycle counter are dropped at the
  // next lookup; -1 turns this off.
  void SetMaxIdle(int64_t ticks) { max_idle_ = ticks; }

  size_t size() const { return table_.size(); }
  size_t deferred_keys() const { return defer_.size(); }
  int64_t total_units() const { return total_units_; }
  int64_t pinned_units() const { return pinned_units_; }
  int64_t max_units() const { return max_units_; }

  // One line per element, table first, then the deferred ones.
  std::string DebugString() const {
    std::string out;
    for (const auto& entry : table_) DebugElem(*entry.second, false, &out);
    for (const auto& entry : defer_) {
      const Elem* e = entry.second;
      do {
        DebugElem(*e, true, &out);
        e = e->next;
      } while (e != entry.second);
    }
    return out;
  }

 protected:
  // Frees one value.
  virtual void RemoveElement(const Key& key, Value* value) = 0;

  virtual void DebugElem(const Elem& e, bool deferred, std::string* out) const {
    StringAppendFormat(out, "0x%p: pin: %d, is_deferred: %d\n", static_cast<const void*>(&e), e.pin,
                       deferred ? 1 : 0);
  }

  virtual bool IsOverCapacity() const { return total_units_ > max_units_; }

 private:
  static int64_t Now() { return static_cast<int64_t>(base::ReadCycleCounter()); }

  void Unlink(Elem* e) {
    if (!e->linked()) return;
    e->prev->next = e->next;
    e->next->prev = e->prev;
    e->prev = e->next = nullptr;
  }

  void AppendMostRecent(Elem* e) {
    e->prev = head_.prev;
    e->next = &head_;
    head_.prev->next = e;
    head_.prev = e;
  }

  bool ReleaseDeferred(const Key& key, Value* value) {
    if (defer_.empty()) return false;
    auto d = defer_.find(key);
    if (d == defer_.end()) return false;
    Elem* first = d->second;
    Elem* e = first;
    while (e->value != value) {
      e = e->next;
      if (e == first) return false;
    }
    CHECK_GT_AT(util::cache::internal::kLruSource, 721, e->pin, 0);
    if (--e->pin > 0) return true;
    if (e->next == e) {
      defer_.erase(d);
    } else {
      if (d->second == e) d->second = e->next;
      e->prev->next = e->next;
      e->next->prev = e->prev;
    }
    e->prev = e->next = nullptr;
    Discard(e);
    return true;
  }

  void Discard(Elem* e) {
    CHECK_EQ_AT(util::cache::internal::kLruSource, 511, e->pin, 0);
    total_units_ -= e->units;
    RemoveElement(e->key, e->value);
    delete e;
  }

  std::unordered_map<Key, Elem*, H, EQ> table_;
  std::unordered_map<Key, Elem*, H, EQ> defer_;  // key -> ring of removed, pinned elements
  int64_t total_units_ = 0;
  int64_t max_units_;
  int64_t pinned_units_ = 0;
  Elem head_{Key(), nullptr, 0, 0, nullptr, nullptr, -1};  // least recent first
  int64_t max_idle_;
  bool lru_ = true;
};

template <typename Key, typename Value, typename Deleter,
          typename H = util::cache::internal::SimpleLRUHash<Key>, typename EQ = std::equal_to<Key>>
class SimpleLRUCacheWithDeleter : public SimpleLRUCacheBase<Key, Value, H, EQ> {
 public:
  explicit SimpleLRUCacheWithDeleter(int64_t capacity_units, int64_t max_idle = -1,
                                     Deleter deleter = Deleter())
      : SimpleLRUCacheBase<Key, Value, H, EQ>(capacity_units, max_idle),
        deleter_{std::move(deleter)} {}

 protected:
  void RemoveElement(const Key& /*key*/, Value* value) override { deleter_(value); }

 private:
  util::cache::internal::ForwardingDeleter<Value, Deleter> deleter_;
};

template <typename Key, typename Value, typename H = util::cache::internal::SimpleLRUHash<Key>,
          typename EQ = std::equal_to<Key>>
class SimpleLRUCache : public SimpleLRUCacheWithDeleter<Key, Value, std::default_delete<Value>, H, EQ> {
 public:
  explicit SimpleLRUCache(int64_t capacity_units, int64_t max_idle = -1)
      : SimpleLRUCacheWithDeleter<Key, Value, std::default_delete<Value>, H, EQ>(capacity_units,
                                                                                max_idle) {}
};

#endif  // VZD_UTIL_CACHE_SIMPLE_LRU_CACHE_H_
