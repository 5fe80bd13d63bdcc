// Factoring of alternations built by the parser: shared literal prefixes and
// shared first pieces move in front of a smaller choice, runs of characters
// and classes merge into one class, and runs of empty branches into one.
#include <vector>

#include "pattr/regexp.h"

namespace pattr {

namespace {

// Limit on nested factoring: each recursion on stripped branches passes depth - 1, and at zero the
// branches come back as they are, less factored but with the same meaning.
constexpr int kFactorMaxDepth = 8;

// Each pointer carries one reference that passes along with the vector. A pass must hand it on,
// give it to a new node, or release it.
typedef std::vector<Regexp*> Branches;

// The literal text a branch begins with, looking through leading sequences.
const Rune* LeadingString(Regexp* re, int* nrune, ParseFlagSet* flags) {
  while (re->kind() == kSequence && re->nchildren() > 0) re = re->children()[0];
  *flags = re->flags() & (kIgnoreCase | kLatin1);
  if (re->kind() == kChar) {
    *nrune = 1;
    // Points into the node itself, so it holds just as long as the branch does.
    return re->rune_ptr();
  }
  if (re->kind() == kString) {
    *nrune = re->nrunes();
    return re->runes();
  }
  *nrune = 0;
  return nullptr;
}

}  // namespace

// Friend of Regexp: rebuilds branches without touching shared nodes.
class ChoiceFactorer {
 public:
  static Regexp* Factor(Regexp** sub, int n, ParseFlagSet flags) {
    Branches b(sub, sub + n);
    b = FactorRecursive(std::move(b), flags, kFactorMaxDepth);
    return Regexp::Choice(b.data(), static_cast<int>(b.size()), flags);
  }

