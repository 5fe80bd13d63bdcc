/*
 * Builds small grammars from table-driven probe terminals and checks both the readings they give
 * and how often rules are evaluated. A probe looks up the text of the piece it is asked about, so
 * a test spells out each accepted piece and its readings. Tests call Match directly to see a
 * status or count evaluations, and use MatchReadingTexts where only the texts matter. A
 * construction error stays with its Grammar and makes later matches fail, so each bad rule gets a
 * Grammar of its own. A Query borrows its tokens, so the vector must outlive the match.
 */
#include "offline/search/query/grammar.h"

#include <gtest/gtest.h>

#include "offline/search/query/testing/fixed_query_fragment.h"

namespace carmo_vzd_offline {
namespace search {
namespace grammar {
namespace {

using Table = std::map<std::string, std::vector<std::string>>;

// The table goes from piece text to readings; an empty one serves where only construction matters.
// If given, calls counts the requests for each (begin, end) piece and stays owned by the test.
Symbol Probe(Grammar* g, Table table, ProbeTerminal::Calls* calls = nullptr) {
  return g->Terminal(std::make_unique<ProbeTerminal>(std::move(table), calls));
}

TEST(GrammarQueryTest, Helpers) {
  std::vector<QueryToken> tokens = TextTokens({"main", "st", "x"});
  // Only token 1 has a prefix, so pieces ending at 2 have one, while [0, 3) ends at "x" and yields
  // an empty prefix text.
  tokens[1].prefix = "s";
  Query piece(&tokens, 0, 2);
  EXPECT_EQ(piece.Text(), "main st");
  EXPECT_TRUE(piece.HasPrefix());
  EXPECT_EQ(piece.PrefixText(), "main s");
  EXPECT_EQ(Query(&tokens, 1, 2).PrefixText(), "s");
  EXPECT_FALSE(Query(&tokens, 0, 3).HasPrefix());
  EXPECT_EQ(Query(&tokens, 0, 3).PrefixText(), "");
  // Three tokens split at k = 1 and k = 2, with both halves non-empty; a single token has no inner
  // k.
  auto splits = Query(&tokens).Splits();
  ASSERT_EQ(splits.size(), 2u);
  EXPECT_EQ(splits[0].first.end(), 1);
  EXPECT_EQ(splits[1].second.begin(), 2);
  EXPECT_TRUE(Query(&tokens, 1, 2).Splits().empty());
}

TEST(GrammarTest, ConstructionErrors) {
  struct Case {
    const char* message;
    std::function<Symbol(Grammar*)> build;
  } cases[] = {
      {"Unknown symbol used: -3", [](Grammar* g) { return g->Star(Symbol(-3)); }},
      {"Unknown symbol used: 99",
       [](Grammar* g) { return g->Seq({Probe(g, {}), Symbol(99)}); }},
      {"Seq() requires at least one symbol", [](Grammar* g) { return g->Seq({}); }},
      {"Or() requires at least one symbol", [](Grammar* g) { return g->Or({}); }},
      {"Star() requires symbol that doesn't match empty string",
       [](Grammar* g) { return g->Star(g->Optional(Probe(g, {}))); }},
      {"IfElse() requires both symbols to not match empty string",
       [](Grammar* g) {
         // The epsilon symbol matches the empty sequence by definition, so the check trips
         // although the probe is acceptable.
         return g->IfElse([](const Query&) { return true; }, Probe(g, {}), kEpsilonSymbol);
       }},
      {"AnyOrder() requires between 1 and 63 symbols", [](Grammar* g) { return g->AnyOrder({}); }},
      {"AnyOrder() requires between 1 and 63 symbols",
       [](Grammar* g) {
         // 64 is over both limits, and the expected text shows that the range check of 63 comes
         // before the limit of 16.
         return g->AnyOrder(std::vector<std::pair<Symbol, Occurrence>>(64, {Probe(g, {}), kOnce}));
       }},
      {"AnyOrder() supports at most 16 symbols",
       [](Grammar* g) {
         return g->AnyOrder(std::vector<std::pair<Symbol, Occurrence>>(17, {Probe(g, {}), kOnce}));
       }},
      {"AnyOrder() requires symbols that don't match empty string",
       [](Grammar* g) {
         // The probe alone is acceptable; only its optional form matches the empty sequence.
         Symbol t = Probe(g, {});
         return g->AnyOrder({{t, kOnce}, {g->Optional(t), kOnce}});
       }},
  };
  for (const Case& c : cases) {
    Grammar g;
    Symbol good = Probe(&g, {{"a", {"a"}}});
    const size_t rules = g.rule_count();
    const Symbol made = c.build(&g);
    // An unknown symbol reads as the never rule and the operation goes on;
    // every refused precondition returns the never symbol.
    if (std::string(c.message).rfind("Unknown", 0) != 0) {
      EXPECT_EQ(made, kNeverSymbol) << c.message;
    }
    ASSERT_EQ(g.errors().size(), 1u) << c.message;
    EXPECT_EQ(g.errors()[0], c.message);
    // Refused operations add no rule of their own (beyond their arguments).
    EXPECT_LE(g.rule_count(), rules + 3) << c.message;
    // This root is sound and would read "a", so the failure can come only from the recorded
    // construction error.
    std::vector<QueryToken> tokens = TextTokens({"a"});
    auto readings = g.Match(good, Query(&tokens));
    ASSERT_FALSE(readings.ok()) << c.message;
    EXPECT_EQ(readings.status().code(), 2);
    EXPECT_EQ(readings.status().logged_code(), 0);
  }
}

TEST(GrammarTest, SeventeenAnyOrderItemsAreRefusedBeforeBuilding) {
  Grammar g;
  // The terminal is added before the count is taken, so here the rule count must stay exactly the
  // same.
  Symbol t = Probe(&g, {});
  const size_t rules = g.rule_count();
  g.AnyOrder(std::vector<std::pair<Symbol, Occurrence>>(17, {t, kOnce}));
  EXPECT_EQ(g.rule_count(), rules);
}

TEST(GrammarTest, RootsThatCannotBeMatched) {
  Grammar g;
  Symbol t = Probe(&g, {{"a", {"a"}}});
  std::vector<QueryToken> tokens = TextTokens({"a"});
  // 0 and 1 are the never and epsilon symbols, -1 is below the range, and t is the newest rule, so
  // the value after it is the first unused one.
  for (int32_t root : {0, 1, -1, t.value() + 1}) {
    auto readings = g.Match(Symbol(root), Query(&tokens));
    ASSERT_FALSE(readings.ok()) << root;
    EXPECT_EQ(readings.status().code(), 2);
    EXPECT_EQ(readings.status().logged_code(), 0);
  }
  // A refused root leaves no error behind: the same grammar still matches from a valid one.
  EXPECT_EQ(MatchReadingTexts(g, t, {"a"}), (std::vector<std::vector<std::string>>{{"a"}}));
}

TEST(GrammarTest, SingleSymbolSeqAndOrAddNoRule) {
  Grammar g;
  Symbol t = Probe(&g, {});
  const size_t rules = g.rule_count();
  EXPECT_EQ(g.Seq({t}), t);
  EXPECT_EQ(g.Or({t}), t);
  EXPECT_EQ(g.Seq({Symbol(50)}), Symbol(50));  // not looked up
  EXPECT_EQ(g.rule_count(), rules);
  EXPECT_TRUE(g.errors().empty());
  // A sequence of k symbols adds k - 1 rules.
  g.Seq({t, t, t, t});
  EXPECT_EQ(g.rule_count(), rules + 3);
}

TEST(GrammarTest, OneEvaluationPerRuleAndPieceEachMatch) {
  Grammar g;
  ProbeTerminal::Calls calls;
  Symbol word = Probe(&g, {{"a", {"a"}}, {"b", {"b"}}}, &calls);
  // Two parents of the same star share its sets.
  Symbol star = g.Star(word);
  Symbol root = g.Or({g.Seq({star, word}), g.Seq({word, star}), star});
  std::vector<QueryToken> tokens = TextTokens({"a", "b", "a", "b"});
  // The second round raises each count to 2, which shows that results are kept for one Match call
  // and not across calls.
  for (int round = 1; round <= 2; ++round) {
    auto readings = g.Match(root, Query(&tokens));
    ASSERT_TRUE(readings.ok());
    // (a b a b) as a star; star+word and word+star: three readings.
    EXPECT_EQ(readings.value().size(), 3u);
    // Every piece [i, j) was asked of the terminal exactly `round` times.
    EXPECT_EQ(calls.size(), 10u);
    for (const auto& entry : calls) {
      EXPECT_EQ(entry.second, round) << entry.first.first << "-" << entry.first.second;
    }
  }
}

TEST(GrammarTest, AmbiguityUnderAProductBecomesOneDisjunction) {
  Grammar g;
  // Below a sequence, p and q fold into the single fragment (o p q), so each alternative of the
  // root gives one reading and not two.
  Symbol first = Probe(&g, {{"x", {"p", "q"}}});
  Symbol second = Probe(&g, {{"y", {"r"}}});
  Symbol root = g.Or({g.Seq({first, second}), g.Seq({first, second})});
  // Nothing is de-duplicated: both alternatives give the same reading.
  EXPECT_EQ(MatchReadingTexts(g, root, {"x", "y"}),
            (std::vector<std::vector<std::string>>{{"(o p q)", "r"}, {"(o p q)", "r"}}));
  // Unions above any product stay separate readings.
  EXPECT_EQ(MatchReadingTexts(g, first, {"x"}), (std::vector<std::vector<std::string>>{{"p"}, {"q"}}));
}

TEST(GrammarTest, SeqOfTwoOptionalsYieldsTheReadingTwice) {
  Grammar g;
  Symbol t = Probe(&g, {{"a", {"a"}}});
  // Either optional can take the token while the other matches the empty sequence, hence two equal
  // readings.
  Symbol root = g.Seq({g.Optional(t), g.Optional(t)});
  EXPECT_EQ(MatchReadingTexts(g, root, {"a"}), (std::vector<std::vector<std::string>>{{"a"}, {"a"}}));
}

TEST(GrammarTest, OnePieceTokenHasNoSplits) {
  Grammar g;
  Symbol t = Probe(&g, {{"a", {"a"}}, {"a a", {"aa"}}});
  Symbol star = g.Star(t);
  EXPECT_EQ(MatchReadingTexts(g, star, {"a"}), (std::vector<std::vector<std::string>>{{"a"}}));
  // The star takes the piece whole through the "a a" entry or splits it into two single tokens.
  EXPECT_EQ(MatchReadingTexts(g, star, {"a", "a"}),
            (std::vector<std::vector<std::string>>{{"aa"}, {"a", "a"}}));
  EXPECT_TRUE(MatchReadingTexts(g, g.Seq({t, t}), {"a"}).empty());
}

TEST(GrammarTest, TerminalErrorAbortsTheWholeMatch) {
  Grammar g;
  // The first alternative already reads all of "a b", yet the error raised by the "!" entry in the
  // second discards that reading too.
  Symbol good = Probe(&g, {{"a", {"a"}}, {"a b", {"ab"}}});
  Symbol bad = Probe(&g, {{"b", {"!"}}});
  Symbol root = g.Or({good, g.Seq({good, bad})});
  std::vector<QueryToken> tokens = TextTokens({"a", "b"});
  auto readings = g.Match(root, Query(&tokens));
  ASSERT_FALSE(readings.ok());
  EXPECT_EQ(readings.status().logged_code(), 7);
}

TEST(GrammarTest, IfElseEvaluatesItsConditionOncePerPiece) {
  Grammar g;
  int asked = 0;
  // Both probes know "1", so the reading "num" proves that the condition chose the first branch.
  Symbol a = Probe(&g, {{"1", {"num"}}});
  Symbol b = Probe(&g, {{"1", {"other"}}, {"x", {"x"}}});
  Symbol cond = g.IfElse(
      [&asked](const Query& q) {
        ++asked;
        return q.Text() == "1";
      },
      a, b);
  Symbol root = g.Or({cond, g.Seq({cond, cond}), g.Seq({cond, cond})});
  EXPECT_EQ(MatchReadingTexts(g, root, {"x", "1"}),
            (std::vector<std::vector<std::string>>{{"x", "num"}, {"x", "num"}}));
  // Without shared results the root alternative and the two sequences would ask 1 + 2 + 2 = 5
  // times.
  EXPECT_EQ(asked, 3);  // [0,2), [0,1), [1,2)
  Symbol only = g.If([](const Query& q) { return q.Text() == "x"; }, b);
  // The probe could read "1" as "other"; the empty result is due to the condition alone.
  EXPECT_EQ(MatchReadingTexts(g, only, {"1"}), (std::vector<std::vector<std::string>>{}));
  EXPECT_TRUE(g.errors().empty());  // If performs no empty check
}

TEST(GrammarTest, AnyOrderOccurrences) {
  Grammar g;
  Symbol a = Probe(&g, {{"a", {"a"}}});
  Symbol b = Probe(&g, {{"b", {"b"}}});
  Symbol c = Probe(&g, {{"c", {"c"}}});
  Symbol once = g.AnyOrder({{a, kOnce}, {b, kOnce}});
  EXPECT_EQ(MatchReadingTexts(g, once, {"b", "a"}), (std::vector<std::vector<std::string>>{{"b", "a"}}));
  EXPECT_TRUE(MatchReadingTexts(g, once, {"a", "a"}).empty());
  EXPECT_TRUE(MatchReadingTexts(g, once, {"a"}).empty());
  Symbol optional = g.AnyOrder({{a, kOnce}, {b, kOptional}});
  EXPECT_EQ(MatchReadingTexts(g, optional, {"a"}), (std::vector<std::vector<std::string>>{{"a"}}));
  // The second "b" exceeds at most once, and no other item can take it.
  EXPECT_TRUE(MatchReadingTexts(g, optional, {"b", "b", "a"}).empty());
  Symbol more = g.AnyOrder({{a, kOnceOrMore}, {b, kOnce}});
  // The required "a" comes first and recurs after "b", still as one reading.
  EXPECT_EQ(MatchReadingTexts(g, more, {"a", "b", "a"}).size(), 1u);
  EXPECT_TRUE(MatchReadingTexts(g, more, {"b"}).empty());
  // All any-number items: one or more of them in any order and number.
  Symbol any = g.AnyOrder({{a, kAnyNumber}, {b, kAnyNumber}, {c, kAnyNumber}});
  EXPECT_EQ(MatchReadingTexts(g, any, {"c", "a", "c", "b"}),
            (std::vector<std::vector<std::string>>{{"c", "a", "c", "b"}}));
  EXPECT_EQ(MatchReadingTexts(g, any, {"b"}), (std::vector<std::vector<std::string>>{{"b"}}));
  // No item reads "d", and a match must cover the whole piece, so the leading "b" does not count.
  EXPECT_TRUE(MatchReadingTexts(g, any, {"b", "d"}).empty());
  EXPECT_TRUE(g.errors().empty());
}

}  // namespace
}  // namespace grammar
}  // namespace search
}  // namespace carmo_vzd_offline
