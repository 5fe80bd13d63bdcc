/*
 * Checks the formatter by building small term lists from value descriptions, running FormatTerms
 * on them and comparing the rendered text. Helper functions describe the terms as Spec values, and
 * Terms turns these into owned objects plus the raw pointer list that FormatTerms rewrites. Where
 * text alone cannot show which object survived, the tests compare pointers with the original
 * input. The last tests cover debug strings, the CJK check and the separator table directly.
 */
#include "offline/search/format/term_formatter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace termformatter {
namespace {

const char kMinus[] = "\xE2\x88\x92";
const char kZeroWidthSpace[] = "\xE2\x80\x8B";

// One input term: a literal, a separator or a newline with its separator.
struct Spec;
Spec Make(int kind, std::string text);

// Fields that do not apply to the kind are ignored by Terms, such as precedence on a literal or
// the match flags on a separator.
struct Spec {
  int kind = Term::kLiteral;
  std::string text;
  int32_t precedence = 0;
  int32_t importance = 0;
  std::string language;
  bool matched = false;
  bool fully_matched = false;
  bool keep_apart = false;
  std::string feature_id;
};

Spec Make(int kind, std::string text) {
  Spec spec;
  spec.kind = kind;
  spec.text = std::move(text);
  return spec;
}

Spec L(std::string text, std::string language = "") {
  Spec spec = Make(Term::kLiteral, std::move(text));
  spec.language = std::move(language);
  return spec;
}
// The modifiers take and return a Spec by value, so they nest: Id(Matched(L("A")), "7") is a
// matched literal with text A and feature_id 7.
Spec Matched(Spec spec) { spec.matched = true; return spec; }
// Sets both flags because the duplicate rules read matched separately, even on a literal that is
// fully matched.
Spec Full(Spec spec) { spec.matched = true; spec.fully_matched = true; return spec; }
Spec Apart(Spec spec) { spec.keep_apart = true; return spec; }
Spec Id(Spec spec, std::string id) { spec.feature_id = std::move(id); return spec; }
Spec S(std::string text, int32_t precedence) {
  Spec spec = Make(Term::kSeparator, std::move(text));
  spec.precedence = precedence;
  return spec;
}
// The text and precedence belong to the embedded separator. At the default precedence of 0, a
// separator of precedence 1 in the same run replaces that text.
Spec N(int32_t importance, std::string text = ", ", int32_t precedence = 0) {
  Spec spec = Make(Term::kNewline, std::move(text));
  spec.importance = importance;
  spec.precedence = precedence;
  return spec;
}

// Owns the terms of one call and shows the list as text, a newline as "\n".
class Terms {
 public:
  // Fills list and owned_ in the same order. Growing owned_ moves the smart pointers but not the
  // terms, so the raw pointers in list stay valid.
  explicit Terms(const std::vector<Spec>& specs) {
    for (const Spec& spec : specs) {
      if (spec.kind == Term::kLiteral) {
        auto literal = std::make_unique<Literal>(spec.text);
        literal->language = spec.language;
        literal->matched = spec.matched;
        literal->fully_matched = spec.fully_matched;
        literal->keep_apart = spec.keep_apart;
        literal->feature_id = spec.feature_id;
        // The raw pointer must be taken before the move on the next line, which leaves `literal`
        // null.
        list.push_back(literal.get());
        owned_.push_back(std::move(literal));
      } else if (spec.kind == Term::kSeparator) {
        owned_.push_back(std::make_unique<Separator>(spec.text, spec.precedence));
        list.push_back(owned_.back().get());
      } else {
        owned_.push_back(std::make_unique<Newline>(Separator(spec.text, spec.precedence), spec.importance));
        list.push_back(owned_.back().get());
      }
    }
  }

  // Newline::text() is empty, so a kept break is written out here. A dropped break is already a
  // pointer to its embedded separator and shows that separator's text.
  std::string Shown() const {
    std::string out;
    for (const Term* term : list) out += term->kind() == Term::kNewline ? "\n" : term->text();
    return out;
  }

  // Indexes the input order, which FormatTerms does not touch, so a test can still find a term
  // after list was reordered or shortened.
  Term* at(size_t index) const { return owned_[index].get(); }

  std::vector<Term*> list;

