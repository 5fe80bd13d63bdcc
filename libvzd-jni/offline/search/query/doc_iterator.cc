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
    moves_ = 0;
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
      ++moves_;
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
      ++moves_;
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

  const std::vector<std::unique_ptr<DocIterator>>& children() const { return children_; }
  // The children skipped since the start or Reset.
  uint64_t moves() const { return moves_; }
  // Drains every live child's runs from its current document on, one child
  // after the other; the OR is then done until Reset.
  template <typename Take>
  void Drain(const Take& take) {
    for (DocIterator* child : heap_) child->DrainRuns(take);
    heap_.clear();
    boundary_ = 0;
    done_ = true;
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
  uint64_t moves_ = 0;
};

// An OR for membership tests: skipped through like the OR until its skips
// have cost about what gathering the children's remaining documents takes,
// then from one sorted array of them, by galloping. A selective query skips
// it a few times and never gathers; a broad one skips it once per document.
class UnionDocIterator : public DocIterator {
 public:
  explicit UnionDocIterator(std::vector<std::unique_ptr<DocIterator>> children) : lazy_(std::move(children)) {
    Copy();
  }
  uint64_t EstimatedCost() const override { return lazy_.EstimatedCost(); }
  void Reset() override {
    docs_.clear();
    docs_.shrink_to_fit();
    gathered_ = false;
    lazy_.Reset();
    Copy();
  }
  void Next() override {
    if (done_) return;
    if (!gathered_) {
      lazy_.Next();
      return Copy();
    }
    ++at_;
    Copy();
  }
  void SkipTo(DocId target) override {
    if (done_ || target <= doc_id_) return;
    if (gathered_) return Gallop(target);
    lazy_.SkipTo(target);
    Copy();
    // Moving a child and reordering the heap costs a few steps of a child;
    // gathering takes a step per remaining document of every child.
    // The documents gathered are at most the cost, the children's count.
    if (!done_ && lazy_.moves() * kDocumentsPerMove >= lazy_.EstimatedCost() &&
        lazy_.EstimatedCost() <= kMaxGatheredDocuments && !lazy_.MatchesAllDocs()) {
      Gather();
    }
  }
  double Prescore() override { return 0.0; }
  std::string DebugString() const override { return JoinDebugStrings("UNION(", lazy_.children()); }
  bool MatchesAllDocs() const override { return lazy_.MatchesAllDocs(); }
  std::unique_ptr<DocIterator> Clone() const override { return MakeUnionDocIterator(CloneAll(lazy_.children())); }

 private:
  static constexpr uint64_t kDocumentsPerMove = 128;
  // Bounds the memory of a gathering: about 10 bytes per document.
  static constexpr uint64_t kMaxGatheredDocuments = uint64_t{1} << 21;
  static constexpr uint64_t kBitsPerDocument = 16;

  void Copy() {
    if (gathered_) {
      done_ = at_ >= docs_.size();
      if (!done_) doc_id_ = docs_[at_];
    } else {
      done_ = lazy_.done();
      if (!done_) doc_id_ = lazy_.doc_id();
    }
  }

