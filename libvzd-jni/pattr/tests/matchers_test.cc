// The four matchers against each other on generated patterns and texts, and
// the compiled pattern against outside engines on the syntax they share:
// glibc regexec (POSIX, leftmost-longest) and, when built with it, PCRE2
// (Perl, leftmost-first).
#include <regex.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "pattr/dfa.h"
#include "pattr/pattr.h"
#include "pattr/program.h"
#include "pattr/regexp.h"

#ifdef PATTR_TEST_WITH_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace pattr {
namespace {

struct Compiled {
  Regexp* re = nullptr;
  std::unique_ptr<Program> prog;
  std::unique_ptr<Program> rprog;
  int ncap = 0;
  ~Compiled() {
    if (re != nullptr) re->Release();
  }
};

std::unique_ptr<Compiled> Compile(const std::string& pattern, ParseFlagSet flags,
                                  int64_t budget = 1 << 20) {
  auto c = std::make_unique<Compiled>();
  ParseStatus status;
  c->re = Regexp::Parse(pattern, flags, &status);
  if (c->re == nullptr) return c;
  c->prog.reset(CompileForward(c->re, budget));
  c->rprog.reset(CompileReverse(c->re, budget));
  c->ncap = 1 + PATTR(pattern).CaptureGroupCount();
  return c;
}

std::string Describe(const StringPiece* g, int n, const std::string& text) {
  std::string out;
  for (int i = 0; i < n; i++) {
    if (g[i].data() == nullptr) {
      out += "(-)";
    } else {
      out += "(" + std::to_string(g[i].data() - text.data()) + "," +
             std::to_string(g[i].data() + g[i].size() - text.data()) + ")";
    }
  }
  return out;
}

// Patterns over {a, b} (and c in texts). Tracks whether a repetition has an
// operand that can match empty: there group contents legitimately differ
// between Perl-style engines, so only group 0 is compared with them.
class PatternGenerator {
 public:
  explicit PatternGenerator(uint32_t seed) : rng_(seed) {}
  std::string Next(bool* empty_loop, bool posix) {
    empty_loop_ = false;
    posix_ = posix;
    std::string p = Alt(3);
    *empty_loop = empty_loop_;
    return p;
  }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % n); }
  std::string Atom(int depth, bool* nullable) {
    *nullable = false;
    switch (Pick(depth > 0 ? 9 : 6)) {
      case 0:
      case 1:
        return "a";
      case 2:
        return "b";
      case 3:
        return ".";
      case 4:
        return Pick(2) ? "[ab]" : "[^a]";
      case 5:
        if (posix_) return "a";
        *nullable = true;
        return Pick(2) ? "\\b" : "$";
      default:
        return "(" + Alt(depth - 1, nullable) + ")";
    }
  }
  std::string Piece(int depth, bool* nullable) {
    bool inner;
    std::string a = Atom(depth, &inner);
    *nullable = inner;
    switch (Pick(6)) {
      case 0:
        if (inner) empty_loop_ = true;
        *nullable = true;
        return a + "*";
      case 1:
        if (inner) empty_loop_ = true;
        return a + "+";
      case 2:
        *nullable = true;
        return a + "?";
      case 3:
        if (posix_) return a;
        if (inner) empty_loop_ = true;
        *nullable = true;
        return a + "*?";
      default:
        return a;
    }
  }
  std::string Concat(int depth, bool* nullable) {
    int n = 1 + Pick(3);
    std::string out;
    *nullable = true;
    for (int i = 0; i < n; i++) {
      bool pn;
      out += Piece(depth, &pn);
      *nullable = *nullable && pn;
    }
    return out;
  }
  std::string Alt(int depth, bool* nullable = nullptr) {
    bool n1;
    std::string out = Concat(depth, &n1);
    bool any = n1;
    if (Pick(3) == 0) {
      bool n2;
      out += "|" + Concat(depth, &n2);
      any = any || n2;
    }
    if (nullable != nullptr) *nullable = any;
    return out;
  }

  std::mt19937 rng_;
  bool empty_loop_ = false;
  bool posix_ = false;
};

std::vector<std::string> Texts(std::mt19937* rng, int n) {
  std::vector<std::string> out = {"", "a", "b", "ab", "ba", "aab", "abab"};
  while (static_cast<int>(out.size()) < n) {
    std::string t;
    int len = static_cast<int>((*rng)() % 9);
    for (int i = 0; i < len; i++) t.push_back("aabbc"[(*rng)() % 5]);
    out.push_back(t);
  }
  return out;
}

