// Built-in tables of the pattern library: case-folding orbits and the named
// rune groups (POSIX, Perl and Unicode). The data is generated from the
// Unicode 8.0.0 files by tools/unicode_pattr/make_unicode_tables.mjs.
#ifndef PATTR_UNICODE_TABLES_H_
#define PATTR_UNICODE_TABLES_H_

#include <cstddef>
#include <cstdint>

#include "util/utf8/rune.h"

namespace pattr {

// One run of the fold table: every rune in [lo, hi] leads to the next member
// of its case orbit by adding delta, except for the two pairing values.
struct FoldRange {
  int32_t lo;
  int32_t hi;
  int32_t delta;
};
constexpr int32_t kEvenOdd = 1;   // even rune -> next, odd -> previous
constexpr int32_t kOddEven = -1;  // odd rune -> next, even -> previous

struct RuneRange16 {
  uint16_t lo;
  uint16_t hi;
};
struct RuneRange32 {
  int32_t lo;
  int32_t hi;
};

struct RuneGroup {
  const char* name;
  int sign;  // +1 the group, -1 its negation
  const RuneRange16* r16;
  int n16;
  const RuneRange32* r32;
  int n32;
};

extern const FoldRange kFoldRanges[];
extern const int kFoldRangeCount;

extern const RuneGroup kPosixGroups[];
extern const int kPosixGroupCount;
extern const RuneGroup kPerlGroups[];
extern const int kPerlGroupCount;
extern const RuneGroup kUnicodeGroups[];
extern const int kUnicodeGroupCount;
extern const int kUnicodeRange16Count;
extern const int kUnicodeRange32Count;
extern const RuneGroup kAnyGroup;

// The fold entry containing r, else the first entry above r, else null.
const FoldRange* LookupFold(Rune r);
// r moved one step along its orbit by the entry that contains it.
Rune ApplyFold(const FoldRange* f, Rune r);
// The next member of r's orbit; r itself when r has no other case forms.
Rune NextInOrbit(Rune r);

// Finds a group by exact name (same length and bytes); null when absent.
const RuneGroup* FindGroup(const RuneGroup* table, int count, const char* name,
                           size_t len);

}  // namespace pattr

#endif  // PATTR_UNICODE_TABLES_H_