  // The children's documents from the current one on. The children overlap
  // (a coarse cell holds the documents of the finer ones), so their runs are
  // marked in a bitmap per tile and read back in order; documents that would
  // stretch a tile's bitmap past its bound are kept in a list instead.
  void Gather() {
    std::vector<TileBits> tiles;
    std::vector<DocId> sparse;
    size_t at = 0;
    lazy_.Drain([&](DocId first, uint64_t count) {
      while (count > 0) {
        // A run stays within its tile; the split only guards the arithmetic.
        const uint64_t local = LocalDocIdOf(first);
        const uint64_t here = std::min<uint64_t>(count, (uint64_t{1} << 32) - local);
        Mark(ShardTileOf(first), local, here, &tiles, &at, &sparse);
        first += here;
        count -= here;
      }
    });
    std::sort(tiles.begin(), tiles.end(), [](const TileBits& a, const TileBits& b) { return a.tile < b.tile; });
    for (const TileBits& bits : tiles) {
      for (size_t w = 0; w < bits.words.size(); ++w) {
        for (uint64_t word = bits.words[w]; word != 0; word &= word - 1) {
          docs_.push_back(MakeDocId(bits.tile, static_cast<LocalDocId>(w * 64 + __builtin_ctzll(word))));
        }
      }
    }
    if (!sparse.empty()) {
      std::sort(sparse.begin(), sparse.end());
      const size_t middle = docs_.size();
      docs_.insert(docs_.end(), sparse.begin(), sparse.end());
      std::inplace_merge(docs_.begin(), docs_.begin() + middle, docs_.end());
    }
    docs_.erase(std::unique(docs_.begin(), docs_.end()), docs_.end());
    gathered_ = true;
    at_ = 0;
    Copy();
  }

  struct TileBits {
    ShardTile tile;
    uint64_t marked;
    std::vector<uint64_t> words;
  };

  // Marks locals [local, local + count) of the tile; *at is the tile last
  // marked.
  static void Mark(ShardTile tile, uint64_t local, uint64_t count, std::vector<TileBits>* tiles, size_t* at,
                   std::vector<DocId>* sparse) {
    if (*at >= tiles->size() || (*tiles)[*at].tile != tile) {
      *at = 0;
      while (*at < tiles->size() && (*tiles)[*at].tile != tile) ++*at;
      if (*at == tiles->size()) tiles->push_back({tile, 0, {}});
    }
    TileBits& bits = (*tiles)[*at];
    const uint64_t end = local + count;  // past the last
    const uint64_t last_word = (end - 1) >> 6;
    if (last_word >= bits.words.size()) {
      // A tile's bitmap stays within a few bits per document marked: memory
      // follows the lists, not the largest local number.
      if (last_word * 64 > kBitsPerDocument * (bits.marked + count) + 4096) {
        for (uint64_t l = local; l < end; ++l) sparse->push_back(MakeDocId(tile, static_cast<LocalDocId>(l)));
        return;
      }
      bits.words.resize(std::max<size_t>(last_word + 1, 2 * bits.words.size()));
    }
    bits.marked += count;
    for (uint64_t l = local; l < end;) {
      const uint64_t bit = l & 63;
      const uint64_t n = std::min<uint64_t>(64 - bit, end - l);
      const uint64_t mask = n == 64 ? ~uint64_t{0} : ((uint64_t{1} << n) - 1) << bit;
      bits.words[l >> 6] |= mask;
      l += n;
    }
  }

  // From the current document (below target) in doubling steps, then by
  // halves within the last step.
  void Gallop(DocId target) {
    const size_t n = docs_.size();
    size_t low = at_;
    size_t step = 1;
    size_t high = low + step;
    while (high < n && docs_[high] < target) {
      low = high;
      step *= 2;
      high = low + step;
    }
    high = std::min(high, n);
    at_ = static_cast<size_t>(std::lower_bound(docs_.begin() + low + 1, docs_.begin() + high, target) - docs_.begin());
    Copy();
  }

  OrDocIterator lazy_;
  bool gathered_ = false;
  std::vector<DocId> docs_;
  size_t at_ = 0;
};

}  // namespace

void DocIterator::DrainRuns(const std::function<void(DocId first, uint64_t count)>& take) {
  while (!done()) {
    const DocId first = doc_id();
    uint64_t count = 1;
    for (Next(); !done() && doc_id() == first + count; Next()) ++count;
    take(first, count);
  }
}

std::unique_ptr<DocIterator> MakeUnionDocIterator(std::vector<std::unique_ptr<DocIterator>> children) {
  if (children.empty()) return MakeEmptyDocIterator();
  if (children.size() == 1) return std::move(children[0]);
  return std::make_unique<UnionDocIterator>(std::move(children));
}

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
