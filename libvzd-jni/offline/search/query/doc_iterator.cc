#include "offline/search/query/doc_iterator.h"

#include <algorithm>
#include <utility>

#include "ovra/strings/numbers.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

class EmptyIterator : public DocIterator {
 public:
  EmptyIterator() { done_ = true; }
  uint64_t EstimatedCost() const override { return 0; }
  void Reset() override {}
  void Next() override {}
  void SkipTo(DocId) override {}
  double Prescore() override { return 0.0; }
  std::string DebugString() const override { return "EMPTY"; }
  bool MatchesAllDocs() const override { return false; }
  std::unique_ptr<DocIterator> Clone() const override { return std::make_unique<EmptyIterator>(); }
};

class AllDocsIterator : public DocIterator {
 public:
  explicit AllDocsIterator(double prescore) : prescore_(prescore) { doc_id_ = 1; }
  uint64_t EstimatedCost() const override { return 500000000; }
  void Reset() override { doc_id_ = 1; }
  void Next() override { ++doc_id_; }
  void SkipTo(DocId target) override { doc_id_ = std::max(doc_id_, target); }
  double Prescore() override { return prescore_; }
  std::string DebugString() const override { return "ALL_DOCS"; }
  bool MatchesAllDocs() const override { return true; }
  std::unique_ptr<DocIterator> Clone() const override {
    return std::make_unique<AllDocsIterator>(prescore_);
  }

 private:
  double prescore_;
};

class FixedPrescoreDocIterator : public DocIterator {
 public:
  FixedPrescoreDocIterator(std::unique_ptr<DocIterator> child, double prescore)
      : child_(std::move(child)), prescore_(prescore) {
    Copy();
  }
  uint64_t EstimatedCost() const override { return child_->EstimatedCost(); }
  void Reset() override {
    child_->Reset();
    Copy();
  }
  void Next() override {
    child_->Next();
    Copy();
  }
  void SkipTo(DocId target) override {
    child_->SkipTo(target);
    Copy();
  }
  double Prescore() override { return prescore_; }
  std::string DebugString() const override {
    char buffer[kFormatDoubleBufferSize];
    return std::string("FIXED_PRESCORE:") + FormatDouble(buffer, prescore_) + ":(" +
           child_->DebugString() + ")";
  }
  bool MatchesAllDocs() const override { return child_->MatchesAllDocs(); }
  std::unique_ptr<DocIterator> Clone() const override {
    return MakeFixedPrescoreDocIterator(child_->Clone(), prescore_);
  }

 private:
  void Copy() {
    doc_id_ = child_->doc_id();
    done_ = child_->done();
  }

  std::unique_ptr<DocIterator> child_;
  double prescore_;
};

std::string JoinDebugStrings(const char* head,
                             const std::vector<std::unique_ptr<DocIterator>>& children) {
  std::string out = head;
  for (size_t k = 0; k < children.size(); ++k) {
    if (k > 0) out += ", ";
    out += children[k]->DebugString();
  }
  return out + ")";
}

std::vector<std::unique_ptr<DocIterator>> CloneAll(
    const std::vector<std::unique_ptr<DocIterator>>& children) {
  std::vector<std::unique_ptr<DocIterator>> clones;
  clones.reserve(children.size());
  for (const auto& child : children) clones.push_back(child->Clone());
  return clones;
}

// A leapfrog over the children, cheapest first.
class AndDocIterator : public DocIterator {
 public:
  explicit AndDocIterator(std::vector<std::unique_ptr<DocIterator>> children)
      : children_(std::move(children)) {
    std::stable_sort(children_.begin(), children_.end(),
                     [](const std::unique_ptr<DocIterator>& a, const std::unique_ptr<DocIterator>& b) {
                       return a->EstimatedCost() < b->EstimatedCost();
                     });
    cost_ = children_[0]->EstimatedCost() * children_.size();
    for (const auto& child : children_) all_docs_ = all_docs_ && child->MatchesAllDocs();
    Search(0);
  }
  uint64_t EstimatedCost() const override { return cost_; }
  void Reset() override {
    done_ = false;
    for (const auto& child : children_) child->Reset();
    Search(0);
  }
  void Next() override { Search(doc_id_ + 1); }
  void SkipTo(DocId target) override {
    if (done_ || target <= doc_id_) return;
    Search(target);
  }
  double Prescore() override {
    double sum = 0.0;
    for (const auto& child : children_) sum += child->Prescore();
    return sum;
  }
  std::string DebugString() const override { return JoinDebugStrings("AND(", children_); }
  bool MatchesAllDocs() const override { return all_docs_; }
  std::unique_ptr<DocIterator> Clone() const override {
    return MakeAndDocIterator(CloneAll(children_));
  }

 private:
  void Search(DocId target) {
    size_t k = 0;
    while (k < children_.size()) {
      DocIterator* child = children_[k].get();
      child->SkipTo(target);
      if (child->done()) {
        done_ = true;
        return;
      }
      if (child->doc_id() != target) {
        target = child->doc_id();
        k = 0;
        continue;
      }
      ++k;
    }
    doc_id_ = target;
  }

