// The text form of a tree: a pattern that parses back (under the Perl-like
// flags) to the same structure. Used by tests and diagnostics.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pattr/regexp.h"
#include "pattr/walker.h"

namespace pattr {

namespace {

// Binding strength of the context a node is printed in; lower binds tighter.
enum Precedence {
  // Contexts are compared by number: a node adds (?:...) when its context is below its own level.
  // A choice directly under a star is printed in context kPrecAtom, which is below kPrecAlternate,
  // giving (?:abc|x)*.
  kPrecAtom,
  kPrecUnary,
  kPrecConcat,
  kPrecAlternate,
  kPrecEmpty,
  kPrecParen,
  kPrecTop,
};

void AppendHex(std::string* t, Rune r) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "\\x{%x}", static_cast<unsigned>(r));
  t->append(buf);
}

// Control characters with a short escape.
bool AppendControl(std::string* t, Rune r) {
  const char* e = r == '\n' ? "\\n" : r == '\t' ? "\\t" : r == '\r' ? "\\r" : nullptr;
  if (e == nullptr) return false;
  t->append(e);
  return true;
}

// A rune outside a class.
void AppendLiteral(std::string* t, Rune r, bool ignore_case) {
  // The (?i) flag is not printed, so the letter is spelled as a class of both cases: k becomes
  // [Kk].
  if (ignore_case && 'a' <= r && r <= 'z') {
    t->push_back('[');
    t->push_back(static_cast<char>(r - 'a' + 'A'));
    t->push_back(static_cast<char>(r));
    t->push_back(']');
    return;
  }
  // The range test comes first because strchr narrows its argument to char: 0x12A would look like
  // '*'. strchr also finds the terminator, so r != 0 sends rune 0 to the hex form.
  if (r < 0x80 && std::strchr("\\.+*?()|[]{}^$", static_cast<int>(r)) != nullptr && r != 0) {
    t->push_back('\\');
    t->push_back(static_cast<char>(r));
  } else if (0x20 <= r && r < 0x7F) {
    t->push_back(static_cast<char>(r));
  } else if (!AppendControl(t, r)) {
    AppendHex(t, r);
  }
}

// A rune inside a class.
void AppendClassRune(std::string* t, Rune r) {
  if (r < 0x80 && std::strchr("\\[]^-", static_cast<int>(r)) != nullptr && r != 0) {
    t->push_back('\\');
    t->push_back(static_cast<char>(r));
  } else if (0x20 <= r && r < 0x7F) {
    t->push_back(static_cast<char>(r));
  } else if (!AppendControl(t, r)) {
    AppendHex(t, r);
  }
}

template <typename Spans>
void AppendRanges(std::string* t, const Spans& spans) {
  for (const RuneSpan& s : spans) {
    AppendClassRune(t, s.lo);
    if (s.hi != s.lo) {
      // Two neighbours print as ab; the dash starts with spans of three, as a-c.
      if (s.hi != s.lo + 1) t->push_back('-');
      AppendClassRune(t, s.hi);
    }
  }
}

// An impossible class; Latin-1 patterns cannot name runes above 0xFF.
void AppendNothing(std::string* t, bool latin1) {
  t->append(latin1 ? "[^\\x00-\\x{ff}]" : "[^\\x00-\\x{10ffff}]");
}

// Works on a copy of the spans, whichever form the node holds, so the trimming below leaves the
// tree unchanged. The spans must be ascending and disjoint, since the last one is taken as the
// highest.
void AppendClass(std::string* t, Regexp* re) {
  std::vector<RuneSpan> spans;
  if (re->rune_class() != nullptr) {
    spans.assign(re->rune_class()->begin(), re->rune_class()->end());
  } else if (re->class_builder() != nullptr) {
    spans.assign(re->class_builder()->begin(), re->class_builder()->end());
  }
  bool latin1 = (re->flags() & kLatin1) != 0;
  if (spans.empty()) {
    AppendNothing(t, latin1);
    return;
  }
  if (latin1 && spans.back().hi > 0xFF) {
    // Only what a Latin-1 text can hold.
    while (!spans.empty() && spans.back().lo > 0xFF) spans.pop_back();
    if (spans.empty()) {
      AppendNothing(t, latin1);
      return;
    }
    // A span such as 0x41-0x10FFFF starts inside Latin-1 and is cut to 0x41-0xFF.
    if (spans.back().hi > 0xFF) spans.back().hi = 0xFF;
  }
  t->push_back('[');
  // The full class has no gaps, so its complement would print as an empty [^]; it is printed as a
  // range instead.
  bool full = spans.size() == 1 && spans[0].lo == 0 && spans[0].hi == kRuneMax;
  if (!full && spans.back().hi == kRuneMax) {
    // Print the complement: it is usually much shorter.
    std::vector<RuneSpan> gaps;
    Rune next = 0;
    for (const RuneSpan& s : spans) {
      // For 0-0x60 and 0x62-0x10FFFF, next is 0x61 at the second span and the gap 0x61-0x61 yields
      // [^a]. No gap can follow the last span because it ends at kRuneMax.
      if (s.lo > next) gaps.push_back(RuneSpan{next, s.lo - 1});
      next = s.hi + 1;
    }
    t->push_back('^');
    AppendRanges(t, gaps);
  } else {
    AppendRanges(t, spans);
  }
  t->push_back(']');
}