TEST(MatchersTest, FourMatchersAgree) {
  PatternGenerator gen(12345);
  std::mt19937 rng(777);
  int compared = 0;
  int onepass_patterns = 0;
  for (int iter = 0; iter < 1500; iter++) {
    bool empty_loop;
    std::string pattern = gen.Next(&empty_loop, false);
    auto c = Compile(pattern, kPerlFlags);
    ASSERT_NE(c->re, nullptr) << pattern;
    ASSERT_NE(c->prog, nullptr) << pattern;
    bool onepass = c->prog->CheckOnePass();
    onepass_patterns += onepass;
    int n = std::min(c->ncap, 5);
    for (const std::string& text : Texts(&rng, 14)) {
      for (MatchMode mode : {kLeftmostFirst, kLeftmostLongest, kWholeText}) {
        for (SearchAnchor anchor : {kUnanchoredSearch, kAnchoredSearch}) {
          if (mode == kWholeText && anchor == kUnanchoredSearch) continue;
          std::string where = "pattern " + pattern + " text '" + text + "' mode " +
                              std::to_string(mode) + " anchor " + std::to_string(anchor);
          StringPiece nfa[5], bt[5], op[5];
          bool m_nfa = c->prog->SearchWithNfa(text, text, anchor, mode, nfa, n);
          bool m_bt = c->prog->SearchWithBacktrack(text, text, anchor, mode, bt, n);
          ASSERT_EQ(m_nfa, m_bt) << where;
          if (m_nfa) {
            EXPECT_EQ(Describe(nfa, n, text), Describe(bt, n, text)) << where;
          }
          if (onepass && (anchor == kAnchoredSearch || mode == kWholeText)) {
            bool m_op = c->prog->SearchWithOnePass(text, text, anchor, mode, op, n);
            ASSERT_EQ(m_nfa, m_op) << where;
            if (m_nfa) {
              EXPECT_EQ(Describe(nfa, n, text), Describe(op, n, text)) << where;
            }
          }
          // The DFA finds where the match ends; the reverse DFA where it starts.
          StringPiece dfa_match;
          bool failed = false;
          bool m_dfa = c->prog->SearchWithDfa(text, text, anchor, mode, &dfa_match, &failed);
          ASSERT_FALSE(failed) << where;
          ASSERT_EQ(m_nfa, m_dfa) << where;
          bool m_bool = c->prog->SearchWithDfa(text, text, anchor, mode, nullptr, &failed);
          ASSERT_EQ(m_nfa, m_bool) << where;
          if (!m_nfa) continue;
          EXPECT_EQ(dfa_match.data() + dfa_match.size(), nfa[0].data() + nfa[0].size())
              << where;
          if (mode != kWholeText) {
            StringPiece start;
            ASSERT_TRUE(c->rprog->SearchWithDfa(dfa_match, text, kAnchoredSearch,
                                                kLeftmostLongest, &start, &failed))
                << where;
            EXPECT_EQ(start.data(), nfa[0].data()) << where;
          }
          compared++;
        }
      }
    }
  }
  EXPECT_GT(compared, 10000);
  EXPECT_GT(onepass_patterns, 100);
}

// glibc's regexec is POSIX leftmost-longest: the overall match agrees with
// the posix preset. Group contents follow POSIX subexpression rules, which
// this library does not implement, so only group 0 is compared.
TEST(MatchersTest, AgreesWithPosixRegexec) {
  PatternGenerator gen(999);
  std::mt19937 rng(31);
  int compared = 0;
  for (int iter = 0; iter < 600; iter++) {
    bool empty_loop;
    std::string pattern = gen.Next(&empty_loop, true);
    regex_t posix;
    if (regcomp(&posix, pattern.c_str(), REG_EXTENDED) != 0) continue;
    PATTR re(pattern, PatternOptions(kPosixPreset));
    ASSERT_TRUE(re.ok()) << pattern << ": " << re.error();
    for (const std::string& text : Texts(&rng, 12)) {
      regmatch_t m[1];
      bool want = regexec(&posix, text.c_str(), 1, m, 0) == 0;
      StringPiece g[1];
      bool got = re.MatchSpan(text, 0, text.size(), kUnanchoredMatch, g, 1);
      ASSERT_EQ(got, want) << pattern << " on '" << text << "'";
      if (!got) continue;
      EXPECT_EQ(g[0].data() - text.data(), m[0].rm_so) << pattern << " on '" << text << "'";
      EXPECT_EQ(g[0].data() + g[0].size() - text.data(), m[0].rm_eo)
          << pattern << " on '" << text << "'";
      compared++;
    }
    regfree(&posix);
  }
  EXPECT_GT(compared, 2000);
}

