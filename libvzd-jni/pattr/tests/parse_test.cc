/*
 * Feeds pattern text to the parser and checks what comes back: an error code with the blamed text,
 * or a tree whose written form, node kinds, classes and group numbers are compared with expected
 * values. Two tables drive most checks, one of patterns that must fail and one of patterns that
 * must parse. A parsed tree is reference counted, so each test releases the trees it obtains, and
 * a status may be passed or left null. The last part runs a small walker over parsed and
 * simplified trees to check node budgets and the reuse of results for shared nodes.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "pattr/regexp.h"
#include "pattr/walker.h"

namespace pattr {
namespace {

// The flag set for nearly all rows; a row that needs one more option ORs it in, as in kPerl |
// kLatin1.
constexpr ParseFlagSet kPerl = kPerlFlags;
// What a POSIX-only pattern gets from its options: classes may match a newline.
constexpr ParseFlagSet kPosix = kClassesMatchNewline;

// One pattern that must be rejected. Patterns are C strings, so a row cannot hold a zero byte
// inside its pattern.
struct ErrorCase {
  const char* pattern;
  ParseFlagSet flags;
  // Flags matter to the code: \d fails with kEscapeInvalid under kPosix, while under kPerl it
  // parses as [0-9].
  PatternError code;
  // The exact piece of the pattern that is blamed, not the whole pattern: x[^ blames [^ alone. It
  // is empty for a trailing backslash and for invalid UTF-8, where no text is reported.
  const char* fragment;
};

// The parser's edge cases: every error code with the fragment it blames.
const ErrorCase kErrorCases[] = {
    {"a**", kPerl, kRepeatOperatorInvalid, "**"},
    {"a*+", kPerl, kRepeatOperatorInvalid, "*+"},
    {"a??*", kPerl, kRepeatOperatorInvalid, "??*"},
    {"a{2}{3}", kPerl, kRepeatOperatorInvalid, "{2}{3}"},
    {"a{2}*", kPerl, kRepeatOperatorInvalid, "{2}*"},
    {"a{1001}", kPerl, kRepeatSizeInvalid, "{1001}"},
    {"a{2,1}", kPerl, kRepeatSizeInvalid, "{2,1}"},
    {"a{1000,1001}", kPerl, kRepeatSizeInvalid, "{1000,1001}"},
    {"(a{10}){101}", kPerl, kRepeatSizeInvalid, "{101}"},
    {"((a{2}){2}){251}", kPerl, kRepeatSizeInvalid, "{251}"},
    {"*", kPerl, kRepeatWithoutOperand, "*"},
    {"(*)", kPerl, kRepeatWithoutOperand, "*"},
    {"a|*", kPerl, kRepeatWithoutOperand, "*"},
    {"{2}", kPerl, kRepeatWithoutOperand, "{2}"},
    {"x{1001}", kPosix, kRepeatSizeInvalid, "{1001}"},
    {"(", kPerl, kParenMissing, "("},
    {"(a|b", kPerl, kParenMissing, "(a|b"},
    {"a)", kPerl, kParenMissing, "a)"},
    {")", kPerl, kParenMissing, ")"},
    {"(a))", kPerl, kParenMissing, "(a))"},
    {"[]", kPerl, kBracketMissing, "[]"},
    {"[a", kPerl, kBracketMissing, "[a"},
    {"x[^", kPerl, kBracketMissing, "[^"},
    {"[a-", kPerl, kBracketMissing, "[a-"},
    {"[z-a]", kPerl, kClassRangeInvalid, "z-a"},
    {"[a-b-c]", kPosix, kClassRangeInvalid, "-c"},
    {"[[:foo:]]", kPerl, kClassRangeInvalid, "[:foo:]"},
    {"[[:^foo:]]", kPerl, kClassRangeInvalid, "[:^foo:]"},
    {"\\p{Foo}", kPerl, kClassRangeInvalid, "\\p{Foo}"},
    {"\\pX", kPerl, kClassRangeInvalid, "\\pX"},
    {"\\p{Greek", kPerl, kClassRangeInvalid, "\\p{Greek"},
    {"\\P{^Foo}", kPerl, kClassRangeInvalid, "\\P{^Foo}"},
    {"[\\p{greek}]", kPerl, kClassRangeInvalid, "\\p{greek}"},
    {"\\8", kPerl, kEscapeInvalid, "\\8"},
    {"\\1", kPerl, kEscapeInvalid, "\\1"},
    {"\\q", kPerl, kEscapeInvalid, "\\q"},
    {"\\Z", kPerl, kEscapeInvalid, "\\Z"},
    {"\\pN", kPosix, kEscapeInvalid, "\\p"},
    {"\\d", kPosix, kEscapeInvalid, "\\d"},
    {"\\x{110000}", kPerl, kEscapeInvalid, "\\x{110000"},
    {"\\x{100}", kPerl | kLatin1, kEscapeInvalid, "\\x{100"},
    {"\\x{}", kPerl, kEscapeInvalid, "\\x{}"},
    {"\\x{12", kPerl, kEscapeInvalid, "\\x{12"},
    {"\\xg0", kPerl, kEscapeInvalid, "\\xg0"},
    {"\\x1", kPerl, kEscapeInvalid, "\\x1"},
    {"\\777", kPerl | kLatin1, kEscapeInvalid, "\\777"},
    {"\\\xc3\xa9", kPerl, kEscapeInvalid, "\\\xc3\xa9"},
    {"a\\", kPerl, kBackslashTrailing, ""},
    {"[a\\", kPerl, kBackslashTrailing, ""},
    {"(?", kPerl, kPerlOperatorInvalid, "(?"},
    {"(?-)", kPerl, kPerlOperatorInvalid, "(?-)"},
    {"(?i-)", kPerl, kPerlOperatorInvalid, "(?i-)"},
    {"(?i-m-s)", kPerl, kPerlOperatorInvalid, "(?i-m-"},
    {"(?x)", kPerl, kPerlOperatorInvalid, "(?x"},
    {"(?i", kPerl, kPerlOperatorInvalid, "(?i"},
    {"(?Px)", kPerl, kPerlOperatorInvalid, "(?P"},
    {"(?P<name", kPerl, kGroupNameInvalid, "(?P<name"},
    {"(?P<>a)", kPerl, kGroupNameInvalid, "(?P<>"},
    {"(?P<x y>a)", kPerl, kGroupNameInvalid, "(?P<x y>"},
    {"(?P<n!>a)", kPerl, kGroupNameInvalid, "(?P<n!>"},
    {"a\xff", kPerl, kUtf8Invalid, ""},
    {"\xc3", kPerl, kUtf8Invalid, ""},
    {"[\xe2\x82]", kPerl, kUtf8Invalid, ""},
    {"\xc0\x80", kPerl, kUtf8Invalid, ""},
    {"\xf4\x90\x80\x80", kPerl, kUtf8Invalid, ""},
    {"\\p{\xff}", kPerl, kUtf8Invalid, ""},
    {"ab\xff", kPerl | kLiteralPattern, kUtf8Invalid, ""},
};

// Nested counts are multiplied against a limit of 1000. (a{10}){101} asks for 1010 copies and
// ((a{2}){2}){251} for 1004, so both fail and blame the outermost count, whereas (a{10}){100}
// reaches exactly 1000 and appears among the patterns that parse.
TEST(ParseTest, ErrorsCarryCodeAndFragment) {
  for (const ErrorCase& c : kErrorCases) {
    // Names the pattern in any failure below, since all rows share the same assertion lines.
    SCOPED_TRACE(c.pattern);
    ParseStatus status;
    Regexp* re = Regexp::Parse(c.pattern, c.flags, &status);
    EXPECT_EQ(re, nullptr);
    // The check above does not stop the test, so a tree that was returned by mistake is released
    // before the loop goes on.
    if (re != nullptr) re->Release();
    EXPECT_EQ(status.code(), c.code);
    EXPECT_EQ(status.fragment().ToString(), c.fragment);
  }
}

// The text is the message for the code, then a colon, a space and the fragment. With an empty
// fragment the separator is left out too, as the second pattern shows. The same status object
// serves both calls, so the second failure has to replace the first one's code and fragment.
TEST(ParseTest, ErrorTextAppendsFragment) {
  ParseStatus status;
  EXPECT_EQ(Regexp::Parse("(", kPerl, &status), nullptr);
  EXPECT_EQ(status.Text(), "missing ): (");
  EXPECT_EQ(Regexp::Parse("a\\", kPerl, &status), nullptr);
  EXPECT_EQ(status.Text(), "trailing \\");
}

// One pattern that must parse. The text is the parser's normal form, so it shows rewrites made
// while parsing: x|y|z comes back as the class [x-z], and a malformed count such as a{,5} comes
// back as escaped literal characters.
struct ParseCase {
  const char* pattern;
  ParseFlagSet flags;
  const char* text;  // the text form of the parsed tree
};

// Patterns that parse, with the tree written back as text.
const ParseCase kParseCases[] = {
    {"a", kPerl, "a"},
    {"abc", kPerl, "abc"},
    {"a{,5}", kPerl, "a\\{,5\\}"},
    {"a{05}", kPerl, "a\\{05\\}"},
    {"a{1234567890}", kPerl, "a\\{1234567890\\}"},
    {"a{", kPerl, "a\\{"},
    {"a{2}{3}", kPosix, "(?:a{2}){3}"},
    {"(a{10}){100}", kPerl, "(a{10}){100}"},
    {"a**", kPosix, "a*"},
    {"a*?", kPerl, "a*?"},
    {"(?U)a*", kPerl, "a*?"},
    {"(?U)a*?", kPerl, "a*"},
    {"a{2,5}?", kPerl, "a{2,5}?"},
    {"x|y|z", kPerl, "[x-z]"},
    {"abc|abd", kPerl, "ab[cd]"},
    {"abc|abd|aef|bcx|bcy", kPerl, "a(?:b[cd]|ef)|bc[xy]"},
    {"(?s).|a", kPerl, "(?s:.)"},
    {"a|(?s).", kPerl, "(?s:.)"},
    {".|a", kPerl, "[^\\n]"},
    {"\\bx|\\by", kPerl, "\\b[xy]"},
    {"a+b|a+c", kPerl, "a+b|a+c"},
    {"[ab]x|[ab]y", kPerl, "[ab][xy]"},
    {"\\d{3}a|\\d{3}b", kPerl, "[0-9]{3}[ab]"},
    {"a{3}b|a{3}c", kPerl, "a{3}[bc]"},
    {"a{2,3}b|a{2,3}c", kPerl, "a{2,3}b|a{2,3}c"},  // only fixed counts are shared
    {"\\Aa|\\Ab", kPerl, "\\A[ab]"},
    {"(?i)abc|(?i)abd", kPerl, "[Aa][Bb][CDcd]"},
    {"(?i:ab)|ab", kPerl, "[Aa][Bb]|ab"},  // different case bits are not merged
    {"abc|ab|abd", kPerl, "ab(?:c|(?:)|d)"},
    {"ab|ab", kPerl, "ab(?:)"},  // the two empty rests become one
    {"b|ab|ac|d", kPerl, "b|a[bc]|d"},
    {"foo|foobar|fox", kPerl, "fo(?:o(?:(?:)|bar)|x)"},
    {"a|b|", kPerl, "[ab]|(?:)"},
    {"a||b", kPerl, "a|(?:)|b"},
    {"(?:)|(?:)|a", kPerl, "(?:)|a"},
    {"[a-]", kPerl, "[\\-a]"},
    {"[-a]", kPerl, "[\\-a]"},
    {"[a-b-c]", kPerl, "[\\-a-c]"},
    {"[]a]", kPerl, "[\\]a]"},
    {"[^]a]", kPerl, "[^\\]a]"},
    {"[^a]", kPosix, "[^a]"},
    {"[^a]", kNoParseFlags, "[^\\na]"},
    {"[^\\n]", kPerl, "[^\\n]"},
    {"[[:alpha:]]", kPerl, "[A-Za-z]"},
    {"[[:^alpha:]]", kNoParseFlags, "[^\\nA-Za-z]"},
    {"[\\d]", kPerl, "[0-9]"},
    {"\\D", kPerl, "[^0-9]"},
    {"\\S", kPerl | kNewlineNeverMatches, "[^\\t\\n\\x{c}\\r ]"},
    {"(?i)k", kPerl, "[Kk\\x{212a}]"},
    {"(?i)s", kPerl, "[Ss\\x{17f}]"},
    {"(?i)a", kPerl, "[Aa]"},
    {"(?i)ab", kPerl, "[Aa][Bb]"},
    {"(?i:a)b", kPerl, "[Aa]b"},
    {"(?i)k", kPerl | kLatin1, "[Kk]"},
    {"\\08", kPerl, "\\x{0}8"},
    {"\\141", kPerl, "a"},
    {"\\x41\\x{42}", kPerl, "AB"},
    {"\\Qa.b\\E+", kPerl, "a\\.b+"},
    {"\\Qab", kPerl, "ab"},
    {"\\Aa\\z", kPerl, "\\Aa\\z"},
    {"^a$", kPerl, "\\Aa$"},
    {"(?m)^a$", kPerl, "(?m:^)a(?m:$)"},
    {"^a$", kPosix, "(?m:^)a(?m:$)"},
    {"\\C", kPerl, "\\C"},
    {"(?P<x>a)(?P<x>b)", kPerl, "(?P<x>a)(?P<x>b)"},
    {"(a)(?:b)", kPerl, "(a)b"},
    {"(a)", kPerl | kNoCapture, "a"},
    {"(?P<n>a)", kPerl | kNoCapture, "(?P<n>a)"},
    {"a.b", kPerl | kLiteralPattern, "a\\.b"},
    {"a\nb", kPerl | kNewlineNeverMatches, "a[^\\x00-\\x{10ffff}]b"},
    {"\xc3\xa9", kPerl, "\\x{e9}"},
    {"\xe9", kPerl | kLatin1, "\\x{e9}"},
    {"\\_\\.\\\\", kPerl, "_\\.\\\\"},
};

// Factoring of common prefixes keeps the order of alternatives. In abc|abd|aef|bcx|bcy the first
// three share a, leaving bc, bd and ef; the first two of those share b, leaving [cd]. The last two
// share bc, which gives a(?:b[cd]|ef)|bc[xy]. Only neighbours are merged, since moving an
// alternative could change which one is preferred.
TEST(ParseTest, TreesWriteBackAsText) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.pattern);
    ParseStatus status;
    Regexp* re = Regexp::Parse(c.pattern, c.flags, &status);
    // Fatal on purpose: the lines below dereference the tree. A failing row therefore ends the
    // test and the rows after it are not run.
    ASSERT_NE(re, nullptr) << status.Text();
    EXPECT_EQ(re->ToString(), c.text);
    re->Release();
  }
}

// The text form parses back to an equal tree.
TEST(ParseTest, TextFormRoundTrips) {
  // The mix covers greedy and non-greedy repeats, named groups, Unicode classes, folding and
  // multi-byte literals, because each needs its own spelling when written out.
  const char* patterns[] = {
      "a(b|c)*d",        "(?i)hello\\s+world", "[^a-z0-9]+?",     "x{2,5}y{3,}z{0,1}",
      "\\Aab|cd$",       "(?P<year>\\d{4})-(?P<m>\\d\\d)",    "\\p{Greek}+\\PL",
      "(?s:.)*\\C",      "\\b\\w+\\B",          "a|b|c|",          "(?:a*)+?",
      "[[:space:][:punct:]]", "\xe2\x82\xac|\xc3\xa9+",   "(a|ab)(c|bcd)(d*)",
  };
  for (const char* p : patterns) {
    SCOPED_TRACE(p);
    ParseStatus status;
    Regexp* re = Regexp::Parse(p, kPerl, &status);
    ASSERT_NE(re, nullptr) << status.Text();
    // The text may differ from the source pattern, so it is compared with the text of the second
    // parse and not with p. What must hold is that writing, parsing and writing again changes
    // nothing.
    std::string text = re->ToString();
    Regexp* again = Regexp::Parse(text, kPerl, &status);
    ASSERT_NE(again, nullptr) << text << ": " << status.Text();
    EXPECT_EQ(again->ToString(), text);
    again->Release();
    re->Release();
  }
}

// Small changes pick different kinds. (?i)a stays a kChar, but (?i)k is a kClass because k has a
// third case variant, the Kelvin sign. A plain dot is a class that leaves out the newline, while
// (?s). is kAnyCharacter, and a|b collapses from a choice into a class.
TEST(ParseTest, KindsOfSimpleConstructs) {
  struct {
    const char* pattern;
    RegexpKind kind;
  } cases[] = {
      {"a", kChar},        {"ab", kString},          {"(?i)a", kChar},
      {"(?i)k", kClass},   {"^", kTextStart},        {"$", kTextEnd},
      {"\\b", kWordBoundary}, {"\\B", kNotWordBoundary}, {"\\C", kAnyOctet},
      {"(?s).", kAnyCharacter}, {".", kClass},        {"a|b", kClass},
      {"", kEmpty},        {"a\\C", kSequence},      {"ab|cd", kChoice},
      {"(a)", kGroup},     {"a{2}", kCounted},       {"a?", kOptional},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // A null status is accepted when the caller has no use for the error details.
    Regexp* re = Regexp::Parse(c.pattern, kPerl, nullptr);
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->kind(), c.kind);
    re->Release();
  }
  // The flag records which spelling was used, so that $ can be written back as $ and \z as \z, and
  // so that the two do not compare equal.
  Regexp* re = Regexp::Parse("$", kPerl, nullptr);
  EXPECT_TRUE(re->flags() & kDollarWasText);
  re->Release();
  re = Regexp::Parse("\\z", kPerl, nullptr);
  EXPECT_FALSE(re->flags() & kDollarWasText);
  re->Release();
}

// True when the node is a class that holds every rune of the first list and none of the second. A
// node of another kind gives false, so a single letter parsed as kChar does not pass. An empty
// list adds no condition. The tree must not be null, because its kind is read first.
bool ClassHas(Regexp* re, std::vector<Rune> in, std::vector<Rune> out) {
  if (re->kind() != kClass) return false;
  for (Rune r : in) {
    if (!re->rune_class()->Contains(r)) return false;
  }
  for (Rune r : out) {
    if (re->rune_class()->Contains(r)) return false;
  }
  return true;
}

TEST(ParseTest, UnicodeAndPosixClasses) {
  Regexp* re = Regexp::Parse("\\p{Greek}", kPerl, nullptr);
  ASSERT_NE(re, nullptr);
  EXPECT_TRUE(ClassHas(re, {0x3B1, 0x1F00}, {'a', 0x430}));
  re->Release();
  re = Regexp::Parse("\\pN", kPerl, nullptr);  // the one-letter category N
  // The one-letter name takes in all its subcategories: the decimal digits 0 and U+0660, the Roman
  // numeral U+2167 and the fraction U+00BD.
  EXPECT_TRUE(ClassHas(re, {'0', 0x660, 0x2167, 0xBD}, {'a'}));
  re->Release();
  re = Regexp::Parse("\\PN", kPerl, nullptr);
  EXPECT_TRUE(ClassHas(re, {'a', '\n'}, {'0', 0xBD}));
  re->Release();
  re = Regexp::Parse("\\p{^N}", kPerl, nullptr);
  EXPECT_TRUE(ClassHas(re, {'a'}, {'0'}));
  re->Release();
  // Two negations cancel, so this is the same set as \pN: 0 is in and a is out.
  re = Regexp::Parse("\\P{^N}", kPerl, nullptr);
  EXPECT_TRUE(ClassHas(re, {'0'}, {'a'}));
  re->Release();
  re = Regexp::Parse("\\p{Any}", kPerl, nullptr);
  EXPECT_TRUE(re->kind() == kClass && re->rune_class()->full());
  re->Release();
  // Named groups leave the newline out when classes may not match it.
  re = Regexp::Parse("\\PL", kNoParseFlags | kUnicodeClasses, nullptr);
  EXPECT_TRUE(ClassHas(re, {'0'}, {'\n', 'a'}));
  re->Release();
  // A negated group under case folding excludes every case variant.
  re = Regexp::Parse("(?i)\\P{Lu}", kPerl, nullptr);
  // Folding has to come before negation. Lu folded takes in a and k as well, and the complement
  // then leaves out both cases. Negating first would keep a, and folding would then bring A back
  // in.
  EXPECT_TRUE(ClassHas(re, {'0'}, {'a', 'A', 'k', 0x212A}));
  re->Release();
  re = Regexp::Parse("(?i)[^k]", kPerl, nullptr);
  EXPECT_TRUE(ClassHas(re, {'j', '\n'}, {'k', 'K', 0x212A}));
  re->Release();
  // The flags leave out kClassesMatchNewline, so \D drops the newline along with the digits.
  re = Regexp::Parse("(?i)\\D", kNoParseFlags | kPerlClassEscapes | kPerlExtensions, nullptr);
  EXPECT_TRUE(ClassHas(re, {'a'}, {'5', '\n'}));
  re->Release();
}

TEST(ParseTest, KelvinSignFoldsWithK) {
  Regexp* re = Regexp::Parse("(?i)k", kPerl, nullptr);
  ASSERT_NE(re, nullptr);
  EXPECT_TRUE(ClassHas(re, {'k', 'K', 0x212A}, {'j', 'l'}));
  // Exactly k, K and U+212A; a count above three would mean that folding pulled in something
  // unrelated.
  EXPECT_EQ(re->rune_class()->rune_count(), 3);
  re->Release();
  // The Kelvin sign itself folds back to both letters.
  re = Regexp::Parse("(?i)\xe2\x84\xaa", kPerl, nullptr);
  EXPECT_TRUE(ClassHas(re, {'k', 'K', 0x212A}, {}));
  re->Release();
}

// A node holds at most 65535 children here, so a longer sequence becomes a sequence of sequences.
// 70000 groups split into 65535 and 4465.
TEST(ParseTest, SeventyThousandGroupsSplitTheSequence) {
  std::string p;
  for (int i = 0; i < 70000; i++) p += "(a)";
  ParseStatus status;
  Regexp* re = Regexp::Parse(p, kPerl, &status);
  ASSERT_NE(re, nullptr) << status.Text();
  ASSERT_EQ(re->kind(), kSequence);
  ASSERT_EQ(re->nchildren(), 2);
  EXPECT_EQ(re->children()[0]->nchildren(), 65535);
  EXPECT_EQ(re->children()[1]->nchildren(), 4465);
  // Index 4464 of the second part is the last group. Numbering starts at 1 and runs on across the
  // split: 65535 + 4464 + 1 = 70000.
  EXPECT_EQ(re->children()[1]->children()[4464]->group_number(), 70000);
  re->Release();
}

// With 100000 nested groups, a parser, comparison or destructor that used one stack frame per
// level could exhaust the stack. The test reaches each of the three in turn.
TEST(ParseTest, DeepNestingNeedsNoRecursion) {
  std::string p(100000, '(');
  p += "a";
  p += std::string(100000, ')');
  Regexp* re = Regexp::Parse(p, kPerl, nullptr);
  ASSERT_NE(re, nullptr);
  Regexp* same = Regexp::Parse(p, kPerl, nullptr);
  EXPECT_TRUE(Regexp::Equal(re, same));
  same->Release();
  re->Release();  // destroying must not recurse either
}

// 70000 lies beyond 65535, the largest 16-bit value, so the count has to survive passing that
// point on the way up and again on the way down.
TEST(ParseTest, ReferenceCountsOverflowIntoTheMap) {
  Regexp* re = Regexp::Parse("a", kPerl, nullptr);
  // Starts at 1 because the parse already gave the caller one reference; 69999 more make 70000.
  // The second loop drops the same 69999, and the final release gives up the last one.
  for (int i = 1; i < 70000; i++) re->AddRef();
  EXPECT_EQ(re->Ref(), 70000);
  for (int i = 1; i < 70000; i++) re->Release();
  EXPECT_EQ(re->Ref(), 1);
  re->Release();
}

TEST(ParseTest, EqualComparesStructure) {
  // Parses both patterns afresh, so the two trees are separate objects and equality cannot come
  // from comparing pointers. Both must be valid patterns, as the results are used without a null
  // check.
  auto eq = [](const char* a, const char* b) {
    Regexp* x = Regexp::Parse(a, kPerl, nullptr);
    Regexp* y = Regexp::Parse(b, kPerl, nullptr);
    bool r = Regexp::Equal(x, y);
    x->Release();
    y->Release();
    return r;
  };
  EXPECT_TRUE(eq("a(b|c)*", "a(b|c)*"));
  // Equal because the choice of single letters is already turned into a class during parsing.
  EXPECT_TRUE(eq("[a-c]", "a|b|c"));
  EXPECT_FALSE(eq("a*", "a*?"));
  EXPECT_FALSE(eq("a{2}", "a{3}"));
  EXPECT_FALSE(eq("(?i)ab", "ab"));
  EXPECT_FALSE(eq("$", "\\z"));
  EXPECT_FALSE(eq("(a)", "(a)(b)"));
  EXPECT_TRUE(Regexp::Equal(nullptr, nullptr));
}

}  // namespace
}  // namespace pattr

namespace pattr {
namespace {

// Counts nodes; records how the walk treated them.
class CountingWalker : public Regexp::Walker<int> {
 public:
  // Computes a subtree's size from the bottom up: one for this node plus the totals its children
  // returned. A leaf has no child results and yields 1.
  int PostVisit(Regexp* re, int parent_arg, int pre_arg, int* child_args,
                int nchild_args) override {
    (void)re;
    (void)parent_arg;
    (void)pre_arg;
    int n = 1;
    for (int i = 0; i < nchild_args; i++) n += child_args[i];
    return n;
  }
  // Supplies the result for a child that repeats the one before it, in place of walking it again.
  // An int can be handed back as it is.
  int Copy(int arg) override {
    copies++;
    return arg;
  }
  // Stands in for a node reached after the budget ran out. Returning 0 keeps such nodes out of the
  // total.
  int ShortVisit(Regexp* re, int parent_arg) override {
    (void)re;
    (void)parent_arg;
    short_visits++;
    return 0;
  }
  // Both counters start at zero and are not reset between walks, so the test makes a new walker
  // for each count it checks.
  int copies = 0;
  int short_visits = 0;
};

TEST(WalkerTest, BudgetCopiesAndStops) {
  Regexp* re = Regexp::Parse("a(b|cd)*e", kPerlFlags, nullptr);
  ASSERT_NE(re, nullptr);
  CountingWalker all;
  int nodes = all.Walk(re, 0, 1000, true);
  EXPECT_FALSE(all.stopped_early());
  EXPECT_EQ(all.short_visits, 0);
  CountingWalker cut;
  // A budget of 3 is less than the tree needs. The walk still returns a number, but a partial one,
  // and stopped_early tells the caller not to take it for the full count.
  int partial = cut.Walk(re, 0, 3, true);
  EXPECT_TRUE(cut.stopped_early());
  EXPECT_GT(cut.short_visits, 0);
  EXPECT_LT(partial, nodes);
  re->Release();

  // A simplified x{3} is a sequence of one node three times over.
  Regexp* counted = Regexp::Parse("(?:ab){3}", kPerlFlags, nullptr);
  // The simplified tree carries its own reference, so it and the original are released separately.
  Regexp* simple = counted->Simplify();
  ASSERT_EQ(simple->kind(), kSequence);
  ASSERT_EQ(simple->nchildren(), 3);
  // Compares addresses: the repeated children are one shared node, not equal copies.
  EXPECT_EQ(simple->children()[0], simple->children()[2]);
  CountingWalker copying;
  // One for the sequence plus one for each of three strings. The first child is visited and the
  // other two take its result through Copy, hence two copies.
  EXPECT_EQ(copying.Walk(simple, 0, 1000, true), 4);
  EXPECT_EQ(copying.copies, 2);
  CountingWalker plain;
  // With the last argument false the shared node is walked three times. The total is still 4, and
  // Copy is not called.
  EXPECT_EQ(plain.Walk(simple, 0, 1000, false), 4);
  EXPECT_EQ(plain.copies, 0);
  simple->Release();
  counted->Release();
}

}  // namespace
}  // namespace pattr
