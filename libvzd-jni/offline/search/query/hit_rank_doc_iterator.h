// A posting-list iterator that reports each document's hit rank (how well
// its name was hit) as its prescore; everything else is the wrapped
// iterator's.
#ifndef VZD_OFFLINE_SEARCH_QUERY_HIT_RANK_DOC_ITERATOR_H_
#define VZD_OFFLINE_SEARCH_QUERY_HIT_RANK_DOC_ITERATOR_H_

#include <memory>
#include <string>

#include "offline/search/proto/search_internal_protos.sx.h"
#include "offline/search/query/doc_iterator.h"

namespace carmo_vzd_offline {
namespace search {

class HitRankDocIterator : public TermDocIterator {
 public:
  explicit HitRankDocIterator(std::unique_ptr<TermDocIterator> inner);

  uint64_t EstimatedCost() const override { return inner_->EstimatedCost(); }
  void Reset() override;
  void Next() override;
  void SkipTo(DocId target) override;
  // The current document's hit rank (the field's default without a name
  // attachment).
  double Prescore() override;
  std::string DebugString() const override { return inner_->DebugString(); }
  void GetToken(DocumentProto_Token* token) const override { inner_->GetToken(token); }
  std::unique_ptr<TermDocIterator> CloneTerm() const override;

 private:
  void CopyPosition();

  std::unique_ptr<TermDocIterator> inner_;
  DocumentProto_Token token_;  // reused by every Prescore
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_HIT_RANK_DOC_ITERATOR_H_
