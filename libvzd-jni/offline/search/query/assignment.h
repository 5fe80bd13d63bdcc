// Assignments: one reading of a candidate document as the query's terms,
// what its term list resolved to, and the scored form the search formats.
#ifndef VZD_OFFLINE_SEARCH_QUERY_ASSIGNMENT_H_
#define VZD_OFFLINE_SEARCH_QUERY_ASSIGNMENT_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "offline/search/index/index_ids.h"
#include "offline/search/query/query_fragment.h"
#include "util/geometry/spherix_latlng.h"

namespace carmo_vzd_offline {
namespace search {

// How a RANGE term's number matched a street's number ranges.
struct RangeMatch {
  // 0 no match, 1 inside the range on the wrong side, 2 inside the range,
  // 3 a known house of that number.
  int32_t quality = 0;
  std::string text;  // the matched number in decimal
  bool inexact = false;  // the range belongs to another document than the place
  DocId doc_id = 0;  // the document that stands for the match
  bool secondary = false;  // matched by extending a typed prefix
  int32_t range_term = 0;
  int32_t anchor_place_term = 0;  // -1 when none
  SpherixLatLng location;
};

// True when a is to be preferred over b: exact, then better quality, then
// not secondary, then the shorter text.
bool RangeMatchBetter(const RangeMatch& a, const RangeMatch& b);

// What an assignment list resolved to; kind decides which fields are set.
struct AssignmentResult {
  // 1 plain, 2 street by number pattern, 3 house-number range, 4 relative
  // number, 5 contained place.
  int32_t kind = 0;
  int32_t term_index = 0;
  RangeMatch range;
  DocId anchor_doc = 0;
  int32_t anchor_term = 0;
  int32_t anchor_place_term = 0;
  int32_t number_term = 0;
};

AssignmentResult MakePlainAssignmentResult();
AssignmentResult MakeTermAssignmentResult(int32_t term_index);
AssignmentResult MakeRangeAssignmentResult(const RangeMatch& range);
AssignmentResult MakeNumberAssignmentResult(int32_t number_term);
AssignmentResult MakeAnchorAssignmentResult(DocId anchor_doc, int32_t anchor_term, int32_t anchor_place_term);

struct Assignment {
  // The first direct term, 0 when none is.
  int32_t primary_term = 0;
  AssignmentResult result;
  std::vector<AssignmentTerm> terms;  // in reading order; never empty
};

// Takes its arguments by value: a caller done with its list moves it in.
Assignment MakeAssignment(std::vector<AssignmentTerm> terms, AssignmentResult result);

struct ScoredAssignment {
  Assignment assignment;
  double score = 0;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_ASSIGNMENT_H_
