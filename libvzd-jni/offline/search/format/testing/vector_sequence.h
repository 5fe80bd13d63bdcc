// Test-only: a sequence over a list, counting how far it was pulled, and
// lending its items to be taken over when asked to.
#ifndef VZD_OFFLINE_SEARCH_FORMAT_TESTING_VECTOR_SEQUENCE_H_
#define VZD_OFFLINE_SEARCH_FORMAT_TESTING_VECTOR_SEQUENCE_H_

#include <stddef.h>

#include <utility>
#include <vector>

#include "offline/search/index/posting_list_iterators.h"

namespace carmo_vzd_offline {
namespace search {

template <typename T>
class VectorSequence : public SequenceIterator<T> {
 public:
  VectorSequence() = default;
  explicit VectorSequence(std::vector<T> items) : items_(std::move(items)) {}

  void Add(T item) { items_.push_back(std::move(item)); }
  void Next() override { ++position_; }
  bool Done() const override { return position_ >= items_.size(); }
  const T& Value() const override { return items_[position_]; }
  T* MutableValue() override { return lends_ && !Done() ? &items_[position_] : nullptr; }
  bool ok() const override { return ok_; }

  size_t position() const { return position_; }
  const std::vector<T>& items() const { return items_; }
  bool ok_ = true;      // false: the walk met damaged data
  bool lends_ = false;  // true: MutableValue() hands out the current item

 private:
  std::vector<T> items_;
  size_t position_ = 0;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FORMAT_TESTING_VECTOR_SEQUENCE_H_
