/*
 * Checks the tokenizers' character predicates against hand-picked landmarks, total counts and a
 * table of ranges. The landmarks show which kind of character went wrong, while the counts also
 * catch an error at a code point that nobody listed. One test switches the global
 * settings::thai_segmentation off and has to switch it back on, since the setting outlives the
 * test.
 */
#include "flisk/jni/core/tokenizer-impl/char_classes.h"

#include "flisk/jni/core/tokenizer-impl/tokenizer_settings.h"
#include <initializer_list>

#include "gtest/gtest.h"

namespace flisk {
namespace {

TEST(CharClassesTest, WordCharacterLandmarks) {
  const Rune words[] = {
      'a', 'Z', '0', '9', 0x00E9, 0x0301 /* Mn */, 0x0903 /* Mc */, 0x20DD /* Me */,
      0x0660 /* Nd */, 0x2160 /* Nl */, 0x00B2 /* No */, 0x01C5 /* Lt */, 0x02B0 /* Lm */,
      0x05D0, 0x0E01, 0x4E00, 0x9FCC /* Unicode 6.1 */, 0x1D400, 0x20000, 0x2FA1D,
      0xE0100 /* variation selector, Mn */, 0xE01EF,
      // The symbols that count as word characters too.
      '&', '*', '_', 0x200C, 0x200D, 0x309B, 0x309C, 0x30A0, 0xFF06, 0xFF0B, 0xFF3F};
  for (Rune c : words) EXPECT_TRUE(IsWordChar(c)) << std::hex << c;

  // Several entries sit right behind an accepted one: 0xE01F0 follows 0xE01EF, and 0x9FCD follows
  // 0x9FCC. The values -1 and 0x110000 lie outside the code point range and have to be answered
  // with false as well.
  const Rune others[] = {
      0, ' ', '-', '$', '%', '+', '@', '\'', '.', 0x00A0, 0x00B4, 0x2019, 0x3000, 0x3001,
      0xFFFD, 0x1F600, 0x0E3F /* Sc */, 0x0E5A /* Po */,
      0x037F /* assigned only in Unicode 7.0 */, 0x9FCD /* assigned in 8.0 */,
      0x30000, 0x10FFFF, 0xE0001 /* Cf */, 0xE01F0, 0xE0200, -1, 0x110000};
  for (Rune c : others) EXPECT_FALSE(IsWordChar(c)) << std::hex << c;
}

TEST(CharClassesTest, WordCharacterCount) {
  int count = 0;
  for (Rune c = 0; c < 0x30000; ++c) count += IsWordChar(c);
  for (Rune c = 0xE0000; c < 0xE0200; ++c) count += IsWordChar(c);
  // The size of the set as generated from the Unicode 6.3 data: a damaged
  // table shows here.
  EXPECT_EQ(count, 103817);
  // The gap between the two counted ranges is probed at the first code point of each block of
  // 0x100.
  for (Rune c = 0x30000; c < 0xE0000; c += 0x100) EXPECT_FALSE(IsWordChar(c));
}

struct Range {
  Rune first;
  Rune last;
};

// Inclusive ranges, ascending and without overlap. The edge checks compare each entry with its
// neighbours, and the count adds up the lengths, so an overlap would be counted twice.
const Range kCjk[] = {
    {0x1100, 0x11FF},   {0x3005, 0x3007},   {0x3021, 0x302F},   {0x3031, 0x3035},
    {0x3038, 0x303C},   {0x3041, 0x3096},   {0x3099, 0x30FA},   {0x30FC, 0x30FF},
    {0x3105, 0x312D},   {0x3131, 0x318E},   {0x31A0, 0x31BA},   {0x31F0, 0x31FF},
    {0x3400, 0x4DB5},   {0x4E00, 0x9FCC},   {0xA960, 0xA97C},   {0xAC00, 0xD7A3},
    {0xD7B0, 0xD7C6},   {0xD7CB, 0xD7FB},   {0xF900, 0xFA6D},   {0xFA70, 0xFAD9},
    {0xFF66, 0xFFBE},   {0xFFC2, 0xFFC7},   {0xFFCA, 0xFFCF},   {0xFFD2, 0xFFD7},
    {0xFFDA, 0xFFDC},   {0x1B000, 0x1B001}, {0x20000, 0x2A6D6}, {0x2A700, 0x2B734},
    {0x2B740, 0x2B81D}, {0x2F800, 0x2FA1D},
};

TEST(CharClassesTest, CjkRangesAndTheirEdges) {
  for (size_t i = 0; i < sizeof(kCjk) / sizeof(kCjk[0]); ++i) {
    const Range& r = kCjk[i];
    EXPECT_TRUE(IsCjkChar(r.first)) << std::hex << r.first;
    EXPECT_TRUE(IsCjkChar((r.first + r.last) / 2)) << std::hex << r.first;
    EXPECT_TRUE(IsCjkChar(r.last)) << std::hex << r.last;
    // The code point before a range is tested only if the previous range does not reach it. For
    // 0x30FC the previous range ends at 0x30FA, so 0x30FB has to be rejected.
    if (i == 0 || kCjk[i - 1].last + 1 < r.first) {
      EXPECT_FALSE(IsCjkChar(r.first - 1)) << std::hex << r.first;
    }
    if (i + 1 == sizeof(kCjk) / sizeof(kCjk[0]) || r.last + 1 < kCjk[i + 1].first) {
      EXPECT_FALSE(IsCjkChar(r.last + 1)) << std::hex << r.last;
    }
  }
  // Edges and midpoints do not show a hole or a stray character elsewhere, so the whole code space
  // is counted. The first range adds 0x11FF - 0x1100 + 1 = 256.
  int count = 0;
  for (Rune c = 0; c < 0x110000; ++c) count += IsCjkChar(c);
  int expected = 0;
  for (const Range& r : kCjk) expected += r.last - r.first + 1;
  EXPECT_EQ(count, expected);
  EXPECT_FALSE(IsCjkChar('a'));
  EXPECT_FALSE(IsCjkChar(0x30000));
}

TEST(CharClassesTest, ThaiAndSegmentable) {
  EXPECT_FALSE(IsThaiChar(0x0E00));
  EXPECT_TRUE(IsThaiChar(0x0E01));
  EXPECT_TRUE(IsThaiChar(0x0E3A));
  // These four code points are an unassigned gap within the Thai block.
  for (Rune c = 0x0E3B; c <= 0x0E3E; ++c) EXPECT_FALSE(IsThaiChar(c));
  EXPECT_TRUE(IsThaiChar(0x0E3F));
  EXPECT_TRUE(IsThaiChar(0x0E5B));
  EXPECT_FALSE(IsThaiChar(0x0E5C));

  EXPECT_TRUE(IsSegmentable(0x4E00));
  EXPECT_TRUE(IsSegmentable(0x0E01));
  EXPECT_FALSE(IsSegmentable('a'));
  // Switching Thai off must leave CJK segmentable, so both are asked again.
  settings::thai_segmentation = false;
  EXPECT_FALSE(IsSegmentable(0x0E01));
  EXPECT_TRUE(IsSegmentable(0x4E00));
  settings::thai_segmentation = true;
}

TEST(CharClassesTest, WordStartAndAsciiSpace) {
  EXPECT_TRUE(IsWordStart('a'));
  EXPECT_TRUE(IsWordStart(0x3005));
  EXPECT_TRUE(IsWordStart(0x30FC));
  EXPECT_FALSE(IsWordStart('-'));
  EXPECT_FALSE(IsWordStart(0x30000));
  for (Rune c : std::initializer_list<Rune>{' ', '\t', '\n', '\v', '\f', '\r'}) EXPECT_TRUE(IsAsciiSpace(c)) << c;
  // The list type is spelled out because the braces mix int and char, from which the loop could
  // not deduce one element type. The last four values are spaces or line breaks in Unicode but not
  // in ASCII.
  for (Rune c : std::initializer_list<Rune>{0, 'a', 0x00A0, 0x0085, 0x3000, 0x2003}) EXPECT_FALSE(IsAsciiSpace(c)) << c;
}

}  // namespace
}  // namespace flisk
