/*
 * Looks up the generated tables: a binary search finds a rune's fold entry, from which one step
 * along its case orbit is computed, and a linear scan finds groups by name.
 */
#include "pattr/unicode_tables.h"

#include <cstring>

namespace pattr {

const FoldRange* LookupFold(Rune r) {
  const FoldRange* f = kFoldRanges;
  int n = kFoldRangeCount;
  while (n > 0) {
    int m = n / 2;
    // The search relies on entries being ascending and disjoint.
    if (f[m].lo <= r && r <= f[m].hi) return &f[m];
    if (r < f[m].lo) {
      n = m;
    } else {
      f += m + 1;
      n -= m + 1;
    }
  }
  // f is the first entry above r (or the end of the table).
  if (f < kFoldRanges + kFoldRangeCount) return f;
  return nullptr;
}

Rune ApplyFold(const FoldRange* f, Rune r) {
  switch (f->delta) {
    case kEvenOdd:
      // Under kEvenOdd, 0x100 gives 0x101 and 0x101 gives 0x100.
      return (r % 2 == 0) ? r + 1 : r - 1;
    case kOddEven:
      return (r % 2 == 1) ? r + 1 : r - 1;
    default:
      return r + f->delta;
  }
}

Rune NextInOrbit(Rune r) {
  const FoldRange* f = LookupFold(r);
  // LookupFold may return an entry above r, which does not apply to it.
  if (f == nullptr || r < f->lo) return r;
  return ApplyFold(f, r);
}

const RuneGroup* FindGroup(const RuneGroup* table, int count, const char* name,
                           size_t len) {
  for (int i = 0; i < count; i++) {
    const RuneGroup& g = table[i];
    if (std::strlen(g.name) == len && std::memcmp(g.name, name, len) == 0) return &g;
  }
  return nullptr;
}

}  // namespace pattr
