// What compiled programs accept, checked with a reference simulation.
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "pattr/program.h"
#include "pattr/regexp.h"
#include "pattr/tests/program_runner.h"

namespace pattr {
namespace {

using testing::AcceptsWhole;

// Owns one reference on the parsed tree, given back in the destructor, and both compiled programs.
// The destructor suppresses the implicit move and the unique_ptr members rule out copying, so
// Build returns it through a pointer and the reference is released once.
struct Programs {
  Regexp* re = nullptr;
  std::unique_ptr<Program> fwd;
  std::unique_ptr<Program> rev;
  ~Programs() {
    if (re != nullptr) re->Release();
  }
};

// Uses EXPECT because ASSERT can only return from a void function. After a parse failure both
// programs stay null, so a caller has to check before dereferencing them.
std::unique_ptr<Programs> Build(const std::string& pattern, ParseFlagSet flags = kPerlFlags) {
  auto p = std::make_unique<Programs>();
  ParseStatus status;
  p->re = Regexp::Parse(pattern, flags, &status);
  EXPECT_NE(p->re, nullptr) << pattern << ": " << status.Text();
  if (p->re == nullptr) return p;
  p->fwd.reset(CompileForward(p->re, 1 << 22));
  p->rev.reset(CompileReverse(p->re, 1 << 21));
  EXPECT_NE(p->fwd, nullptr) << pattern;
  EXPECT_NE(p->rev, nullptr) << pattern;
  return p;
}

// The length comes from EncodeRune since buf has no terminator, so rune 0 becomes a one-byte text
// and not an empty one.
std::string Utf8(Rune r) {
  char buf[kUtfMax];
  return std::string(buf, EncodeRune(buf, r));
}

// Both programs agree with the expected answer.
void ExpectWhole(const Programs& p, const std::string& text, bool want) {
  // AcceptsWhole reverses the text itself for a reversed program, so both calls take it in reading
  // order.
  EXPECT_EQ(AcceptsWhole(*p.fwd, text), want) << "forward, text " << text;
  EXPECT_EQ(AcceptsWhole(*p.rev, text), want) << "reverse, text " << text;
}

// k, K and U+212A form one case orbit, so starting from k or from the sign must reach the others.
// U+212B differs from the Kelvin sign only in its last byte, which catches a byte range that is
// one too wide.
TEST(SemanticsTest, KelvinSignUnderCaseFolding) {
  auto k = Build("(?i)k");
  ExpectWhole(*k, "k", true);
  ExpectWhole(*k, "K", true);
  ExpectWhole(*k, "\xe2\x84\xaa", true);  // U+212A KELVIN SIGN
  ExpectWhole(*k, "\xe2\x84\xab", false);
  ExpectWhole(*k, "j", false);
  auto kelvin = Build("(?i)\xe2\x84\xaa");
  ExpectWhole(*kelvin, "k", true);
  ExpectWhole(*kelvin, "K", true);
  auto s = Build("(?i)s");
  ExpectWhole(*s, "\xc5\xbf", true);  // U+017F LATIN SMALL LETTER LONG S
  ExpectWhole(*s, "S", true);
  auto word = Build("(?i)kiss");
  ExpectWhole(*word, "\xe2\x84\xaaI\xc5\xbfS", true);
  ExpectWhole(*word, "KISs", true);
  ExpectWhole(*word, "kis", false);
  auto plain = Build("k");
  ExpectWhole(*plain, "K", false);
  ExpectWhole(*plain, "\xe2\x84\xaa", false);
  // Latin-1 has no Kelvin sign: only the two letters remain.
  auto latin1 = Build("(?i)k", kPerlFlags | kLatin1);
  ExpectWhole(*latin1, "K", true);
  // Read as Latin-1 these are three characters, which a one-character pattern cannot cover.
  ExpectWhole(*latin1, "\xe2\x84\xaa", false);
}

TEST(SemanticsTest, PatternsAcceptWhatTheyMean) {
  struct {
    const char* pattern;
    // Slots left unfilled here and in no are null pointers, which the loops skip, while "" is a
    // real empty text to test.
    const char* yes[4];
    const char* no[4];
  } cases[] = {
      {"a{2,5}", {"aa", "aaa", "aaaaa"}, {"a", "aaaaaa", ""}},
      {"(a|ab)(c|bcd)(d*)", {"abcd", "ac", "abbcd"}, {"ab", "abd"}},
      {"x*y", {"y", "xxy"}, {"x", "yx"}},
      {"abc|abd", {"abc", "abd"}, {"ab", "abe"}},
      {"\\bfoo\\b", {"foo"}, {"fooo"}},
      {"a\\Bb", {"ab"}, {"a b"}},
      {"(?m)a$\\n^b", {"a\nb"}, {"ab"}},
      {"^a$", {"a"}, {"a\n"}},
      {"\\Aa\\z", {"a"}, {"aa"}},
      {"[^\\n]*", {"", "abc"}, {"a\nb"}},
      {"(?s).", {"\n", "\xe4\xb8\xad", "\xf0\x9f\x98\x80"}, {"", "ab", "\xe4\xb8"}},
      {"\\C\\C", {"\xc3\xa9", "ab"}, {"a"}},
      {"a*?b+?", {"b", "aabb"}, {"a"}},
      {"[^\\x00-\\x{10FFFF}]", {}, {"", "a"}},
      {"(?:)", {""}, {"a"}},
      {"\\p{Greek}+", {"\xce\xb1\xce\xb2"}, {"ab"}},
      {"(?i)\xc3\xa9t\xc3\xa9", {"\xc3\x89T\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, {"ete"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto p = Build(c.pattern);
    ASSERT_NE(p->fwd, nullptr);
    for (const char* y : c.yes) {
      if (y != nullptr) ExpectWhole(*p, y, true);
    }
    for (const char* n : c.no) {
      if (n != nullptr) ExpectWhole(*p, n, false);
    }
  }
}

// Every class compiles to byte sequences accepting exactly its runes.
TEST(SemanticsTest, ClassesMatchExactlyTheirRunes) {
  const char* classes[] = {"\\p{Greek}", "[^a-z]",  "\\pL",        "[\\x{7f}-\\x{800}]",
                           "\\p{Han}",   "(?i)[k-s]", "[\\x{fffe}-\\x{10010}]", "\\PN"};
  for (const char* pattern : classes) {
    SCOPED_TRACE(pattern);
    auto p = Build(pattern);
    ASSERT_NE(p->fwd, nullptr);
    // The parsed class is the yardstick, so this test checks the compiler and not how the parser
    // read the pattern.
    RuneClass* rc = p->re->rune_class();
    ASSERT_NE(rc, nullptr);
    auto check = [&](Rune r) {
      // Probing one step beyond a span can give -1 or kRuneMax + 1, which are not runes.
      if (r < 0 || r > kRuneMax) return;
      std::string s = Utf8(r);
      bool want = rc->Contains(r);
      ASSERT_EQ(AcceptsWhole(*p->fwd, s), want) << std::hex << r;
      ASSERT_EQ(AcceptsWhole(*p->rev, s), want) << std::hex << r;
    };
    for (Rune r = 0; r < 0x200; r++) check(r);
    // 1009 shares no factor with 64, so the samples vary in their last UTF-8 byte.
    for (Rune r = 0x200; r <= kRuneMax; r += 1009) check(r);
    // Both ends of a span are tried with their neighbours: 0x7F to 0x800 gives 0x7E to 0x80 and
    // 0x7FF to 0x801, where the encoded length changes.
    for (const RuneSpan& s : *rc) {
      for (Rune d = -1; d <= 1; d++) {
        check(s.lo + d);
        check(s.hi + d);
      }
    }
  }
}

TEST(SemanticsTest, Latin1ClassesMatchBytes) {
  auto p = Build("[a-z\\xe0-\\xfe]+", kPerlFlags | kLatin1);
  for (int c = 0; c < 256; c++) {
    bool want = ('a' <= c && c <= 'z') || (0xE0 <= c && c <= 0xFE);
    // The explicit length 1 keeps byte 0 as a text of one character.
    ExpectWhole(*p, std::string(1, static_cast<char>(c)), want);
  }
  auto any = Build("(?s).", kPerlFlags | kLatin1);
  for (int c = 0; c < 256; c++) ExpectWhole(*any, std::string(1, static_cast<char>(c)), true);
}

}  // namespace
}  // namespace pattr
