// An open-addressing hash map that keeps its key-value pairs in one array
// of buckets (a power of two, probed triangularly). A bucket holding the
// empty key is free; with a deleted key set, erased buckets hold it.
#ifndef VZD_UTIL_QMB_DENSEHASHTABLE_H_
#define VZD_UTIL_QMB_DENSEHASHTABLE_H_

#include <stddef.h>
#include <stdlib.h>

#include <limits>

#include "base/logging.h"
#include "util/qmb/hashtable_common.h"

namespace qmb {

template <typename Key, typename Value, typename Hash, typename KeyEqual>
class DenseHashTable {
 public:
  struct Bucket {
    Key key;
    Value value;
  };

  DenseHashTable(size_t expected_elements, const Key& empty_key, const Value& empty_value,
                 float enlarge_factor, float shrink_factor, const Hash& hash = Hash(),
                 const KeyEqual& equal = KeyEqual())
      : enlarge_factor_(enlarge_factor),
        shrink_factor_(shrink_factor),
        empty_{empty_key, empty_value},
        hash_(hash),
        equal_(equal) {
    num_buckets_ = MinBuckets(expected_elements, 0, enlarge_factor_);
    buckets_ = Allocate(num_buckets_);
    SetThresholds(num_buckets_);
  }
  ~DenseHashTable() { free(buckets_); }
  DenseHashTable(const DenseHashTable&) = delete;
  DenseHashTable& operator=(const DenseHashTable&) = delete;

  void set_deleted_key(const Key& key) {
    use_deleted_ = true;
    deleted_key_ = key;
  }

  // The value of `key`, inserted with the empty value when absent.
  Value& FindOrInsert(const Key& key) { return FindOrInsertHashed(key, hash_(key)); }
  // The same with the key's hash already at hand (`hash` must be hash(key)).
  Value& FindOrInsertHashed(const Key& key, size_t hash) {
    // Inline only the common case, where ResizeDelta(1) would do nothing.
    if (consider_shrink_ || num_buckets_ <= 3 || num_elements_ >= enlarge_threshold_) {
      ResizeDelta(1);
    }
    size_t first_free = kNotFound;
    size_t i = Probe(key, hash, &first_free);
    if (!IsEmpty(i)) return buckets_[i].value;
    if (num_elements_ - num_deleted_ >= max_size()) LOG(FATAL) << "size will exceed max_size";
    if (first_free != kNotFound) {
      i = first_free;
      --num_deleted_;
    } else {
      ++num_elements_;
    }
    buckets_[i].key = key;
    buckets_[i].value = empty_.value;
    return buckets_[i].value;
  }

  // The value of `key`, or null.
  const Value* Find(const Key& key) const { return FindHashed(key, hash_(key)); }
  const Value* FindHashed(const Key& key, size_t hash) const {
    size_t first_free = kNotFound;
    const size_t i = Probe(key, hash, &first_free);
    return IsEmpty(i) ? nullptr : &buckets_[i].value;
  }

  size_t HashOf(const Key& key) const { return static_cast<size_t>(hash_(key)); }
  // Starts fetching the first bucket a key of this hash probes, for a lookup
  // soon after (a resize in between only makes the hint useless).
  void Prefetch(size_t hash) const { __builtin_prefetch(&buckets_[hash & (num_buckets_ - 1)]); }

  // Leaves the deleted key in the key's bucket; needs set_deleted_key.
  bool Erase(const Key& key) {
    CHECK(use_deleted_);
    size_t first_free = kNotFound;
    const size_t i = Probe(key, hash_(key), &first_free);
    if (IsEmpty(i)) return false;
    buckets_[i].key = deleted_key_;
    ++num_deleted_;
    consider_shrink_ = true;
    return true;
  }

  void Clear() {
    const size_t minimum = MinBuckets(0, 0, enlarge_factor_);
    if (num_elements_ == 0 && num_buckets_ == minimum && buckets_ != nullptr) return;
    if (buckets_ == nullptr) {
      buckets_ = Allocate(minimum);
    } else if (num_buckets_ != minimum) {
      void* retval = realloc(static_cast<void*>(buckets_), minimum * sizeof(Bucket));
      CHECK(retval != nullptr) << "failed to reallocate " << minimum << " elements for ptr "
                               << static_cast<const void*>(buckets_);
      buckets_ = static_cast<Bucket*>(retval);
    }
    num_buckets_ = minimum;
    for (size_t i = 0; i < num_buckets_; ++i) buckets_[i] = empty_;
    num_elements_ = 0;
    num_deleted_ = 0;
    SetThresholds(num_buckets_);
  }

  // Calls f(key, value) for every element in bucket order.
  template <typename F>
  void ForEach(F f) const {
    for (size_t i = 0; i < num_buckets_; ++i) {
      if (!IsEmpty(i) && !IsDeleted(i)) f(buckets_[i].key, buckets_[i].value);
    }
  }

