/*
 * Checks the lowercase mapping, the table search, the UTF-8 validity scan, the in-place repair,
 * and the text class built around them. Most tests walk a table of inputs and expected results,
 * while two sweep a whole domain: every rune up to the maximum, and every byte value at each
 * position of a 16-byte text. The text class tests follow ownership from view to copy to move.
 */
#include "util/utf8/unilib.h"

#include <string>

#include "gtest/gtest.h"
#include "util/utf8/unicodetext.h"

namespace {

TEST(ToLowerRuneTest, Examples) {
  const struct {
    Rune in, out;
  } kCases[] = {
      {'A', 'a'},        {'Z', 'z'},         {'a', 'a'},        {'@', '@'},
      {0x00C0, 0x00E0},  {0x00D7, 0x00D7},   {0x0100, 0x0101},  {0x0101, 0x0101},
      {0x012E, 0x012F},  {0x0130, 0x0069},   {0x0178, 0x00FF},  {0x1F59, 0x1F51},
      {0x1F5A, 0x1F5A},  {0x1F5F, 0x1F57},   {0x2126, 0x03C9},  {0x212A, 'k'},
      {0xA7AA, 0x0266},  {0x10400, 0x10428}, {0x10427, 0x1044F}, {0x10428, 0x10428},
      {0x1E9E, 0x00DF},  {0x01C5, 0x01C6},   {0x01C4, 0x01C6},  {0x24B6, 0x24D0},
      {0xFF21, 0xFF41},  {0x10C7, 0x2D27},   {0x03F4, 0x03B8},  {-1, -1},
      {0x110000, 0x110000},
      // Added after Unicode 6.3: not mapped.
      {0x037F, 0x037F},  {0xA7AB, 0xA7AB},   {0x13A0, 0x13A0},  {0x1C90, 0x1C90},
      {0xA7B0, 0xA7B0},
  };
  // The failing rune is printed in hex to match the table above.
  for (const auto& c : kCases) EXPECT_EQ(c.out, ToLowerRune(c.in)) << std::hex << c.in;
}

TEST(ToLowerRuneTest, TableCounts) {
  const LowercaseTableCounts counts = GetLowercaseTableCounts();
  // These totals pin the generated tables, so a change of the included data shows up here even if
  // the examples still pass.
  EXPECT_EQ(38, counts.ranges);
  EXPECT_EQ(32, counts.alternating);
  EXPECT_EQ(87, counts.singles);
  EXPECT_EQ(1043, counts.mapped);
  int changed = 0;
  // The sweep counts the runes that really change, which ties the recorded mapped total to what
  // the lookups do. An entry shadowed by an earlier table would make the two differ.
  for (Rune r = 0; r <= kRuneMax; ++r) {
    const Rune lower = ToLowerRune(r);
    if (lower != r) {
      ++changed;
      ASSERT_EQ(lower, ToLowerRune(lower)) << std::hex << r;  // lowercase is a fixed point
    }
  }
  EXPECT_EQ(counts.mapped, changed);
}

TEST(FindRangeEntryTest, LastRecordNotAbove) {
  // Three records of two values each: results are pointers to a record's first value, so table + 2
  // is the record that starts at 20.
  const int32_t table[] = {10, 1, 20, 2, 30, 3};
  EXPECT_EQ(nullptr, FindRangeEntry(9, table, 3, 2));
  EXPECT_EQ(table, FindRangeEntry(10, table, 3, 2));
  EXPECT_EQ(table + 2, FindRangeEntry(29, table, 3, 2));
  EXPECT_EQ(table + 4, FindRangeEntry(1000, table, 3, 2));
  // With no records the search loop never runs and the result is null.
  EXPECT_EQ(nullptr, FindRangeEntry(5, table, 0, 2));
}

TEST(InterchangeValidTest, Characters) {
  // span is the length of the valid prefix, so 0 means that the first character is already
  // refused. Neighbouring cases sit on both sides of each limit, such as U+FDCF and U+FDD0.
  const struct {
    std::string bytes;
    size_t span;
  } kCases[] = {
      {"plain ascii text, long enough for the fast path", 47},
      {"tab\tnl\ncr\rff\f", 13},
      {std::string("a\0b", 3), 1},
      {"a\x0b", 1},                     // U+000B
      {"ab\x7f", 2},                    // DEL
      {"\xc2\x80", 0},                  // C1 control
      {"\xc2\x9f", 0},
      {"\xc2\xa0", 2},                  // U+00A0
      {"\xc0\x80", 0},                  // overlong
      {"\xe0\x9f\xbf", 0},              // overlong
      {"\xed\x9f\xbf", 3},              // U+D7FF
      {"\xed\xa0\x80", 0},              // surrogate
      {"\xee\x80\x80", 3},              // U+E000
      {"\xef\xb7\x8f", 3},              // U+FDCF
      {"\xef\xb7\x90", 0},              // U+FDD0
      {"\xef\xb7\xaf", 0},              // U+FDEF
      {"\xef\xb7\xb0", 3},              // U+FDF0
      {"\xef\xbf\xbd", 3},              // U+FFFD
      {"\xef\xbf\xbe", 0},              // U+FFFE
      {"\xef\xbf\xbf", 0},              // U+FFFF
      {"\xf0\x90\x80\x80", 4},          // U+10000
      {"\xf0\x9f\xbf\xbe", 0},          // U+1FFFE
      {"\xf4\x8f\xbf\xbd", 4},          // U+10FFFD
      {"\xf4\x8f\xbf\xbf", 0},          // U+10FFFF
      {"\xf4\x90\x80\x80", 0},          // above U+10FFFF
      {"ok\xe4\xb8", 2},                // truncated
      {"ok\x80", 2},                    // stray continuation
      {"\xe4\xb8\xad\xe6\x96\x87!", 7},
      {"12345678\x01", 8},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.span, SpanInterchangeValidUtf8(c.bytes.data(), c.bytes.size()))
        << testing::PrintToString(c.bytes);
    // The whole text is valid exactly when the prefix reaches its end.
    EXPECT_EQ(c.span == c.bytes.size(), IsInterchangeValidUtf8(c.bytes.data(), c.bytes.size()));
  }
}

