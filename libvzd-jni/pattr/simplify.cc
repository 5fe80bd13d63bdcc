// Simplification: merges adjacent repetitions of the same item, expands
// counted repetitions and replaces trivial classes, so that the compiler only
// meets the simple node kinds.
#include <vector>

#include "pattr/regexp.h"
#include "pattr/walker.h"

namespace pattr {

namespace {

// Each of the two walks in Simplify gets this limit for itself.
constexpr int kSimplifyMaxVisits = 1000000;

// These kinds have exactly one child, which lets callers read children()[0] without a check.
bool IsRepeat(RegexpKind k) {
  return k == kZeroOrMore || k == kOneOrMore || k == kOptional || k == kCounted;
}

bool IsSingleItem(RegexpKind k) {
  return k == kChar || k == kClass || k == kAnyCharacter || k == kAnyOctet;
}

// Releases the values of a walk step that will not be used.
void ReleaseAll(Regexp** args, int n) {
  for (int i = 0; i < n; i++) args[i]->Release();
}

// The node itself when no child changed, else a copy over the new children.
Regexp* Rebuilt(Regexp* re, Regexp** args, int n) {
  bool changed = false;
  // Compares pointers, not structure. Either way the references in args are used up and the caller
  // gets one new reference, while re stays with its owner.
  for (int i = 0; i < n; i++) changed |= args[i] != re->children()[i];
  if (!changed) {
    ReleaseAll(args, n);
    return re->AddRef();
  }
  return re->CopyWithChildren(args);
}

Regexp* Sequence2(Regexp* a, Regexp* b, ParseFlagSet flags) {
  Regexp* x[2] = {a, b};
  return Regexp::Sequence(x, 2, flags);
}

// x{min,max} in terms of x*, x+, x? and sequences.
Regexp* ExpandCounted(Regexp* re, int min, int max, ParseFlagSet f) {
  if (max == -1) {
    if (min == 0) return Regexp::ZeroOrMore(re->AddRef(), f);
    if (min == 1) return Regexp::OneOrMore(re->AddRef(), f);
    // Only the last copy repeats, so x{3,} becomes xxx+.
    std::vector<Regexp*> subs(min);
    for (int i = 0; i < min - 1; i++) subs[i] = re->AddRef();
    subs[min - 1] = Regexp::OneOrMore(re->AddRef(), f);
    return Regexp::Sequence(subs.data(), min, f);
  }
  if (min == 0 && max == 0) return Regexp::Leaf(kEmpty, f);
  if (min == 1 && max == 1) return re->AddRef();
  Regexp* nre = nullptr;
  if (min > 0) {
    std::vector<Regexp*> subs(min);
    for (int i = 0; i < min; i++) subs[i] = re->AddRef();
    nre = Regexp::Sequence(subs.data(), min, f);
  }
  // Nest the optional copies: x{2,5} is xx(x(x(x)?)?)?.
  if (max > min) {
    // Built from the inside out: for x{2,5} this starts with x?, and the loop wraps it twice to
    // give three optional copies. Nesting means a later copy is tried only after the one before it
    // has matched.
    Regexp* suffix = Regexp::Optional(re->AddRef(), f);
    for (int i = min + 1; i < max; i++) {
      suffix = Regexp::Optional(Sequence2(re->AddRef(), suffix, f), f);
    }
    nre = nre == nullptr ? suffix : Sequence2(nre, suffix, f);
  }
  if (nre == nullptr) return Regexp::Leaf(kNothing, f);
  return nre;
}

}  // namespace

// Merges neighbours such as a*a or a+a{2} in every sequence.
class CoalesceWalker : public Regexp::Walker<Regexp*> {
 public:
  // Owns the references in args and must pass on or release each one. Nothing is merged unless a
  // first scan finds a pair, so an unchanged sequence can be shared rather than rebuilt.
  Regexp* PostVisit(Regexp* re, Regexp* parent_arg, Regexp* pre_arg, Regexp** args,
                    int n) override {
    (void)parent_arg;
    (void)pre_arg;
    if (n == 0) return re->AddRef();
    if (re->kind() != kSequence) return Rebuilt(re, args, n);
    bool any = false;
    for (int i = 0; i + 1 < n; i++) {
      if (CanCoalesce(args[i], args[i + 1])) {
        any = true;
        break;
      }
    }
    if (!any) return Rebuilt(re, args, n);
    // Left to right, so a merged node left in the right-hand slot can absorb the next item too.
    // For a*, a, a+ the first step leaves an empty node and a{1,}, and the second turns that into
    // a{2,}.
    for (int i = 0; i + 1 < n; i++) {
      if (CanCoalesce(args[i], args[i + 1])) Coalesce(&args[i], &args[i + 1]);
    }
    std::vector<Regexp*> kept;
    // Drops the placeholders that Coalesce leaves behind. Empty nodes that were there before go
    // too, which doesn't change what the sequence matches.
    for (int i = 0; i < n; i++) {
      if (args[i]->kind() == kEmpty) {
        args[i]->Release();
      } else {
        kept.push_back(args[i]);
      }
    }
    return Regexp::Sequence(kept.data(), static_cast<int>(kept.size()), re->flags());
  }
  Regexp* Copy(Regexp* re) override { return re->AddRef(); }
  Regexp* ShortVisit(Regexp* re, Regexp* parent_arg) override {
    (void)parent_arg;
    return re->AddRef();
  }

