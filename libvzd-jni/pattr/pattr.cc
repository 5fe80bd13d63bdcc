// Construction, engine choice, typed matching and rewriting of patterns.
#include "pattr/pattr.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "pattr/program.h"
#include "pattr/regexp.h"
#include "pattr/walker.h"
#include "util/utf8/rune.h"

namespace pattr {

namespace {

constexpr int kVecOnStack = 17;
constexpr int kMaxOnePassCaptures = 5;
constexpr int kMaxBacktrackProgram = 500;
// Divided by the program size this gives the longest text for the backtracker: 262144 / 100 = 2621
// bytes for 100 instructions.
constexpr int kBacktrackBitBudget = 256 * 1024;
constexpr int kMaxOnePassText = 4096;

const std::string* empty_string = nullptr;
base::OnceWord empty_string_once{0};
void InitEmptyString() { empty_string = new std::string; }

// Counts the capture nodes of a tree.
class NumCapturesWalker : public Regexp::Walker<int> {
 public:
  int PreVisit(Regexp* re, int parent_arg, bool* stop) override {
    (void)stop;
    if (re->kind() == kGroup) ncapture_++;
    return parent_arg;
  }
  int ShortVisit(Regexp* re, int parent_arg) override {
    (void)re;
    return parent_arg;
  }
  int ncapture() const { return ncapture_; }

