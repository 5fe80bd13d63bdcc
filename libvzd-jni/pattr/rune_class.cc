/*
 * Keeps sets of runes as sorted, disjoint ranges and turns the mutable form into a compact one
 * that can be searched by halving. Additions pass from newline cutting and case folding down to
 * AddRange, which does the merging. The range set, the rune count and the two letter masks
 * describe the same runes, so a change to one has to be matched in the others. BuildRuneClass
 * copies the result into a single memory block, in the set's ascending order, which has to be
 * freed with Delete.
 */
#include "pattr/rune_class.h"

#include <algorithm>
#include <new>
#include <vector>

namespace pattr {

namespace {

constexpr uint32_t kLetterBits = (1u << 26) - 1;

// Bits of the letters first + lo .. first + hi that [lo, hi] covers.
uint32_t LetterBits(Rune lo, Rune hi, Rune first) {
  Rune a = std::max<Rune>(lo, first);
  Rune b = std::min<Rune>(hi, first + 25);
  if (a > b) return 0;
  uint32_t upto_b = (b - first == 31) ? ~0u : ((1u << (b - first + 1)) - 1);
  // For 'b'..'d' against 'a', upto_b is 0b1111 and below_a is 0b1, which leaves 0b1110.
  uint32_t below_a = (1u << (a - first)) - 1;
  return upto_b & ~below_a;
}

}  // namespace

void ClassBuilder::UpdateMasks(Rune lo, Rune hi) {
  upper_ |= LetterBits(lo, hi, 'A');
  lower_ |= LetterBits(lo, hi, 'a');
}

bool ClassBuilder::AddRange(Rune lo, Rune hi) {
  if (hi < lo) return false;
  UpdateMasks(lo, hi);

  // The set's ordering treats overlapping spans as equal, so probing with [lo, lo] finds the
  // stored span that holds lo, if there is one.
  auto it = ranges_.find(RuneSpan{lo, lo});
  if (it != ranges_.end() && it->lo <= lo && hi <= it->hi) return false;

  // Absorb a neighbour that touches or overlaps either end.
  if (lo > 0) {
    // Probing one rune outside the range also catches a span that merely touches it. With 10-20
    // and 30-40 stored, adding 21-29 takes 11 runes off the count twice, then inserts 10-40 and
    // adds 31.
    it = ranges_.find(RuneSpan{lo - 1, lo - 1});
    if (it != ranges_.end()) {
      lo = it->lo;
      if (it->hi > hi) hi = it->hi;
      rune_count_ -= it->hi - it->lo + 1;
      ranges_.erase(it);
    }
  }
  if (hi < kRuneMax) {
    it = ranges_.find(RuneSpan{hi + 1, hi + 1});
    if (it != ranges_.end()) {
      hi = it->hi;
      rune_count_ -= it->hi - it->lo + 1;
      ranges_.erase(it);
    }
  }
  // What still overlaps lies inside [lo, hi].
  for (;;) {
    it = ranges_.find(RuneSpan{lo, hi});
    if (it == ranges_.end()) break;
    rune_count_ -= it->hi - it->lo + 1;
    ranges_.erase(it);
  }
  // Inserted only after the overlapping spans are gone, since the set would take an overlapping
  // span for a duplicate and drop the new one.
  ranges_.insert(RuneSpan{lo, hi});
  rune_count_ += hi - lo + 1;
  return true;
}

void ClassBuilder::AddRangeWithFlags(Rune lo, Rune hi, ParseFlagSet flags) {
  if (CutsNewline(flags) && lo <= '\n' && '\n' <= hi) {
    // Neither piece contains the newline, so the recursion goes one level deep and the pieces
    // reach the branches below.
    if (lo < '\n') AddRangeWithFlags(lo, '\n' - 1, flags);
    if (hi > '\n') AddRangeWithFlags('\n' + 1, hi, flags);
    return;
  }
  if (flags & kIgnoreCase) {
    AddFoldedRange(lo, hi, 0);
  } else {
    AddRange(lo, hi);
  }
}

void ClassBuilder::AddFoldedRange(Rune lo, Rune hi, int depth) {
  // Orbits are short; the depth only guards the recursion.
  if (depth > 10) return;
  if (!AddRange(lo, hi)) return;  // present already, and so its variants
  while (lo <= hi) {
    const FoldRange* f = LookupFold(lo);
    if (f == nullptr) break;
    // The entry begins above lo, so the runes before it have no variants; skip to its start and
    // let the loop recheck against hi.
    if (lo < f->lo) {
      lo = f->lo;
      continue;
    }
    Rune lo1 = lo;
    Rune hi1 = std::min(hi, f->hi);
    switch (f->delta) {
      case kEvenOdd:
        // Variants here are pairs of an even rune and the odd one after it. Widening to whole
        // pairs turns 257..258 into 256..259.
        if (lo1 % 2 == 1) lo1--;
        if (hi1 % 2 == 0) hi1++;
        break;
      case kOddEven:
        if (lo1 % 2 == 0) lo1--;
        if (hi1 % 2 == 1) hi1++;
        break;
      default:
        lo1 += f->delta;
        hi1 += f->delta;
        break;
    }
    // Recursing on the variants follows longer orbits; it ends once AddRange reports that a range
    // is already present.
    AddFoldedRange(lo1, hi1, depth + 1);
    if (f->hi >= hi) break;
    lo = f->hi + 1;
  }
}

void ClassBuilder::AddClass(const ClassBuilder& other) {
  for (const RuneSpan& s : other) AddRange(s.lo, s.hi);
}

bool ClassBuilder::Contains(Rune r) const {
  return ranges_.find(RuneSpan{r, r}) != ranges_.end();
}

void ClassBuilder::RemoveAbove(Rune r) {
  if (r >= kRuneMax) return;
  if (r < 'z') {
    // The masks must lose the same letters as the ranges: cutting above 'c' keeps only the lowest
    // three bits of lower_.
    if (r < 'a') lower_ = 0;
    else lower_ &= LetterBits('a', r, 'a');
  }
  if (r < 'Z') {
    if (r < 'A') upper_ = 0;
    else upper_ &= LetterBits('A', r, 'A');
  }
  for (;;) {
    // Finds any span reaching past r. One that straddles r is put back cut short, and no longer
    // overlaps this probe, so the loop ends. Cutting 200-300 at 255 takes 101 off the count and
    // adds 56 back.
    auto it = ranges_.find(RuneSpan{r + 1, kRuneMax});
    if (it == ranges_.end()) break;
    RuneSpan s = *it;
    ranges_.erase(it);
    rune_count_ -= s.hi - s.lo + 1;
    if (s.lo <= r) {
      ranges_.insert(RuneSpan{s.lo, r});
      rune_count_ += r - s.lo + 1;
    }
  }
}

void ClassBuilder::Negate() {
  std::vector<RuneSpan> gaps;
  Rune next = 0;
  for (const RuneSpan& s : ranges_) {
    // Only a first span starting at 0 leaves no gap before it, because stored spans never touch.
    if (s.lo > next) gaps.push_back(RuneSpan{next, s.lo - 1});
    next = s.hi + 1;
  }
  if (next <= kRuneMax) gaps.push_back(RuneSpan{next, kRuneMax});
  ranges_.clear();
  ranges_.insert(gaps.begin(), gaps.end());
  // Masking keeps the six unused high bits zero.
  upper_ = ~upper_ & kLetterBits;
  lower_ = ~lower_ & kLetterBits;
  rune_count_ = kRuneMax + 1 - rune_count_;
}

RuneClass* ClassBuilder::BuildRuneClass() const {
  RuneClass* rc = RuneClass::New(range_count());
  RuneSpan* out = rc->spans();
  for (const RuneSpan& s : ranges_) *out++ = s;
  rc->rune_count_ = rune_count_;
  rc->folds_ascii_ = FoldsAscii();
  return rc;
}

RuneClass* RuneClass::New(int nranges) {
  // Header and spans share one allocation. The spans are left unset, so the caller must fill all
  // nranges of them, in ascending order, for Contains to work.
  void* mem = ::operator new(sizeof(RuneClass) + nranges * sizeof(RuneSpan));
  RuneClass* rc = new (mem) RuneClass();
  rc->nranges_ = nranges;
  return rc;
}

void RuneClass::Delete() {
  this->~RuneClass();
  ::operator delete(static_cast<void*>(this));
}

bool RuneClass::Contains(Rune r) const {
  const RuneSpan* lo = spans();
  int n = nranges_;
  while (n > 0) {
    int m = n / 2;
    if (r < lo[m].lo) {
      n = m;
    } else if (r > lo[m].hi) {
      lo += m + 1;
      // Drops the middle span and those below it; the window is always the n spans starting at lo.
      n -= m + 1;
    } else {
      return true;
    }
  }
  return false;
}

RuneClass* RuneClass::Negated() const {
  std::vector<RuneSpan> gaps;
  Rune next = 0;
  for (const RuneSpan& s : *this) {
    if (s.lo > next) gaps.push_back(RuneSpan{next, s.lo - 1});
    next = s.hi + 1;
  }
  if (next <= kRuneMax) gaps.push_back(RuneSpan{next, kRuneMax});
  RuneClass* rc = New(static_cast<int>(gaps.size()));
  std::copy(gaps.begin(), gaps.end(), rc->spans());
  rc->rune_count_ = kRuneMax + 1 - rune_count_;
  // Both cases are absent or present alike exactly when they were before.
  rc->folds_ascii_ = folds_ascii_;
  return rc;
}

void AddGroup(ClassBuilder* cb, const RuneGroup* g, int sign, ParseFlagSet flags) {
  if (sign > 0) {
    for (int i = 0; i < g->n16; i++) cb->AddRangeWithFlags(g->r16[i].lo, g->r16[i].hi, flags);
    for (int i = 0; i < g->n32; i++) cb->AddRangeWithFlags(g->r32[i].lo, g->r32[i].hi, flags);
    return;
  }
  if (flags & kIgnoreCase) {
    // Negating after folding keeps every case variant of the group out.
    ClassBuilder scratch;
    for (int i = 0; i < g->n16; i++) scratch.AddFoldedRange(g->r16[i].lo, g->r16[i].hi, 0);
    for (int i = 0; i < g->n32; i++) scratch.AddFoldedRange(g->r32[i].lo, g->r32[i].hi, 0);
    // Putting the newline into the scratch set makes the negation leave it out.
    if (CutsNewline(flags)) scratch.AddRange('\n', '\n');
    scratch.Negate();
    cb->AddClass(scratch);
    return;
  }
  Rune next = 0;
  auto gap_to = [&](Rune lo, Rune hi) {
    // Relies on the group's ranges ascending, with the r32 ones after the r16 ones. Negating 48-57
    // adds 0-47 and 58 up to kRuneMax, and the flags may still cut the newline out of the first.
    if (lo > next) cb->AddRangeWithFlags(next, lo - 1, flags);
    next = hi + 1;
  };
  for (int i = 0; i < g->n16; i++) gap_to(g->r16[i].lo, g->r16[i].hi);
  for (int i = 0; i < g->n32; i++) gap_to(g->r32[i].lo, g->r32[i].hi);
  if (next <= kRuneMax) cb->AddRangeWithFlags(next, kRuneMax, flags);
}

}  // namespace pattr
