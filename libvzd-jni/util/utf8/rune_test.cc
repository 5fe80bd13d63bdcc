#include "util/utf8/rune.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(DecodeRuneTest, ValidInvalidAndOverlongForms) {
  const struct {
    std::string bytes;
    Rune rune;
    int used;
  } kCases[] = {
      {"A", 'A', 1},
      {std::string("\0", 1), 0, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xC0\x80", kRuneError, 1},  // overlong NUL
      {"\xC1\xBF", kRuneError, 1},  // overlong
      {"\xE0\x80\x80", kRuneError, 1},
      {"\xE0\x9F\xBF", kRuneError, 1},  // overlong U+07FF
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xED\xA0\x80", 0xD800, 3},  // surrogates are accepted
      {"\xEF\xBF\xBD", 0xFFFD, 3},
      {"\xF0\x8F\xBF\xBF", kRuneError, 1},  // overlong U+FFFF
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xF4\x90\x80\x80", kRuneError, 1},  // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", kRuneError, 1},
      {"\x80", kRuneError, 1},
      {"\xBF", kRuneError, 1},
      {"\xE4\x41", kRuneError, 1},
      {"\xF0\x90\x41", kRuneError, 1},
  };
  for (const auto& c : kCases) {
    Rune r = -2;
    std::string padded = c.bytes + std::string(4, '\0');
    EXPECT_EQ(c.used, DecodeRune(&r, padded.data())) << c.bytes;
    EXPECT_EQ(c.rune, r) << c.bytes;
  }
}

TEST(DecodeRuneTest, BoundedAndChecked) {
  const struct {
    std::string bytes;
    int n;
    Rune rune;
    int used;
    bool ok;
  } kCases[] = {
      {"\xE4", 1, kRuneError, 0, false},
      {"\xE4\xB8", 2, kRuneError, 0, false},
      {"\xE4\xB8\xAD", 3, 0x4E2D, 3, true},
      {"\xF0\x90\x80", 3, kRuneError, 0, false},
      {"\xC2", 1, kRuneError, 0, false},
      {"\x80", 1, kRuneError, 0, false},
      {"A", 0, kRuneError, 0, false},
      {"A", -3, kRuneError, 0, false},
      {"A", 1, 'A', 1, true},
      {"\xC0\x80", 2, kRuneError, 1, false},
      {"\xEF\xBF\xBD", 3, 0xFFFD, 3, true},  // a real encoded U+FFFD
  };
  for (const auto& c : kCases) {
    Rune r = -2;
    int len = -1;
    EXPECT_EQ(c.ok, DecodeRuneChecked(c.bytes.data(), c.n, &r, &len)) << c.bytes;
    EXPECT_EQ(c.used, len) << c.bytes;
    EXPECT_EQ(c.rune, r) << c.bytes;
  }
}

TEST(EncodeRuneTest, Forms) {
  const struct {
    Rune rune;
    std::string bytes;
  } kCases[] = {
      {0, std::string("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD800, "\xED\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
      {-1, "\xEF\xBF\xBD"},
  };
  for (const auto& c : kCases) {
    char buf[kUtfMax];
    int n = EncodeRune(buf, c.rune);
    EXPECT_EQ(c.bytes, std::string(buf, static_cast<size_t>(n))) << c.rune;
  }
  // Every valid rune reads back.
  for (Rune r = 0; r <= kRuneMax; r += 7) {
    char buf[kUtfMax + 1] = {};
    int n = EncodeRune(buf, r);
    Rune back;
    ASSERT_EQ(n, DecodeRune(&back, buf));
    ASSERT_EQ(r, back);
  }
}

TEST(IsFullRuneTest, ByLeadByte) {
  const struct {
    std::string bytes;
    int n;
    bool full;
  } kCases[] = {
      {"A", 0, false},        {"A", 1, true},           {"\xC3", 1, false},
      {"\xC3\xA9", 2, true},  {"\xE4\xB8", 2, false},   {"\xE4\xB8\xAD", 3, true},
      {"\xF0\x90\x80", 3, false}, {"\xF0\x90\x80\x80", 4, true}, {"\x80\x80", 2, true},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.full, IsFullRune(c.bytes.data(), c.n)) << c.bytes;
}

TEST(CountRunesBoundedTest, StopsAtZeroAndIncompleteEnd) {
  EXPECT_EQ(3, CountRunesBounded("a\xC3\xA9z", 4));
  EXPECT_EQ(1, CountRunesBounded("a\0bc", 4));
  EXPECT_EQ(1, CountRunesBounded("a\xE4\xB8", 3));
  // C0 decodes as one bad byte; the lone trailing 80 is an incomplete end.
  EXPECT_EQ(2, CountRunesBounded("a\xC0\x80", 3));
  EXPECT_EQ(0, CountRunesBounded("abc", 0));
}

}  // namespace