  size_t size() const { return num_elements_ - num_deleted_; }
  size_t bucket_count() const { return num_buckets_; }
  size_t enlarge_threshold() const { return enlarge_threshold_; }
  size_t shrink_threshold() const { return shrink_threshold_; }
  int copies() const { return copies_; }
  static constexpr size_t max_size() { return std::numeric_limits<size_t>::max() / sizeof(Bucket); }

 private:
  static constexpr size_t kNotFound = std::numeric_limits<size_t>::max();
  friend class DenseHashTablePeer;  // tests reach the limits

  bool IsEmpty(size_t i) const { return equal_(buckets_[i].key, empty_.key); }
  bool IsDeleted(size_t i) const {
    return use_deleted_ && num_deleted_ > 0 && equal_(buckets_[i].key, deleted_key_);
  }

  // The bucket holding `key`, or the empty bucket that ends its probe
  // sequence; *first_free is the first deleted bucket passed.
  size_t Probe(const Key& key, size_t hash, size_t* first_free) const {
    const size_t mask = num_buckets_ - 1;
    size_t i = hash & mask;
    if (!use_deleted_ || num_deleted_ == 0) {
      // No bucket is deleted: a probe ends at the key or an empty bucket.
      for (size_t k = 1;; ++k) {
        if (IsEmpty(i) || equal_(buckets_[i].key, key)) return i;
        i = (i + k) & mask;
      }
    }
    for (size_t k = 1;; ++k) {
      if (IsEmpty(i)) return i;
      if (IsDeleted(i)) {
        if (*first_free == kNotFound) *first_free = i;
      } else if (equal_(buckets_[i].key, key)) {
        return i;
      }
      i = (i + k) & mask;
    }
  }

  Bucket* Allocate(size_t n) const {
    Bucket* b = static_cast<Bucket*>(malloc(n * sizeof(Bucket)));
    CHECK(b != nullptr);
    for (size_t i = 0; i < n; ++i) b[i] = empty_;
    return b;
  }

  void SetThresholds(size_t buckets) {
    enlarge_threshold_ = static_cast<size_t>(buckets * enlarge_factor_);
    shrink_threshold_ = static_cast<size_t>(buckets * shrink_factor_);
    consider_shrink_ = false;
  }

  __attribute__((noinline)) void ResizeDelta(size_t delta) {
    if (consider_shrink_) {
      const size_t live = num_elements_ - num_deleted_;
      if (live < shrink_threshold_ && num_buckets_ > 32) {
        size_t target = num_buckets_ / 2;
        while (target > 32 && live < target * shrink_factor_) target /= 2;
        CopyTo(target);
      }
      consider_shrink_ = false;
    }
    if (num_elements_ >= std::numeric_limits<size_t>::max() - delta) {
      LOG(FATAL) << "Growing hashtable overflows size_type";
    }
    if (num_buckets_ > 3 && num_elements_ + delta <= enlarge_threshold_) return;
    const size_t needed = MinBuckets(num_elements_ + delta, 0, enlarge_factor_);
    if (needed <= num_buckets_) return;
    const size_t live = num_elements_ - num_deleted_;
    size_t size = MinBuckets(live + delta, num_buckets_, enlarge_factor_);
    if (size < needed && size < max_size() / 2) {
      const size_t doubled = size * 2;
      if (live + delta >= static_cast<size_t>(doubled * shrink_factor_)) size = doubled;
    }
    CopyTo(size);
  }

  void CopyTo(size_t size) {
    if (buckets_ != nullptr) {
      Bucket* old = buckets_;
      const size_t old_count = num_buckets_;
      buckets_ = Allocate(size);
      num_buckets_ = size;
      const bool had_deleted = num_deleted_ > 0;
      for (size_t j = 0; j < old_count; ++j) {
        if (equal_(old[j].key, empty_.key)) continue;
        if (had_deleted && use_deleted_ && equal_(old[j].key, deleted_key_)) continue;
        const size_t mask = size - 1;
        size_t i = static_cast<size_t>(hash_(old[j].key)) & mask;
        for (size_t k = 1; !IsEmpty(i); ++k) i = (i + k) & mask;
        buckets_[i] = old[j];
      }
      free(old);
    }
    num_buckets_ = size;
    num_elements_ -= num_deleted_;
    num_deleted_ = 0;
    SetThresholds(size);
    ++copies_;
  }

  // Resize settings.
  size_t enlarge_threshold_ = 0;
  size_t shrink_threshold_ = 0;
  float enlarge_factor_;
  float shrink_factor_;
  bool consider_shrink_ = false;
  bool use_deleted_ = false;
  int copies_ = 0;

  Key deleted_key_{};
  Bucket empty_;
  size_t num_deleted_ = 0;
  size_t num_elements_ = 0;
  size_t num_buckets_ = 0;
  Bucket* buckets_ = nullptr;
  Hash hash_;
  KeyEqual equal_;
};

}  // namespace qmb

#endif  // VZD_UTIL_QMB_DENSEHASHTABLE_H_
