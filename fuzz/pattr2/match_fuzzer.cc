// Input: one option byte, one byte giving the pattern length, the pattern,
// then the text. Every match operation runs; the NFA, the backtracker and
// the one-pass matcher must agree on each anchored request, and the
// compiled pattern's answer must agree with the NFA's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pattr/pattr.h"
#include "pattr/program.h"

namespace {

constexpr size_t kMaxText = 2048;
// Entry 0 is the whole match, which leaves room for three capture groups.
constexpr int kGroups = 4;

// Compares positions, not characters: in "a--a" the first and the last "a" are different groups
// although their text is equal.
bool SameGroups(const StringPiece* a, const StringPiece* b, int n) {
  for (int i = 0; i < n; i++) {
    if (a[i].data() != b[i].data() || a[i].size() != b[i].size()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t opts = data[0];
  size_t plen = data[1];
  data += 2;
  size -= 2;
  // A length byte of 200 with 50 bytes left takes all 50 as the pattern and leaves the text empty.
  if (plen > size) plen = size;
  std::string pattern(reinterpret_cast<const char*>(data), plen);
  std::string text(reinterpret_cast<const char*>(data + plen), std::min(size - plen, kMaxText));

  pattr::PatternOptions o;
  o.memory_budget = 1 << 18;
  if (opts & 1) o.leftmost_longest = true;
  if (opts & 2) o.match_case = false;
  if (opts & 4) o.text_encoding = pattr::kEncodingLatin1;
  if (opts & 8) o.posix_only = true;
  if (opts & 16) o.dot_matches_newline = true;
  if (opts & 32) o.newline_never_matches = true;
  // Comes after the default budget and overrides it, 8192 bytes instead of 262144.
  if (opts & 64) o.memory_budget = 1 << 13;  // small DFAs: resets and fallbacks
  pattr::PATTR re(pattern, o);
  if (!re.ok()) return 0;

  StringPiece groups[kGroups];
  for (pattr::AnchorMode anchor :
       {pattr::kUnanchoredMatch, pattr::kAnchorStartOnly, pattr::kAnchorBothEnds}) {
    re.MatchSpan(text, 0, text.size(), anchor, groups, kGroups);
    // Starts in the middle while still passing the whole text: a text of 9 bytes is searched from
    // 4.
    re.MatchSpan(text, text.size() / 2, text.size(), anchor, groups, 1);
    re.MatchSpan(text, 0, text.size(), anchor, nullptr, 0);
  }
  std::string s = text;
  pattr::PATTR::ReplaceAll(&s, re, "<\\1\\0>");
  // ReplaceAll has edited `s` in place, so it is set back to the text first.
  s = text;
  pattr::PATTR::ReplaceFirst(&s, re, "\\\\");
  int value;
  pattr::CaptureTarget t(&value);
  const pattr::CaptureTarget* targets[] = {&t};
  StringPiece input(text);
  // The call in the condition does the work and advances `input`; the cap of 64 bounds the number
  // of rounds.
  for (int i = 0; i < 64 && pattr::PATTR::FindAndAdvance(&input, re, targets, 1); i++) {
  }

  // Cross-check the capture engines directly on short texts.
  pattr::Program* prog = re.forward_program();
  if (text.size() > 256 || prog->size() > 500) return 0;
  // A pattern with one group gives 2, so only entries that belong to the pattern are requested and
  // compared.
  int n = std::min(kGroups, 1 + re.CaptureGroupCount());
  pattr::MatchMode mode = o.leftmost_longest ? pattr::kLeftmostLongest : pattr::kLeftmostFirst;
  for (pattr::MatchMode m : {mode, pattr::kWholeText}) {
    for (pattr::SearchAnchor a : {pattr::kUnanchoredSearch, pattr::kAnchoredSearch}) {
      StringPiece nfa[kGroups], bt[kGroups], op[kGroups];
      bool m_nfa = prog->SearchWithNfa(text, text, a, m, nfa, n);
      bool m_bt = prog->SearchWithBacktrack(text, text, a, m, bt, n);
      if (m_nfa != m_bt || (m_nfa && !SameGroups(nfa, bt, n))) std::abort();
      // The one-pass matcher is asked only when the program qualifies and the request is anchored,
      // by the search anchor or by having to match the whole text.
      if (prog->CheckOnePass() && n <= 5 && (a == pattr::kAnchoredSearch || m == pattr::kWholeText)) {
        bool m_op = prog->SearchWithOnePass(text, text, a, m, op, n);
        if (m_nfa != m_op || (m_nfa && !SameGroups(nfa, op, n))) std::abort();
      }
      bool failed = false;
      StringPiece dfa;
      bool m_dfa = prog->SearchWithDfa(text, text, a, m, &dfa, &failed);
      // After a failure the DFA's answer is ignored. Otherwise only the end of the match is
      // compared: if the NFA finds 2 to 5, the DFA must end at 5, whatever start it reports.
      if (!failed && (m_dfa != m_nfa ||
                      (m_nfa && dfa.data() + dfa.size() != nfa[0].data() + nfa[0].size()))) {
        std::abort();
      }
    }
  }
  return 0;
}
