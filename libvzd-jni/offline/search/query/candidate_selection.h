// From a query's matching documents to ranked assignments: candidates
// picked area by area up to quotas, then each candidate's best assignment
// scored, filtered and pruned, yielded best first.
#ifndef VZD_OFFLINE_SEARCH_QUERY_CANDIDATE_SELECTION_H_
#define VZD_OFFLINE_SEARCH_QUERY_CANDIDATE_SELECTION_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/index/posting_list_iterators.h"
#include "offline/search/query/assignment.h"
#include "offline/search/query/doc_iterator.h"
#include "offline/search/query/query_builder.h"
#include "offline/search/query/scored_assignments_filter.h"
#include "offline/search/query/scorer.h"

namespace carmo_vzd_offline {
namespace search {

struct AreaQuota {
  DocIterator* area = nullptr;  // borrowed; null is everywhere
  int32_t quota = 0;
};

// At most the sum of the quotas, in ascending order. Area i fills up to the
// running sum of the quotas of areas 0..i with its best documents (higher
// prescore, then smaller id) not already chosen by an earlier area.
std::vector<DocId> SelectCandidatesByArea(Query* query, const std::vector<AreaQuota>& areas);

// SelectCandidatesByArea over the areas `make_areas` gives, which must end
// with everywhere and have quotas adding up to `total`: then a query of at
// most `total` documents has every one chosen whatever the areas, so they
// are only made (and their cells looked up) for a larger query. The error
// of `make_areas` is returned.
common::StatusOr<std::vector<DocId>> SelectCandidates(
    Query* query, int32_t total, const std::function<common::StatusOr<std::vector<AreaQuota>>()>& make_areas);

// The survivors, highest score first; at equal scores the smaller feature id
// of the main term first. Entries equal on both come out in the order a heap
// of the entries themselves would give them.
class ScoredAssignmentIterator : public SequenceIterator<ScoredAssignment> {
 public:
  explicit ScoredAssignmentIterator(std::vector<ScoredAssignment> entries);
  void Next() override;
  bool Done() const override { return heap_.empty(); }
  const ScoredAssignment& Value() const override { return entries_[heap_.front()]; }
  bool ok() const override { return true; }

 private:
  // The heap holds indices so that a pop moves no assignment; the same heap
  // steps over the same comparisons keep the order of equal entries.
  std::vector<ScoredAssignment> entries_;
  std::vector<uint32_t> heap_;
};

// Each document's best-scoring assignment (the earlier on equal scores),
// then the filter and the scorer's pruning. The first error is returned.
common::StatusOr<std::unique_ptr<ScoredAssignmentIterator>> ScoreCandidates(Query* query, bool suggest,
                                                                            Scorer* scorer,
                                                                            ScoredAssignmentsFilter* filter,
                                                                            const std::vector<DocId>& docs);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_CANDIDATE_SELECTION_H_
