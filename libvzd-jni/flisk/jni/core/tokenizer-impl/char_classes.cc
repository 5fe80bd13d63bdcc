/*
 * Sorts code points into the classes that the tokenizers and the word breaker share. Word
 * characters are looked up in a two-level bitmap with one index entry per block of 256 code
 * points. The CJK class is a binary search over ranges, and the Thai and space classes are plain
 * comparisons.
 */
#include "flisk/jni/core/tokenizer-impl/char_classes.h"

#include <stddef.h>
#include <stdint.h>

#include "flisk/jni/core/tokenizer-impl/tokenizer_settings.h"

namespace flisk {
namespace {

#include "flisk/jni/core/tokenizer-impl/char_class_tables.inc"

constexpr Rune kMainEnd = 0x30000;
constexpr Rune kTagStart = 0xE0000;
constexpr Rune kTagEnd = 0xE0200;

struct Range {
  Rune first;
  Rune last;
};

// Ascending and without overlap, as the binary search in IsCjkChar needs; both ends of a range are
// inclusive.
constexpr Range kCjkRanges[] = {
    {0x1100, 0x11FF},   {0x3005, 0x3007},   {0x3021, 0x302F},   {0x3031, 0x3035},
    {0x3038, 0x303C},   {0x3041, 0x3096},   {0x3099, 0x30FA},   {0x30FC, 0x30FF},
    {0x3105, 0x312D},   {0x3131, 0x318E},   {0x31A0, 0x31BA},   {0x31F0, 0x31FF},
    {0x3400, 0x4DB5},   {0x4E00, 0x9FCC},   {0xA960, 0xA97C},   {0xAC00, 0xD7A3},
    {0xD7B0, 0xD7C6},   {0xD7CB, 0xD7FB},   {0xF900, 0xFA6D},   {0xFA70, 0xFAD9},
    {0xFF66, 0xFFBE},   {0xFFC2, 0xFFC7},   {0xFFCA, 0xFFCF},   {0xFFD2, 0xFFD7},
    {0xFFDA, 0xFFDC},   {0x1B000, 0x1B001}, {0x20000, 0x2A6D6}, {0x2A700, 0x2B734},
    {0x2B740, 0x2B81D}, {0x2F800, 0x2FA1D},
};

// A page holds 256 bits in 64-bit words: U+0041 is bit 65, so word 1, bit 1.
bool InPage(uint16_t page, Rune c) {
  uint32_t bit = static_cast<uint32_t>(c) & 0xFF;
  return (kWordCharPages[page][bit >> 6] >> (bit & 63)) & 1;
}

}  // namespace

bool IsWordChar(Rune c) {
  // A negative value would pass the next test and index before the table.
  if (c < 0) return false;
  if (c < kMainEnd) return InPage(kWordCharMainIndex[c >> 8], c);
  if (c >= kTagStart && c < kTagEnd) return InPage(kWordCharTagIndex[(c - kTagStart) >> 8], c);
  return false;
}

bool IsCjkChar(Rune c) {
  // These limits repeat the first and last bounds of kCjkRanges, so a range added outside them
  // needs them widened too.
  if (c < 0x1100 || c > 0x2FA1D) return false;
  // Few ranges: a binary search over them.
  size_t lo = 0, hi = sizeof(kCjkRanges) / sizeof(kCjkRanges[0]);
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (c > kCjkRanges[mid].last) {
      lo = mid + 1;
    } else if (c < kCjkRanges[mid].first) {
      hi = mid;
    } else {
      return true;
    }
  }
  return false;
}

bool IsThaiChar(Rune c) {
  return (c >= 0x0E01 && c <= 0x0E3A) || (c >= 0x0E3F && c <= 0x0E5B);
}

bool IsSegmentable(Rune c) {
  return IsCjkChar(c) || (settings::thai_segmentation && IsThaiChar(c));
}

bool IsAsciiSpace(Rune c) {
  return c >= 0 && c < 128 && (c == ' ' || (c >= '\t' && c <= '\r'));
}

}  // namespace flisk