 private:
  // The repetition must come first: a*a qualifies, aa* does not. Two repetitions must also agree
  // on kReluctant, as the merged node can carry only one preference, and a string must agree with
  // the item on case folding.
  static bool CanCoalesce(Regexp* r1, Regexp* r2) {
    if (!IsRepeat(r1->kind())) return false;
    Regexp* item = r1->children()[0];
    if (!IsSingleItem(item->kind())) return false;
    if (IsRepeat(r2->kind()) && Regexp::Equal(item, r2->children()[0]) &&
        ((r1->flags() ^ r2->flags()) & kReluctant) == 0) {
      return true;
    }
    if (Regexp::Equal(item, r2)) return true;
    if (item->kind() == kChar && r2->kind() == kString && r2->runes()[0] == item->rune() &&
        ((item->flags() ^ r2->flags()) & kIgnoreCase) == 0) {
      return true;
    }
    return false;
  }

  // Adds up the bounds of both nodes, with -1 staying unbounded whatever is added. Expects a pair
  // that CanCoalesce accepted, and replaces both slots with owned nodes.
  static void Coalesce(Regexp** r1ptr, Regexp** r2ptr) {
    Regexp* r1 = *r1ptr;
    Regexp* r2 = *r2ptr;
    Regexp* item = r1->children()[0];
    int min;
    int max;
    switch (r1->kind()) {
      case kZeroOrMore:
        min = 0;
        max = -1;
        break;
      case kOneOrMore:
        min = 1;
        max = -1;
        break;
      case kOptional:
        min = 0;
        max = 1;
        break;
      default:
        min = r1->min();
        max = r1->max();
        break;
    }
    Regexp* rest = nullptr;
    switch (r2->kind()) {
      case kZeroOrMore:
        max = -1;
        break;
      case kOneOrMore:
        min++;
        max = -1;
        break;
      case kOptional:
        if (max != -1) max++;
        break;
      case kCounted:
        min += r2->min();
        if (r2->max() == -1) {
          max = -1;
        } else if (max != -1) {
          // For example, a{2,3}a{4,5} becomes a{6,8}.
          max += r2->max();
        }
        break;
      case kString: {
        // Only the leading runes equal to the item are absorbed. For a{1,2} before "aab", k is 2,
        // the bounds become 3 and 4, and the 'b' is left over as rest.
        int k = 0;
        while (k < r2->nrunes() && r2->runes()[k] == item->rune()) k++;
        min += k;
        if (max != -1) max += k;
        int left = r2->nrunes() - k;
        if (left == 1) {
          rest = Regexp::Char(r2->runes()[k], r2->flags());
        } else if (left > 1) {
          rest = Regexp::String(r2->runes() + k, left, r2->flags());
        }
        break;
      }
      default:  // the item itself
        min++;
        if (max != -1) max++;
        break;
    }
    // The item belongs to r1, so it needs its own reference before r1 is released. Likewise rest
    // was built from the runes of r2 while r2 was still held.
    Regexp* merged = Regexp::Counted(item->AddRef(), r1->flags(), min, max);
    r1->Release();
    r2->Release();
    // Leftover text must stay after the repetition, so the merged node goes left. Without any, it
    // goes right, where the next pair can pick it up.
    if (rest != nullptr) {
      *r1ptr = merged;
      *r2ptr = rest;
    } else {
      *r1ptr = Regexp::Leaf(kEmpty, kNoParseFlags);
      *r2ptr = merged;
    }
  }
};

// Rewrites bottom-up into simple nodes only.
class SimplifyWalker : public Regexp::Walker<Regexp*> {
 public:
  Regexp* PreVisit(Regexp* re, Regexp* parent_arg, bool* stop) override {
    (void)parent_arg;
    // A node already marked simple is its own result, so its children need no visit.
    if (re->simple()) {
      *stop = true;
      return re->AddRef();
    }
    return nullptr;
  }

