/*
 * Joins term iterators end to end, answers single-section lookups for indexes that don't override
 * GetTermDocs, and sums posting list statistics. The sequence iterator walks one child at a time:
 * when the current child runs out, MoveToNextChild resets the following one and takes over its
 * first document, so callers see one continuous stream. This relies on children given in ascending
 * document order, as SkipTo goes back to no earlier child.
 */
#include "offline/search/index/inverted_index.h"

#include <utility>

namespace carmo_vzd_offline {
namespace search {
namespace {

class SequenceDocIteratorImpl : public TermDocIterator {
 public:
  SequenceDocIteratorImpl(std::vector<std::unique_ptr<TermDocIterator>> children, std::string name)
      : children_(std::move(children)), name_(name.empty() ? "SEQ(...)" : std::move(name)) {
    for (const auto& child : children_) cost_ += child->EstimatedCost();
    // Puts a new sequence, and thus also a clone, on its first document, whatever position the
    // children came with.
    Reset();
  }

  uint64_t EstimatedCost() const override { return cost_; }
  void Reset() override {
    done_ = false;
    if (children_.empty()) {
      done_ = true;
      return;
    }
    current_index_ = 0;
    current_ = children_[0].get();
    current_->Reset();
    doc_id_ = current_->doc_id();
    // An empty first child is passed over at once, so that while done_ is false doc_id_ is a real
    // document.
    if (current_->done()) MoveToNextChild();
  }
  void Next() override {
    if (done_) return;
    current_->Next();
    if (!current_->done()) {
      doc_id_ = current_->doc_id();
    } else {
      MoveToNextChild();
    }
  }
  void SkipTo(DocId target) override {
    while (!done_) {
      // The target is applied again to each child moved to, as a reset child stands at its first
      // document: with {3, 9} and {12, 20}, SkipTo(15) exhausts the first, lands on 12 and then
      // skips to 20.
      current_->SkipTo(target);
      if (!current_->done()) {
        doc_id_ = current_->doc_id();
        return;
      }
      MoveToNextChild();
    }
  }
  void DrainRuns(const std::function<void(DocId first, uint64_t count)>& take) override {
    while (!done_) {
      // Drains the current child from where it stands; later ones start at their first document
      // because MoveToNextChild resets them.
      current_->DrainRuns(take);
      MoveToNextChild();
    }
  }
  double Prescore() override { return current_->Prescore(); }
  std::string DebugString() const override { return name_; }
  void GetToken(DocumentProto_Token* token) const override { current_->GetToken(token); }
  std::unique_ptr<TermDocIterator> CloneTerm() const override {
    std::vector<std::unique_ptr<TermDocIterator>> clones;
    for (const auto& child : children_) clones.push_back(child->CloneTerm());
    return std::make_unique<SequenceDocIteratorImpl>(std::move(clones), name_);
  }

 private:
  // To the first document of the next child that has one.
  void MoveToNextChild() {
    while (true) {
      if (++current_index_ >= children_.size()) {
        done_ = true;
        return;
      }
      current_ = children_[current_index_].get();
      current_->Reset();
      doc_id_ = current_->doc_id();
      if (!current_->done()) return;
    }
  }

  std::vector<std::unique_ptr<TermDocIterator>> children_;
  std::string name_;
  uint64_t cost_ = 0;
  TermDocIterator* current_ = nullptr;
  uint32_t current_index_ = 0;
};

// Values are compared and summed as unsigned numbers, so a sum past the int64 range wraps instead
// of being undefined signed overflow.
void Accumulate(const InvertedIndexStatsProto_PostingList& p, InvertedIndexStatsProto_Section* s) {
  s->set_posting_list_count(s->posting_list_count() + 1);
  const auto size = [](const InvertedIndexStatsProto_PostingList& l) {
    return static_cast<uint64_t>(l.size_bytes());
  };
  const auto docs = [](const InvertedIndexStatsProto_PostingList& l) {
    return static_cast<uint64_t>(l.doc_count());
  };
  // An unset largest counts as 0 and must be exceeded, so a list of size 0 is not recorded; sizes
  // 10, 30, 30 keep the second list.
  if (size(p) > (s->has_largest_by_size() ? size(s->largest_by_size()) : 0)) {
    *s->mutable_largest_by_size() = p;
  }
  if (docs(p) > (s->has_largest_by_doc_count() ? docs(s->largest_by_doc_count()) : 0)) {
    *s->mutable_largest_by_doc_count() = p;
  }
  InvertedIndexStatsProto_PostingList* total = s->mutable_total();
  total->set_size_bytes(static_cast<int64_t>(size(*total) + size(p)));
  total->set_doc_count(static_cast<int64_t>(docs(*total) + docs(p)));
  total->set_attachment_bits(static_cast<int64_t>(static_cast<uint64_t>(total->attachment_bits()) +
                                                  static_cast<uint64_t>(p.attachment_bits())));
}

}  // namespace

bool InvertedIndex::GetTermDocs(const std::string& term, const std::string& section, TermDocs* out) const {
  std::vector<Match> matches;
  if (!GetTermIterators(term, {section}, &matches)) return false;
  if (matches.empty()) return true;
  // Checked before out is touched, so a result of unexpected shape adds nothing.
  if (matches.size() != 1 || matches[0].section != section || matches[0].iterator == nullptr) return false;
  out->AddIterator(std::move(matches[0].iterator));
  return true;
}

std::unique_ptr<TermDocIterator> MakeSequenceDocIterator(
    std::vector<std::unique_ptr<TermDocIterator>> children, const std::string& name) {
  return std::make_unique<SequenceDocIteratorImpl>(std::move(children), name);
}

void AddPostingListStats(InvertedIndexStats* stats, const std::string& section_name,
                         const InvertedIndexStatsProto_PostingList& posting_list) {
  InvertedIndexStatsProto_Section& section = stats->sections[section_name];
  if (!section.has_name()) section.set_name(section_name);
  Accumulate(posting_list, &section);
  Accumulate(posting_list, &stats->total);
}

}  // namespace search
}  // namespace carmo_vzd_offline
