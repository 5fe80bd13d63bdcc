/*
 * Checks the byte view's construction, slicing, ordering, searching and copying, along with the
 * ASCII helpers, against literal expected values. The search cases sit in one table whose calls
 * run while the table is built, and a loop then compares each result with its expected offset.
 */
#include "ovra/strings/stringpiece.h"

#include <sstream>

#include "gtest/gtest.h"
#include "ovra/strings/ascii_ctype.h"

namespace {

constexpr auto npos = StringPiece::npos;

TEST(StringPieceTest, Basics) {
  StringPiece empty;
  EXPECT_EQ(nullptr, empty.data());
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ("", empty.ToString());
  EXPECT_EQ(~uint64_t{0}, npos);
  StringPiece s("hello");
  EXPECT_EQ(5u, s.size());
  EXPECT_EQ("ell", s.substr(1, 3).ToString());
  EXPECT_EQ("", s.substr(9).ToString());
  EXPECT_TRUE(s.starts_with("he"));
  EXPECT_TRUE(s.ends_with("llo"));
  EXPECT_FALSE(s.ends_with("hello!"));
  EXPECT_TRUE(StringPiece("ab") < StringPiece("abc"));
  EXPECT_TRUE(StringPiece("abd") > StringPiece("abc"));
  EXPECT_EQ(StringPiece(), StringPiece(""));
  std::ostringstream out;
  // The explicit length carries the embedded zero byte through; the constructor taking only a
  // pointer would stop at it.
  out << StringPiece("a\0b", 3);
  EXPECT_EQ(std::string("a\0b", 3), out.str());
}

TEST(StringPieceTest, Finds) {
  const StringPiece text("abcabc");
  const struct {
    StringPiece::size_type got, want;
  } kCases[] = {
      {text.find("bc"), 1},
      {text.find("bc", 2), 4},
      {text.find("bd"), npos},
      {text.find("", 3), 3},
      {StringPiece("").find(""), 0},
      {StringPiece().find("", 0), 0},
      {text.find("", 7), npos},
      {text.find("abcabcd"), npos},
      {text.find('c'), 2},
      {text.find('c', 3), 5},
      {text.find('c', 6), npos},
      {text.find('c', 100), npos},
      {text.rfind('a'), 3},
      {text.rfind('a', 2), 0},
      {text.rfind('z'), npos},
      {StringPiece().rfind('a'), npos},
      {text.find_first_of("cb"), 1},
      {text.find_first_of("c"), 2},
      {text.find_first_of("xy"), npos},
      {text.find_first_of(""), npos},
      {StringPiece().find_first_of("ab"), npos},
      {text.find_first_of("ca", 4), 5},
  };
  for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
    // The index names the failing row, since the row itself holds only two numbers.
    EXPECT_EQ(kCases[i].want, kCases[i].got) << "case " << i;
  }
}

TEST(StringPieceTest, FindBytesAndCopy) {
  const char hay[] = "xxabxab";
  EXPECT_EQ(hay + 2, FindBytes(hay, 7, "ab", 2));
  EXPECT_EQ(hay, FindBytes(hay, 7, "q", 0));
  EXPECT_EQ(nullptr, FindBytes(hay, 1, "ab", 2));
  EXPECT_EQ(nullptr, FindBytes(hay, 7, "abc", 3));
  // A match may not run past the haystack's length.
  EXPECT_EQ(nullptr, FindBytes(hay, 5, "bxa", 3));
  // The match covers offsets 3 to 5, so a length of 6 is the smallest that admits it.
  EXPECT_EQ(hay + 3, FindBytes(hay, 6, "bxa", 3));
  char buf[8] = {};
  // Eight bytes are asked for, but only three remain after position 2.
  EXPECT_EQ(3u, StringPiece("hello").copy(buf, 8, 2));
  EXPECT_EQ(std::string("llo"), std::string(buf, 3));
  EXPECT_EQ(0u, StringPiece("hello").copy(buf, 8, 5));
}

TEST(StringPieceTest, CaseAndAscii) {
  EXPECT_EQ(0, CaseInsensitiveCompare("HeLLo", "hello", 5));
  EXPECT_LT(CaseInsensitiveCompare("abc", "ABD", 3), 0);
  // The strings differ at their third byte, which a count of 2 leaves out.
  EXPECT_EQ(0, CaseInsensitiveCompare("abX", "ABy", 2));
  EXPECT_TRUE(IsAscii("plain \x7f"));
  EXPECT_FALSE(IsAscii("caf\xc3\xa9"));
  EXPECT_EQ('a', ascii_tolower('A'));
  // A byte above 0x7f is no ASCII letter and comes back unchanged.
  EXPECT_EQ('\xc4', ascii_tolower('\xc4'));
  // Letters continue after the ten decimal digits, so z is 10 + 25; a byte that is no digit gives
  // 36.
  EXPECT_EQ(35, ascii_digit_value('z'));
  EXPECT_EQ(36, ascii_digit_value('!'));
  EXPECT_TRUE(ascii_isspace('\v'));
  EXPECT_FALSE(ascii_isspace('\0'));
}

}  // namespace
