// The pattern parser: one left-to-right pass with an explicit stack of
// partial results, never recursing on the pattern.
#include <string>
#include <unordered_set>
#include <vector>

#include "pattr/regexp.h"
#include "pattr/walker.h"

namespace pattr {

namespace {

// Turns pattern text into a tree of Regexp nodes. Regexp::Parse looks at the next character, and
// ParseStack pushes operands and markers on a stack linked through stack_link_; a bar, a closing
// parenthesis or the end of the pattern collapses the nodes above the nearest marker into
// sequences and choices. Inline flags change the parser's current flags, and an opening marker
// saves the old ones until its group closes. On failure the shared status holds a code and a
// fragment, and the ParseStack destructor releases whatever was pushed. On success DoFinish hands
// the tree to the caller.
constexpr Rune kNoRune = -1;

bool IsHexDigit(int c) {
  return ('0' <= c && c <= '9') || ('A' <= c && c <= 'F') || ('a' <= c && c <= 'f');
}

int HexValue(int c) {
  if ('0' <= c && c <= '9') return c - '0';
  if ('A' <= c && c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

bool IsAsciiLetter(int c) { return ('A' <= c && c <= 'Z') || ('a' <= c && c <= 'z'); }
bool IsAsciiDigit(int c) { return '0' <= c && c <= '9'; }

// Reads one character from the front of *s. On failure sets code 12 with an
// empty fragment.
bool ReadRune(Rune* r, StringPiece* s, ParseStatus* status) {
  // Passing on at most kUtfMax bytes lets IsFullRune confirm that the character is complete before
  // DecodeRune reads it, so a sequence cut off at the end is not read past.
  int n = s->size() < static_cast<StringPiece::size_type>(kUtfMax)
              ? static_cast<int>(s->size())
              : kUtfMax;
  if (IsFullRune(s->data(), n)) {
    int len = DecodeRune(r, s->data());
    // kRuneError from a single byte signals a decoding failure, while the same rune spelled out
    // over several bytes is an ordinary character.
    if (*r <= kRuneMax && !(len == 1 && *r == kRuneError)) {
      s->remove_prefix(len);
      return true;
    }
  }
  status->set_code(kUtf8Invalid);
  status->set_fragment(StringPiece());
  return false;
}

bool IsValidUtf8(StringPiece s, ParseStatus* status) {
  Rune r;
  while (!s.empty()) {
    if (!ReadRune(&r, &s, status)) return false;
  }
  return true;
}

// Reads a decimal number without a leading zero and of at most 9 digits.
bool ReadCount(StringPiece* s, int* value) {
  // Works on a copy, so *s and *value stay unchanged on failure.
  StringPiece t = *s;
  if (t.empty() || !IsAsciiDigit(t[0])) return false;
  if (t.size() >= 2 && t[0] == '0' && IsAsciiDigit(t[1])) return false;
  int n = 0;
  int v = 0;
  while (!t.empty() && IsAsciiDigit(t[0])) {
    // Nine digits reach at most 999,999,999, which fits an int. A longer number makes the brace
    // literal, whereas a shorter one above kMaxRepeat is an error in PushCounted.
    if (++n > 9) return false;
    v = v * 10 + (t[0] - '0');
    t.remove_prefix(1);
  }
  *value = v;
  *s = t;
  return true;
}

// {n}, {n,} or {n,m}; max -1 is unbounded. Leaves *s alone when what follows
// is not a counted repetition (the "{" is then a literal).
bool ReadRepeatBraces(StringPiece* sp, int* lo, int* hi) {
  StringPiece s = *sp;
  if (s.empty() || s[0] != '{') return false;
  s.remove_prefix(1);
  // On failure *lo or *hi may already be set, so callers use them only after true. {,5} fails here
  // because a lower bound is required.
  if (!ReadCount(&s, lo)) return false;
  if (s.empty()) return false;
  if (s[0] == ',') {
    s.remove_prefix(1);
    if (s.empty()) return false;
    if (s[0] == '}') {
      *hi = -1;
    } else if (!ReadCount(&s, hi)) {
      return false;
    }
  } else {
    *hi = *lo;
  }
  if (s.empty() || s[0] != '}') return false;
  s.remove_prefix(1);
  *sp = s;
  return true;
}

// Limits the product of nested counts: the value starts at 1,000 and each
// counted node divides it by its count.
class RepetitionWalker : public Regexp::Walker<int> {
 public:
  int PreVisit(Regexp* re, int parent_arg, bool* stop) override {
    (void)stop;
    int arg = parent_arg;
    if (re->kind() == kCounted) {
      // An open-ended count is weighed by its minimum; {0,} and {0} leave the value as it is.
      int m = re->max();
      if (m < 0) m = re->min();
      if (m > 0) arg /= m;
    }
    return arg;
  }
  // Carries the smallest value found below back to the root, so a single path that reached zero
  // makes the whole walk return zero.
  int PostVisit(Regexp* re, int parent_arg, int pre_arg, int* child_args,
                int nchild_args) override {
    (void)re;
    (void)parent_arg;
    int arg = pre_arg;
    for (int i = 0; i < nchild_args; i++) {
      if (child_args[i] < arg) arg = child_args[i];
    }
    return arg;
  }
  int ShortVisit(Regexp* re, int parent_arg) override {
    (void)re;
    (void)parent_arg;
    // A subtree cut short counts as too large, since PushCounted refuses a result of zero.
    return 0;
  }
};

}  // namespace

// What one range of a class builder costs: a node of its ordered set, and
// the span it becomes in the finished class.
constexpr int64_t kClassRangeCost = 48 + sizeof(RuneSpan);

// The parser's working state.
class ParseStack {
 public:
  // status must outlive the parser and receives its errors. whole is kept as a view for the
  // fragment of parenthesis errors, so its text must stay alive too.
  ParseStack(ParseFlagSet flags, StringPiece whole, ParseStatus* status, int64_t memory_budget)
      : flags_(flags),
        whole_(whole),
        status_(status),
        rune_max_((flags & kLatin1) ? 0xFF : kRuneMax),
        tree_budget_(memory_budget > 0 ? memory_budget * kParseBudgetFactor : 0) {}
  // A copy would share the linked nodes, and both destructors would release them.
  ParseStack(const ParseStack&) = delete;
  ParseStack& operator=(const ParseStack&) = delete;
  ~ParseStack();

  ParseFlagSet flags() const { return flags_; }
  Rune rune_max() const { return rune_max_; }
  ParseStatus* status() { return status_; }

  bool PushRegexp(Regexp* re);
  bool PushLiteral(Rune r);
  bool PushLeaf(RegexpKind kind, ParseFlagSet flags);
  bool PushCaret();
  bool PushDollar();
  bool PushDot();
  bool PushRepeatOp(RegexpKind kind, StringPiece op, bool nongreedy);
  bool PushCounted(int min, int max, StringPiece op, bool nongreedy);
  bool DoLeftParen(const std::string* name);
  bool DoLeftParenNoCapture();
  bool DoVerticalBar();
  bool DoRightParen();
  Regexp* DoFinish();

  bool ParsePerlFlags(StringPiece* s);
  bool ParseCharClass(StringPiece* s);
  bool ParseEscape(StringPiece* s, Rune* r);
  // 1 parsed, 0 not a Unicode group, -1 error.
  int MaybeParseUnicodeGroup(StringPiece* s, ClassBuilder* cb);
  const RuneGroup* MaybeParsePerlClass(StringPiece* s);
  // Makes a class node (without kIgnoreCase) holding a fresh builder.
  Regexp* NewClassNode();
  void Fail(PatternError code, StringPiece fragment) {
    status_->set_code(code);
    status_->set_fragment(fragment);
  }

 private:
  // Merges the two topmost literals; reuses the top node for r (or frees it
  // when r is kNoRune). True when r was taken.
  bool MaybeConcatString(Rune r, ParseFlagSet flags);
  void DoConcatenation();
  void DoAlternation();
  void DoCollapse(RegexpKind kind);
  bool ParseClassName(StringPiece* s, ClassBuilder* cb, int* result);
  bool ParseClassChar(StringPiece* s, Rune* r, StringPiece whole_class);
  bool ParseClassRange(StringPiece* s, RuneSpan* rr, StringPiece whole_class);

  // Counts `bytes` against the tree budget; false (with the status set) once
  // the tree has grown past it.
  bool ChargeTree(int64_t bytes);

  ParseFlagSet flags_;
  StringPiece whole_;
  ParseStatus* status_;
  // Nodes are linked downward through stack_link_. Those above the nearest marker form the branch
  // being read.
  Regexp* top_ = nullptr;
  // Groups are numbered from 1 in the order of their opening parentheses.
  int ngroups_ = 0;
  Rune rune_max_;
  // Bytes the tree may take (0: no bound) and an estimate of what it takes.
  int64_t tree_budget_;
  // Only grows: a node that is merged or released later keeps its charge.
  int64_t tree_bytes_ = 0;
};

namespace {

// Replaces every class builder of a finished tree by its RuneClass.
Regexp* FinishTree(Regexp* re) {
  if (re == nullptr) return nullptr;
  std::vector<Regexp*> stack{re};
  // A node held by more than one parent is finished and expanded just once; the explicit stack
  // copes with deep nesting.
  std::unordered_set<Regexp*> seen;
  while (!stack.empty()) {
    Regexp* r = stack.back();
    stack.pop_back();
    if (!seen.insert(r).second) continue;
    r->FinishClass();
    for (int i = 0; i < r->nchildren(); i++) stack.push_back(r->children()[i]);
  }
  return re;
}

}  // namespace

ParseStack::~ParseStack() {
  while (top_ != nullptr) {
    Regexp* re = top_;
    top_ = re->stack_link_;
    re->stack_link_ = nullptr;
    re->Release();
  }
}

// Case folding is written into the builder's ranges, so the node itself drops the flag. The caller
// owns the node until PushRegexp takes it over.
Regexp* ParseStack::NewClassNode() { return Regexp::BuilderClass(flags_ & ~kIgnoreCase); }

bool ParseStack::PushRegexp(Regexp* re) {
  // Joins two literals already on top first, so that no more than two stay apart. The last literal
  // remains a node of its own, because in ab* the star applies to b alone.
  MaybeConcatString(kNoRune, kNoParseFlags);
  if (re->kind() == kClass && re->class_builder() != nullptr) {
    ClassBuilder* cb = re->class_builder();
    cb->RemoveAbove(rune_max_);
    if (cb->rune_count() == 1) {
      Rune r = cb->begin()->lo;
      ParseFlagSet f = re->flags();
      re->Release();
      re = Regexp::Char(r, f);
    } else if (cb->rune_count() == 2) {
      Rune r = cb->begin()->lo;
      // The first range begins with the lowest rune, so [Aa] shows up as A plus a, 32 higher, and
      // becomes the literal a with kIgnoreCase, which can then join a string.
      if ('A' <= r && r <= 'Z' && cb->Contains(r + 'a' - 'A')) {
        ParseFlagSet f = re->flags() | kIgnoreCase;
        re->Release();
        re = Regexp::Char(r + 'a' - 'A', f);
      }
    }
  }
  if (!re->IsMarker()) re->simple_ = IsSimple(re);
  re->stack_link_ = top_;
  top_ = re;
  // Charged once on the stack, so a refused node is freed with the stack.
  int64_t bytes = sizeof(Regexp);
  if (re->kind() == kClass && re->class_builder() != nullptr) {
    bytes += sizeof(ClassBuilder) + int64_t{re->class_builder()->range_count()} * kClassRangeCost;
  }
  return ChargeTree(bytes);
}

bool ParseStack::ChargeTree(int64_t bytes) {
  tree_bytes_ += bytes;
  if (tree_budget_ <= 0 || tree_bytes_ <= tree_budget_) return true;
  Fail(kPatternTooLarge, StringPiece());
  return false;
}

bool ParseStack::PushLiteral(Rune r) {
  // NextInOrbit leads through the case variants of a rune and back to it; a result equal to r
  // means there is only one form.
  if ((flags_ & kIgnoreCase) && NextInOrbit(r) != r) {
    Regexp* re = NewClassNode();
    ClassBuilder* cb = re->class_builder();
    Rune r1 = r;
    do {
      if (!((flags_ & kNewlineNeverMatches) && r1 == '\n')) cb->AddRange(r1, r1);
      r1 = NextInOrbit(r1);
    } while (r1 != r);
    return PushRegexp(re);
  }
  if (r == '\n' && (flags_ & kNewlineNeverMatches)) return PushLeaf(kNothing, flags_);
  // For abc, a and b are separate nodes when c arrives: a's node becomes the string ab and b's
  // node is reused for c. No node is added, so just a rune is charged.
  if (MaybeConcatString(r, flags_)) return ChargeTree(sizeof(Rune));
  return PushRegexp(Regexp::Char(r, flags_));
}

bool ParseStack::PushLeaf(RegexpKind kind, ParseFlagSet flags) {
  return PushRegexp(Regexp::Leaf(kind, flags));
}

bool ParseStack::PushCaret() {
  return PushLeaf((flags_ & kSingleLine) ? kTextStart : kLineStart, flags_);
}

bool ParseStack::PushDollar() {
  // The extra flag tells this end of text apart from the one written \z, which is pushed without
  // it.
  if (flags_ & kSingleLine) return PushLeaf(kTextEnd, flags_ | kDollarWasText);
  return PushLeaf(kLineEnd, flags_);
}

bool ParseStack::PushDot() {
  if ((flags_ & kDotMatchesNewline) && !(flags_ & kNewlineNeverMatches)) {
    return PushLeaf(kAnyCharacter, flags_);
  }
  Regexp* re = NewClassNode();
  // Newline is 10, so the class holds 0 to 9 and 11 to rune_max_.
  re->class_builder()->AddRange(0, '\n' - 1);
  re->class_builder()->AddRange('\n' + 1, rune_max_);
  return PushRegexp(re);
}

bool ParseStack::PushRepeatOp(RegexpKind kind, StringPiece op, bool nongreedy) {
  // Patterns such as *a, (*a) and a|*b leave nothing or a marker on top, hence no operand.
  if (top_ == nullptr || top_->IsMarker()) {
    Fail(kRepeatWithoutOperand, op);
    return false;
  }
  ParseFlagSet f = flags_;
  // Toggling makes the ? suffix mean the opposite of the current default: with (?U) in force a* is
  // reluctant and a*? is greedy.
  if (nongreedy) f ^= kReluctant;
  Regexp* sub = top_;
  top_ = sub->stack_link_;
  sub->stack_link_ = nullptr;
  Regexp* re;
  switch (kind) {
    case kZeroOrMore:
      re = Regexp::ZeroOrMore(sub, f);
      break;
    case kOneOrMore:
      re = Regexp::OneOrMore(sub, f);
      break;
    default:
      re = Regexp::Optional(sub, f);
      break;
  }
  re->stack_link_ = top_;
  top_ = re;
  return true;
}

bool ParseStack::PushCounted(int min, int max, StringPiece op, bool nongreedy) {
  if ((max != -1 && max < min) || min > kMaxRepeat || max > kMaxRepeat) {
    Fail(kRepeatSizeInvalid, op);
    return false;
  }
  if (top_ == nullptr || top_->IsMarker()) {
    Fail(kRepeatWithoutOperand, op);
    return false;
  }
  ParseFlagSet f = flags_;
  if (nongreedy) f ^= kReluctant;
  Regexp* sub = top_;
  top_ = sub->stack_link_;
  sub->stack_link_ = nullptr;
  Regexp* re = Regexp::Counted(sub, f, min, max);
  re->stack_link_ = top_;
  top_ = re;
  if (min >= 2 || max >= 2) {
    RepetitionWalker w;
    // The start value of 1,000 is divided going down: (x{30}){30} ends at 1,000 / 30 / 30 = 1 and
    // passes, while (x{30}){40} ends at 33 / 40 = 0 and is refused. The new node is on the stack
    // by now, so the destructor releases it after a refusal.
    if (w.Walk(re, kMaxRepeat, 1000000, true) == 0) {
      Fail(kRepeatSizeInvalid, op);
      return false;
    }
  }
  return true;
}

// The marker carries the current flags for DoRightParen to restore, and owns the name until the
// group takes it.
bool ParseStack::DoLeftParen(const std::string* name) {
  Regexp* re = Regexp::Leaf(kOpenGroupMarker, flags_);
  re->u_.group.number = ++ngroups_;
  if (name != nullptr) re->u_.group.name = new std::string(*name);
  return PushRegexp(re);
}

bool ParseStack::DoLeftParenNoCapture() {
  Regexp* re = Regexp::Leaf(kOpenGroupMarker, flags_);
  // A number that is not positive tells DoRightParen to drop the parentheses and keep the body
  // alone.
  re->u_.group.number = -1;
  return PushRegexp(re);
}

bool ParseStack::MaybeConcatString(Rune r, ParseFlagSet flags) {
  Regexp* re1 = top_;
  if (re1 == nullptr) return false;
  Regexp* re2 = re1->stack_link_;
  if (re2 == nullptr) return false;
  if (re1->kind() != kChar && re1->kind() != kString) return false;
  if (re2->kind() != kChar && re2->kind() != kString) return false;
  // One node has one case flag, so a literal that ignores case cannot share a string with an exact
  // one.
  if ((re1->flags() ^ re2->flags()) & kIgnoreCase) return false;

  if (re2->kind() == kChar) {
    // The rune is saved before u_ is set up for the string form, and becomes the first character
    // of that string.
    Rune r2 = re2->u_.rune;
    re2->kind_ = kString;
    re2->u_.str.n = 0;
    re2->u_.str.runes = nullptr;
    re2->AppendRune(r2);
  }
  if (re1->kind() == kChar) {
    re2->AppendRune(re1->u_.rune);
  } else {
    for (int i = 0; i < re1->u_.str.n; i++) re2->AppendRune(re1->u_.str.runes[i]);
    re1->FreeData();
  }
  if (r >= 0) {
    // The emptied top node is recycled for r, which stays separate in case a repetition follows.
    re1->kind_ = kChar;
    re1->u_.rune = r;
    re1->flags_ = flags;
    return true;
  }
  top_ = re2;
  re1->stack_link_ = nullptr;
  re1->Release();
  return false;
}

void ParseStack::DoConcatenation() {
  MaybeConcatString(kNoRune, kNoParseFlags);
  // An empty branch, as in a| or (), gets a kEmpty node so that the collapse has something to work
  // on.
  if (top_ == nullptr || top_->IsMarker()) {
    Regexp* re = Regexp::Leaf(kEmpty, flags_);
    re->stack_link_ = top_;
    top_ = re;
  }
  DoCollapse(kSequence);
}

void ParseStack::DoCollapse(RegexpKind kind) {
  // Count the nodes above the nearest marker; nested nodes of the same kind
  // contribute their children.
  int n = 0;
  Regexp* next = nullptr;
  Regexp* sub;
  for (sub = top_; sub != nullptr && !sub->IsMarker(); sub = next) {
    next = sub->stack_link_;
    n += (sub->kind() == kind) ? sub->nchildren() : 1;
  }
  if (top_ != nullptr && top_->stack_link_ == next) return;  // a single node stays

  std::vector<Regexp*> items(n);
  int i = n;
  // The top of the stack is the rightmost item, so the array is filled from the back: with a, b
  // and c pushed in order, c goes to items[2].
  for (sub = top_; sub != next;) {
    Regexp* down = sub->stack_link_;
    sub->stack_link_ = nullptr;
    if (sub->kind() == kind) {
      Regexp** children = sub->children();
      // The extra reference keeps a child alive when its old parent is released below.
      for (int k = sub->nchildren() - 1; k >= 0; k--) items[--i] = children[k]->AddRef();
      sub->Release();
    } else {
      items[--i] = sub;
    }
    sub = down;
  }
  Regexp* re = (kind == kChoice) ? Regexp::FactoredChoice(items.data(), n, flags_)
                                 : Regexp::Sequence(items.data(), n, flags_);
  re->simple_ = IsSimple(re);
  re->stack_link_ = next;
  top_ = re;
}

// One bar marker serves a whole group, with finished branches beneath it and the open branch
// above. On a|b|c the second bar slides b under the marker, giving a, b, marker from the bottom
// up.
bool ParseStack::DoVerticalBar() {
  MaybeConcatString(kNoRune, kNoParseFlags);
  DoConcatenation();
  Regexp* r1 = top_;
  Regexp* r2 = r1 != nullptr ? r1->stack_link_ : nullptr;
  if (r2 != nullptr && r2->kind() == kBarMarker) {
    Regexp* r3 = r2->stack_link_;
    if (r3 != nullptr && (r1->kind() == kAnyCharacter || r3->kind() == kAnyCharacter)) {
      // Any-character already covers a character, a class or another
      // any-character on the other side.
      auto covered = [](Regexp* re) {
        return re->kind() == kChar || re->kind() == kClass || re->kind() == kAnyCharacter;
      };
      // For .|a the new branch adds nothing, as both take a single character, and is dropped.
      if (r3->kind() == kAnyCharacter && covered(r1)) {
        top_ = r2;
        r1->stack_link_ = nullptr;
        r1->Release();
        return true;
      }
      // For a|. the new branch takes the older one's place below the marker.
      if (r1->kind() == kAnyCharacter && covered(r3)) {
        r1->stack_link_ = r3->stack_link_;
        r2->stack_link_ = r1;
        top_ = r2;
        r3->stack_link_ = nullptr;
        r3->Release();
        return true;
      }
    }
    // Move the new branch below the marker.
    r1->stack_link_ = r2->stack_link_;
    r2->stack_link_ = r1;
    top_ = r2;
    return true;
  }
  Regexp* bar = Regexp::Leaf(kBarMarker, flags_);
  bar->stack_link_ = top_;
  top_ = bar;
  return true;
}

void ParseStack::DoAlternation() {
  // Closes the last branch and leaves a marker on top in every case, even when the group has no
  // bar, so there is one to remove.
  DoVerticalBar();
  Regexp* bar = top_;
  top_ = bar->stack_link_;
  bar->stack_link_ = nullptr;
  bar->Release();
  DoCollapse(kChoice);
}

bool ParseStack::DoRightParen() {
  DoAlternation();
  Regexp* r1 = top_;
  Regexp* r2 = r1 != nullptr ? r1->stack_link_ : nullptr;
  if (r2 == nullptr || r2->kind() != kOpenGroupMarker) {
    Fail(kParenMissing, whole_);
    return false;
  }
  top_ = r2->stack_link_;
  r1->stack_link_ = nullptr;
  r2->stack_link_ = nullptr;
  // Flags set inside the group end here: in (?i:a)b the b is case-sensitive again.
  flags_ = r2->flags();
  Regexp* re = r1;
  if (r2->u_.group.number > 0) {
    re = Regexp::Group(r1, r2->flags(), r2->u_.group.number);
    re->u_.group.name = r2->u_.group.name;
    // Cleared so that the group is the sole owner of the name once the marker is released.
    r2->u_.group.name = nullptr;
  }
  r2->Release();
  return PushRegexp(re);
}

Regexp* ParseStack::DoFinish() {
  DoAlternation();
  Regexp* re = top_;
  // A node left below the result is the marker of an unclosed parenthesis. The tree stays on the
  // stack then, and the destructor releases it.
  if (re != nullptr && re->stack_link_ != nullptr) {
    Fail(kParenMissing, whole_);
    return nullptr;
  }
  // Ownership passes to the caller, so the destructor must not find the node.
  top_ = nullptr;
  if (re != nullptr) re->stack_link_ = nullptr;
  return FinishTree(re);
}

bool ParseStack::ParsePerlFlags(StringPiece* sp) {
  StringPiece t = *sp;
  if (t.size() < 2 || t[0] != '(' || t[1] != '?') {
    Fail(kInternal, StringPiece());
    return false;
  }

  if (t.starts_with("(?P<")) {
    StringPiece::size_type end = t.find('>', 2);
    if (end == StringPiece::npos) {
      Fail(kGroupNameInvalid, t);
      return false;
    }
    // With a two-letter name the closing bracket is at index 6, so capture spans 7 bytes and name
    // 6 - 4 = 2.
    StringPiece capture(t.data(), end + 1);   // "(?P<name>"
    StringPiece name(t.data() + 4, end - 4);  // "name"
    bool valid = !name.empty();
    for (char c : name) {
      if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_')) valid = false;
    }
    if (!valid) {
      Fail(kGroupNameInvalid, capture);
      return false;
    }
    std::string name_text = name.ToString();
    if (!DoLeftParen(&name_text)) return false;
    sp->remove_prefix(capture.size());
    return true;
  }

  t.remove_prefix(2);  // "(?"
  bool negated = false;
  bool sawflag = false;
  // Changes gather in a copy and take effect only after the whole operator has been read, so a
  // failed one leaves flags_ untouched.
  ParseFlagSet nflags = flags_;
  for (bool done = false; !done;) {
    if (t.empty()) goto BadPerlOp;
    Rune c;
    if (!ReadRune(&c, &t, status_)) return false;
    switch (c) {
      default:
        goto BadPerlOp;
      case '-':
        if (negated) goto BadPerlOp;
        negated = true;
        // Reset so that a minus needs a flag after it: (?i-) fails the check after the loop.
        sawflag = false;
        break;
      case ':':
        // Runs before flags_ is replaced, so the marker saves the outer flags for DoRightParen to
        // bring back.
        if (!DoLeftParenNoCapture()) return false;
        done = true;
        break;
      // Without a colon no group is opened; the new flags last until the enclosing group closes or
      // the pattern ends.
      case ')':
        done = true;
        break;
      case 'i':
        sawflag = true;
        nflags = negated ? (nflags & ~kIgnoreCase) : (nflags | kIgnoreCase);
        break;
      case 'm':  // multi-line: the opposite of single line
        sawflag = true;
        nflags = negated ? (nflags | kSingleLine) : (nflags & ~kSingleLine);
        break;
      case 's':
        sawflag = true;
        nflags = negated ? (nflags & ~kDotMatchesNewline) : (nflags | kDotMatchesNewline);
        break;
      case 'U':
        sawflag = true;
        nflags = negated ? (nflags & ~kReluctant) : (nflags | kReluctant);
        break;
    }
  }
  if (negated && !sawflag) goto BadPerlOp;
  flags_ = nflags;
  *sp = t;
  return true;

BadPerlOp:
  Fail(kPerlOperatorInvalid, StringPiece(sp->data(), t.data() - sp->data()));
  return false;
}

bool ParseStack::ParseEscape(StringPiece* s, Rune* rp) {
  const char* begin = s->data();
  if (s->empty() || (*s)[0] != '\\') {
    Fail(kInternal, StringPiece());
    return false;
  }
  if (s->size() == 1) {
    Fail(kBackslashTrailing, StringPiece());
    return false;
  }
  // A reference to the input itself, so characters are consumed even when the escape fails; the
  // fragment for the error runs from begin to that point.
  StringPiece& t = *s;
  t.remove_prefix(1);  // backslash
  Rune c;
  Rune c1;
  int code;
  if (!ReadRune(&c, &t, status_)) return false;
  switch (c) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
      // A lone digit would be a back-reference, which is not supported.
      if (t.empty() || t[0] < '0' || t[0] > '7') goto BadEscape;
      [[fallthrough]];
    case '0':
      code = c - '0';
      // Takes up to two more octal digits: \101 goes through 1 and 8 to 8 * 8 + 1 = 65, the code
      // of A, and in \1018 the 8 is left as a literal.
      for (int k = 0; k < 2 && !t.empty() && '0' <= t[0] && t[0] <= '7'; k++) {
        code = code * 8 + (t[0] - '0');
        t.remove_prefix(1);
      }
      if (code > rune_max_) goto BadEscape;
      *rp = code;
      return true;

    case 'x':
      if (t.empty()) goto BadEscape;
      if (!ReadRune(&c, &t, status_)) return false;
      if (c == '{') {
        int nhex = 0;
        code = 0;
        if (t.empty()) goto BadEscape;
        if (!ReadRune(&c, &t, status_)) return false;
        while (IsHexDigit(c)) {
          nhex++;
          code = code * 16 + HexValue(c);
          // Checked after every digit, so the value stays small enough not to overflow however
          // many digits follow.
          if (code > rune_max_) goto BadEscape;
          if (t.empty()) goto BadEscape;
          if (!ReadRune(&c, &t, status_)) return false;
        }
        if (c != '}' || nhex == 0) goto BadEscape;
        *rp = code;
        return true;
      }
      if (t.empty()) goto BadEscape;
      if (!ReadRune(&c1, &t, status_)) return false;
      // Both runes are read before the test, so the error fragment covers them. \x41 gives 4 * 16
      // + 1 = 65.
      if (!IsHexDigit(c) || !IsHexDigit(c1)) goto BadEscape;
      *rp = HexValue(c) * 16 + HexValue(c1);
      return true;

    case 'a':
      *rp = 7;
      return true;
    case 'f':
      *rp = 12;
      return true;
    case 'n':
      *rp = '\n';
      return true;
    case 'r':
      *rp = '\r';
      return true;
    case 't':
      *rp = '\t';
      return true;
    case 'v':
      *rp = 11;
      return true;

    default:
      // Other ASCII punctuation stands for itself.
      if (c < 0x80 && !IsAsciiLetter(c) && !IsAsciiDigit(c)) {
        *rp = c;
        return true;
      }
      goto BadEscape;
  }

BadEscape:
  Fail(kEscapeInvalid, StringPiece(begin, t.data() - begin));
  return false;
}

int ParseStack::MaybeParseUnicodeGroup(StringPiece* s, ClassBuilder* cb) {
  // Returning 0 leaves *s unmoved, so callers can try other escapes; on success *s has moved past
  // the group.
  if (!(flags_ & kUnicodeClasses)) return 0;
  if (s->size() < 2 || (*s)[0] != '\\') return 0;
  char p = (*s)[1];
  if (p != 'p' && p != 'P') return 0;

  int sign = (p == 'P') ? -1 : +1;
  StringPiece seq = *s;  // the whole \p{Name} or \pN
  StringPiece t = *s;
  t.remove_prefix(2);
  const char* name_begin = t.data();
  Rune c;
  if (!ReadRune(&c, &t, status_)) return -1;
  StringPiece name;
  if (c != '{') {
    name = StringPiece(name_begin, t.data() - name_begin);
  } else {
    StringPiece::size_type end = t.find('}');
    if (end == StringPiece::npos) {
      if (!IsValidUtf8(seq, status_)) return -1;
      Fail(kClassRangeInvalid, seq);
      return -1;
    }
    name = StringPiece(t.data(), end);
    t.remove_prefix(end + 1);
    if (!IsValidUtf8(name, status_)) return -1;
  }
  seq = StringPiece(seq.data(), t.data() - seq.data());
  if (!name.empty() && name[0] == '^') {
    // Two negations cancel: \P{^Any} adds the same set as \p{Any}.
    sign = -sign;
    name.remove_prefix(1);
  }
  const RuneGroup* g;
  if (name == StringPiece("Any")) {
    g = &kAnyGroup;
  } else {
    g = FindGroup(kUnicodeGroups, kUnicodeGroupCount, name.data(), name.size());
    if (g == nullptr) {
      Fail(kClassRangeInvalid, seq);
      return -1;
    }
  }
  AddGroup(cb, g, sign, flags_);
  *s = t;
  return 1;
}

const RuneGroup* ParseStack::MaybeParsePerlClass(StringPiece* s) {
  if (!(flags_ & kPerlClassEscapes)) return nullptr;
  if (s->size() < 2 || (*s)[0] != '\\') return nullptr;
  const RuneGroup* g = FindGroup(kPerlGroups, kPerlGroupCount, s->data(), 2);
  if (g != nullptr) s->remove_prefix(2);
  return g;
}

// [:alnum:] and the like: false on error; *result 1 parsed, 0 not a name.
bool ParseStack::ParseClassName(StringPiece* s, ClassBuilder* cb, int* result) {
  *result = 0;
  // The search starts behind [: so that its own colon cannot begin the match.
  StringPiece::size_type q = s->find(StringPiece(":]"), 2);
  if (q == StringPiece::npos) return true;
  // The name includes the brackets: for [:alpha:] q is 7 and the name has 9 bytes.
  StringPiece name(s->data(), q + 2);
  const RuneGroup* g = FindGroup(kPosixGroups, kPosixGroupCount, name.data(), name.size());
  if (g == nullptr) {
    Fail(kClassRangeInvalid, name);
    return false;
  }
  s->remove_prefix(name.size());
  AddGroup(cb, g, g->sign, flags_);
  *result = 1;
  return true;
}

bool ParseStack::ParseClassChar(StringPiece* s, Rune* r, StringPiece whole_class) {
  if (s->empty()) {
    Fail(kBracketMissing, whole_class);
    return false;
  }
  if ((*s)[0] == '\\') return ParseEscape(s, r);
  return ReadRune(r, s, status_);
}

bool ParseStack::ParseClassRange(StringPiece* s, RuneSpan* rr, StringPiece whole_class) {
  StringPiece os = *s;
  if (!ParseClassChar(s, &rr->lo, whole_class)) return false;
  // [a-] is a and "-": a "-" just before "]" is literal.
  if (s->size() >= 2 && (*s)[0] == '-' && (*s)[1] != ']') {
    s->remove_prefix(1);
    if (!ParseClassChar(s, &rr->hi, whole_class)) return false;
    if (rr->hi < rr->lo) {
      Fail(kClassRangeInvalid, StringPiece(os.data(), s->data() - os.data()));
      return false;
    }
  } else {
    rr->hi = rr->lo;
  }
  return true;
}

bool ParseStack::ParseCharClass(StringPiece* sp) {
  StringPiece whole_class = *sp;
  if (sp->empty() || (*sp)[0] != '[') {
    Fail(kInternal, StringPiece());
    return false;
  }
  StringPiece t = *sp;
  t.remove_prefix(1);
  // The node is not on the stack until PushRegexp, so each early return below has to release it.
  Regexp* re = NewClassNode();
  ClassBuilder* cb = re->class_builder();
  bool negated = false;
  if (!t.empty() && t[0] == '^') {
    t.remove_prefix(1);
    negated = true;
    // Negation then takes the newline out.
    if (CutsNewline(flags_)) cb->AddRange('\n', '\n');
  }
  bool first = true;  // a "]" first in the class is literal
  // The ^ is consumed before this loop, so []a] and [^]a] both take their first ] as a member.
  while (!t.empty() && (t[0] != ']' || first)) {
    // Without Perl extensions a - between items, as the second one in [a-b-c], is an error; at
    // either end it is literal.
    if (t[0] == '-' && !first && !(flags_ & kPerlExtensions) && (t.size() == 1 || t[1] != ']')) {
      StringPiece t2 = t;
      t2.remove_prefix(1);
      Rune r;
      if (!ReadRune(&r, &t2, status_)) {
        re->Release();
        return false;
      }
      Fail(kClassRangeInvalid, StringPiece(t.data(), t2.data() - t.data()));
      re->Release();
      return false;
    }
    first = false;

    if (t.size() > 2 && t[0] == '[' && t[1] == ':') {
      int result;
      if (!ParseClassName(&t, cb, &result)) {
        re->Release();
        return false;
      }
      if (result == 1) continue;
    }
    if (t.size() > 2 && t[0] == '\\' && (flags_ & kUnicodeClasses)) {
      int result = MaybeParseUnicodeGroup(&t, cb);
      if (result < 0) {
        re->Release();
        return false;
      }
      if (result == 1) continue;
    }
    // Tried before ParseClassRange, whose escape parser refuses \d and the like.
    if (const RuneGroup* g = MaybeParsePerlClass(&t)) {
      AddGroup(cb, g, g->sign, flags_);
      continue;
    }
    RuneSpan rr;
    if (!ParseClassRange(&t, &rr, whole_class)) {
      re->Release();
      return false;
    }
    // An explicit newline stays in the class.
    cb->AddRangeWithFlags(rr.lo, rr.hi, flags_ | kClassesMatchNewline);
  }
  if (t.empty()) {
    Fail(kBracketMissing, whole_class);
    re->Release();
    return false;
  }
  t.remove_prefix(1);  // "]"
  // Complements the finished set once; doing it earlier would leave later items added to the
  // complement. PushRegexp then cuts off what lies above rune_max_.
  if (negated) cb->Negate();
  *sp = t;
  return PushRegexp(re);
}

Regexp* Regexp::Parse(StringPiece pattern, ParseFlagSet flags, ParseStatus* status,
                      int64_t memory_budget) {
  ParseStatus local;
  if (status == nullptr) status = &local;
  status->set_code(kSuccess);
  status->set_fragment(StringPiece());

  StringPiece t = pattern;
  if (flags & kLatin1) {
    // The converted text lives in the status, since error fragments point into it and are read
    // after this function returns.
    std::string* utf8 = status->scratch();
    utf8->clear();
    char buf[kUtfMax];
    for (char c : pattern) {
      // Without the cast a plain char may be negative for bytes above 0x7F. The byte 0xE9 becomes
      // the rune 0xE9, two bytes in UTF-8.
      int n = EncodeRune(buf, static_cast<unsigned char>(c));
      utf8->append(buf, n);
    }
    t = StringPiece(*utf8);
  }
  ParseStack ps(flags, t, status, memory_budget);

  if (flags & kLiteralPattern) {
    while (!t.empty()) {
      Rune r;
      if (!ReadRune(&r, &t, status)) return nullptr;
      if (!ps.PushLiteral(r)) return nullptr;
    }
    return ps.DoFinish();
  }

  // Holds the repetition operator read in the previous turn and is empty after anything else.
  StringPiece last_repeat;
  while (!t.empty()) {
    StringPiece this_repeat;
    switch (t[0]) {
      // A closing ] or } outside a class or count also lands here and is a plain literal.
      default: {
        Rune r;
        if (!ReadRune(&r, &t, status)) return nullptr;
        if (!ps.PushLiteral(r)) return nullptr;
        break;
      }

      case '(':
        if ((ps.flags() & kPerlExtensions) && t.size() >= 2 && t[1] == '?') {
          if (!ps.ParsePerlFlags(&t)) return nullptr;
          break;
        }
        // Affects plain parentheses only; named groups went through ParsePerlFlags above and still
        // capture.
        if (ps.flags() & kNoCapture) {
          if (!ps.DoLeftParenNoCapture()) return nullptr;
        } else {
          if (!ps.DoLeftParen(nullptr)) return nullptr;
        }
        t.remove_prefix(1);
        break;

      case '|':
        if (!ps.DoVerticalBar()) return nullptr;
        t.remove_prefix(1);
        break;

      case ')':
        if (!ps.DoRightParen()) return nullptr;
        t.remove_prefix(1);
        break;

      case '^':
        if (!ps.PushCaret()) return nullptr;
        t.remove_prefix(1);
        break;

      case '$':
        if (!ps.PushDollar()) return nullptr;
        t.remove_prefix(1);
        break;

      case '.':
        if (!ps.PushDot()) return nullptr;
        t.remove_prefix(1);
        break;

      case '[':
        if (!ps.ParseCharClass(&t)) return nullptr;
        break;

      case '*':
      case '+':
      case '?': {
        RegexpKind kind = t[0] == '*' ? kZeroOrMore : t[0] == '+' ? kOneOrMore : kOptional;
        StringPiece op = t;
        bool nongreedy = false;
        t.remove_prefix(1);
        if (ps.flags() & kPerlExtensions) {
          if (!t.empty() && t[0] == '?') {
            nongreedy = true;
            t.remove_prefix(1);
          }
          // In a** the second star is refused with ** as the fragment. Without Perl extensions the
          // test is skipped and the stars nest.
          if (!last_repeat.empty()) {
            ps.Fail(kRepeatOperatorInvalid,
                    StringPiece(last_repeat.data(), t.data() - last_repeat.data()));
            return nullptr;
          }
        }
        op = StringPiece(op.data(), t.data() - op.data());
        if (!ps.PushRepeatOp(kind, op, nongreedy)) return nullptr;
        this_repeat = op;
        break;
      }

      case '{': {
        StringPiece op = t;
        int lo;
        int hi;
        if (!ReadRepeatBraces(&t, &lo, &hi)) {
          // Not a counted repetition: the brace is literal.
          t.remove_prefix(1);
          if (!ps.PushLiteral('{')) return nullptr;
          break;
        }
        bool nongreedy = false;
        if (ps.flags() & kPerlExtensions) {
          if (!t.empty() && t[0] == '?') {
            nongreedy = true;
            t.remove_prefix(1);
          }
          if (!last_repeat.empty()) {
            ps.Fail(kRepeatOperatorInvalid,
                    StringPiece(last_repeat.data(), t.data() - last_repeat.data()));
            return nullptr;
          }
        }
        op = StringPiece(op.data(), t.data() - op.data());
        if (!ps.PushCounted(lo, hi, op, nongreedy)) return nullptr;
        this_repeat = op;
        break;
      }

      case '\\': {
        ParseFlagSet f = ps.flags();
        // Has to come before ParseEscape, which would refuse both letters.
        if ((f & kPerlWordBoundary) && t.size() >= 2 && (t[1] == 'b' || t[1] == 'B')) {
          if (!ps.PushLeaf(t[1] == 'b' ? kWordBoundary : kNotWordBoundary, f)) return nullptr;
          t.remove_prefix(2);
          break;
        }
        if ((f & kPerlExtensions) && t.size() >= 2) {
          if (t[1] == 'A') {
            if (!ps.PushLeaf(kTextStart, f)) return nullptr;
            t.remove_prefix(2);
            break;
          }
          if (t[1] == 'z') {
            if (!ps.PushLeaf(kTextEnd, f)) return nullptr;
            t.remove_prefix(2);
            break;
          }
          if (t[1] == 'C') {
            if (!ps.PushLeaf(kAnyOctet, f)) return nullptr;
            t.remove_prefix(2);
            break;
          }
          if (t[1] == 'Q') {
            t.remove_prefix(2);
            while (!t.empty()) {
              // A missing \E is allowed: the quoted text then runs to the end of the pattern. This
              // break leaves the inner loop, the one after it the switch.
              if (t.size() >= 2 && t[0] == '\\' && t[1] == 'E') {
                t.remove_prefix(2);
                break;
              }
              Rune r;
              if (!ReadRune(&r, &t, status)) return nullptr;
              if (!ps.PushLiteral(r)) return nullptr;
            }
            break;
          }
        }
        if (t.size() >= 2 && (t[1] == 'p' || t[1] == 'P')) {
          Regexp* re = ps.NewClassNode();
          int result = ps.MaybeParseUnicodeGroup(&t, re->class_builder());
          if (result < 0) {
            re->Release();
            return nullptr;
          }
          if (result == 1) {
            if (!ps.PushRegexp(re)) return nullptr;
            break;
          }
          re->Release();
        }
        if (const RuneGroup* g = ps.MaybeParsePerlClass(&t)) {
          Regexp* re = ps.NewClassNode();
          AddGroup(re->class_builder(), g, g->sign, f);
          if (!ps.PushRegexp(re)) return nullptr;
          break;
        }
        Rune r;
        if (!ps.ParseEscape(&t, &r)) return nullptr;
        if (!ps.PushLiteral(r)) return nullptr;
        break;
      }
    }
    // this_repeat starts empty in each turn, so in a*b* the b clears the earlier star and the
    // second one is accepted.
    last_repeat = this_repeat;
  }
  return ps.DoFinish();
}

}  // namespace pattr
