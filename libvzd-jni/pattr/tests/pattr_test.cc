// The compiled-pattern interface: whole, anywhere, prefix-and-advance and
// find-and-advance matching, typed targets, rewriting, counts and errors.
#include "pattr/pattr.h"

#include <string>
#include <thread>
#include <vector>

#include "alloc/allocation_probe.h"
#include "gtest/gtest.h"
#include "pattr/program.h"

namespace pattr {
namespace {

// Pointer arrays for the typed operations.
struct Targets {
  // Owns the targets, while p holds the addresses of its elements. The vector must not grow or be
  // replaced once p is filled, and a copied Targets would still point into the one it was copied
  // from.
  std::vector<CaptureTarget> t;
  std::vector<const CaptureTarget*> p;
  // Takes one destination pointer per group, in group order, and its type selects how the text is
  // converted. The variables pointed to must outlive the match calls.
  template <typename... A>
  explicit Targets(A... a) : t{CaptureTarget(a)...} {
    // Runs after t is complete, so no later reallocation can move the elements whose addresses are
    // stored.
    for (const CaptureTarget& x : t) p.push_back(&x);
  }
  const CaptureTarget* const* data() const { return p.data(); }
  int n() const { return static_cast<int>(p.size()); }
};

TEST(PattrTest, MatchWholeStoresGroups) {
  PATTR re("a(b)c");
  ASSERT_TRUE(re.ok());
  std::string g;
  Targets t(&g);
  EXPECT_TRUE(PATTR::MatchWhole("abc", re, t.data(), t.n()));
  EXPECT_EQ(g, "b");
  // The extra d makes a whole match impossible, though the next call finds the same pattern inside
  // a longer text.
  EXPECT_FALSE(PATTR::MatchWhole("abcd", re, t.data(), t.n()));
  EXPECT_TRUE(PATTR::MatchAnywhere("xabcd", re, t.data(), t.n()));
}

TEST(PattrTest, MoreTargetsThanGroupsFails) {
  PATTR re("a(b)c");
  std::string g1, g2;
  Targets t(&g1, &g2);
  // The text itself matches, so the false result comes from asking for two groups where the
  // pattern has one.
  EXPECT_FALSE(PATTR::MatchAnywhere("abc", re, t.data(), t.n()));
}

// The group (a)? takes no part in matching x, and each target type treats that differently. An int
// has no digits to read, so the whole call fails; a string is cleared and succeeds; a StringPiece
// gets a null data pointer, which lets a caller tell an absent group from an empty one.
TEST(PattrTest, AbsentGroupTargets) {
  PATTR re("(a)?x");
  int i = 7;
  Targets ti(&i);
  EXPECT_FALSE(PATTR::MatchWhole("x", re, ti.data(), ti.n()));
  std::string s = "old";
  Targets ts(&s);
  EXPECT_TRUE(PATTR::MatchWhole("x", re, ts.data(), ts.n()));
  EXPECT_EQ(s, "");
  StringPiece piece("set");
  Targets tp(&piece);
  EXPECT_TRUE(PATTR::MatchWhole("x", re, tp.data(), tp.n()));
  EXPECT_EQ(piece.data(), nullptr);
}

TEST(PattrTest, NumberTargets) {
  struct Case {
    const char* text;
    bool ok;
    // Checked only when ok is true; rejected rows carry 0 as filler.
    int value;
  };
  // Covers both ends of the int range and the first value past the top. The minimum is written as
  // -2147483647 - 1 because 2147483648 does not fit an int literal. Blanks on either side are
  // refused, and a long run of leading zeros does not count as overflow.
  const Case kDecimal[] = {
      {"42", true, 42},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"+", false, 0},
      {"12x", false, 0},
      {"", false, 0},
      {"0000000000000000000000000000000000000000001", true, 1},
      {"00000x1", false, 0},
  };
  // Captures the entire text, so whether a row succeeds depends on the number conversion and not
  // on the pattern.
  PATTR re("(.*)");
  for (const Case& c : kDecimal) {
    // A value that no row expects, so a match that stored nothing would show up.
    int v = -99;
    Targets t(&v);
    EXPECT_EQ(PATTR::MatchWhole(c.text, re, t.data(), t.n()), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  int h = 0;
  // Base 16 with or without the 0x prefix: 0x1f is 1 * 16 + 15 = 31 and ff is 15 * 16 + 15 = 255.
  CaptureTarget hex = CaptureTarget::Hex(&h);
  const CaptureTarget* hp[] = {&hex};
  EXPECT_TRUE(PATTR::MatchWhole("0x1f", re, hp, 1));
  EXPECT_EQ(h, 31);
  EXPECT_TRUE(PATTR::MatchWhole("ff", re, hp, 1));
  EXPECT_EQ(h, 255);
  double d = 0;
  Targets td(&d);
  // Unlike the int target, a double accepts leading blanks, but trailing ones still fail. 1.5 is
  // exact in binary, so plain equality is enough.
  EXPECT_TRUE(PATTR::MatchWhole("   1.5", re, td.data(), td.n()));
  EXPECT_EQ(d, 1.5);
  EXPECT_FALSE(PATTR::MatchWhole("1.5 ", re, td.data(), td.n()));
  // A null destination only validates.
  CaptureTarget check(static_cast<int*>(nullptr));
  const CaptureTarget* cp[] = {&check};
  EXPECT_TRUE(PATTR::MatchWhole("12", re, cp, 1));
  // The typed null still selects the int conversion, so the x is rejected even though there is
  // nowhere to store a value.
  EXPECT_FALSE(PATTR::MatchWhole("1x", re, cp, 1));
}

TEST(PattrTest, PrefixAndFindAdvance) {
  PATTR re("[a-z]+");
  StringPiece input("abc def");
  // Success moves the input past the matched abc and leaves the blank in place.
  EXPECT_TRUE(PATTR::MatchPrefixAndAdvance(&input, re, nullptr, 0));
  EXPECT_EQ(input.ToString(), " def");
  StringPiece spaced(" abc");
  // The match must begin at the first byte. On failure the input is left where it was, so a caller
  // can try another pattern on it.
  EXPECT_FALSE(PATTR::MatchPrefixAndAdvance(&spaced, re, nullptr, 0));
  EXPECT_EQ(spaced.ToString(), " abc");

  // Finding, unlike prefix matching, skips the separators in front of each word. Each round drops
  // everything up to the end of the match, so the loop ends when no word is left.
  PATTR word("(\\w+)");
  StringPiece text("one, two; three");
  std::vector<std::string> words;
  std::string w;
  Targets t(&w);
  while (PATTR::FindAndAdvance(&text, word, t.data(), t.n())) words.push_back(w);
  EXPECT_EQ(words, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(PattrTest, AnchoredPatternAndRanges) {
  PATTR re("^abc");
  EXPECT_FALSE(PATTR::MatchAnywhere("xabc", re));
  EXPECT_TRUE(PATTR::MatchAnywhere("abcx", re));
  StringPiece g[1];
  // Narrowing the range does not move the start of the text: ^ still means offset 0, so it cannot
  // match at offset 1.
  EXPECT_FALSE(re.MatchSpan("xabc", 1, 4, kUnanchoredMatch, g, 1));
  // A start after the end, or an end past the text as in the next call, is reported as no match.
  EXPECT_FALSE(re.MatchSpan("abc", 2, 1, kUnanchoredMatch, g, 1));
  EXPECT_FALSE(re.MatchSpan("abc", 0, 4, kUnanchoredMatch, g, 1));
  EXPECT_EQ(re.literal_prefix(), "abc");

  PATTR any("b+");
  // The range is half open: offsets 1 to 5 cover bbbc, and the first run found is bbb.
  ASSERT_TRUE(any.MatchSpan("abbbc", 1, 5, kUnanchoredMatch, g, 1));
  EXPECT_EQ(g[0].ToString(), "bbb");
  // The context before the range still counts for \b.
  PATTR wb("\\bb");
  // The b at offset 1 follows an a just outside the range, so there is no word boundary. After a
  // blank, in the next call, there is one.
  EXPECT_FALSE(wb.MatchSpan("ab", 1, 2, kUnanchoredMatch, g, 1));
  EXPECT_TRUE(wb.MatchSpan(" b", 1, 2, kUnanchoredMatch, g, 1));
}

TEST(PattrTest, CaseInsensitivePrefix) {
  PatternOptions o;
  o.match_case = false;
  PATTR re("^HeLLo(.*)", o);
  // The prefix is kept in lower case and a separate flag says to ignore case when comparing it.
  // Captured text keeps the case of the input.
  EXPECT_EQ(re.literal_prefix(), "hello");
  EXPECT_TRUE(re.prefix_ignores_case());
  std::string rest;
  Targets t(&rest);
  EXPECT_TRUE(PATTR::MatchWhole("hELLO world", re, t.data(), t.n()));
  EXPECT_EQ(rest, " world");
  StringPiece g[2];
  // Group 0 has to include the literal prefix, not just the part matched after it.
  ASSERT_TRUE(re.MatchSpan("HELLO!", 0, 6, kUnanchoredMatch, g, 2));
  EXPECT_EQ(g[0].ToString(), "HELLO!");
}

TEST(PattrTest, ReplaceFirst) {
  PATTR re("b");
  std::string s = "abc";
  // \0 stands for the whole match, so b becomes [b].
  EXPECT_TRUE(PATTR::ReplaceFirst(&s, re, "[\\0]"));
  EXPECT_EQ(s, "a[b]c");
  s = "abc";
  EXPECT_TRUE(PATTR::ReplaceFirst(&s, re, "\\\\"));
  EXPECT_EQ(s, "a\\c");
  s = "abc";
  // \x is no valid rewrite escape. The call fails and the string stays untouched.
  EXPECT_FALSE(PATTR::ReplaceFirst(&s, re, "\\x"));
  EXPECT_EQ(s, "abc");
  PATTR groups("(\\w+) (\\w+)");
  s = "hello world!";
  // The pattern has two groups, so \3 adds nothing, but the blank before it stays: world, hello, a
  // blank, then the unmatched exclamation mark.
  EXPECT_TRUE(PATTR::ReplaceFirst(&s, groups, "\\2 \\1 \\3"));
  EXPECT_EQ(s, "world hello !");
  // A group the pattern lacks expands to nothing.
  s = "hello world";
  EXPECT_TRUE(PATTR::ReplaceFirst(&s, groups, "[\\9]"));
  EXPECT_EQ(s, "[]");
}

TEST(PattrTest, ReplaceAll) {
  PATTR re("a*");
  std::string s = "baaac";
  // The three matches are the empty one before b, the run aaa, and the empty one at the end. The
  // empty match between aaa and c is not counted, because it touches the match just replaced.
  EXPECT_EQ(PATTR::ReplaceAll(&s, re, "-"), 3);
  EXPECT_EQ(s, "-b-c-");
  // Empty matches step over whole UTF-8 characters.
  PATTR empty("x*");
  s = "\xc3\xa9\xe2\x82\xac";
  // The text is a two-byte and a three-byte character, so empty matches fall at offsets 0, 2 and 5
  // and no character is cut apart.
  EXPECT_EQ(PATTR::ReplaceAll(&s, empty, "."), 3);
  EXPECT_EQ(s, ".\xc3\xa9.\xe2\x82\xac.");
  PATTR vowels("([aeiou])");
  s = "banana";
  EXPECT_EQ(PATTR::ReplaceAll(&s, vowels, "<\\1>"), 3);
  EXPECT_EQ(s, "b<a>n<a>n<a>");
  // A rewrite that cannot expand changes nothing.
  s = "banana";
  EXPECT_EQ(PATTR::ReplaceAll(&s, vowels, "\\q"), 0);
  EXPECT_EQ(s, "banana");
  PATTR none("z");
  EXPECT_EQ(PATTR::ReplaceAll(&s, none, "y"), 0);
  EXPECT_EQ(s, "banana");
}

TEST(PattrTest, ReplaceAllSeesTheWholeStringAsContext) {
  PATTR start("^a");
  std::string s = "aaa";
  // Later searches still see the text before their start. If each search began on a cut string, ^
  // would match every time and give xxx.
  EXPECT_EQ(PATTR::ReplaceAll(&s, start, "x"), 1);
  EXPECT_EQ(s, "xaa");
  PATTR word("\\bo");
  s = "oo oo";
  EXPECT_EQ(PATTR::ReplaceAll(&s, word, "0"), 2);
  EXPECT_EQ(s, "0o 0o");
  PATTR latin1("x*", PatternOptions(kLatin1Preset));
  s = "\xc3\xa9";
  // The same two bytes are two characters in Latin-1, so a match also falls between them: offsets
  // 0, 1 and 2.
  EXPECT_EQ(PATTR::ReplaceAll(&s, latin1, "."), 3);
  EXPECT_EQ(s, ".\xc3.\xa9.");
}

TEST(PattrTest, RewriteHelpers) {
  EXPECT_EQ(PATTR::HighestRewriteGroup("a\\3b\\1"), 3);
  // The rewrite text is two backslashes and a 1: an escaped backslash followed by a plain digit,
  // so no group is named.
  EXPECT_EQ(PATTR::HighestRewriteGroup("\\\\1"), 0);
  EXPECT_EQ(PATTR::HighestRewriteGroup("plain"), 0);
  PATTR re("x");
  StringPiece groups[2] = {StringPiece("x"), StringPiece()};
  std::string out;
  EXPECT_TRUE(re.ExpandRewrite(&out, "[\\0\\1]", groups, 2));
  EXPECT_EQ(out, "[x]");
  out.clear();
  // Two groups means that only \0 and \1 can be used. The text expanded before the failure stays
  // in out, so a caller must discard it when the result is false.
  EXPECT_FALSE(re.ExpandRewrite(&out, "ab\\2", groups, 2));
  EXPECT_EQ(out, "ab");
  out.clear();
  EXPECT_FALSE(re.ExpandRewrite(&out, "trailing\\", groups, 2));
}

TEST(PattrTest, CaptureGroupCount) {
  // Nested groups count separately, and named ones count like plain ones, but (?:a) does not. A
  // pattern that failed to parse reports -1, which keeps it apart from one with no groups.
  EXPECT_EQ(PATTR("a(b)(c(d))").CaptureGroupCount(), 3);
  EXPECT_EQ(PATTR("abc").CaptureGroupCount(), 0);
  EXPECT_EQ(PATTR("(?:a)(?P<n>b)").CaptureGroupCount(), 1);
  EXPECT_EQ(PATTR("(").CaptureGroupCount(), -1);
  PatternOptions o;
  o.no_capture = true;
  EXPECT_EQ(PATTR("(a)(b)", o).CaptureGroupCount(), 0);
}

TEST(PattrTest, Errors) {
  struct Case {
    const char* pattern;
    PatternError code;
    const char* error;
    const char* fragment;
  };
  const Case kCases[] = {
      {"(", kParenMissing, "missing ): (", "("},
      {"a**", kRepeatOperatorInvalid, "bad repetition operator: **", "**"},
      {"[a", kBracketMissing, "missing ]: [a", "[a"},
      {"x\\", kBackslashTrailing, "trailing \\", ""},
  };
  for (const Case& c : kCases) {
    PATTR re(c.pattern);
    EXPECT_FALSE(re.ok()) << c.pattern;
    EXPECT_EQ(re.error_code(), c.code) << c.pattern;
    EXPECT_EQ(re.error(), c.error) << c.pattern;
    EXPECT_EQ(re.error_fragment(), c.fragment) << c.pattern;
    // A failed pattern can still be passed to the matching and replacing calls; they report no
    // match and no replacement.
    EXPECT_FALSE(PATTR::MatchAnywhere("(((", re));
    std::string s = "abc";
    EXPECT_EQ(PATTR::ReplaceAll(&s, re, "x"), 0);
    EXPECT_FALSE(PATTR::ReplaceFirst(&s, re, "x"));
  }
  PATTR fine("a+");
  EXPECT_TRUE(fine.ok());
  EXPECT_EQ(fine.error(), "");
  EXPECT_EQ(fine.error_code(), kSuccess);
  // A null pattern pointer is taken as the empty pattern, which is valid and matches empty text.
  PATTR null_pattern(static_cast<const char*>(nullptr));
  EXPECT_TRUE(null_pattern.ok());
  EXPECT_TRUE(PATTR::MatchWhole("", null_pattern));
}

TEST(PattrTest, TooLargeForBudget) {
  PatternOptions o;
  // The pattern is seven characters long, but the repeat expands to a thousand copies of a, which
  // 4096 bytes cannot hold. The pattern parses, and the failure comes at compilation.
  o.memory_budget = 4096;
  PATTR re("a{1000}", o);
  EXPECT_FALSE(re.ok());
  EXPECT_EQ(re.error_code(), kPatternTooLarge);
  EXPECT_EQ(re.error(), "pattern too large - compile failed");
  EXPECT_FALSE(PATTR::MatchAnywhere(std::string(1000, 'a'), re));
}

std::string Repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// Each large class costs the parser far more than its three pattern bytes:
// the tree is held to the budget while it is built, not only the program.
TEST(PattrTest, ParseTreeCountsAgainstBudget) {
  for (const char* prefix : {"", "(?i)"}) {
    // Lives outside the inner block, so the peak is read after the pattern has been destroyed but
    // still includes what it used.
    orv_testing::AllocationProbe probe;
    {
      PATTR re(prefix + Repeat("\\pL", 40000));
      EXPECT_FALSE(re.ok()) << prefix;
      EXPECT_EQ(re.error_code(), kPatternTooLarge) << prefix;
      EXPECT_EQ(re.error(), "pattern too large - compile failed") << prefix;
      EXPECT_EQ(re.error_fragment(), "") << prefix;
      EXPECT_FALSE(PATTR::MatchAnywhere("a", re));
    }
    // Where allocations cannot be measured, the limit is skipped and the error checks above still
    // count.
    if (orv_testing::AllocationProbe::Available()) {
      // Eight times the 8 MiB budget, and the builder's working slack.
      EXPECT_LT(probe.peak_bytes(), int64_t{96} << 20) << prefix;
    }
  }
  // Patterns whose programs fit the budget parse as before.
  PATTR fits(Repeat("\\pL", 400));
  EXPECT_TRUE(fits.ok()) << fits.error();
  // The text is 400 two-byte letters, one for each class in the pattern.
  EXPECT_TRUE(PATTR::MatchWhole(Repeat("\xc3\xa9", 400), fits));
  PatternOptions small;
  small.memory_budget = 1 << 20;
  PATTR small_fits(Repeat("[a-z]", 1000), small);
  EXPECT_TRUE(small_fits.ok()) << small_fits.error();
}

TEST(PattrTest, OptionsAndPresets) {
  PatternOptions posix(kPosixPreset);
  EXPECT_TRUE(posix.posix_only);
  EXPECT_TRUE(posix.leftmost_longest);
  EXPECT_EQ(posix.memory_budget, 8 << 20);
  EXPECT_EQ(PatternOptions(kLatin1Preset).text_encoding, kEncodingLatin1);
  EXPECT_FALSE(PatternOptions(kQuietPreset).report_errors);
  // Compares the raw bits, so renumbering a parse flag or changing a default option fails here.
  EXPECT_EQ(PatternOptions().ParseFlags(), 0x794u);
  EXPECT_EQ(posix.ParseFlags(), 0x4u);

  PATTR longest("(a|ab)", posix);
  std::string a;
  Targets t(&a);
  // From the same starting point, leftmost-longest picks ab, while the default below takes the
  // first alternative that matches, a.
  EXPECT_TRUE(PATTR::MatchAnywhere("xab", longest, t.data(), t.n()));
  EXPECT_EQ(a, "ab");
  PATTR first("(a|ab)");
  EXPECT_TRUE(PATTR::MatchAnywhere("xab", first, t.data(), t.n()));
  EXPECT_EQ(a, "a");

  PatternOptions lit;
  lit.literal_pattern = true;
  PATTR plain("a.b*", lit);
  EXPECT_TRUE(PATTR::MatchWhole("a.b*", plain));
  EXPECT_FALSE(PATTR::MatchWhole("axb", plain));

  PatternOptions latin1(kLatin1Preset);
  PATTR l1("\xe9+", latin1);
  EXPECT_TRUE(PATTR::MatchWhole("\xe9\xe9", l1));
  // The plus repeats the whole two-byte character and not just its last byte.
  PATTR u8("\xc3\xa9+");
  EXPECT_TRUE(PATTR::MatchWhole("\xc3\xa9\xc3\xa9", u8));
  EXPECT_FALSE(PATTR::MatchWhole("\xe9\xe9", u8));
}

TEST(PattrTest, SmallDfaBudgetFallsBackToCaptureEngines) {
  PatternOptions o;
  o.memory_budget = 12000;
  PATTR re("(a|b)*c(d+)", o);
  ASSERT_TRUE(re.ok());
  std::string ab, d;
  Targets t(&ab, &d);
  EXPECT_TRUE(PATTR::MatchAnywhere("xxababcddde", re, t.data(), t.n()));
  // A repeated group keeps its last round: of a, b, a, b before the c, the final b is stored.
  EXPECT_EQ(ab, "b");
  EXPECT_EQ(d, "ddd");
  EXPECT_TRUE(PATTR::MatchAnywhere(std::string(20000, 'a') + "cd", re));
  // The text differs from the one above only in the missing d, so the whole long run has to be
  // read and then rejected.
  EXPECT_FALSE(PATTR::MatchAnywhere(std::string(20000, 'a') + "c", re));
}

TEST(PattrTest, SharedAcrossThreads) {
  PATTR re("(\\w+)@(\\w+)\\.com");
  std::vector<std::thread> threads;
  // Sized before any thread starts. Each thread writes only its own slot, so the counters need no
  // lock.
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&re, &good, t] {
      for (int i = 0; i < 200; i++) {
        // The names differ across threads because i stays below 200: thread 2 at round 5 looks for
        // u2005. A capture mixed up between threads would therefore fail the comparison.
        std::string user = "u" + std::to_string(t * 1000 + i);
        std::string text = "mail " + user + "@host.com now";
        std::string u, h;
        Targets targets(&u, &h);
        if (PATTR::MatchAnywhere(text, re, targets.data(), targets.n()) && u == user &&
            h == "host") {
          good[t]++;
        }
      }
    });
  }
  // All threads must be finished before the counters are read and before the shared pattern goes
  // out of scope.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(good, std::vector<int>(4, 200));
}

}  // namespace
}  // namespace pattr
