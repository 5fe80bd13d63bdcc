// Test-only: a term iterator over a sorted vector of documents, each with a
// prescore, for tests of what walks iterator trees.
#ifndef VZD_OFFLINE_SEARCH_QUERY_TESTING_VECTOR_DOC_ITERATOR_H_
#define VZD_OFFLINE_SEARCH_QUERY_TESTING_VECTOR_DOC_ITERATOR_H_

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/search/query/doc_iterator.h"

namespace carmo_vzd_offline {
namespace search {

class VectorDocIterator : public TermDocIterator {
 public:
  // `docs` strictly increasing; `prescores` empty (all 0) or one per doc.
  VectorDocIterator(std::vector<DocId> docs, std::vector<double> prescores = {},
                    std::string name = "T")
      : docs_(std::move(docs)), prescores_(std::move(prescores)), name_(std::move(name)) {
    Reset();
  }
  uint64_t EstimatedCost() const override { return docs_.size(); }
  void Reset() override {
    at_ = 0;
    Update();
  }
  void Next() override {
    ++at_;
    Update();
  }
  void SkipTo(DocId target) override {
    if (done_ || target <= doc_id_) return;
    // Never back: search from the current document on.
    at_ = static_cast<size_t>(std::lower_bound(docs_.begin() + at_, docs_.end(), target) - docs_.begin());
    Update();
  }
  double Prescore() override { return prescores_.empty() ? 0.0 : prescores_[at_]; }
  std::string DebugString() const override { return name_; }
  void GetToken(DocumentProto_Token*) const override {}
  std::unique_ptr<TermDocIterator> CloneTerm() const override {
    return std::make_unique<VectorDocIterator>(docs_, prescores_, name_);
  }

 private:
  void Update() {
    done_ = at_ >= docs_.size();
    if (!done_) doc_id_ = docs_[at_];
  }

  std::vector<DocId> docs_;
  std::vector<double> prescores_;
  std::string name_;
  size_t at_ = 0;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_TESTING_VECTOR_DOC_ITERATOR_H_