 private:
  static Branches FactorRecursive(Branches b, ParseFlagSet flags, int depth);
  static Branches FactorPrefixes(Branches b, ParseFlagSet flags, int depth);
  static Branches FactorFirstPieces(Branches b, ParseFlagSet flags, int depth);
  static Branches MergeClasses(Branches b, ParseFlagSet flags);
  static Branches MergeEmpties(Branches b);
  static Regexp* RemoveLeadingString(Regexp* re, int n);
  static Regexp* LeadingPiece(Regexp* re);
  static Regexp* RemoveLeadingPiece(Regexp* re);
  static bool Factorable(Regexp* piece);
};

// The order matters: stripping prefixes leaves short remainders that the later passes can merge.
// For abc|abd, FactorPrefixes takes out ab and recurses on c|d, which MergeClasses turns into one
// class, giving ab[cd].
Branches ChoiceFactorer::FactorRecursive(Branches b, ParseFlagSet flags, int depth) {
  if (depth <= 0) return b;
  b = FactorPrefixes(std::move(b), flags, depth);
  b = FactorFirstPieces(std::move(b), flags, depth);
  b = MergeClasses(std::move(b), flags);
  b = MergeEmpties(std::move(b));
  return b;
}

// Groups neighbouring branches only, because the order of branches decides which match is
// preferred. In ab|c|ad the two branches starting with a stay apart.
Branches ChoiceFactorer::FactorPrefixes(Branches b, ParseFlagSet flags, int depth) {
  Branches out;
  size_t n = b.size();
  size_t start = 0;
  const Rune* rune = nullptr;
  int nrune = 0;
  ParseFlagSet runeflags = 0;
  // The extra turn at i == n flushes the last run.
  for (size_t i = 0; i <= n; i++) {
    const Rune* rune_i = nullptr;
    int nrune_i = 0;
    ParseFlagSet runeflags_i = 0;
    if (i < n) {
      rune_i = LeadingString(b[i], &nrune_i, &runeflags_i);
      if (runeflags_i == runeflags && i > start) {
        int same = 0;
        while (same < nrune && same < nrune_i && rune[same] == rune_i[same]) same++;
        if (same > 0) {
          // The shared prefix shrinks to what the new branch also has. For abcd|abce|ax, nrune
          // goes 4, 3, 1, so a moves out and the recursion then finds bc in bcd|bce.
          nrune = same;
          continue;
        }
      }
    }
    // b[start, i) share rune[0, nrune); b[i] does not.
    if (i - start >= 2) {
      // Build the prefix before the loop below: rune points into a branch that RemoveLeadingString
      // releases.
      Regexp* prefix = nrune == 1 ? Regexp::Char(rune[0], runeflags)
                                  : Regexp::String(rune, nrune, runeflags);
      Branches rest;
      for (size_t j = start; j < i; j++) rest.push_back(RemoveLeadingString(b[j], nrune));
      rest = FactorRecursive(std::move(rest), flags, depth - 1);
      Regexp* x[2] = {prefix, Regexp::Choice(rest.data(), static_cast<int>(rest.size()), flags)};
      out.push_back(Regexp::Sequence(x, 2, flags));
    } else if (i - start == 1) {
      out.push_back(b[start]);
    }
    if (i < n) {
      start = i;
      rune = rune_i;
      nrune = nrune_i;
      runeflags = runeflags_i;
    }
  }
  return out;
}

// Consumes the caller's reference to re and returns a new one. The branch must begin with at least
// n runes, as LeadingString reported; re is not edited because others may share it.
Regexp* ChoiceFactorer::RemoveLeadingString(Regexp* re, int n) {
  if (re->kind() == kSequence && re->nchildren() > 0) {
    Regexp** sub = re->children();
    // The extra reference is for the recursive call to consume; re still holds its own on the
    // child.
    Regexp* first = RemoveLeadingString(sub[0]->AddRef(), n);
    std::vector<Regexp*> children;
    if (first->kind() == kEmpty) {
      first->Release();
    } else {
      children.push_back(first);
    }
    // Take references to the children, and read the flags, before releasing re, which may free
    // them.
    for (int i = 1; i < re->nchildren(); i++) children.push_back(sub[i]->AddRef());
    ParseFlagSet f = re->flags();
    re->Release();
    return Regexp::Sequence(children.data(), static_cast<int>(children.size()), f);
  }
  ParseFlagSet f = re->flags();
  Regexp* out;
  if (re->kind() == kChar) {
    out = Regexp::Leaf(kEmpty, f);
  } else if (n >= re->nrunes()) {
    // With n = 2, ab leaves an empty node, abc leaves the single character c, and abcd leaves the
    // string cd.
    out = Regexp::Leaf(kEmpty, f);
  } else if (n == re->nrunes() - 1) {
    out = Regexp::Char(re->runes()[n], f);
  } else {
    out = Regexp::String(re->runes() + n, re->nrunes() - n, f);
  }
  re->Release();
  return out;
}

// Accepts pieces that can match in one way at a given place, so choosing the piece before the
// branch leaves the preference order alone. Literals fall to the default, as FactorPrefixes has
// dealt with them.
bool ChoiceFactorer::Factorable(Regexp* piece) {
  switch (piece->kind()) {
    case kAnyCharacter:
    case kAnyOctet:
    case kLineStart:
    case kLineEnd:
    case kWordBoundary:
    case kNotWordBoundary:
    case kTextStart:
    case kTextEnd:
    case kClass:
      return true;
    case kCounted: {
      // A fixed count such as \d{3} qualifies. With \d{2,4} the count would be settled ahead of
      // the branch, which could change the preferred match.
      if (piece->min() != piece->max()) return false;
      RegexpKind k = piece->children()[0]->kind();
      return k == kChar || k == kClass || k == kAnyCharacter || k == kAnyOctet;
    }
    default:
      return false;
  }
}

// Returns a borrowed pointer, without a new reference. Null means there is nothing to share; a
// branch that is not a sequence counts as one piece.
Regexp* ChoiceFactorer::LeadingPiece(Regexp* re) {
  if (re->kind() == kEmpty) return nullptr;
  if (re->kind() == kSequence && re->nchildren() >= 2) {
    Regexp* first = re->children()[0];
    return first->kind() == kEmpty ? nullptr : first;
  }
  return re;
}

// Consumes re and returns what follows its first piece. A branch that was nothing but the piece
// becomes empty, so ^|^x leaves an empty branch and x.
Regexp* ChoiceFactorer::RemoveLeadingPiece(Regexp* re) {
  if (re->kind() == kEmpty) return re;
  ParseFlagSet f = re->flags();
  if (re->kind() == kSequence && re->nchildren() >= 2) {
    Regexp** sub = re->children();
    std::vector<Regexp*> rest;
    for (int i = 1; i < re->nchildren(); i++) rest.push_back(sub[i]->AddRef());
    re->Release();
    return Regexp::Sequence(rest.data(), static_cast<int>(rest.size()), f);
  }
  re->Release();
  return Regexp::Leaf(kEmpty, f);
}

Branches ChoiceFactorer::FactorFirstPieces(Branches b, ParseFlagSet flags, int depth) {
  Branches out;
  size_t n = b.size();
  size_t start = 0;
  Regexp* first = nullptr;
  for (size_t i = 0; i <= n; i++) {
    Regexp* first_i = nullptr;
    if (i < n) {
      first_i = LeadingPiece(b[i]);
      // Null pieces never join a run, so first is non-null whenever a run of two or more is
      // flushed below.
      if (first != nullptr && first_i != nullptr && i > start && Factorable(first) &&
          Regexp::Equal(first, first_i)) {
        continue;
      }
    }
    if (i - start >= 2) {
      // The prefix needs its own reference before the branches go, since first is borrowed from
      // b[start].
      Regexp* prefix = first->AddRef();
      Branches rest;
      for (size_t j = start; j < i; j++) rest.push_back(RemoveLeadingPiece(b[j]));
      rest = FactorRecursive(std::move(rest), flags, depth - 1);
      Regexp* x[2] = {prefix, Regexp::Choice(rest.data(), static_cast<int>(rest.size()), flags)};
      out.push_back(Regexp::Sequence(x, 2, flags));
    } else if (i - start == 1) {
      out.push_back(b[start]);
    }
    if (i < n) {
      start = i;
      first = first_i;
    }
  }
  return out;
}

// Neighbours that each take exactly one character can merge whatever their order, as the match has
// the same length whichever of them wins: a|[0-9]|b becomes [0-9ab].
Branches ChoiceFactorer::MergeClasses(Branches b, ParseFlagSet flags) {
  auto is_char_or_class = [](Regexp* re) {
    return re->kind() == kChar || re->kind() == kClass;
  };
  Branches out;
  size_t n = b.size();
  size_t i = 0;
  while (i < n) {
    size_t j = i;
    while (j < n && is_char_or_class(b[j])) j++;
    if (j - i >= 2) {
      // Case folding is left out here and applied per literal below, so a case-sensitive character
      // is not folded because of its neighbour.
      Regexp* re = Regexp::BuilderClass(flags & ~kIgnoreCase);
      ClassBuilder* cb = re->class_builder();
      for (size_t k = i; k < j; k++) {
        Regexp* x = b[k];
        if (x->kind() == kChar) {
          cb->AddRangeWithFlags(x->rune(), x->rune(),
                                (x->flags() & kIgnoreCase) | kClassesMatchNewline);
        } else if (x->class_builder() != nullptr) {
          cb->AddClass(*x->class_builder());
        } else if (x->rune_class() != nullptr) {
          for (const RuneSpan& s : *x->rune_class()) cb->AddRange(s.lo, s.hi);
        }
        x->Release();
      }
      re->simple_ = IsSimple(re);
      out.push_back(re);
      i = j;
    } else {
      out.push_back(b[i]);
      i++;
    }
  }
  return out;
}

// Keeps the last of each run of empty branches. A second empty branch right after the first could
// add no new match, so a|||b becomes a||b.
Branches ChoiceFactorer::MergeEmpties(Branches b) {
  Branches out;
  for (size_t i = 0; i < b.size(); i++) {
    if (i + 1 < b.size() && b[i]->kind() == kEmpty && b[i + 1]->kind() == kEmpty) {
      b[i]->Release();
      continue;
    }
    out.push_back(b[i]);
  }
  return out;
}

// Takes over the references in sub; the array itself is copied and stays with the caller.
Regexp* Regexp::FactoredChoice(Regexp** sub, int n, ParseFlagSet flags) {
  return ChoiceFactorer::Factor(sub, n, flags);
}

}  // namespace pattr
