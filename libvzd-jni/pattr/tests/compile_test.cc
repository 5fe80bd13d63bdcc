/*
 * Parses patterns and checks what simplification and compilation make of them, without running a
 * search. Most tests go through Compile, which parses, picks the forward or reverse compiler and
 * keeps the regexp and program together. They then look at instruction counts, anchors, byte
 * classes or the text of Dump. Where two patterns should mean the same, their dumps are compared,
 * so the programs must be identical and not merely equivalent. The later tests vary the budget,
 * which limits the instructions and leaves the remainder to the DFA.
 */
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "pattr/program.h"
#include "pattr/regexp.h"

namespace pattr {
namespace {

constexpr int64_t kDefaultBudget = 8 << 20;
// The forward program gets two thirds of the budget, 5592405, and the reverse one a third,
// 2796202.
constexpr int64_t kForwardBudget = kDefaultBudget * 2 / 3;
constexpr int64_t kReverseBudget = kDefaultBudget / 3;

// Owns one reference to the regexp and the whole program. The destructor body runs before members
// are destroyed, so the reference is released before the program is freed.
struct Compiled {
  Regexp* re = nullptr;
  std::unique_ptr<Program> prog;
  ~Compiled() {
    if (re != nullptr) re->Release();
  }
};

// A pattern that fails to parse is reported as a test failure here, but a null program is not:
// running out of budget is an expected result that the caller checks for.
std::unique_ptr<Compiled> Compile(const std::string& pattern, bool reversed = false,
                                  int64_t budget = kForwardBudget,
                                  ParseFlagSet flags = kPerlFlags) {
  auto c = std::make_unique<Compiled>();
  ParseStatus status;
  c->re = Regexp::Parse(pattern, flags, &status);
  EXPECT_NE(c->re, nullptr) << pattern << ": " << status.Text();
  if (c->re == nullptr) return c;
  c->prog.reset(reversed ? CompileReverse(c->re, budget) : CompileForward(c->re, budget));
  return c;
}

std::string DumpOf(const std::string& pattern, bool reversed = false) {
  auto c = Compile(pattern, reversed);
  EXPECT_NE(c->prog, nullptr) << pattern;
  return c->prog ? c->prog->Dump() : "";
}

// The simplified tree, written as text.
std::string SimplifiedText(const char* pattern) {
  // Parse and Simplify each hand back a reference that has to be released. The text is taken
  // before either release.
  Regexp* re = Regexp::Parse(pattern, kPerlFlags, nullptr);
  EXPECT_NE(re, nullptr) << pattern;
  if (re == nullptr) return "";
  Regexp* sre = re->Simplify();
  std::string text = sre != nullptr ? sre->ToString() : "(null)";
  EXPECT_TRUE(sre == nullptr || sre->simple()) << pattern;
  if (sre != nullptr) sre->Release();
  re->Release();
  return text;
}

TEST(SimplifyTest, RewritesIntoSimpleNodes) {
  // A counted repetition writes out its minimum and nests the optional rest: a{2,5} has two plain
  // copies and 5 - 2 = 3 nested ones. Loops within loops collapse, and a loop next to the same
  // operand is merged only if both have the same greediness. A repeated group is copied with its
  // capture, as in the last row.
  struct {
    const char* pattern;
    const char* simplified;
  } cases[] = {
      {"a{2,5}", "aa(?:a(?:aa?)?)?"},  // xx(x(x(x)?)?)?
      {"a{3,}", "aaa+"},
      {"a{0,}", "a*"},
      {"a{1,}", "a+"},
      {"a{0,1}", "a?"},
      {"a{1}", "a"},
      {"(a){0}", ""},
      {"(?:){3,5}", ""},
      {"(?:a*)*", "a*"},
      {"(?:a+)+", "a+"},
      {"(?:)*", ""},
      {"a*a", "a+"},
      {"a*aab", "aa+b"},
      {"a+a+", "aa+"},
      {"a?a?", "(?:aa?)?"},
      {"a*?a", "a+?"},
      {"a*a*?", "a*a*?"},
      {"x*xy", "x+y"},
      {"[ab]+[ab]", "[ab][ab]+"},
      {"(?s).*.", "(?s:.)+"},
      {"[\\x00-\\x{10FFFF}]", "(?s:.)"},
      {"[^\\x00-\\x{10FFFF}]", "[^\\x00-\\x{10ffff}]"},
      {"(a{2}b){2}", "(aab)(aab)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SimplifiedText(c.pattern), c.simplified) << c.pattern;
  }
}

TEST(CompileTest, CountedRepetitionsExpand) {
  EXPECT_EQ(DumpOf("a{2,5}"), DumpOf("aa(?:a(?:a(?:a)?)?)?"));
  // Zero repetitions leave nothing behind, not even the capture of the group.
  EXPECT_EQ(DumpOf("(a){0}"), DumpOf(""));
  EXPECT_EQ(DumpOf("a{0,}"), DumpOf("a*"));
  EXPECT_EQ(DumpOf("a{1,}"), DumpOf("a+"));
  EXPECT_EQ(DumpOf("a{3,}"), DumpOf("aaa+"));
  EXPECT_EQ(DumpOf("a{1}"), DumpOf("a"));
  EXPECT_EQ(DumpOf("(?:){5}"), DumpOf(""));
}

TEST(CompileTest, AdjacentRepetitionsCoalesce) {
  EXPECT_EQ(DumpOf("a*a"), DumpOf("a{1,}"));
  // The bounds of neighbours add up: a* followed by two literal a's gives a minimum of 0 + 2 and
  // no maximum, and only b is left of the literal.
  EXPECT_EQ(DumpOf("a*aab"), DumpOf("a{2,}b"));
  EXPECT_EQ(DumpOf("a+a*"), DumpOf("a{1,}"));
  // The minimum is 0 + 2 and the maximum 1 + 2.
  EXPECT_EQ(DumpOf("a?a{2}"), DumpOf("a{2,3}"));
  // The optional copy adds nothing to the minimum, and the maximum is already unbounded.
  EXPECT_EQ(DumpOf("[ab]*[ab]?"), DumpOf("[ab]*"));
  EXPECT_EQ(DumpOf("a*ab"), DumpOf("a+b"));
  // Greedy and non-greedy neighbours stay apart.
  EXPECT_NE(DumpOf("a*a*?"), DumpOf("a*"));
}

TEST(CompileTest, AnchorsAreStripped) {
  auto c = Compile("\\Aabc");
  ASSERT_NE(c->prog, nullptr);
  EXPECT_TRUE(c->prog->anchor_start());
  EXPECT_FALSE(c->prog->anchor_end());
  // An anchored program has no loop in front to skip text, so both entry points coincide. The \A
  // has become a flag and leaves no assertion.
  EXPECT_EQ(c->prog->start(), c->prog->unanchored_start());
  EXPECT_EQ(c->prog->inst_count(kAssert), 0);

  c = Compile("abc\\z");
  EXPECT_FALSE(c->prog->anchor_start());
  EXPECT_TRUE(c->prog->anchor_end());
  EXPECT_NE(c->prog->start(), c->prog->unanchored_start());

  // Reversing the pattern moves its beginning to the end, so \A sets anchor_end here.
  c = Compile("\\Aabc", true, kReverseBudget);
  ASSERT_NE(c->prog, nullptr);
  EXPECT_TRUE(c->prog->reversed());
  EXPECT_FALSE(c->prog->anchor_start());
  EXPECT_TRUE(c->prog->anchor_end());

  // Through groups and leading sequences; a \A elsewhere stays an assertion.
  c = Compile("(\\Aa)b");
  EXPECT_TRUE(c->prog->anchor_start());
  c = Compile("((((\\Aa))))");  // deeper than the search goes
  EXPECT_FALSE(c->prog->anchor_start());
  // Only one branch is tied to the start, so the program as a whole can't be anchored, and the
  // assertion has to stay in that branch.
  c = Compile("a|\\Ab");
  EXPECT_FALSE(c->prog->anchor_start());
  EXPECT_EQ(c->prog->inst_count(kAssert), 1);
}

TEST(CompileTest, ImpossibleClassLeavesOnlyTheFailInstruction) {
  auto c = Compile("[^\\x00-\\x{10FFFF}]");
  ASSERT_NE(c->prog, nullptr);
  // Nothing can match, so both entry points are the reject instruction at index 0 and no skipping
  // loop is added. FirstByte gives -1 because no byte can begin a match.
  EXPECT_EQ(c->prog->size(), 1);
  EXPECT_EQ(c->prog->start(), 0);
  EXPECT_EQ(c->prog->unanchored_start(), 0);
  EXPECT_EQ(c->prog->inst(0)->kind(), kReject);
  EXPECT_EQ(c->prog->FirstByte(), -1);
}

TEST(CompileTest, CaseFoldingUsesTheFoldFlag) {
  // The \A in these patterns keeps out the unanchored loop, whose own byte range would otherwise
  // be counted and dumped too.
  auto c = Compile("\\A(?i)a");
  ASSERT_NE(c->prog, nullptr);
  EXPECT_EQ(c->prog->inst_count(kBytes), 1);
  EXPECT_NE(c->prog->Dump().find("bytes [61-61]/i"), std::string::npos) << c->prog->Dump();

  // A class that treats both cases alike keeps only folded lower-case ranges.
  c = Compile("\\A[a-zA-Z0-9]");
  // A-Z is dropped because the folded a-z range covers it, which leaves that range and 0-9.
  EXPECT_EQ(c->prog->inst_count(kBytes), 2) << c->prog->Dump();
  EXPECT_NE(c->prog->Dump().find("bytes [61-7a]/i"), std::string::npos);

  // e-acute and E-acute: C3 A9 and C3 89 share their lead byte.
  c = Compile("\\A(?i)\xc3\xa9");
  std::string d = c->prog->Dump();
  // One instruction for the shared lead byte and one for each of the two second bytes. Without
  // sharing there would be four.
  EXPECT_EQ(c->prog->inst_count(kBytes), 3) << d;
  EXPECT_NE(d.find("bytes [c3-c3] "), std::string::npos) << d;
  EXPECT_NE(d.find("bytes [89-89] "), std::string::npos) << d;
  EXPECT_NE(d.find("bytes [a9-a9] "), std::string::npos) << d;

  // The Kelvin sign E2 84 AA joins k and K.
  c = Compile("\\A(?i)k");
  d = c->prog->Dump();
  EXPECT_NE(d.find("bytes [6b-6b]/i"), std::string::npos) << d;
  EXPECT_NE(d.find("bytes [e2-e2]"), std::string::npos) << d;
  EXPECT_NE(d.find("bytes [aa-aa]"), std::string::npos) << d;
}

TEST(CompileTest, AnyCharacterUsesTheFixedAutomaton) {
  auto c = Compile("\\A(?s:.)");
  ASSERT_NE(c->prog, nullptr);
  // [00-7f] plus the twelve rows of the multi-byte automaton.
  EXPECT_EQ(c->prog->inst_count(kBytes), 13) << c->prog->Dump();
  c = Compile("\\A(?s:.)", true, kReverseBudget);
  ASSERT_NE(c->prog, nullptr);
  EXPECT_GT(c->prog->inst_count(kBytes), 1);
  c = Compile("\\A(?s:.)", false, kForwardBudget, kPerlFlags | kLatin1);
  // In Latin-1 a character is one byte, so a single range covers them all.
  EXPECT_EQ(c->prog->inst_count(kBytes), 1);
  EXPECT_NE(c->prog->Dump().find("bytes [00-ff]"), std::string::npos);
}

TEST(CompileTest, FlattenedProgramsHaveNoPlainSplits) {
  const char* patterns[] = {"a|b|c", "(a|ab)(c|bcd)(d*)", "x*y", "\\p{Greek}+", "(?i)hello|world",
                            "a{2,5}", "[^a]*b"};
  for (const char* p : patterns) {
    auto c = Compile(p);
    ASSERT_NE(c->prog, nullptr) << p;
    EXPECT_TRUE(c->prog->flattened());
    EXPECT_EQ(c->prog->inst_count(kSplit), 0) << p;
    int total = 0;
    // The counts for the kinds must cover the program exactly, with no instruction missed or
    // counted twice.
    for (int k = 0; k < kInstructionKinds; k++) total += c->prog->inst_count(InstructionKind(k));
    EXPECT_EQ(total, c->prog->size()) << p;
    // A list runs until an instruction marked last, so the final one must carry the mark or a walk
    // would leave the program.
    EXPECT_TRUE(c->prog->inst(c->prog->size() - 1)->last());
    EXPECT_GE(c->prog->list_count(), 3) << p;
    int heads = 0;
    for (int i = 0; i < c->prog->size(); i++) {
      heads += c->prog->heads_list(i);
      const Instruction* ip = c->prog->inst(i);
      // These three kinds are left out of the check on next(). For the others, next() must be the
      // head of a list, since landing in the middle would skip the alternatives before it.
      if (ip->kind() != kSplitMatch && ip->kind() != kAccept && ip->kind() != kReject) {
        EXPECT_TRUE(c->prog->heads_list(ip->next())) << p << " at " << i;
      }
    }
    // The flags on the instructions and the stored number of lists have to agree.
    EXPECT_EQ(heads, c->prog->list_count()) << p;
    EXPECT_TRUE(c->prog->heads_list(c->prog->start()));
    EXPECT_TRUE(c->prog->heads_list(c->prog->unanchored_start()));
  }
}

TEST(CompileTest, AnyByteLoopBeforeAcceptIsSplitMatch) {
  auto c = Compile("a\\C*");
  ASSERT_NE(c->prog, nullptr);
  // Once the a is matched, any further bytes keep the match, so the loop and accept become one
  // instruction. The trailing b below makes the outcome depend on the input again.
  EXPECT_EQ(c->prog->inst_count(kSplitMatch), 1) << c->prog->Dump();
  c = Compile("a\\C*b");
  EXPECT_EQ(c->prog->inst_count(kSplitMatch), 0) << c->prog->Dump();
}

TEST(CompileTest, ByteClasses) {
  // Bytes below and above 'a' are told apart by nothing, so they share a
  // class; classes are numbered from byte 0 upwards.
  auto c = Compile("a");
  EXPECT_EQ(c->prog->bytemap_range(), 2);
  EXPECT_EQ(c->prog->bytemap()[0], 0);
  EXPECT_EQ(c->prog->bytemap()['a'], 1);
  EXPECT_EQ(c->prog->bytemap()['b'], 0);

  c = Compile("[a-c]x|[b-d]y");
  // [00-60] [61] [62-63] [64] [65-77] [78] [79] [7a-ff]: the outer pieces share one.
  EXPECT_EQ(c->prog->bytemap_range(), 6);
  // Both b and c can lead to x or to y, while a leads only to x and d only to y. Bytes share a
  // class only if no instruction tells them apart.
  EXPECT_EQ(c->prog->bytemap()['b'], c->prog->bytemap()['c']);
  EXPECT_NE(c->prog->bytemap()['a'], c->prog->bytemap()['b']);
  EXPECT_NE(c->prog->bytemap()['x'], c->prog->bytemap()['y']);
  EXPECT_EQ(c->prog->bytemap()['e'], c->prog->bytemap()[0]);

  c = Compile("\\b");
  // The pattern consumes no byte, yet \b has to tell word characters from the rest, which takes
  // two classes.
  EXPECT_EQ(c->prog->bytemap_range(), 2);
  EXPECT_EQ(c->prog->bytemap()['a'], c->prog->bytemap()['_']);
  EXPECT_NE(c->prog->bytemap()['a'], c->prog->bytemap()[' ']);

  c = Compile("(?m)^x");
  EXPECT_EQ(c->prog->bytemap_range(), 3);  // newline, x, the rest
  EXPECT_NE(c->prog->bytemap()['\n'], c->prog->bytemap()['w']);

  c = Compile("(?i)a");
  // The folded range treats both cases alike, so they need no separate classes.
  EXPECT_EQ(c->prog->bytemap()['a'], c->prog->bytemap()['A']);
  EXPECT_NE(c->prog->bytemap()['a'], c->prog->bytemap()['b']);
}

TEST(CompileTest, FirstByte) {
  // A result of -1 means that there is no single first byte, as with a*b, where a or b may come
  // first, or (?i)abc, where A may. Captures and \b are looked through since they consume nothing.
  // A byte above 0x7F comes back as 0xC3, not as a negative number.
  struct {
    const char* pattern;
    int first;
  } cases[] = {
      {"abc|abd", 'a'}, {"(?i)abc", -1}, {"a|b", -1},   {"abc", 'a'}, {"(abc)+", 'a'},
      {"\\bab", 'a'},   {"a*b", -1},     {"", -1},      {"1(?i)x", '1'}, {"\xc3\xa9", 0xC3},
  };
  for (const auto& c : cases) {
    auto p = Compile(c.pattern);
    ASSERT_NE(p->prog, nullptr) << c.pattern;
    EXPECT_EQ(p->prog->FirstByte(), c.first) << c.pattern;
    EXPECT_EQ(p->prog->FirstByte(), c.first) << c.pattern;  // computed once, same answer
  }
}

TEST(CompileTest, InstructionLimitsFollowTheBudget) {
  // The limit is what remains after a fixed 384, divided by 8 and rounded down: (5592405 - 384) /
  // 8 gives 699002. Budgets of zero or less select 100000 instead, and very large ones are capped
  // at 16777216.
  EXPECT_EQ(InstructionLimit(kForwardBudget), 699002);
  EXPECT_EQ(InstructionLimit(kReverseBudget), 349477);
  EXPECT_EQ(InstructionLimit(0), 100000);
  EXPECT_EQ(InstructionLimit(-5), 100000);
  EXPECT_EQ(InstructionLimit(384), 0);
  EXPECT_EQ(InstructionLimit(392), 1);
  EXPECT_EQ(InstructionLimit(int64_t{1} << 40), 16777216);
}

// How many instructions the compiler allocated, from the DFA budget it left.
int Allocated(const Program& p, int64_t budget) {
  // Solves the budget equation for the instruction count. From 5592405, a remaining 5591941 means
  // that 80 went to instructions, which makes 10.
  return static_cast<int>((budget - Program::kProgramCost - p.dfa_budget()) /
                          Program::kInstructionCost);
}

TEST(CompileTest, ProgramFitsExactlyAtItsInstructionCount) {
  const char* patterns[] = {"abc", "(a|b)*c", "\\p{Greek}", "x{20}"};
  for (const char* pattern : patterns) {
    auto c = Compile(pattern, false, kForwardBudget);
    ASSERT_NE(c->prog, nullptr);
    int n = Allocated(*c->prog, kForwardBudget);
    ASSERT_GT(n, 1) << pattern;
    // With exactly this budget nothing is left for the DFA. One less and the rounded-down limit
    // drops to n - 1, so the compiler must return null.
    int64_t exact = Program::kProgramCost + Program::kInstructionCost * n;
    auto fits = Compile(pattern, false, exact);
    ASSERT_NE(fits->prog, nullptr) << pattern;
    EXPECT_EQ(fits->prog->dfa_budget(), 0);
    auto too_small = Compile(pattern, false, exact - 1);
    EXPECT_EQ(too_small->prog, nullptr) << pattern;
  }
  // 384 covers the program itself but not a single instruction. A budget of zero, in contrast,
  // means the default limit and a fixed DFA budget of 1 << 20.
  auto none = Compile("a", false, 384);
  EXPECT_EQ(none->prog, nullptr);
  auto fallback = Compile("a", false, 0);
  ASSERT_NE(fallback->prog, nullptr);
  EXPECT_EQ(fallback->prog->dfa_budget(), 1 << 20);
}

TEST(CompileTest, DefaultBudgetRejectsTooLargePatterns) {
  // 700 copies of a{1000} need more than 699,002 instructions.
  std::string big;
  for (int i = 0; i < 700; i++) big += "(?:a{1000})";
  auto c = Compile(big, false, kForwardBudget);
  EXPECT_EQ(c->prog, nullptr);
  std::string fits;
  // 690 copies make 690000 literals, which fits under 699002 but is far over the reverse limit of
  // 349477.
  for (int i = 0; i < 690; i++) fits += "(?:a{1000})";
  c = Compile(fits, false, kForwardBudget);
  EXPECT_NE(c->prog, nullptr);
  // The reverse program has half as much room.
  c = Compile(fits, true, kReverseBudget);
  EXPECT_EQ(c->prog, nullptr);
}

TEST(CompileTest, EmptyFlagsAt) {
  StringPiece text("ab\ncd");
  const char* p = text.data();
  EXPECT_EQ(Program::EmptyFlagsAt(text, p), kAtTextStart | kAtLineStart | kAtWordBoundary);
  // Between a and b no other flag applies, because a position always carries one of the two word
  // boundary flags.
  EXPECT_EQ(Program::EmptyFlagsAt(text, p + 1), uint32_t{kNotAtWordBoundary});
  // The newline is at offset 2: the position before it ends a line and the one after it begins the
  // next. Both are word boundaries because a letter faces the newline.
  EXPECT_EQ(Program::EmptyFlagsAt(text, p + 2), kAtLineEnd | kAtWordBoundary);
  EXPECT_EQ(Program::EmptyFlagsAt(text, p + 3), kAtLineStart | kAtWordBoundary);
  EXPECT_EQ(Program::EmptyFlagsAt(text, p + 5), kAtTextEnd | kAtLineEnd | kAtWordBoundary);
  StringPiece empty("", 0);
  // Empty text is start and end at once, and with no word character on either side it is not a
  // boundary.
  EXPECT_EQ(Program::EmptyFlagsAt(empty, empty.data()),
            kAtTextStart | kAtLineStart | kAtTextEnd | kAtLineEnd | kNotAtWordBoundary);
}

}  // namespace
}  // namespace pattr