 private:
  std::vector<std::unique_ptr<Term>> owned_;
};

// The two flags come last with defaults, so most rows leave them out; a row for the feature rule
// must spell out both.
struct Case {
  const char* name;
  std::vector<Spec> terms;
  int32_t max_lines;
  const char* language_tag;
  std::string shown;
  bool move_matched_first = false;
  bool text_rule = true;
};

// Each row exercises one rule. In "run with one line" the run collapses to a newline that has
// taken over "; " at precedence 2, and max_lines 1 then drops the break, giving "A; B". In "equal
// texts merged" the second A goes, its two separators become one run, and the result is "A, B".
TEST(FormatTerms, Cases) {
  const Case cases[] = {
      {"ends dropped", {S(", ", 1), N(1), L("A"), S(", ", 1), L("B"), N(3), S("; ", 2)}, 0, "en", "A, B"},
      {"nothing but separators", {S(", ", 1), N(2)}, 0, "en", ""},
      {"empty literals dropped", {L("A"), S(", ", 1), L(""), S(" - ", 2), L("B")}, 0, "en", "A - B"},
      {"run keeps the newline", {L("A"), S(", ", 1), N(5, " ", 0), S("; ", 2), L("B")}, 0, "en", "A\nB"},
      {"run with one line", {L("A"), S(", ", 1), N(5, " ", 0), S("; ", 2), L("B")}, 1, "en", "A; B"},
      {"first strongest separator wins", {L("A"), S(" / ", 2), S(" - ", 2), L("B")}, 0, "en", "A / B"},
      {"max_lines 1", {L("A"), N(1, ", "), L("B"), N(2, " - "), L("C")}, 1, "en", "A, B - C"},
      {"max_lines 0", {L("A"), N(1, ", "), L("B"), N(2, " - "), L("C")}, 0, "en", "A\nB\nC"},
      {"more important break kept", {L("A"), N(1), L("B"), N(2), L("C")}, 2, "en", "A, B\nC"},
      {"equal breaks en", {L("A"), N(1), L("B"), N(1), L("C")}, 2, "en", "A\nB, C"},
      {"equal breaks zh", {L("A"), N(1), L("B"), N(1), L("C")}, 2, "zh", "A, B\nC"},
      {"equal breaks ja", {L("A"), N(1), L("B"), N(1), L("C")}, 2, "ja", "A, B\nC"},
      {"equal breaks ko", {L("A"), N(1), L("B"), N(1), L("C")}, 2, "ko", "A, B\nC"},
      {"equal breaks ja-Latn", {L("A"), N(1), L("B"), N(1), L("C")}, 2, "ja-Latn", "A\nB, C"},
      {"minus after Han", {L("\xE5\x8C\x97\xE4\xBA\xAC"), S(kMinus, 1), L("3")}, 0, "en",
       "\xE5\x8C\x97\xE4\xBA\xAC" "3"},
      {"minus after Latin", {L("Ab"), S(kMinus, 1), L("3")}, 0, "en", std::string("Ab") + kMinus + "3"},
      {"empty between Arabic", {L("A", "ar"), S("", 1), L("B", "ar")}, 0, "en", "A\xD8\x8C B"},
      {"empty between Chinese", {L("A", "zh"), S("", 1), L("B", "zh")}, 0, "en", "AB"},
      {"empty Chinese then English", {L("A", "zh"), S("", 1), L("B", "en")}, 0, "en", "A B"},
      {"empty English then Chinese", {L("A", "en"), S("", 1), L("B", "zh")}, 0, "en", "A, B"},
      {"empty Chinese then Traditional", {L("A", "zh"), S("", 1), L("B", "zh-Hant")}, 0, "en", "AB"},
      {"empty, no languages, zh request", {L("A"), S("", 1), L("B")}, 0, "zh", "AB"},
      {"empty, no languages, en request", {L("A"), S("", 1), L("B")}, 0, "en", "A, B"},
      {"empty, only next Thai", {L("A"), S("", 1), L("B", "th")}, 0, "en", "A B"},
      {"empty, only previous Korean", {L("A", "ko"), S("", 1), L("B")}, 0, "en", "A B"},
      {"zero width space", {L("A"), S(kZeroWidthSpace, 1), L("B")}, 0, "en", "AB"},
      {"zero width space of a dropped break", {L("A"), N(1, kZeroWidthSpace), L("B")}, 1, "en", "AB"},
      {"equal texts merged", {L("A"), S(", ", 1), L("A"), S(", ", 1), L("B")}, 0, "en", "A, B"},
      {"both matched kept", {Matched(L("A")), S(", ", 1), Matched(L("A"))}, 0, "en", "A, A"},
      {"keep apart", {Apart(L("A")), S(", ", 1), L("A")}, 0, "en", "A, A"},
      {"same feature merges matched", {Id(Matched(L("A")), "7"), S(", ", 1), Id(Matched(L("A")), "7")}, 0,
       "en", "A"},
      {"only neighbours compared", {L("A"), S(", ", 1), L("B"), S(", ", 1), L("A")}, 0, "en", "A, B, A"},
      {"feature rule ignores text", {Id(L("Main St"), "7"), S(", ", 1), Id(L("Main Street"), "7")}, 0, "en",
       "Main St", false, false},
      {"feature rule needs an id", {L("A"), S(", ", 1), L("A")}, 0, "en", "A, A", false, false},
      {"matched line first", {L("A"), N(1), Full(L("B")), N(1), L("C")}, 0, "en", "B\nA\nC", true},
      {"matched line first, then reduce", {L("A"), N(1), Full(L("B")), N(1), L("C")}, 2, "en", "B\nA, C",
       true},
      {"matched last line", {L("A"), N(1), L("B"), N(1), Full(L("C"))}, 0, "en", "C\nA\nB", true},
      {"anchored reduce first", {L("A"), N(1), L("B"), N(1), Full(L("C"))}, 2, "en", "B, C\nA", true},
      {"matched first line stays", {Full(L("A")), N(1), L("B"), N(1), Full(L("C"))}, 0, "en", "A\nB\nC", true},
      {"nothing fully matched", {L("A"), N(1), L("B")}, 0, "en", "A\nB", true},
  };
  SeparatorTable table = AddressSeparatorTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because FormatTerms changes flags and separator texts in the terms
    // as well as the list.
    Terms terms(c.terms);
    FormatTerms(c.max_lines, c.move_matched_first, c.language_tag, table, c.text_rule, &terms.list);
    EXPECT_EQ(terms.Shown(), c.shown);
  }
}