#ifdef PATTR_TEST_WITH_PCRE2
// PCRE2 is leftmost-first like the default options. Differences handled:
// a repetition of something that can match empty behaves differently (PCRE2
// ends the loop after an empty iteration, even where a later iteration could
// still consume text), so such patterns are left to the four-matcher test;
// PCRE2 refuses some repeated
// assertions, which are skipped; "$" in PCRE2 also matches before a
// final newline, which the texts never contain.
TEST(MatchersTest, AgreesWithPcre2) {
  PatternGenerator gen(4242);
  std::mt19937 rng(5);
  int compared = 0;
  for (int iter = 0; iter < 2000; iter++) {
    bool empty_loop;
    std::string pattern = gen.Next(&empty_loop, false);
    if (empty_loop) continue;
    int err;
    PCRE2_SIZE off;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                     pattern.size(), 0, &err, &off, nullptr);
    // PCRE2 refuses some repeated assertions (such as \b*?) that this
    // library accepts as empty-width loops.
    if (code == nullptr) continue;
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
    PATTR re(pattern);
    ASSERT_TRUE(re.ok()) << pattern;
    int n = 1 + re.CaptureGroupCount();
    for (const std::string& text : Texts(&rng, 12)) {
      int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                           md, nullptr);
      std::vector<StringPiece> g(n);
      bool got = re.MatchSpan(text, 0, text.size(), kUnanchoredMatch, g.data(), n);
      ASSERT_EQ(got, rc > 0) << pattern << " on '" << text << "'";
      if (!got) continue;
      PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
      for (int i = 0; i < n; i++) {
        std::string want = "(-)";
        if (i < rc && ov[2 * i] != PCRE2_UNSET) {
          want = "(" + std::to_string(ov[2 * i]) + "," + std::to_string(ov[2 * i + 1]) + ")";
        }
        EXPECT_EQ(Describe(&g[i], 1, text), want)
            << pattern << " on '" << text << "' group " << i;
      }
      compared++;
    }
    pcre2_match_data_free(md);
    pcre2_code_free(code);
  }
  EXPECT_GT(compared, 3000);
}
#endif

struct MatcherCase {
  const char* pattern;
  const char* text;
  MatchMode mode;
  const char* groups;  // Describe() of the expected groups, or "" for no match
};

TEST(MatchersTest, Cases) {
  const MatcherCase kCases[] = {
      {"(a+)(b*)", "aaab", kLeftmostFirst, "(0,4)(0,3)(3,4)"},
      {"(a|ab)", "ab", kLeftmostFirst, "(0,1)(0,1)"},
      {"(a|ab)", "ab", kLeftmostLongest, "(0,2)(0,2)"},
      {"\\b", "ab", kLeftmostFirst, "(0,0)"},
      {"a(b)?", "a", kWholeText, "(0,1)(-)"},
      {"x*y", "xxy", kLeftmostFirst, "(0,3)"},
  };
  for (const MatcherCase& k : kCases) {
    auto c = Compile(k.pattern, kPerlFlags);
    std::string text = k.text;
    int n = c->ncap;
    StringPiece g[3];
    bool m = c->prog->SearchWithNfa(text, text, kAnchoredSearch, k.mode, g, n);
    EXPECT_EQ(m ? Describe(g, n, text) : "", k.groups) << k.pattern;
    m = c->prog->SearchWithBacktrack(text, text, kAnchoredSearch, k.mode, g, n);
    EXPECT_EQ(m ? Describe(g, n, text) : "", k.groups) << k.pattern;
    if (c->prog->CheckOnePass()) {
      m = c->prog->SearchWithOnePass(text, text, kAnchoredSearch, k.mode, g, n);
      EXPECT_EQ(m ? Describe(g, n, text) : "", k.groups) << k.pattern;
    }
  }
}

