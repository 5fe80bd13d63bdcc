// Character classes and the binary segment transition system: actions,
// forced states, the written words and the text form of a walk.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tuxo/components/segmentation/mobile/binary_segment_transitions.h"
#include "nlp/tuxo/components/segmentation/mobile/char_classes.h"
#include "nlp/tuxo/components/segmentation/mobile/character_tokens.h"
#include "serix/arena.h"

namespace nlp_tuxo {
namespace mobile {
namespace {

using Action = BinarySegmentTransitionSystem::Action;

// A sentence of the characters of `text` and a walk over it.
struct Walk {
  // Without `on` the walk uses its own sentence. The characters must be set as tokens before the
  // state is built over them.
  explicit Walk(const std::string& text, Sentence* on = nullptr)
      : sentence(on != nullptr ? on : &own) {
    SetCharacterTokens(text, sentence);
    state = std::make_unique<ParserState>(
        sentence, std::unique_ptr<ParserTransitionState>(system.CreateTransitionState()));
  }
  // Performs `actions` (one per character while not final).
  void Perform(const std::vector<int>& actions) {
    for (int action : actions) system.PerformAction(action, state.get());
  }
  void Finish() {
    state->transition_state()->WriteResult(*state, false, sentence);
  }

  // The state is declared last and so destroyed first, while the system and the sentence it was
  // built on still exist.
  BinarySegmentTransitionSystem system;
  Sentence own;
  Sentence* sentence;
  std::unique_ptr<ParserState> state;
};

// An expected token: offsets are bytes, and `end` is the word's last byte, not one past it.
struct Word {
  std::string word;
  int start;
  int end;
  int break_before;
  bool operator==(const Word& o) const {
    return word == o.word && start == o.start && end == o.end && break_before == o.break_before;
  }
};
// Lets gtest print readable words when a comparison of word lists fails.
std::ostream& operator<<(std::ostream& os, const Word& w) {
  return os << "{" << w.word << " " << w.start << "-" << w.end << " b" << w.break_before << "}";
}

// Besides converting the tokens, this checks that each written word carries an explicit break,
// even when its value is 0, and that int_field_4 stays unset.
std::vector<Word> WordsOf(const Sentence& sentence) {
  std::vector<Word> words;
  for (const Token& t : sentence.token()) {
    EXPECT_TRUE(t.has_break_before());
    EXPECT_FALSE(t.has_int_field_4());
    words.push_back({t.word(), t.start(), t.end(), t.break_before()});
  }
  return words;
}

constexpr int S = BinarySegmentTransitionSystem::START;
constexpr int M = BinarySegmentTransitionSystem::MERGE;

// A token starting with a tab or newline counts by that first character, so "\tx" is whitespace,
// while a space counts only as the whole token: two spaces in one token are not whitespace. U+200B
// and "\r" are ordinary here.
TEST(CharClassesTest, WhitespaceAndBreakKinds) {
  struct Case {
    std::string word;
    bool whitespace;
    int break_kind;
  } cases[] = {
      {"\t", true, 1},       {"\tx", true, 1},     {"\n", true, 2},    {"\n ", true, 2},
      {" ", true, 1},        {"\u00A0", true, 1},  {"\u2000", true, 1}, {"\u200A", true, 1},
      {"\u200B", false, 0},  {"\u2028", true, 2},  {"\u2029", true, 3}, {"\u3000", true, 1},
      {"\uE5E5", true, 1},   {"\u180E", true, 1},  {"  ", false, 0},    {"a", false, 0},
      {"", false, 0},        {"\r", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.whitespace, IsWhitespaceToken(c.word)) << c.word;
    EXPECT_EQ(c.break_kind, BreakKindOf(c.word)) << c.word;
  }
}

// U+0E46 lies between the marks U+0E45 and U+0E47 but is ordinary, so the class cannot be tested
// as one contiguous range.
TEST(CharClassesTest, DependentMarks) {
  const char* marks[] = {"\u0E30", "\u0E31", "\u0E33", "\u0E45", "\u0E47", "\u0E4C"};
  for (const char* mark : marks) EXPECT_EQ(kDependentMarkClass, CharClassOf(mark)) << mark;
  const char* others[] = {"\u0E01", "\u0E46", "\u0E4D", "a", " "};
  for (const char* other : others) EXPECT_EQ(kOrdinaryCharClass, CharClassOf(other)) << other;
}

// The double space in "a b  c" must not add an empty key, hence 3 entries. EXPECT_DEATH runs its
// statement in a child process, so the entries inserted before the crash never reach this map.
TEST(CharClassesDeathTest, DuplicateTableEntryIsFatal) {
  std::unordered_map<std::string, int> classes;
  char_classes_internal::InsertCharClasses("a b  c", 1, &classes);
  EXPECT_EQ(3u, classes.size());
  EXPECT_DEATH(char_classes_internal::InsertCharClasses("x \u0E30 y \u0E30", 1, &classes),
               "map_util:374 Check failed: InsertIfNotPresent\\(collection, key, data\\) "
               "duplicate key: \u0E30");
}

// Create hands over a raw pointer that the test takes ownership of. ActionName(7) shows that a
// number outside the two actions does not fail but reads as MERGE.
TEST(BinarySegmentTransitionsTest, RegisteredByName) {
  std::unique_ptr<ParserTransitionSystem> system(
      ParserTransitionSystem::Create("binary-segment-transitions"));
  EXPECT_NE(nullptr, dynamic_cast<BinarySegmentTransitionSystem*>(system.get()));
  EXPECT_EQ(2, system->NumActions());
  EXPECT_EQ("START", system->ActionName(0));
  EXPECT_EQ("MERGE", system->ActionName(1));
  EXPECT_EQ("MERGE", system->ActionName(7));
}

// The name lacks its last letter: a near match must not be accepted.
TEST(BinarySegmentTransitionsDeathTest, UnknownSystemIsFatal) {
  EXPECT_DEATH(ParserTransitionSystem::Create("binary-segment-transition"),
               "Unknown transition system component: 'binary-segment-transition'\\.");
}

// Forced are the first character, the space, the character after the space and the dependent mark
// at index 5. The default is START except on the mark, which merges into the character before it.
// The stack ends up with the indices where START was performed, so 5 is missing from it.
TEST(BinarySegmentTransitionsTest, ForcedAndDefaultActions) {
  // a, space, b, c, Thai ka, dependent mark sara a, d
  Walk walk("a bc\u0E01\u0E30d");
  const bool forced[] = {true, true, true, false, false, true, false};
  const int defaults[] = {S, S, S, S, S, M, S};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(forced[i], walk.system.IsForced(*walk.state)) << i;
    EXPECT_EQ(defaults[i], walk.system.DefaultAction(*walk.state)) << i;
    EXPECT_FALSE(walk.system.IsFinal(*walk.state));
    // Moves the walk on by one character, so the checks of the next round see token i + 1.
    walk.system.PerformAction(walk.system.DefaultAction(*walk.state), walk.state.get());
  }
  EXPECT_TRUE(walk.system.IsFinal(*walk.state));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 6}), walk.state->stack());
}

