// One sequence after another: saved places before index results.
#ifndef VZD_OFFLINE_SEARCH_SERVICE_CHAINED_SEQUENCE_H_
#define VZD_OFFLINE_SEARCH_SERVICE_CHAINED_SEQUENCE_H_

#include <stddef.h>

#include <memory>
#include <utility>
#include <vector>

#include "offline/search/index/posting_list_iterators.h"

namespace carmo_vzd_offline {
namespace search {

// Walks several sequences as one. The constructor and Next() both end in SkipExhausted(), so
// current_ either points at a part that still has a value or equals parts_.size(), which is what
// Done() tests. Next() and Value() index parts_ without a check, so call them only while Done() is
// false.
template <typename T>
class ChainedSequenceIterator : public SequenceIterator<T> {
 public:
  // Null parts are skipped.
  explicit ChainedSequenceIterator(std::vector<std::unique_ptr<SequenceIterator<T>>> parts) {
    for (auto& p : parts) {
      if (p != nullptr) parts_.push_back(std::move(p));
    }
    SkipExhausted();
  }
  void Next() override {
    parts_[current_]->Next();
    SkipExhausted();
  }
  bool Done() const override { return current_ == parts_.size(); }
  const T& Value() const override { return parts_[current_]->Value(); }
  T* MutableValue() override { return Done() ? nullptr : parts_[current_]->MutableValue(); }
  // Asks all parts, finished and not yet reached ones too, so damage in a later part shows from
  // the start.
  bool ok() const override {
    for (const auto& p : parts_) {
      if (!p->ok()) return false;
    }
    return true;
  }

 private:
  void SkipExhausted() {
    while (current_ < parts_.size() && parts_[current_]->Done()) ++current_;
  }

  std::vector<std::unique_ptr<SequenceIterator<T>>> parts_;
  size_t current_ = 0;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_CHAINED_SEQUENCE_H_