TEST(MatchersTest, OnePassTest) {
  EXPECT_TRUE(Compile("x*y", kPerlFlags)->prog->CheckOnePass());
  EXPECT_TRUE(Compile("(\\d+)-(\\d+)", kPerlFlags)->prog->CheckOnePass());
  EXPECT_FALSE(Compile("(a*)(a*)", kPerlFlags)->prog->CheckOnePass());
  EXPECT_FALSE(Compile("(a|b)*a", kPerlFlags)->prog->CheckOnePass());
  // Node indexes must fit 16 bits: 64,998 kBytes instructions (the literal's
  // plus the unanchored loop's) are too many.
  auto limit = [](int n) {
    return Compile(std::string(n, 'a'), kPerlFlags, 8 << 20)->prog->CheckOnePass();
  };
  EXPECT_TRUE(limit(64996));
  EXPECT_FALSE(limit(64997));
  // The parser factors a|ab into a(?:|b), which is one-pass.
  EXPECT_TRUE(Compile("a|ab", kPerlFlags)->prog->CheckOnePass());
}

TEST(MatchersTest, DfaEdgeCases) {
  auto c = Compile("a+", kPerlFlags);
  std::string text = "baaac";
  StringPiece m;
  bool failed;
  ASSERT_TRUE(c->prog->SearchWithDfa(text, text, kUnanchoredSearch, kLeftmostFirst, &m, &failed));
  EXPECT_EQ(m.size(), 4u);
  StringPiece start;
  ASSERT_TRUE(c->rprog->SearchWithDfa(m, text, kAnchoredSearch, kLeftmostLongest, &start,
                                      &failed));
  EXPECT_EQ(start.data() - text.data(), 1);

  // The byte after the text, not the end of text, ends a search whose
  // context goes on.
  auto wb = Compile("a\\b", kPerlFlags);
  std::string ab = "ab";
  StringPiece a(ab.data(), 1);
  EXPECT_FALSE(wb->prog->SearchWithDfa(a, ab, kAnchoredSearch, kLeftmostFirst, &m, &failed));
  EXPECT_TRUE(wb->prog->SearchWithDfa(a, a, kAnchoredSearch, kLeftmostFirst, &m, &failed));

  auto alt = Compile("a|ab", kPerlFlags);
  ASSERT_TRUE(alt->prog->SearchWithDfa(ab, ab, kAnchoredSearch, kLeftmostLongest, &m, &failed));
  EXPECT_EQ(m.size(), 2u);
  ASSERT_TRUE(alt->prog->SearchWithDfa(ab, ab, kAnchoredSearch, kLeftmostFirst, &m, &failed));
  EXPECT_EQ(m.size(), 1u);
}

TEST(MatchersTest, DfaBudgetTooSmallFails) {
  auto c = Compile("(a|b)*abb", kPerlFlags);
  LazyDfa tiny(c->prog.get(), kLeftmostFirst, 600);
  EXPECT_TRUE(tiny.setup_failed());
  bool failed = false;
  const char* end;
  std::string text = "abb";
  EXPECT_FALSE(tiny.Search(text, text, false, false, true, &failed, &end));
  EXPECT_TRUE(failed);
}

TEST(MatchersTest, DfaCacheResetsAndGivesUp) {
  // (a|b)*a(a|b){12} needs a state per 13-byte window: thousands of states.
  auto c = Compile("(?:a|b)*a(?:a|b){12}c", kPerlFlags);
  std::mt19937 rng(3);
  std::string text;
  for (int i = 0; i < 200000; i++) text.push_back("ab"[rng() % 2]);
  text += "c";
  StringPiece nfa[1];
  ASSERT_TRUE(c->prog->SearchWithNfa(text, text, kUnanchoredSearch, kLeftmostFirst, nfa, 1));
  for (int64_t budget : {int64_t{20000}, int64_t{200000}, int64_t{4 << 20}}) {
    LazyDfa dfa(c->prog.get(), kLeftmostFirst, budget);
    ASSERT_FALSE(dfa.setup_failed());
    bool failed = false;
    const char* end = nullptr;
    bool m = dfa.Search(text, text, false, false, true, &failed, &end);
    if (failed) {
      EXPECT_LT(budget, 4 << 20);  // only a small cache gives up
      continue;
    }
    ASSERT_TRUE(m) << budget;
    EXPECT_EQ(end, nfa[0].data() + nfa[0].size()) << budget;
  }
}

}  // namespace
}  // namespace pattr