// The reference action is read from the token's break: token 1, set to BREAK_NONE, gives MERGE,
// and tokens 0 and 2, left at the default, give START.
TEST(BinarySegmentTransitionsTest, ReferenceActionsFollowBreaks) {
  Sentence sentence;
  SetCharacterTokens("abc", &sentence);
  sentence.mutable_token(1)->set_break_before(BREAK_NONE);  // token 2 keeps the default
  BinarySegmentTransitionSystem system;
  ParserState state(&sentence, std::unique_ptr<ParserTransitionState>(
                                   system.CreateTransitionState()));
  // Filled beforehand to show that ReferenceActions replaces the content rather than appending to
  // it.
  std::vector<int> actions = {M, M, M};
  const int expected[] = {S, M, S};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(expected[i], system.ReferenceAction(state)) << i;
    system.ReferenceActions(state, &actions);
    EXPECT_EQ(std::vector<int>{expected[i]}, actions);
    system.PerformAction(expected[i], &state);
  }
}

// Offsets count bytes, so after the three bytes of U+2029 the x is at 3, and after two U+2028 the
// b is at 1 + 3 + 3 = 7. The last whitespace before a word decides its break: newline then space
// gives 1, space then newline gives 2. U+2029 has break kind 3 in the table above, yet the word
// after it gets 2. In "abc" 0-3 the space is left out of the word's text but stays inside its
// span.
TEST(BinarySegmentTransitionsTest, WrittenWords) {
  struct Case {
    std::string text;
    std::vector<int> actions;
    std::vector<Word> words;
  } cases[] = {
      {"ab cd", {S, M, S, S, M}, {{"ab", 0, 1, 0}, {"cd", 3, 4, 1}}},
      // Leading whitespace sets the break of the first word.
      {"\n x", {S, S, S}, {{"x", 2, 2, 1}}},
      {"\u2029x", {S, S}, {{"x", 3, 3, 2}}},
      {" \nx", {S, S, S}, {{"x", 2, 2, 2}}},
      // A word start on whitespace opens no word; the next character merges.
      {"ab c", {S, M, S, M}, {{"abc", 0, 3, 0}}},
      // A pending break between merged characters is lost.
      {"a\tb", {S, M, M}, {{"ab", 0, 2, 0}}},
      {"a\u2028\u2028b", {S, S, S, S}, {{"a", 0, 0, 0}, {"b", 7, 7, 2}}},
      {"  ", {S, M}, {}},
      {"", {}, {}},
      {"\u0E01\u0E30", {S, M}, {{"\u0E01\u0E30", 0, 5, 0}}},
  };
  for (const Case& c : cases) {
    // Each case needs a new walk, because Finish overwrites the character tokens with the words.
    Walk walk(c.text);
    walk.Perform(c.actions);
    // Guards the table itself: an action list too short for its text would make the comparison
    // below meaningless.
    ASSERT_TRUE(walk.system.IsFinal(*walk.state)) << c.text;
    walk.Finish();
    EXPECT_EQ(c.words, WordsOf(*walk.sentence)) << c.text;
  }
}

