/*
 * Fills in the assignments and results the search passes around, each maker setting kind and the
 * fields that go with it and leaving the rest at their defaults, and ranks range matches.
 */
#include "offline/search/query/assignment.h"

#include <utility>

namespace carmo_vzd_offline {
namespace search {

bool RangeMatchBetter(const RangeMatch& a, const RangeMatch& b) {
  // Each test decides only on a difference, so an exact match of quality 0 beats an inexact one of
  // quality 3. Full ties give false both ways.
  if (a.inexact != b.inexact) return !a.inexact;
  if (a.quality != b.quality) return a.quality > b.quality;
  if (a.secondary != b.secondary) return !a.secondary;
  return a.text.size() < b.text.size();
}

AssignmentResult MakePlainAssignmentResult() {
  AssignmentResult r;
  r.kind = 1;
  return r;
}

AssignmentResult MakeTermAssignmentResult(int32_t term_index) {
  AssignmentResult r;
  r.kind = 2;
  r.term_index = term_index;
  return r;
}

AssignmentResult MakeRangeAssignmentResult(const RangeMatch& range) {
  AssignmentResult r;
  r.kind = 3;
  r.range = range;
  return r;
}

AssignmentResult MakeNumberAssignmentResult(int32_t number_term) {
  AssignmentResult r;
  r.kind = 4;
  r.number_term = number_term;
  return r;
}

AssignmentResult MakeAnchorAssignmentResult(DocId anchor_doc, int32_t anchor_term, int32_t anchor_place_term) {
  AssignmentResult r;
  r.kind = 5;
  r.anchor_doc = anchor_doc;
  r.anchor_term = anchor_term;
  r.anchor_place_term = anchor_place_term;
  return r;
}

Assignment MakeAssignment(std::vector<AssignmentTerm> terms, AssignmentResult result) {
  Assignment a;
  a.terms = std::move(terms);
  a.result = std::move(result);
  // The scan reads a.terms because terms has been moved from. Without a direct term, primary_term
  // keeps its default 0.
  for (size_t i = 0; i < a.terms.size(); ++i) {
    if (AssignmentTerm::IsDirect(a.terms[i])) {
      a.primary_term = static_cast<int32_t>(i);
      break;
    }
  }
  return a;
}

}  // namespace search
}  // namespace carmo_vzd_offline
