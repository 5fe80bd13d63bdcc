// Removes duplicate results after scoring: candidates that stand for the
// same feature, or for one result to be shown once.
#ifndef VZD_OFFLINE_SEARCH_QUERY_SCORED_ASSIGNMENTS_FILTER_H_
#define VZD_OFFLINE_SEARCH_QUERY_SCORED_ASSIGNMENTS_FILTER_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <vector>

#include "offline/common/status.h"
#include "offline/search/feature/feature.h"
#include "offline/search/query/assignment.h"

namespace carmo_vzd_offline {
namespace search {

// An assignment offered to the filter with its total.
struct FilterCandidate {
  const Assignment* assignment;
  double total;
};

// Candidates by ascending address, one entry per assignment: their order
// when they lie in one array.
void SortByAddress(std::vector<FilterCandidate>* candidates);

class ScoredAssignmentsFilter {
 public:
  virtual ~ScoredAssignmentsFilter() = default;
  // Removes every candidate not to be shown; the kept ones are left by
  // ascending address, whatever order they came in. On an error the list is
  // left as far as the call got.
  virtual common::Status Filter(bool suggest, std::vector<FilterCandidate>* candidates) = 0;
};

// Both borrowed; a shard missing from the priorities has priority 0.
std::unique_ptr<ScoredAssignmentsFilter> MakeScoredAssignmentsFilter(
    FeatureSource* features, const std::map<uint16_t, uint64_t>* shard_priorities);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_SCORED_ASSIGNMENTS_FILTER_H_
