#include "offline/search/query/candidate_selection.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <set>
#include <utility>

namespace carmo_vzd_offline {
namespace search {
namespace {

// Slots reserved at once for the documents of a query that may fit every
// quota; a larger quota grows the vector as it fills.
constexpr size_t kHeadReserve = 4096;

struct Prescored {
  DocId doc;
  double prescore;
};

// Better: higher prescore, then smaller id.
bool Better(const Prescored& a, const Prescored& b) {
  if (a.prescore != b.prescore) return a.prescore > b.prescore;
  return a.doc < b.doc;
}

// The best `capacity` pairs offered, in at most capacity + 1 slots. Once
// full, the first `capacity` slots form a heap whose top is the worst kept
// pair and the last slot holds a discarded one.
class Bucket {
 public:
  explicit Bucket(uint64_t capacity) : capacity_(capacity) {}

  uint64_t capacity() const { return capacity_; }

  // False for a pair Offer would discard at once.
  bool Admits(const Prescored& p) const { return !full_ || Better(p, pairs_.front()); }

  void Offer(const Prescored& p) {
    if (!full_) {
      pairs_.push_back(p);
      if (pairs_.size() == capacity_ + 1) {
        std::make_heap(pairs_.begin(), pairs_.end(), Better);
        std::pop_heap(pairs_.begin(), pairs_.end(), Better);
        full_ = true;
      }
      return;
    }
    if (!Better(p, pairs_.front())) return;
    pairs_.back() = p;
    std::push_heap(pairs_.begin(), pairs_.end(), Better);
    std::pop_heap(pairs_.begin(), pairs_.end(), Better);
  }

  // The kept pairs, best first.
  std::vector<Prescored> Sorted() {
    if (full_) pairs_.pop_back();
    std::sort(pairs_.begin(), pairs_.end(), Better);
    return pairs_;
  }

 private:
  uint64_t capacity_;
  bool full_ = false;
  std::vector<Prescored> pairs_;
};

bool Inside(DocIterator* area, DocId doc) {
  if (area == nullptr) return true;
  area->SkipTo(doc);
  return !area->done() && area->doc_id() == doc;
}

DocId MainFeatureId(const Assignment& a) {
  const size_t main = static_cast<size_t>(a.primary_term);
  return main < a.terms.size() ? AssignmentTerm::feature_id(a.terms[main]) : 0;
}

// The heap's order: true when a comes out after b.
bool ComesAfter(const ScoredAssignment& a, const ScoredAssignment& b) {
  if (a.score != b.score) return a.score < b.score;
  return MainFeatureId(a.assignment) > MainFeatureId(b.assignment);
}

// ComesAfter over indices into the entries.
struct EntryComesAfter {
  const std::vector<ScoredAssignment>* entries;
  bool operator()(uint32_t a, uint32_t b) const { return ComesAfter((*entries)[a], (*entries)[b]); }
};

// Each area's bucket, filled as the documents come in ascending order.
class AreaSelection {
 public:
  explicit AreaSelection(const std::vector<AreaQuota>& areas) : areas_(areas) {
    uint64_t capacity = 0;
    for (const AreaQuota& a : areas) {
      // A negative quota takes nothing away from later areas.
      capacity += static_cast<uint64_t>(std::max<int32_t>(a.quota, 0));
      buckets_.emplace_back(capacity);
    }
  }

  // The area is asked (its iterator moved on) only for a document its bucket
  // would take: with many documents most never beat a full bucket's worst.
  void Offer(const Prescored& p) {
    for (size_t i = 0; i < areas_.size(); ++i) {
      Bucket& b = buckets_[i];
      if (b.capacity() != 0 && b.Admits(p) && Inside(areas_[i].area, p.doc)) b.Offer(p);
    }
  }

  std::vector<DocId> Chosen() {
    std::set<DocId> chosen;
    for (Bucket& b : buckets_) {
      for (const Prescored& p : b.Sorted()) {
        if (chosen.size() >= b.capacity()) break;
        chosen.insert(p.doc);
      }
    }
    return std::vector<DocId>(chosen.begin(), chosen.end());
  }

