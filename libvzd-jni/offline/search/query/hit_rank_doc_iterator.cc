/*
 * Wraps a term iterator, mirrors its position after each move, and takes the prescore from the hit
 * rank in the current token.
 */
#include "offline/search/query/hit_rank_doc_iterator.h"

#include <utility>

namespace carmo_vzd_offline {
namespace search {

HitRankDocIterator::HitRankDocIterator(std::unique_ptr<TermDocIterator> inner)
    : inner_(std::move(inner)) {
  // The inner iterator may already stand on a document or be done, so its position is needed
  // before the first move.
  CopyPosition();
}

void HitRankDocIterator::CopyPosition() {
  doc_id_ = inner_->doc_id();
  done_ = inner_->done();
}

void HitRankDocIterator::Reset() {
  inner_->Reset();
  CopyPosition();
}

void HitRankDocIterator::Next() {
  inner_->Next();
  CopyPosition();
}

void HitRankDocIterator::SkipTo(DocId target) {
  inner_->SkipTo(target);
  CopyPosition();
}

double HitRankDocIterator::Prescore() {
  token_.Clear();  // decoders add to what the message holds
  inner_->GetToken(&token_);
  return static_cast<double>(token_.name_attachment().hit_rank());
}

// The new wrapper takes its position from the inner clone, not from this object.
std::unique_ptr<TermDocIterator> HitRankDocIterator::CloneTerm() const {
  return std::make_unique<HitRankDocIterator>(inner_->CloneTerm());
}

}  // namespace search
}  // namespace carmo_vzd_offline