// Every byte value at every position of the 8-byte fast path.
TEST(InterchangeValidTest, EverySingleByteAtEveryPosition) {
  for (int b = 0; b < 256; ++b) {
    // The rule is written out again instead of using the lookup table, so that an error in the
    // table can't hide.
    const bool valid = (b >= 0x20 && b <= 0x7E) || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D;
    for (size_t pos = 0; pos < 16; ++pos) {
      // Sixteen bytes make two full words, so the odd byte falls in each lane of the first and of
      // the second.
      std::string text(16, 'x');
      text[pos] = static_cast<char>(b);
      // Bytes from 0x80 up are refused as well: a lead byte is followed by x or by the end, and so
      // never forms a character. The span then stops right at pos.
      ASSERT_EQ(valid ? 16 : pos, SpanInterchangeValidUtf8(text.data(), text.size()))
          << "byte " << b << " at " << pos;
    }
  }
}

TEST(ReplaceInvalidTest, OneSpacePerCharacterOrByte) {
  // The first literal is split before B because B is a hex digit and would otherwise be read as
  // part of the escape. C2 85 decodes as one control character and leaves one space, while the
  // overlong C0 80 doesn't decode and leaves two.
  const struct {
    std::string in, out;
  } kCases[] = {
      {"A\xc2\x85" "B", "A B"},
      {"\xc0\x80", "  "},
      {"x\xed\xa0\x80y", "x y"},       // surrogate: one character
      {"\x01\x02ok", "  ok"},
      {"ok\xe4\xb8", "ok  "},          // truncated: each byte
      {"\xef\xbf\xbe\xe4\xb8\xad", " \xe4\xb8\xad"},
      {"valid", "valid"},
  };
  for (const auto& c : kCases) {
    std::string buf = c.in;
    // The repair never makes the text longer, so cutting the string to the returned length is
    // enough.
    buf.resize(ReplaceInvalidUtf8WithSpaces(&buf[0], buf.size()));
    EXPECT_EQ(c.out, buf) << testing::PrintToString(c.in);
  }
}

TEST(UnicodeTextTest, ViewsValidTextAndRepairsInvalid) {
  const std::string valid = "na\xc3\xafve";
  UnicodeText t;
  t.SetUtf8View(valid.data(), static_cast<int>(valid.size()));
  EXPECT_FALSE(t.owns_data());
  // The same address proves that nothing was copied.
  EXPECT_EQ(valid.data(), t.utf8_data());
  // Six bytes hold five characters, since the accented letter takes two.
  EXPECT_EQ(5, t.size());
  const std::string invalid = "a\xff" "b";
  t.SetUtf8View(invalid.data(), static_cast<int>(invalid.size()));
  EXPECT_TRUE(t.owns_data());
  EXPECT_EQ("a b", t.ToUTF8String());
}

TEST(UnicodeTextTest, AppendRuneAndIterate) {
  UnicodeText t;
  // Five of the eight runes are not interchange-valid, and each of them must leave one space.
  for (Rune r : {Rune{'x'}, Rune{0xFFFE}, Rune{0x0B}, Rune{0x4E2D}, Rune{0xD800}, Rune{0x10000},
                 Rune{0x110000}, Rune{-5}}) {
    t.AppendRune(r);
  }
  EXPECT_EQ("x  \xe4\xb8\xad \xf0\x90\x80\x80  ", t.ToUTF8String());
  std::u32string runes;
  for (Rune r : t) runes.push_back(static_cast<char32_t>(r));
  EXPECT_EQ(U"x  \u4e2d \U00010000  ", runes);
  // Three steps back from the end pass the two trailing spaces and reach U+10000; two more pass a
  // space and reach U+4E2D.
  auto it = t.end();
  --it;
  --it;
  --it;
  EXPECT_EQ(0x10000, *it);
  --it;
  --it;
  EXPECT_EQ(0x4E2D, *it);
}

TEST(UnicodeTextTest, CopiesOwnTheirBytes) {
  std::string source = "abc";
  UnicodeText view;
  view.SetUtf8View(source.data(), 3);
  // Copying a view gives the copy bytes of its own, so the change to source below must not reach
  // it.
  UnicodeText copy = view;
  EXPECT_TRUE(copy.owns_data());
  source[0] = 'z';
  EXPECT_EQ("abc", copy.ToUTF8String());
  view.AppendUtf8("d\xc2", 2);  // appending makes the view an owned copy first
  EXPECT_TRUE(view.owns_data());
  // The z shows that the view still read source when the append copied it; the cut-off lead byte
  // C2 became the final space.
  EXPECT_EQ("zbcd ", view.ToUTF8String());
  UnicodeText moved = std::move(view);
  EXPECT_EQ("zbcd ", moved.ToUTF8String());
  moved.clear();
  EXPECT_TRUE(moved.empty());
}

}  // namespace
