// The query builder: turns the tokens of one request into a Query by
// matching them against the address grammar, assembled per request from
// the terminal matchers and rules. A Query walks its candidate documents and
// gives, per candidate, the resolved readings ready for scoring.
#ifndef VZD_OFFLINE_SEARCH_QUERY_QUERY_BUILDER_H_
#define VZD_OFFLINE_SEARCH_QUERY_QUERY_BUILDER_H_

#include <memory>
#include <string>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/feature/feature.h"
#include "offline/search/index/inverted_index.h"
#include "offline/search/query/assignment.h"
#include "offline/search/query/doc_iterator.h"
#include "offline/search/query/query_fragment.h"
#include "offline/search/query/query_token.h"

namespace carmo_vzd_offline {
namespace search {

struct QueryAssignments {
  // One per accepted reading: readings that name a feature twice or do not
  // resolve are left out; a feature that cannot be read fails the call.
  std::vector<Assignment> assignments;
  DocId doc = 0;
};

class Query {
 public:
  virtual ~Query() = default;
  // Owned by the query; the caller walks it.
  virtual DocIterator* GetDocIterator() = 0;
  virtual common::StatusOr<QueryAssignments> GetAssignments(DocId doc) = 0;
};

// Only this many leading tokens of a request take part in its readings; the
// rest of a longer query is left out. Matching costs about the cube of the
// tokens it reads, and this keeps the grammar's worst case within a few
// milliseconds whatever the request holds.
constexpr size_t kMaxReadingTokens = 12;

class QueryBuilder {
 public:
  virtual ~QueryBuilder() = default;
  // No tokens or no reading gives a query without documents (not an error);
  // a failing grammar match is returned. Tokens past kMaxReadingTokens are
  // not read.
  virtual common::StatusOr<std::unique_ptr<Query>> Build(const std::vector<QueryToken>& tokens,
                                                         const std::string& language, const std::string& region,
                                                         bool with_categories) = 0;
};

// The query over the fragment that a build arrived at: a fragment that
// would walk every document walks none, and an assignment list naming one
// feature twice is dropped. The features are borrowed.
std::unique_ptr<Query> MakeQueryFromFragment(std::unique_ptr<QueryFragment> fragment, FeatureSource* features);

// Both borrowed; they outlive the builder and every query it builds.
std::unique_ptr<QueryBuilder> MakeQueryBuilder(const InvertedIndex* index, FeatureSource* features);

// The debug text of an assignment term: "*DOC(1:2:3, main)", "CAT(...)",
// "RANGE(1:2:3, 12...)", the type name for the others.
std::string AssignmentTermDebugString(const AssignmentTerm& term);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_QUERY_BUILDER_H_
