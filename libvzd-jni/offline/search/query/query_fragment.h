// Query fragments: the meaning that one terminal of the address grammar gives
// to a run of query tokens (its documents, how its tokens are assigned to a
// document, its debug text), and the combinators that join the readings of a
// query into one fragment.
#ifndef VZD_OFFLINE_SEARCH_QUERY_QUERY_FRAGMENT_H_
#define VZD_OFFLINE_SEARCH_QUERY_QUERY_FRAGMENT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/query/doc_iterator.h"

namespace carmo_vzd_offline {
namespace search {

enum AssignmentTermType : int32_t {
  DOC = 0,
  CAT = 1,
  RANGE = 2,
  REL_NUM = 3,
  REGEXP = 4,
  HIGH_PRECISION_POSTAL_CODE = 5,
  REGEXP_POSTAL_CODE = 6,
  REGEXP_PREMISE = 7,
  STOPWORD = 8,
  REGEXP_SUB_PREMISE = 9,
};

// The name of the type ("DOC", ...); "UNKNOWN" outside the enumeration.
const char* AssignmentTermTypeName(AssignmentTermType type);

struct DocTerm {
  DocId doc_id = 0;
  bool direct = false;  // the document itself carries the matched name
  std::string name;     // the index name that was matched
  bool prefix = false;  // matched as a typed prefix
};

struct CategoryTerm {
  DocId doc_id = 0;
  uint32_t value = 0;  // the token's hit-rank float, bit for bit
};

struct RangeTerm {
  DocId doc_id = 0;
  int32_t number = 0;
  bool prefix = false;
};

// One term of an assignment; which value member is meaningful depends on type
// (DOC: doc, CAT: category, RANGE: range, otherwise none).
struct AssignmentTerm {
  enum class Value { kNone, kDoc, kCategory, kRange };

  static AssignmentTerm Plain(AssignmentTermType type);
  static AssignmentTerm Doc(DocTerm doc);
  static AssignmentTerm Category(CategoryTerm category);
  static AssignmentTerm Range(RangeTerm range);
  // DOC, CAT and RANGE terms name a feature.
  static bool HasFeatureId(const AssignmentTerm& term);
  // The named feature's document; 0 for the other types.
  static DocId feature_id(const AssignmentTerm& term);
  // A DOC term's direct flag; true for CAT and RANGE, false otherwise.
  static bool IsDirect(const AssignmentTerm& term);

  AssignmentTermType type = DOC;
  Value value = Value::kNone;
  DocTerm doc;
  CategoryTerm category;
  RangeTerm range;
};

using AssignmentList = std::vector<AssignmentTerm>;
using Assignments = std::vector<AssignmentList>;

class QueryFragment {
 public:
  virtual ~QueryFragment() = default;
  // A new iterator at the fragment's first document; the fragment is unchanged.
  virtual std::unique_ptr<DocIterator> MakeDocIterator() const = 0;
  // Every way the fragment's tokens are assigned to doc; empty when the
  // fragment does not stand on it. Calls are expected in ascending doc order
  // (terminal fragments keep a cursor); an earlier doc costs a rewind.
  virtual common::StatusOr<Assignments> GetAssignments(DocId doc) = 0;
  virtual std::string DebugString() const = 0;
};

// One reading: the fragments of its matched terminals, in token order.
using Reading = std::vector<std::shared_ptr<QueryFragment>>;

// An owned handle on a shared fragment.
std::unique_ptr<QueryFragment> MakeProxyQueryFragment(std::shared_ptr<QueryFragment> target);
// The conjunction of the fragments; a single fragment is returned as it is.
std::unique_ptr<QueryFragment> MakeAndQueryFragment(
    std::vector<std::unique_ptr<QueryFragment>> fragments);
// The disjunction of the fragments; a single fragment is returned as it is.
std::unique_ptr<QueryFragment> MakeOrQueryFragment(
    std::vector<std::unique_ptr<QueryFragment>> fragments);
// The disjunction of the readings, each the conjunction of its fragments.
std::unique_ptr<QueryFragment> MakeQueryFragmentFromReadings(const std::vector<Reading>& readings);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_QUERY_FRAGMENT_H_