 private:
  int ncapture_ = 0;
};

// Splits "\A literal rest" into the literal's bytes and rest. False when the
// tree has no such form.
bool LiteralPrefix(Regexp* re, std::string* prefix, bool* foldcase, Regexp** remainder) {
  prefix->clear();
  *foldcase = false;
  *remainder = nullptr;
  if (re->kind() != kSequence) return false;
  int n = re->nchildren();
  Regexp** sub = re->children();
  int i = 0;
  while (i < n && sub[i]->kind() == kTextStart) i++;
  if (i == 0 || i >= n) return false;
  Regexp* lit = sub[i];
  if (lit->kind() != kChar && lit->kind() != kString) return false;
  const Rune* runes = lit->kind() == kChar ? lit->rune_ptr() : lit->runes();
  int nrunes = lit->kind() == kChar ? 1 : lit->nrunes();
  bool latin1 = (lit->flags() & kLatin1) != 0;
  for (int j = 0; j < nrunes; j++) {
    Rune r = runes[j];
    // A Latin-1 rune is one byte of the text as it stands. In UTF-8 mode U+00E9 becomes the two
    // bytes C3 A9, so that the prefix can be compared byte by byte.
    if (latin1 || r < 0x80) {
      prefix->push_back(static_cast<char>(r));
    } else {
      char buf[kUtfMax];
      prefix->append(buf, EncodeRune(buf, r));
    }
  }
  *foldcase = (lit->flags() & kIgnoreCase) != 0;
  i++;
  if (i < n) {
    std::vector<Regexp*> rest;
    // The children stay owned by the old tree, so the remainder gets references of its own. For
    // \Aabc[0-9]+ the prefix is "abc" and the remainder is built from [0-9]+ alone; the caller
    // must release it.
    for (int j = i; j < n; j++) rest.push_back(sub[j]->AddRef());
    *remainder = Regexp::Sequence(rest.data(), static_cast<int>(rest.size()), re->flags());
  } else {
    *remainder = Regexp::Leaf(kEmpty, re->flags());
  }
  return true;
}

// Reads prefix.size() bytes of text unchecked, so the caller must compare lengths first, as
// MatchSpan does. When folding, only A to Z in text is lowered, so the prefix itself must hold
// lower-case letters.
bool PrefixEqual(const std::string& prefix, const char* text, bool foldcase) {
  if (!foldcase) return std::memcmp(prefix.data(), text, prefix.size()) == 0;
  for (size_t i = 0; i < prefix.size(); i++) {
    char c = text[i];
    if ('A' <= c && c <= 'Z') c += 'a' - 'A';
    if (c != prefix[i]) return false;
  }
  return true;
}

// Copies a number text into buf (of size room, NUL-terminated) after the
// adjustments that keep long zero runs from overflowing it. Null when the
// text is refused.
const char* TerminateNumber(char* buf, size_t room, const char* str, size_t* np,
                            bool accept_spaces) {
  size_t n = *np;
  if (n == 0) return nullptr;
  if (std::isspace(static_cast<unsigned char>(*str))) {
    if (!accept_spaces) return nullptr;
    while (n > 0 && std::isspace(static_cast<unsigned char>(*str))) {
      n--;
      str++;
    }
  }
  bool neg = false;
  if (n >= 1 && str[0] == '-') {
    neg = true;
    n--;
    str++;
  }
  // Two zeros are kept, not one: "000x1" shrinks to "00x1", which strtol in base 16 still refuses,
  // whereas "0x1" would be read as 1. A run such as "000123" becomes "00123" with the same value.
  if (n >= 3 && str[0] == '0' && str[1] == '0') {
    while (n >= 3 && str[2] == '0') {
      n--;
      str++;
    }
  }
  // Steps back one place to make room for the sign. That place may now hold a dropped zero, so
  // buf[0] is set to the minus after the copy: "-000012" ends as "-0012".
  if (neg) {
    n++;
    str--;
  }
  if (n > room - 1) return nullptr;
  std::memmove(buf, str, n);
  if (neg) buf[0] = '-';
  buf[n] = '\0';
  *np = n;
  return buf;
}

bool ParseInt(const char* str, size_t n, void* dest, int base) {
  char buf[33];
  str = TerminateNumber(buf, sizeof(buf), str, &n, false);
  if (str == nullptr) return false;
  char* end;
  errno = 0;
  long r = std::strtol(str, &end, base);
  // The number must reach the last character, so "12a" fails. errno catches values beyond long,
  // and the next test those beyond int where long is wider.
  if (end != str + n || errno != 0) return false;
  if (r < INT_MIN || r > INT_MAX) return false;
  if (dest != nullptr) *static_cast<int*>(dest) = static_cast<int>(r);
  return true;
}

}  // namespace

PatternOptions::PatternOptions(OptionPreset preset) {
  if (preset == kLatin1Preset) text_encoding = kEncodingLatin1;
  if (preset == kPosixPreset) {
    posix_only = true;
    leftmost_longest = true;
  }
  if (preset == kQuietPreset) report_errors = false;
}

uint32_t PatternOptions::ParseFlags() const {
  uint32_t flags = kClassesMatchNewline;
  if (text_encoding == kEncodingLatin1) flags |= kLatin1;
  if (!posix_only) flags |= kPerlFlags;
  if (literal_pattern) flags |= kLiteralPattern;
  if (newline_never_matches) flags |= kNewlineNeverMatches;
  if (dot_matches_newline) flags |= kDotMatchesNewline;
  if (no_capture) flags |= kNoCapture;
  if (!match_case) flags |= kIgnoreCase;
  // These three bits are already in kPerlFlags, so the settings change something only under
  // posix_only.
  if (perl_class_escapes) flags |= kPerlClassEscapes;
  if (perl_word_boundary) flags |= kPerlWordBoundary;
  if (single_line) flags |= kSingleLine;
  return flags;
}

bool CaptureTarget::ParseString(const char* str, size_t n, void* dest) {
  if (dest == nullptr) return true;
  if (str == nullptr) {
    static_cast<std::string*>(dest)->clear();
  } else {
    static_cast<std::string*>(dest)->assign(str, n);
  }
  return true;
}

bool CaptureTarget::ParseStringPiece(const char* str, size_t n, void* dest) {
  // The piece points into the searched text rather than copying it, so that text must outlive the
  // use of dest.
  if (dest != nullptr) *static_cast<StringPiece*>(dest) = StringPiece(str, n);
  return true;
}

bool CaptureTarget::ParseDecimalInt(const char* str, size_t n, void* dest) {
  return ParseInt(str, n, dest, 10);
}

bool CaptureTarget::ParseHexInt(const char* str, size_t n, void* dest) {
  return ParseInt(str, n, dest, 16);
}

bool CaptureTarget::ParseDouble(const char* str, size_t n, void* dest) {
  char buf[201];
  str = TerminateNumber(buf, sizeof(buf), str, &n, true);
  if (str == nullptr) return false;
  char* end;
  errno = 0;
  double r = std::strtod(str, &end);
  if (end != str + n || errno != 0) return false;
  if (dest != nullptr) *static_cast<double*>(dest) = r;
  return true;
}

PATTR::PATTR(const char* pattern) {
  Init(pattern == nullptr ? StringPiece() : StringPiece(pattern), PatternOptions());
}

PATTR::PATTR(const std::string& pattern) { Init(pattern, PatternOptions()); }

PATTR::PATTR(StringPiece pattern, const PatternOptions& options) { Init(pattern, options); }

namespace {

// The tree of a pattern without a budget is held to the default one: its
// program is bounded too, by the default instruction limit.
int64_t ParseBudget(int64_t memory_budget) {
  return memory_budget > 0 ? memory_budget : PatternOptions().memory_budget;
}

}  // namespace

void PATTR::Init(StringPiece pattern, const PatternOptions& options) {
  // Must come first: error_ points at the shared empty string until an error replaces it, and the
  // destructor tells the two apart by that address.
  base::RunOnce(&empty_string_once, &InitEmptyString);
  error_.store(empty_string, std::memory_order_relaxed);
  pattern_.assign(pattern.data() == nullptr ? "" : pattern.data(), pattern.size());
  options_ = options;

  ParseStatus status;
  entire_regexp_ = Regexp::Parse(pattern_, static_cast<ParseFlagSet>(options_.ParseFlags()),
                                 &status, ParseBudget(options_.memory_budget));
  if (entire_regexp_ == nullptr) {
    int code = status.code();
    if (code < kSuccess || code > kPatternTooLarge) code = kInternal;
    error_.store(new std::string(status.Text()), std::memory_order_relaxed);
    error_code_.store(code, std::memory_order_relaxed);
    error_fragment_ = status.fragment().ToString();
    return;
  }

  Regexp* suffix = nullptr;
  // For \Aabc[0-9]+ only [0-9]+ is compiled; MatchSpan compares "abc" itself. Either way
  // suffix_regexp_ holds a reference apart from entire_regexp_, and the destructor releases both.
  if (LiteralPrefix(entire_regexp_, &prefix_, &prefix_foldcase_, &suffix)) {
    suffix_regexp_ = suffix;
  } else {
    suffix_regexp_ = entire_regexp_->AddRef();
  }

  // Two thirds of the budget go to the forward program and InitReverse uses the other third: a
  // budget of 90 gives 60 and 30.
  prog_ = CompileForward(suffix_regexp_, options_.memory_budget * 2 / 3);
  if (prog_ == nullptr) {
    error_.store(new std::string(PatternErrorMessage(kPatternTooLarge)),
                 std::memory_order_relaxed);
    error_code_.store(kPatternTooLarge, std::memory_order_relaxed);
    return;
  }
  is_one_pass_ = prog_->CheckOnePass();
}

PATTR::~PATTR() {
  if (suffix_regexp_ != nullptr) suffix_regexp_->Release();
  if (entire_regexp_ != nullptr) entire_regexp_->Release();
  delete prog_;
  delete rprog_;
  const std::string* err = error_.load(std::memory_order_relaxed);
  if (err != empty_string) delete err;
}

void PATTR::InitReverse(void* self) {
  PATTR* re = static_cast<PATTR*>(self);
  re->rprog_ = CompileReverse(re->suffix_regexp_, re->options_.memory_budget / 3);
  // A failure here leaves error_code_ as it was: the pattern still matches, since MatchSpan goes
  // on without the reverse program.
  if (re->rprog_ == nullptr) re->reverse_failed_.store(true, std::memory_order_release);
}

Program* PATTR::ReverseProgram() const {
  if (suffix_regexp_ == nullptr) return nullptr;
  // Built on first use, when MatchSpan must report the position of an unanchored match. The const
  // cast is needed because the build fills rprog_.
  base::RunOnceWithArg(&rprog_once_, &PATTR::InitReverse, const_cast<PATTR*>(this));
  return rprog_;
}

void PATTR::InitGroupCount(void* self) {
  PATTR* re = static_cast<PATTR*>(self);
  if (re->suffix_regexp_ == nullptr) return;
  NumCapturesWalker w;
  // Walking the suffix is enough: what LiteralPrefix cut away is text starts and a literal,
  // neither of which holds a group.
  w.Walk(re->suffix_regexp_, 0, 1000000, false);
  re->num_captures_ = w.ncapture();
}

int PATTR::CaptureGroupCount() const {
  base::RunOnceWithArg(&num_captures_once_, &PATTR::InitGroupCount, const_cast<PATTR*>(this));
  return num_captures_;
}

// Lets the DFA decide first, in most cases, whether and where there is a match; a capture engine
// then places the groups inside that range if they are wanted. When the DFA is skipped or gives
// up, the capture engine searches the full range itself. The pieces in groups point into text.
bool PATTR::MatchSpan(StringPiece text, size_t start, size_t end, AnchorMode anchor,
                      StringPiece* groups, int ngroups) const {
  if (error_code() != kSuccess || start > end || suffix_regexp_ == nullptr ||
      end > text.size()) {
    return false;
  }
  StringPiece subtext(text.data() + start, end - start);
  // The whole match counts as a slot: a pattern with two groups and ngroups 5 gives ncap 3, and
  // slots 3 and 4 are blanked at the end.
  int ncap = std::min(1 + CaptureGroupCount(), ngroups);
  if (ncap < 0) ncap = 0;

  if (prog_->anchor_start() && start != 0) return false;
  if (prog_->anchor_start() && prog_->anchor_end()) {
    anchor = kAnchorBothEnds;
  } else if (prog_->anchor_start() && anchor != kAnchorBothEnds) {
    anchor = kAnchorStartOnly;
  }

  size_t prefixlen = 0;
  if (!prefix_.empty()) {
    // The prefix stood behind a text start, which holds only at offset 0. What follows it must
    // match directly after it, hence the anchored search below.
    if (start != 0) return false;
    prefixlen = prefix_.size();
    if (prefixlen > subtext.size()) return false;
    if (!PrefixEqual(prefix_, subtext.data(), prefix_foldcase_)) return false;
    subtext.remove_prefix(prefixlen);
    if (anchor != kAnchorBothEnds) anchor = kAnchorStartOnly;
  }

  MatchMode mode = options_.leftmost_longest ? kLeftmostLongest : kLeftmostFirst;
  bool can_one_pass = is_one_pass_ && ncap <= kMaxOnePassCaptures;
  bool can_backtrack = prog_->size() <= kMaxBacktrackProgram;
  size_t bit_state_text_max = can_backtrack ? kBacktrackBitBudget / prog_->size() : 0;

  // The range a capture engine must search, and how.
  StringPiece range = subtext;
  SearchAnchor engine_anchor = anchor == kUnanchoredMatch ? kUnanchoredSearch : kAnchoredSearch;
  MatchMode engine_mode = anchor == kAnchorBothEnds ? kWholeText : mode;
  bool dfa_found = false;
  StringPiece match;

  if (anchor == kUnanchoredMatch) {
    bool failed = false;
    if (!prog_->SearchWithDfa(subtext, text, kUnanchoredSearch, mode, &match, &failed)) {
      // False with failed set means the DFA gave up, so control falls through to the capture
      // engines; false without it is a firm mismatch.
      if (!failed) return false;
    } else if (ngroups == 0) {
      return true;
    } else {
      Program* rprog = ReverseProgram();
      if (rprog != nullptr) {
        // The forward match runs from the text start to its end; the reverse
        // longest-match search from there finds where it begins.
        StringPiece found;
        // For b+ in "abbc" the forward search gives "abb", ending after the second b, and this one
        // trims it to "bb".
        if (!rprog->SearchWithDfa(match, text, kAnchoredSearch, kLeftmostLongest, &found,
                                  &failed)) {
          if (!failed) return false;
        } else {
          match = found;
          dfa_found = true;
        }
      }
    }
  } else {
    // The DFA is left out where one engine can do the whole job: one-pass with groups wanted or at
    // most 8 bytes of text, or the backtracker with groups wanted and a text within its limit.
    bool skip_dfa =
        (can_one_pass && text.size() <= kMaxOnePassText && (ncap > 1 || text.size() <= 8)) ||
        (can_backtrack && ncap > 1 && text.size() <= bit_state_text_max);
    if (!skip_dfa) {
      bool failed = false;
      if (!prog_->SearchWithDfa(subtext, text, kAnchoredSearch, engine_mode, &match, &failed)) {
        if (!failed) return false;
      } else {
        dfa_found = true;
      }
    }
  }

  if (dfa_found && ncap <= 1) {
    if (ncap == 1) groups[0] = match;
  } else {
    if (dfa_found) {
      // With the bounds known, the engine must match exactly this range. The shorter range can
      // also bring the backtracker within its limit where the full text was too long.
      range = match;
      engine_anchor = kAnchoredSearch;
      engine_mode = kWholeText;
    }
    int nengine = ncap;
    bool ok;
    if (engine_anchor == kAnchoredSearch && can_one_pass) {
      ok = prog_->SearchWithOnePass(range, text, engine_anchor, engine_mode, groups, nengine);
    } else if (can_backtrack && range.size() <= bit_state_text_max) {
      ok = prog_->SearchWithBacktrack(range, text, engine_anchor, engine_mode, groups, nengine);
    } else {
      ok = prog_->SearchWithNfa(range, text, engine_anchor, engine_mode, groups, nengine);
    }
    if (!ok) return false;
  }

  // The engines saw the text after the prefix: for "abc123" they report "123", and stepping back 3
  // bytes restores the whole match.
  if (prefixlen != 0 && ngroups > 0) {
    groups[0] = StringPiece(groups[0].data() - prefixlen, groups[0].size() + prefixlen);
  }
  for (int i = ncap; i < ngroups; i++) groups[i] = StringPiece();
  return true;
}

bool PATTR::MatchWithCaptures(StringPiece text, AnchorMode anchor, size_t* consumed,
                              const CaptureTarget* const targets[], int n) const {
  if (error_code() != kSuccess) return false;
  if (n < 0) n = 0;
  // With zero slots MatchSpan can stop at a yes or no; otherwise slot 0 is needed, for consumed
  // and to keep group i at index i.
  int nvec = (n == 0 && consumed == nullptr) ? 0 : n + 1;
  StringPiece stack_vec[kVecOnStack];
  std::unique_ptr<StringPiece[]> heap_vec;
  StringPiece* vec = stack_vec;
  if (nvec > kVecOnStack) {
    heap_vec.reset(new StringPiece[nvec]);
    vec = heap_vec.get();
  }
  if (!MatchSpan(text, 0, text.size(), anchor, vec, nvec)) return false;
  // Measured from the start of text, so text skipped before the match counts: "12" found in
  // "ab12cd" gives 4.
  if (consumed != nullptr) *consumed = static_cast<size_t>(vec[0].data() + vec[0].size() - text.data());
  if (n == 0 || targets == nullptr) return true;
  if (CaptureGroupCount() < n) return false;
  for (int i = 0; i < n; i++) {
    const StringPiece& g = vec[i + 1];
    // Stops at the first refusal; targets before it have been written by then.
    if (!targets[i]->Parse(g.data(), g.size())) return false;
  }
  return true;
}

bool PATTR::MatchWhole(StringPiece text, const PATTR& re, const CaptureTarget* const targets[],
                       int n) {
  return re.MatchWithCaptures(text, kAnchorBothEnds, nullptr, targets, n);
}

bool PATTR::MatchAnywhere(StringPiece text, const PATTR& re,
                          const CaptureTarget* const targets[], int n) {
  return re.MatchWithCaptures(text, kUnanchoredMatch, nullptr, targets, n);
}

bool PATTR::MatchPrefixAndAdvance(StringPiece* input, const PATTR& re,
                                  const CaptureTarget* const targets[], int n) {
  size_t consumed;
  if (!re.MatchWithCaptures(*input, kAnchorStartOnly, &consumed, targets, n)) return false;
  // Reached only on success, so a failed match or parse leaves input where it was.
  input->remove_prefix(consumed);
  return true;
}

bool PATTR::FindAndAdvance(StringPiece* input, const PATTR& re,
                           const CaptureTarget* const targets[], int n) {
  size_t consumed;
  if (!re.MatchWithCaptures(*input, kUnanchoredMatch, &consumed, targets, n)) return false;
  // Also drops the text before the match. An empty match at the front consumes 0 bytes and still
  // returns true, so a loop over this needs its own way to end.
  input->remove_prefix(consumed);
  return true;
}

int PATTR::HighestRewriteGroup(StringPiece rewrite) {
  int max = 0;
  for (const char* s = rewrite.data(), *end = s + rewrite.size(); s < end; s++) {
    if (*s != '\\') continue;
    // Stepping over the escaped character keeps \\1, an escaped backslash and a plain 1, from
    // counting as group 1. One digit is read, so the result is at most 9.
    s++;
    if (s < end && '0' <= *s && *s <= '9') max = std::max(max, *s - '0');
  }
  return max;
}

bool PATTR::ExpandRewrite(std::string* out, StringPiece rewrite, const StringPiece* groups,
                          int ngroups) const {
  for (const char* s = rewrite.data(), *end = s + rewrite.size(); s < end; s++) {
    if (*s != '\\') {
      out->push_back(*s);
      continue;
    }
    s++;
    int c = s < end ? *s : -1;
    if ('0' <= c && c <= '9') {
      // One digit names the group, so \12 is group 1 followed by a plain 2. On a false return out
      // may already hold the text before the bad escape.
      int n = c - '0';
      if (n >= ngroups) return false;
      const StringPiece& g = groups[n];
      if (!g.empty()) out->append(g.data(), g.size());
    } else if (c == '\\') {
      out->push_back('\\');
    } else {
      return false;
    }
  }
  return true;
}

bool PATTR::ReplaceFirst(std::string* str, const PATTR& re, StringPiece rewrite) {
  int nvec = 1 + HighestRewriteGroup(rewrite);
  if (nvec > kVecOnStack) return false;
  StringPiece vec[kVecOnStack];
  if (!re.MatchSpan(*str, 0, str->size(), kUnanchoredMatch, vec, nvec)) return false;
  std::string s;
  // Expanded into a separate string because the groups point into *str, which must not change
  // until they have been read.
  if (!re.ExpandRewrite(&s, rewrite, vec, nvec)) return false;
  size_t pos = static_cast<size_t>(vec[0].data() - str->data());
  str->replace(pos, vec[0].size(), s);
  return true;
}

int PATTR::ReplaceAll(std::string* str, const PATTR& re, StringPiece rewrite) {
  int nvec = 1 + HighestRewriteGroup(rewrite);
  if (nvec > kVecOnStack) return 0;
  StringPiece vec[kVecOnStack];
  // A rewrite that cannot expand changes nothing, like ReplaceFirst.
  {
    StringPiece probe[kVecOnStack];
    std::string scratch;
    // Success depends on the rewrite and nvec alone, not on what the groups hold, so empty groups
    // are enough here and the loop can ignore the result of its own call.
    if (!re.ExpandRewrite(&scratch, rewrite, probe, nvec)) return 0;
  }
  const char* base = str->data();
  const char* p = base;
  const char* ep = p + str->size();
  const char* lastend = nullptr;
  std::string out;
  int count = 0;
  bool utf8 = re.options().text_encoding != kEncodingLatin1;
  // p may equal ep, so an empty match at the end counts. For a* replaced by x in "baac" the
  // matches are empty at 0, "aa" at 1 and empty at 4, giving "xbxcx" and a count of 3.
  while (p <= ep) {
    // The whole string is passed with an offset, so a pattern tied to the text start can match at
    // 0 but not again at a later p.
    if (!re.MatchSpan(*str, static_cast<size_t>(p - base), str->size(), kUnanchoredMatch, vec,
                      nvec)) {
      break;
    }
    if (p < vec[0].data()) out.append(p, static_cast<size_t>(vec[0].data() - p));
    if (vec[0].data() == lastend && vec[0].empty()) {
      // An empty match right behind the previous one: step over a character.
      if (utf8 && IsFullRune(p, static_cast<int>(std::min<ptrdiff_t>(ep - p, kUtfMax)))) {
        Rune r;
        int n = DecodeRune(&r, p);
        // A damaged byte decodes as the error rune with length 1 and is copied below as a byte; a
        // real U+FFFD takes 3 bytes and is copied here.
        if (r <= kRuneMax && !(n == 1 && r == kRuneError)) {
          out.append(p, static_cast<size_t>(n));
          p += n;
          continue;
        }
      }
      if (p < ep) out.push_back(*p);
      // At ep this steps past the end and so ends the loop.
      p++;
      continue;
    }
    re.ExpandRewrite(&out, rewrite, vec, nvec);
    p = vec[0].data() + vec[0].size();
    lastend = p;
    count++;
  }
  if (count == 0) return 0;
  if (p < ep) out.append(p, static_cast<size_t>(ep - p));
  str->swap(out);
  return count;
}

}  // namespace pattr