 private:
  const std::vector<AreaQuota>& areas_;
  std::vector<Bucket> buckets_;
};

struct ScoredCandidate {
  Assignment assignment;
  ScoreDetails details;
};

// Calls `take` for each candidate whose address (`own`) is among the kept
// addresses (`address`); both lists by ascending address.
template <typename Kept, typename Own, typename Address, typename Take>
void MatchInOrder(std::vector<ScoredCandidate>& candidates, const std::vector<Kept>& kept, const Own& own,
                  const Address& address, const Take& take) {
  size_t i = 0, k = 0;
  while (i < candidates.size() && k < kept.size()) {
    const auto mine = own(candidates[i]);
    const auto theirs = address(kept[k]);
    if (std::less<decltype(mine)>()(mine, theirs)) {
      ++i;
    } else if (std::less<decltype(mine)>()(theirs, mine)) {
      ++k;
    } else {
      take(candidates[i++]);
      ++k;
    }
  }
}

}  // namespace

std::vector<DocId> SelectCandidatesByArea(Query* query, const std::vector<AreaQuota>& areas) {
  AreaSelection selection(areas);
  for (DocIterator* it = query->GetDocIterator(); !it->done(); it->Next()) selection.Offer({it->doc_id(), it->Prescore()});
  return selection.Chosen();
}

common::StatusOr<std::vector<DocId>> SelectCandidates(
    Query* query, int32_t total, const std::function<common::StatusOr<std::vector<AreaQuota>>()>& make_areas) {
  const size_t everyone = static_cast<size_t>(std::max<int32_t>(total, 0));
  std::vector<Prescored> head;
  head.reserve(std::min<size_t>(everyone + 1, kHeadReserve));
  DocIterator* it = query->GetDocIterator();
  for (; !it->done() && head.size() <= everyone; it->Next()) head.push_back({it->doc_id(), it->Prescore()});
  if (it->done() && head.size() <= everyone) {
    std::vector<DocId> docs;
    docs.reserve(head.size());
    for (const Prescored& p : head) docs.push_back(p.doc);
    std::sort(docs.begin(), docs.end());
    docs.erase(std::unique(docs.begin(), docs.end()), docs.end());
    return docs;
  }
  common::StatusOr<std::vector<AreaQuota>> areas = make_areas();
  if (!areas.ok()) return std::move(areas).status();
  AreaSelection selection(*areas);
  for (const Prescored& p : head) selection.Offer(p);
  for (; !it->done(); it->Next()) selection.Offer({it->doc_id(), it->Prescore()});
  return selection.Chosen();
}

ScoredAssignmentIterator::ScoredAssignmentIterator(std::vector<ScoredAssignment> entries)
    : entries_(std::move(entries)), heap_(entries_.size()) {
  std::iota(heap_.begin(), heap_.end(), 0u);
  std::make_heap(heap_.begin(), heap_.end(), EntryComesAfter{&entries_});
}

void ScoredAssignmentIterator::Next() {
  std::pop_heap(heap_.begin(), heap_.end(), EntryComesAfter{&entries_});
  heap_.pop_back();
}

common::StatusOr<std::unique_ptr<ScoredAssignmentIterator>> ScoreCandidates(Query* query, bool suggest,
                                                                            Scorer* scorer,
                                                                            ScoredAssignmentsFilter* filter,
                                                                            const std::vector<DocId>& docs) {
  if (docs.empty()) return std::make_unique<ScoredAssignmentIterator>(std::vector<ScoredAssignment>());
  std::vector<ScoredCandidate> candidates;
  candidates.reserve(docs.size());
  for (DocId doc : docs) {
    common::StatusOr<QueryAssignments> found = query->GetAssignments(doc);
    if (!found.ok()) return std::move(found).status();
    std::vector<Assignment>& assignments = found.value().assignments;
    Assignment* best = nullptr;
    ScoreDetails best_details;
    for (Assignment& a : assignments) {
      common::StatusOr<ScoreDetails> details = scorer->Score(a);
      if (!details.ok()) return std::move(details).status();
      if (best == nullptr || details.value().total > best_details.total) {
        best = &a;
        best_details = details.value();
      }
    }
    if (best != nullptr) candidates.push_back({std::move(*best), best_details});
  }
  // The candidates lie in ascending address order, and so do the lists the
  // filter and the pruning keep: each is matched to them in one walk.
  std::vector<FilterCandidate> scores;
  scores.reserve(candidates.size());
  for (const ScoredCandidate& c : candidates) scores.push_back({&c.assignment, c.details.total});
  common::Status status = filter->Filter(suggest, &scores);
  if (!status.ok()) return status;
  SortByAddress(&scores);
  std::vector<ScoreDetails*> kept;
  kept.reserve(scores.size());
  MatchInOrder(
      candidates, scores, [](const ScoredCandidate& c) { return &c.assignment; },
      [](const FilterCandidate& f) { return f.assignment; },
      [&kept](ScoredCandidate& c) { kept.push_back(&c.details); });
  status = scorer->Prune(&kept);
  if (!status.ok()) return status;
  std::sort(kept.begin(), kept.end(), std::less<const ScoreDetails*>());
  std::vector<ScoredAssignment> survivors;
  survivors.reserve(kept.size());
  MatchInOrder(
      candidates, kept, [](const ScoredCandidate& c) { return &c.details; },
      [](const ScoreDetails* d) { return d; },
      [&survivors](ScoredCandidate& c) { survivors.push_back({std::move(c.assignment), c.details.total}); });
  return std::make_unique<ScoredAssignmentIterator>(std::move(survivors));
}

}  // namespace search
}  // namespace carmo_vzd_offline