  Regexp* PostVisit(Regexp* re, Regexp* parent_arg, Regexp* pre_arg, Regexp** args,
                    int n) override {
    (void)parent_arg;
    (void)pre_arg;
    Regexp* out = Simplified(re, args, n);
    // The mark lets a later simplification stop at this node at once. It may land on the original
    // node, when that is returned unchanged.
    out->simple_ = true;
    return out;
  }

  Regexp* Copy(Regexp* re) override { return re->AddRef(); }
  Regexp* ShortVisit(Regexp* re, Regexp* parent_arg) override {
    (void)parent_arg;
    return re->AddRef();
  }

 private:
  static Regexp* Simplified(Regexp* re, Regexp** args, int n) {
    switch (re->kind()) {
      case kSequence:
      case kChoice:
      case kGroup:
        return Rebuilt(re, args, n);
      case kZeroOrMore:
      case kOneOrMore:
      case kOptional: {
        Regexp* sub = args[0];
        // Repeating the empty string still gives the empty string; the reference held in args[0]
        // passes straight to the caller.
        if (sub->kind() == kEmpty) return sub;
        if (sub == re->children()[0]) {
          sub->Release();
          return re->AddRef();
        }
        // A repetition of the same repetition adds nothing: (a*)* is a*. Checked only when
        // simplifying has replaced the child.
        if (sub->kind() == re->kind() && sub->flags() == re->flags()) return sub;
        return re->CopyWithChildren(&sub);
      }
      case kCounted: {
        Regexp* sub = args[0];
        if (sub->kind() == kEmpty) return sub;
        // The child has been simplified before it is copied, so the copies share one finished
        // subtree. The expansion takes its own references, hence the release after it.
        Regexp* out = ExpandCounted(sub, re->min(), re->max(), re->flags());
        sub->Release();
        return out;
      }
      case kClass: {
        RuneClass* rc = re->rune_class();
        // A class is a leaf, so there are no values in args to release here.
        if (rc == nullptr || rc->empty()) return Regexp::Leaf(kNothing, re->flags());
        if (rc->full()) return Regexp::Leaf(kAnyCharacter, re->flags());
        return re->AddRef();
      }
      default:
        ReleaseAll(args, n);
        return re->AddRef();
    }
  }
};

// Coalescing has to run first because it creates counted nodes, which the second walk expands:
// a*aa becomes a{2,}, then aa+. The intermediate tree is released even when the second walk
// returns null.
Regexp* Regexp::Simplify() {
  CoalesceWalker cw;
  Regexp* coalesced = cw.Walk(this, nullptr, kSimplifyMaxVisits, true);
  if (coalesced == nullptr) return nullptr;
  SimplifyWalker sw;
  Regexp* simplified = sw.Walk(coalesced, nullptr, kSimplifyMaxVisits, true);
  coalesced->Release();
  return simplified;
}

}  // namespace pattr