// The rendered text of a kept newline hides its embedded separator, so this looks inside. The
// break survives as the same object, input index 2, with its importance of 5 unchanged and the
// text and precedence of the "; " separator.
TEST(FormatTerms, RunTakesTheStrongerSeparatorIntoItsNewline) {
  Terms terms({L("A"), S(", ", 1), N(5, " ", 0), S("; ", 2), L("B")});
  FormatTerms(0, false, "en", AddressSeparatorTable(), true, &terms.list);
  ASSERT_EQ(terms.list.size(), 3u);
  ASSERT_EQ(terms.list[1], terms.at(2));
  const Newline* newline = static_cast<const Newline*>(terms.list[1]);
  EXPECT_EQ(newline->separator.text(), "; ");
  EXPECT_EQ(newline->separator.precedence, 2);
  EXPECT_EQ(newline->importance, 5);
}

// One line allows no breaks, so the middle slot must hold the address of the separator inside the
// original Newline, not a copy of it.
TEST(FormatTerms, DroppedBreakIsItsEmbeddedSeparator) {
  Terms terms({L("A"), N(3, " - ", 1), L("B")});
  FormatTerms(1, false, "en", AddressSeparatorTable(), true, &terms.list);
  ASSERT_EQ(terms.list.size(), 3u);
  EXPECT_EQ(terms.list[1], &static_cast<Newline*>(terms.at(1))->separator);
  EXPECT_EQ(terms.list[1]->kind(), Term::kSeparator);
}

