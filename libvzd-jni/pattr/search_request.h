// What every capture engine does before searching: resolve the context,
// apply the program's anchors and the match mode, and turn slot positions
// back into groups.
#ifndef PATTR_SEARCH_REQUEST_H_
#define PATTR_SEARCH_REQUEST_H_

#include <cstdint>
#include <vector>

#include "ovra/strings/stringpiece.h"
#include "pattr/program.h"

namespace pattr {

struct SearchRequest {
  StringPiece text;
  StringPiece context;
  bool anchored = false;
  bool longest = false;
  bool endmatch = false;  // a match must end at the end of the text
  int nslots = 0;         // capture slots in use, at least 2

  // Positions are offsets from the start of the context.
  int64_t begin() const { return text.data() - context.data(); }
  int64_t end() const { return begin() + static_cast<int64_t>(text.size()); }
  int byte_at(int64_t p) const {
    return p < end() ? static_cast<uint8_t>(context.data()[p]) : -1;
  }
  uint32_t flags_at(int64_t p) const {
    return Program::EmptyFlagsAt(context, context.data() + p);
  }
};

// False when the request can have no match.
inline bool PrepareRequest(const Program& prog, StringPiece text, StringPiece context,
                           SearchAnchor anchor, MatchMode mode, int ngroups, SearchRequest* r) {
  if (ngroups < 0 || prog.start() == 0) return false;
  if (context.empty() && context.data() == nullptr) context = text;
  if (context.data() == nullptr) context = StringPiece("", 0);
  if (text.data() == nullptr) text = StringPiece(context.data(), 0);
  if (text.data() < context.data() ||
      text.data() + text.size() > context.data() + context.size()) {
    return false;
  }
  if (prog.anchor_start() && context.data() != text.data()) return false;
  if (prog.anchor_end() &&
      context.data() + context.size() != text.data() + text.size()) {
    return false;
  }
  r->text = text;
  r->context = context;
  r->anchored = anchor == kAnchoredSearch || prog.anchor_start() || mode == kWholeText;
  r->longest = mode != kLeftmostFirst || prog.anchor_end();
  r->endmatch = mode == kWholeText || prog.anchor_end();
  r->nslots = 2 * (ngroups < 1 ? 1 : ngroups);
  return true;
}

// Groups from slots; a slot pair with a missing side is an absent group.
inline void SlotsToGroups(const SearchRequest& r, const int64_t* slots, StringPiece* groups,
                          int ngroups) {
  for (int i = 0; i < ngroups; i++) {
    int64_t a = slots[2 * i];
    int64_t b = slots[2 * i + 1];
    if (a < 0 || b < 0 || b < a) {
      groups[i] = StringPiece();
    } else {
      groups[i] = StringPiece(r.context.data() + a, static_cast<size_t>(b - a));
    }
  }
}

// Whether a kSplitMatch at id prefers its loop over any byte.
inline bool SplitMatchGreedy(const Program& prog, int id) {
  const Instruction* next = prog.inst(id + 1);
  if (next->kind() == kBytes) return true;
  return next->kind() == kSkip && prog.inst(next->next())->kind() == kBytes;
}

}  // namespace pattr

#endif  // PATTR_SEARCH_REQUEST_H_