// PreVisit writes what opens a node and returns the context for its children; PostVisit writes the
// rest and what closes it. Both compare the same parent context, so the brackets balance.
class ToStringWalker : public Regexp::Walker<int> {
 public:
  explicit ToStringWalker(std::string* t) : t_(t) {}

  int PreVisit(Regexp* re, int parent_arg, bool* stop) override {
    (void)stop;
    int prec = parent_arg;
    int nprec = kPrecAtom;
    switch (re->kind()) {
      case kString:
      case kSequence:
        if (prec < kPrecConcat) t_->append("(?:");
        nprec = kPrecConcat;
        break;
      case kChoice:
        if (prec < kPrecAlternate) t_->append("(?:");
        nprec = kPrecAlternate;
        break;
      case kGroup:
        t_->push_back('(');
        if (re->name() != nullptr) {
          t_->append("?P<");
          t_->append(*re->name());
          t_->push_back('>');
        }
        nprec = kPrecParen;
        break;
      case kZeroOrMore:
      case kOneOrMore:
      case kOptional:
      case kCounted:
        if (prec < kPrecUnary) t_->append("(?:");
        // The operand of a repeat gets the tightest context, so a repeat of a repeat prints as
        // (?:a*)* rather than a**.
        nprec = kPrecAtom;
        break;
      default:
        break;
    }
    return nprec;
  }

  int PostVisit(Regexp* re, int parent_arg, int pre_arg, int* child_args,
                int nchild_args) override {
    (void)pre_arg;
    (void)child_args;
    (void)nchild_args;
    int prec = parent_arg;
    bool reluctant = (re->flags() & kReluctant) != 0;
    switch (re->kind()) {
      case kNothing:
        AppendNothing(t_, (re->flags() & kLatin1) != 0);
        break;
      case kEmpty:
        // An empty branch or operand is spelled out, while an empty group prints as ().
        if (prec < kPrecEmpty) t_->append("(?:)");
        break;
      case kChar:
        AppendLiteral(t_, re->rune(), (re->flags() & kIgnoreCase) != 0);
        break;
      case kString:
        for (int i = 0; i < re->nrunes(); i++) {
          AppendLiteral(t_, re->runes()[i], (re->flags() & kIgnoreCase) != 0);
        }
        if (prec < kPrecConcat) t_->push_back(')');
        break;
      case kSequence:
        if (prec < kPrecConcat) t_->push_back(')');
        break;
      case kChoice:
        // Every branch appended a "|"; drop the last one.
        if (!t_->empty() && t_->back() == '|') t_->pop_back();
        if (prec < kPrecAlternate) t_->push_back(')');
        break;
      case kZeroOrMore:
      case kOneOrMore:
      case kOptional:
      case kCounted:
        if (re->kind() == kZeroOrMore) {
          t_->push_back('*');
        } else if (re->kind() == kOneOrMore) {
          t_->push_back('+');
        } else if (re->kind() == kOptional) {
          t_->push_back('?');
        } else {
          char buf[40];
          // -1 stands for no upper bound, giving {2,}; equal bounds give {3}.
          if (re->max() == -1) {
            std::snprintf(buf, sizeof(buf), "{%d,}", re->min());
          } else if (re->max() == re->min()) {
            std::snprintf(buf, sizeof(buf), "{%d}", re->min());
          } else {
            std::snprintf(buf, sizeof(buf), "{%d,%d}", re->min(), re->max());
          }
          t_->append(buf);
        }
        // The ? has to touch the operator, so it goes before the closing bracket: (?:a*?)*.
        if (reluctant) t_->push_back('?');
        if (prec < kPrecUnary) t_->push_back(')');
        break;
      case kGroup:
        t_->push_back(')');
        break;
      case kAnyCharacter:
        // The flag is set locally, so the result does not depend on flags around it; the line
        // anchors below do the same.
        t_->append("(?s:.)");
        break;
      case kAnyOctet:
        t_->append("\\C");
        break;
      case kLineStart:
        t_->append("(?m:^)");
        break;
      case kLineEnd:
        t_->append("(?m:$)");
        break;
      case kTextStart:
        t_->append("\\A");
        break;
      case kTextEnd:
        t_->append((re->flags() & kDollarWasText) ? "$" : "\\z");
        break;
      case kWordBoundary:
        t_->append("\\b");
        break;
      case kNotWordBoundary:
        t_->append("\\B");
        break;
      case kClass:
        AppendClass(t_, re);
        break;
      default:
        break;
    }
    if (prec == kPrecAlternate) t_->push_back('|');
    return 0;
  }

  int ShortVisit(Regexp* re, int parent_arg) override {
    (void)re;
    // Past the budget a node prints nothing, but the separator still marks its branch, so the
    // choice removes the right one.
    if (parent_arg == kPrecAlternate) t_->push_back('|');
    return 0;
  }

 private:
  std::string* t_;
};

}  // namespace

std::string Regexp::ToString() {
  std::string t;
  ToStringWalker w(&t);
  // use_copy stays off because the output is a side effect: with it, the second of two identical
  // neighbours would be missing from the text.
  w.Walk(this, kPrecTop, 1000000, false);
  return t;
}

}  // namespace pattr