// Runs with the text rule off, so literals with different texts merge by id and the shown text
// reveals which one stayed. In the third case the matched A takes the slot of the full B; the ", "
// and the newline then form one run, which puts A at position 2 and shows "x\nA".
TEST(FormatTerms, DuplicateRulesChooseTheSurvivor) {
  struct DuplicateCase {
    const char* name;
    std::vector<Spec> terms;
    size_t survivor;  // index into the input
    size_t position;  // where it stands in the result
    bool fully_matched;
    const char* shown;
  } cases[] = {
      {"unmatched copy after a matched one", {Id(Matched(L("A")), "1"), S(", ", 1), Id(L("A"), "1")}, 0, 0,
       false, "A"},
      {"unmatched copy before a matched one", {Id(L("A"), "1"), S(", ", 1), Id(Matched(L("A")), "1")}, 2, 0,
       false, "A"},
      {"matched survivor takes the full match's place",
       {L("x"), S(", ", 1), Id(Matched(L("A")), "1"), N(1), Id(Full(L("B")), "1")}, 2, 2, true, "x\nA"},
      {"unmatched survivor gives way to a full match", {Id(L("A"), "1"), S(", ", 1), Id(Full(L("B")), "1")}, 2,
       0, true, "B"},
      {"full match moves a matched copy into its place",
       {Id(Full(L("A")), "1"), N(1), Id(Matched(L("B")), "1"), S(", ", 1), L("x")}, 2, 0, true, "B\nx"},
      {"full match removes an unmatched copy", {Id(Full(L("A")), "1"), S(", ", 1), Id(L("B"), "1")}, 0, 0, true,
       "A"},
  };
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Terms terms(c.terms);
    FormatTerms(0, false, "en", AddressSeparatorTable(), false, &terms.list);
    // Stops the case before the next line could index past the end of a list that came out too
    // short.
    ASSERT_LT(c.position, terms.list.size());
    EXPECT_EQ(terms.list[c.position], terms.at(c.survivor));
    EXPECT_EQ(static_cast<Literal*>(terms.at(c.survivor))->fully_matched, c.fully_matched);
    EXPECT_EQ(terms.Shown(), c.shown);
  }
}

// Pins the exact debug format, including a negative precedence and the separator nested in a
// newline. The kind() numbers are checked as well, and a newline's text() stays empty although its
// separator holds a blank.
TEST(TermDebugString, Forms) {
  Literal literal("Main St");
  literal.feature_id = "0x1:0x2";
  literal.language = "en";
  EXPECT_EQ(literal.DebugString(), "<literal \"Main St\" feature_id: \"0x1:0x2\" language: \"en\">");
  Separator separator(", ", -3);
  EXPECT_EQ(separator.DebugString(), "<separator \", \" precedence: -3>");
  Newline newline(Separator(" ", 0), 12);
  EXPECT_EQ(newline.DebugString(), "<newline importance: 12 separator: <separator \" \" precedence: 0>>");
  EXPECT_EQ(newline.text(), "");
  EXPECT_EQ(literal.kind(), 0);
  EXPECT_EQ(separator.kind(), 1);
  EXPECT_EQ(newline.kind(), 2);
}

// The second call in each pair can be answered from the kept value. Moving from ko-KR to ja-Latn
// flips the answer, and the second round starts with zh right after the empty tag, so a stale
// answer would show.
TEST(IsCjkLanguage, Cases) {
  const struct {
    const char* tag;
    bool cjk;
  } cases[] = {{"zh", true},      {"zh-Hant-TW", true}, {"ja", true},  {"ko-KR", true},
               {"ja-Latn", false}, {"zh-Latn", false},   {"en", false}, {"", false}};
  // Twice each and in two rounds: the answer kept for the last tag must
  // follow the tag.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      EXPECT_EQ(IsCjkLanguage(c.tag), c.cjk) << c.tag;
      EXPECT_EQ(IsCjkLanguage(c.tag), c.cjk) << c.tag;
    }
  }
}

// und-Thai and fr-Arab show that a script subtag decides regardless of the language. en and ru
// have no row and get ", ", while zh and zh-TW have one with an empty text.
TEST(DefaultSeparatorForScript, Rows) {
  const struct {
    const char* tag;
    const char* text;
  } cases[] = {{"ar", "\xD8\x8C "}, {"th", " "},      {"zh", ""},   {"zh-TW", ""},   {"ja", " "},
               {"ko", " "},         {"en", ", "},     {"ru", ", "}, {"und-Thai", " "}, {"fr-Arab", "\xD8\x8C "}};
  SeparatorTable table = AddressSeparatorTable();
  for (const auto& c : cases) EXPECT_EQ(DefaultSeparatorForScript(table, c.tag), c.text) << c.tag;
}

}  // namespace
}  // namespace termformatter
