/*
 * Maps code points to lowercase by binary search in sorted tables, and scans or repairs UTF-8 so
 * that only interchange-valid characters remain. The span scan is the core: the validity test
 * compares its result with the input length, and the in-place repair calls it again after each bad
 * piece. It takes eight printable ASCII bytes at a time and falls back to one character at a time
 * for the rest. The functions keep no state beyond constant tables.
 */
#include "util/utf8/unilib.h"

#include <string.h>

namespace {

#include "util/utf8/lowercase_tables.inc"

// Table deltas are stored with this bias added, and each lookup takes it off again: a stored
// 0x100020 means +0x20, which turns 0x41 into 0x61.
constexpr int32_t kDeltaBias = 0x100000;

// Single bytes that are interchange-valid characters.
struct AsciiValid {
  bool ok[128];
};
constexpr AsciiValid MakeAsciiValid() {
  AsciiValid t{};
  for (int c = 0; c < 128; ++c) t.ok[c] = (c >= 0x20 && c <= 0x7E) || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D;
  return t;
}
constexpr AsciiValid kAsciiValid = MakeAsciiValid();

inline bool IsAsciiValid(unsigned char c) { return c < 0x80 && kAsciiValid.ok[c]; }

inline bool InRange(unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; }

// The length of the interchange-valid multi-byte character at p, or 0.
size_t ValidCharLength(const unsigned char* p, size_t n) {
  const unsigned char b0 = p[0];
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (n < 2 || !InRange(p[1], 0x80, 0xBF)) return 0;
    return (b0 == 0xC2 && p[1] < 0xA0) ? 0 : 2;  // C1 controls U+0080-U+009F
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (n < 3) return 0;
    const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
    const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;  // no surrogates
    if (!InRange(p[1], lo, hi) || !InRange(p[2], 0x80, 0xBF)) return 0;
    // Lead byte 0xEF covers U+F000 to U+FFFF, where the noncharacters of plane 0 lie. EF BF BE
    // gives 0xF000 | 0xFC0 | 0x3E = 0xFFFE and is refused.
    if (b0 == 0xEF) {
      const unsigned cp = 0xF000u | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      if ((cp >= 0xFDD0 && cp <= 0xFDEF) || cp >= 0xFFFE) return 0;
    }
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (n < 4) return 0;
    // The lower bound after F0 refuses overlong forms of characters below U+10000; the upper bound
    // after F4 refuses values above U+10FFFF.
    const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (!InRange(p[1], lo, hi) || !InRange(p[2], 0x80, 0xBF) || !InRange(p[3], 0x80, 0xBF)) return 0;
    // U+xFFFE and U+xFFFF of every plane.
    if ((p[1] & 0x0F) == 0x0F && p[2] == 0xBF && p[3] >= 0xBE) return 0;
    return 4;
  }
  return 0;
}

// Whether all 8 bytes lie in 0x20 to 0x7E (the other valid single bytes take
// the slow path).
inline bool EightPrintableAscii(const unsigned char* p) {
  uint64_t v;
  memcpy(&v, p, sizeof(v));
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  // A borrow can mark a neighbour wrongly, but it starts only at a byte below 0x20, so the test
  // against zero stays right.
  const uint64_t below_space = (v - 0x20 * kOnes) & ~v & kHigh;  // some byte < 0x20
  // Adding 1 takes 0x7F to 0x80. Only 0xFF carries into the next byte, and its own high bit is
  // already caught by the OR.
  const uint64_t above_tilde = ((v + 1 * kOnes) | v) & kHigh;     // some byte >= 0x7F
  return (below_space | above_tilde) == 0;
}

}  // namespace

const int32_t* FindRangeEntry(Rune rune, const int32_t* table, int records, int width) {
  int lo = 0, hi = records;  // the answer lies in [lo - 1, hi)
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (table[mid * width] <= rune) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // lo counts the records that start at or below the rune. With starts 10, 20, 30 and rune 29 it
  // ends at 2, so the record at index 1 is returned.
  return lo == 0 ? nullptr : table + (lo - 1) * width;
}

Rune ToLowerRune(Rune rune) {
  const int32_t* e = FindRangeEntry(rune, kLowercaseRanges, kLowercaseRangeCount, 3);
  if (e != nullptr && rune <= e[1]) return rune + e[2] - kDeltaBias;
  e = FindRangeEntry(rune, kLowercaseAlternating, kLowercaseAlternatingCount, 3);
  if (e != nullptr && rune <= e[1]) {
    // Upper and lower case take turns here: runes at offsets 0, 2, 4 from the start are shifted,
    // those at odd offsets are already lowercase.
    return ((rune - e[0]) & 1) == 0 ? rune + e[2] - kDeltaBias : rune;
  }
  e = FindRangeEntry(rune, kLowercaseSingles, kLowercaseSingleCount, 2);
  if (e != nullptr && rune == e[0]) return rune + e[1] - kDeltaBias;
  return rune;
}

LowercaseTableCounts GetLowercaseTableCounts() {
  return {kLowercaseRangeCount, kLowercaseAlternatingCount, kLowercaseSingleCount,
          kLowercaseMappedCount};
}

size_t SpanInterchangeValidUtf8(const char* bytes, size_t n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  size_t i = 0;
  while (i < n) {
    while (n - i >= 8 && EightPrintableAscii(p + i)) i += 8;
    // The fast loop may have used up the input; without this check p[i] would read past the end.
    if (i == n) break;
    if (p[i] < 0x80) {
      if (!IsAsciiValid(p[i])) return i;
      ++i;
      continue;
    }
    // The remaining length goes along so that a character cut off by the end counts as invalid and
    // is not read beyond it.
    const size_t len = ValidCharLength(p + i, n - i);
    if (len == 0) return i;
    i += len;
  }
  return i;
}

bool IsInterchangeValidUtf8(const char* bytes, size_t n) {
  return SpanInterchangeValidUtf8(bytes, n) == n;
}

size_t ReplaceInvalidUtf8WithSpaces(char* buffer, size_t n) {
  size_t out = 0;
  size_t i = 0;
  while (i < n) {
    const size_t span = SpanInterchangeValidUtf8(buffer + i, n - i);
    // The ranges may overlap, hence memmove. out never passes i, because each bad piece takes at
    // least one byte and leaves one space.
    if (out != i) memmove(buffer + out, buffer + i, span);
    out += span;
    i += span;
    if (i == n) break;
    const int avail = n - i > 4 ? 4 : static_cast<int>(n - i);
    Rune rune;
    int len;
    // A surrogate such as ED A0 80 decodes, so its three bytes become one space; where nothing
    // decodes, the scan moves on by a single byte.
    i += DecodeRuneChecked(buffer + i, avail, &rune, &len) ? static_cast<size_t>(len) : 1;
    buffer[out++] = ' ';
  }
  return out;
}