  std::vector<std::unique_ptr<DocIterator>> children_;
  uint64_t cost_ = 0;
  bool all_docs_ = true;
};

// The live children in a min-heap on their documents, inside one vector:
// the heap proper in front of the boundary, behind it the matching set (the
// children standing on the current document).
class OrDocIterator : public DocIterator {
 public:
  explicit OrDocIterator(std::vector<std::unique_ptr<DocIterator>> children)
      : children_(std::move(children)) {
    heap_.reserve(children_.size());
    for (const auto& child : children_) {
      all_docs_ = all_docs_ || child->MatchesAllDocs();
      cost_ += child->EstimatedCost();
      if (!child->done()) heap_.push_back(child.get());
    }
    Rebuild();
  }
  uint64_t EstimatedCost() const override { return cost_; }
  void Reset() override {
    heap_.clear();
    for (const auto& child : children_) {
      child->Reset();
      if (!child->done()) heap_.push_back(child.get());
    }
    Rebuild();
  }
  void Next() override {
    while (boundary_ < heap_.size()) {
      DocIterator* child = heap_[boundary_];
      child->Next();
      if (child->done()) {
        heap_[boundary_] = heap_.back();
        heap_.pop_back();
      } else {
        ++boundary_;
        std::push_heap(heap_.begin(), heap_.begin() + boundary_, Later);
      }
    }
    Settle();
  }
  // Only the children before the target move: the ones at the current
  // document, then the heap's top while it lies before the target. Moving
  // every child and rebuilding the heap cost the number of children per
  // call, and an area's restriction has dozens of children and is skipped
  // once per document of the query.
  void SkipTo(DocId target) override {
    if (done_ || target <= doc_id_) return;
    while (boundary_ < heap_.size()) {
      DocIterator* child = heap_[boundary_];
      child->SkipTo(target);
      if (child->done()) {
        heap_[boundary_] = heap_.back();
        heap_.pop_back();
      } else {
        ++boundary_;
        std::push_heap(heap_.begin(), heap_.begin() + boundary_, Later);
      }
    }
    while (!heap_.empty() && heap_[0]->doc_id() < target) {
      std::pop_heap(heap_.begin(), heap_.end(), Later);
      DocIterator* child = heap_.back();
      child->SkipTo(target);
      if (child->done()) {
        heap_.pop_back();
      } else {
        std::push_heap(heap_.begin(), heap_.end(), Later);
      }
    }
    boundary_ = heap_.size();
    Settle();
  }
  double Prescore() override {
    double best = 0.0;
    for (size_t k = boundary_; k < heap_.size(); ++k) {
      const double p = heap_[k]->Prescore();
      if (k == boundary_ || p > best) best = p;
    }
    return best;
  }
  std::string DebugString() const override { return JoinDebugStrings("OR(", children_); }
  bool MatchesAllDocs() const override { return all_docs_; }
  std::unique_ptr<DocIterator> Clone() const override {
    return MakeOrDocIterator(CloneAll(children_));
  }

 private:
  static bool Later(const DocIterator* a, const DocIterator* b) {
    return a->doc_id() > b->doc_id();
  }
  void Rebuild() {
    std::make_heap(heap_.begin(), heap_.end(), Later);
    boundary_ = heap_.size();
    Settle();
  }
  void Settle() {
    done_ = heap_.empty();
    if (done_) return;
    doc_id_ = heap_[0]->doc_id();
    while (boundary_ > 0 && heap_[0]->doc_id() == doc_id_) {
      std::pop_heap(heap_.begin(), heap_.begin() + boundary_, Later);
      --boundary_;
    }
  }

  std::vector<DocIterator*> heap_;
  size_t boundary_ = 0;
  std::vector<std::unique_ptr<DocIterator>> children_;
  uint64_t cost_ = 0;
  bool all_docs_ = false;
};

}  // namespace

std::unique_ptr<DocIterator> MakeEmptyDocIterator() { return std::make_unique<EmptyIterator>(); }

std::unique_ptr<DocIterator> MakeAllDocsIterator(double prescore) {
  return std::make_unique<AllDocsIterator>(prescore);
}

std::unique_ptr<DocIterator> MakeFixedPrescoreDocIterator(std::unique_ptr<DocIterator> child,
                                                          double prescore) {
  return std::make_unique<FixedPrescoreDocIterator>(std::move(child), prescore);
}

std::unique_ptr<DocIterator> MakeAndDocIterator(std::vector<std::unique_ptr<DocIterator>> children) {
  if (children.empty()) return MakeEmptyDocIterator();
  if (children.size() == 1) return std::move(children[0]);
  return std::make_unique<AndDocIterator>(std::move(children));
}

std::unique_ptr<DocIterator> MakeOrDocIterator(std::vector<std::unique_ptr<DocIterator>> children) {
  if (children.empty()) return MakeEmptyDocIterator();
  if (children.size() == 1) return std::move(children[0]);
  return std::make_unique<OrDocIterator>(std::move(children));
}

}  // namespace search
}  // namespace carmo_vzd_offline