// The arena is declared before the walk and owns the sentence; the walk keeps just a plain pointer
// to it. A word token allocated elsewhere would break the ownership that the arena's messages rely
// on.
TEST(BinarySegmentTransitionsTest, WrittenWordsStayOnTheSentencesArena) {
  ::zentrik::serix::Arena arena;
  Sentence* sentence = Sentence::Create(&arena);
  Walk walk("ab c", sentence);
  walk.Perform({S, M, S, S});
  walk.Finish();
  ASSERT_EQ(2, sentence->token_size());
  EXPECT_EQ(&arena, sentence->token(1).GetArena());
  EXPECT_EQ("c", sentence->token(1).word());
}

// The brackets hold the characters already handled, with a space before each new word, and the
// rest follows. The space after the bracket stays even when nothing is left.
TEST(BinarySegmentTransitionsTest, TextOfAWalk) {
  Walk walk("abcd");
  EXPECT_EQ("[] abcd", walk.state->transition_state()->ToText(*walk.state));
  walk.Perform({S, M, S});
  EXPECT_EQ("[ab c] d", walk.state->transition_state()->ToText(*walk.state));
  walk.Perform({M});
  EXPECT_EQ("[ab cd] ", walk.state->transition_state()->ToText(*walk.state));
}

// Indices 0 to 2 are the letter, the space and the mark. The positions -1 and 3 lie outside the
// sentence and must answer "not whitespace" or "ordinary" instead of failing, so callers can look
// past either end.
TEST(BinarySegmentTransitionsTest, ClonesShareCharacterFacts) {
  Walk walk("a \u0E30");
  const auto& original = static_cast<const BinarySegmentState&>(*walk.state->transition_state());
  std::unique_ptr<BinarySegmentState> clone(original.Clone());
  EXPECT_TRUE(clone->IsWhitespace(1));
  EXPECT_FALSE(clone->IsWhitespace(0));
  EXPECT_EQ(kOrdinaryCharClass, clone->CharClass(1));
  EXPECT_EQ(kDependentMarkClass, clone->CharClass(2));
  EXPECT_EQ(kOrdinaryCharClass, clone->CharClass(3));
  EXPECT_FALSE(clone->IsWhitespace(-1));
  EXPECT_TRUE(clone->CheckToken(*walk.state, 0));
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tuxo
