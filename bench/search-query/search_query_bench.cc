// Grammar::Match of an address-shaped grammar (AnyOrder, Seq, Or, Optional,
// Star over single-word terminals) on 3, 6 and 10 tokens, against a plain
// bottom-up chart recogniser of the same rules that only answers yes or no;
// Tokenize against the plain word tokenizer alone.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "benchmark/benchmark.h"
#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_plain.h"
#include "offline/search/query/grammar.h"
#include "offline/search/query/query_tokenizer.h"
#include "offline/search/query/testing/fixed_query_fragment.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using grammar::Grammar;
using grammar::Symbol;

// The rules of a recogniser: chart[rule][i][j] over spans by increasing
// length; sub-rules come first, a star refers to itself on shorter spans.
class Recogniser {
 public:
  // kNever and kEpsilon never set a chart entry: the first matches nothing, and the second matches
  // only the empty span, which is left to the empty flag.
  enum Kind { kNever, kEpsilon, kTerminal, kSeq, kOr, kStar };
  struct Rule {
    Kind kind;
    std::set<std::string> words;
    std::vector<int> parts;
    // Whether the rule matches zero words, worked out by whoever adds it. The chart records no
    // empty spans, so Recognise depends on this flag being right.
    bool empty;
  };
  // Puts the never rule at 0 and the epsilon rule at 1, the indices that to_recogniser_ in Both
  // starts with.
  Recogniser() {
    rules_.push_back({kNever, {}, {}, false});
    rules_.push_back({kEpsilon, {}, {}, true});
  }
  // Returns the new rule's index. A rule's parts must have been added before it, because Recognise
  // reads their result for the same span in the same pass.
  int Add(Rule rule) {
    rules_.push_back(std::move(rule));
    return static_cast<int>(rules_.size() - 1);
  }
  bool empty(int rule) const { return rules_[rule].empty; }

  bool Recognise(int root, const std::vector<std::string>& words) const {
    const int n = static_cast<int>(words.size());
    const size_t r = rules_.size();
    // One flag per rule and span [i, j), flattened. With n = 3, rule 2 on span [1, 3) is at (2 * 4
    // + 1) * 4 + 3 = 39.
    std::vector<char> chart(r * (n + 1) * (n + 1), 0);
    auto at = [&](size_t rule, int i, int j) -> char& {
      return chart[(rule * (n + 1) + i) * (n + 1) + j];
    };
    for (int length = 1; length <= n; ++length) {
      for (int i = 0; i + length <= n; ++i) {
        const int j = i + length;
        for (size_t k = 0; k < r; ++k) {
          const Rule& rule = rules_[k];
          bool hit = false;
          switch (rule.kind) {
            case kNever:
            case kEpsilon:
              break;
            case kTerminal:
              hit = length == 1 && rule.words.count(words[i]) != 0;
              break;
            case kSeq: {
              const int a = rule.parts[0], b = rule.parts[1];
              for (int m = i + 1; m < j && !hit; ++m) hit = at(a, i, m) && at(b, m, j);
              // The split loop leaves at least one word on each side. Matches where one side takes
              // no words are added here through the empty flags.
              hit = hit || (rules_[a].empty && at(b, i, j)) || (rules_[b].empty && at(a, i, j));
              break;
            }
            case kOr:
              for (int part : rule.parts) hit = hit || at(part, i, j);
              break;
            case kStar: {
              // One item over the whole span, or an item followed by this same star on the shorter
              // rest. Each item takes at least one word, so a nullable item cannot loop.
              const int a = rule.parts[0];
              hit = at(a, i, j);
              for (int m = i + 1; m < j && !hit; ++m) hit = at(a, i, m) && at(k, m, j);
              break;
            }
          }
          at(k, i, j) = hit;
        }
      }
    }
    // With no words the loops never run and the chart says nothing, so the root's flag decides.
    return n == 0 ? rules_[root].empty : at(root, 0, n) != 0;
  }

 private:
  std::vector<Rule> rules_;
};

// Builds the same rules into the grammar and the recogniser; a symbol's
// value is its rule in both.
class Both {
 public:
  Symbol Terminal(std::set<std::string> words) {
    std::map<std::string, std::vector<std::string>> table;
    for (const std::string& w : words) table[w] = {w};
    Symbol s = g.Terminal(std::make_unique<ProbeTerminal>(std::move(table), nullptr));
    Map(s, r.Add({Recogniser::kTerminal, std::move(words), {}, false}));
    return s;
  }
  Symbol Seq(Symbol a, Symbol b) {
    Symbol s = g.Seq({a, b});
    Map(s, r.Add({Recogniser::kSeq, {}, {R(a), R(b)}, r.empty(R(a)) && r.empty(R(b))}));
    return s;
  }
  Symbol Or(const std::vector<Symbol>& symbols) {
    // A single alternative is handed back as it is and adds no rule.
    if (symbols.size() == 1) return symbols[0];
    Symbol s = g.Or(symbols);
    std::vector<int> parts;
    bool empty = false;
    for (Symbol x : symbols) {
      parts.push_back(R(x));
      empty = empty || r.empty(R(x));
    }
    Map(s, r.Add({Recogniser::kOr, {}, parts, empty}));
    return s;
  }
  Symbol Optional(Symbol a) { return Or({a, grammar::kEpsilonSymbol}); }
  Symbol Star(Symbol a) {
    Symbol s = g.Star(a);
    Map(s, r.Add({Recogniser::kStar, {}, {R(a)}, true}));
    return s;
  }
  // Items each once (required) or optional: the subset construction of the
  // grammar, built through the methods above.
  Symbol AnyOrder(const std::vector<std::pair<Symbol, bool>>& items) {
    const uint32_t n = static_cast<uint32_t>(items.size());
    std::vector<Symbol> table(1u << n);
    std::vector<Symbol> finals;
    uint32_t required = 0;
    for (uint32_t i = 0; i < n; ++i) required |= items[i].second ? (1u << i) : 0;
    // table[mask] matches the items in mask, once each and in any order, by choosing which comes
    // last. For mask 3 that is table[2] then item 0, or table[1] then item 1. Clearing a bit gives
    // a smaller mask, so the entry needed is already filled.
    for (uint32_t mask = 0; mask < (1u << n); ++mask) {
      std::vector<Symbol> alternatives;
      if (mask == 0) alternatives.push_back(grammar::kEpsilonSymbol);
      for (uint32_t i = 0; i < n; ++i) {
        if (mask & (1u << i)) alternatives.push_back(Seq(table[mask & ~(1u << i)], items[i].first));
      }
      table[mask] = Or(alternatives);
      // Only masks holding every required item may end the match. With five items and the first
      // required, 16 of the 32 masks qualify.
      if ((mask & required) == required) finals.push_back(table[mask]);
    }
    return Or(finals);
  }
  // Throws for a symbol made directly on g, unless its value is 0 or 1, since only this class's
  // methods record a mapping.
  int R(Symbol s) const { return to_recogniser_.at(s.value()); }

  Grammar g;
  Recogniser r;

 private:
  void Map(Symbol s, int rule) { to_recogniser_[s.value()] = rule; }
  std::map<int32_t, int> to_recogniser_ = {{0, 0}, {1, 1}};
};

struct Address {
  Address() {
    const Symbol number = both.Terminal({"12", "5", "62701"});
    const Symbol unit = both.Terminal({"apt", "#"});
    // springfield is also a city, so "main st springfield" can be one longer street or a street
    // and a city.
    const Symbol word = both.Terminal({"north", "main", "st", "springfield", "oak"});
    const Symbol city = both.Terminal({"springfield", "chicago"});
    const Symbol state = both.Terminal({"il"});
    const Symbol country = both.Terminal({"usa"});
    // A number, with or without a unit and its number in front, as in "apt 5 12". A number is also
    // an item of its own in the root, so a leading 12 can be read either way.
    const Symbol house = both.Seq(both.Optional(both.Seq(unit, number)), number);
    const Symbol street =
        both.Seq(both.Optional(house), both.Seq(word, both.Star(word)));
    root = both.AnyOrder(
        {{street, true}, {city, false}, {state, false}, {number, false}, {country, false}});
  }
  Both both;
  Symbol root;
};

// Has queries for 3, 6 and 10 words only; another n throws. The reference stays valid because the
// map is static.
const std::vector<std::string>& Words(int n) {
  static const std::map<int, std::vector<std::string>> kQueries = {
      {3, {"12", "main", "st"}},
      {6, {"12", "north", "main", "st", "springfield", "il"}},
      {10, {"apt", "5", "12", "north", "main", "st", "springfield", "il", "62701", "usa"}}};
  return kQueries.at(n);
}

void BM_GrammarMatch(benchmark::State& state) {
  // Static, so one grammar serves the three sizes and its construction stays out of the timed
  // loop.
  static Address address;
  std::vector<QueryToken> tokens = TextTokens(Words(static_cast<int>(state.range(0))));
  size_t readings = 0;
  for (auto _ : state) {
    auto result = address.both.g.Match(address.root, grammar::Query(&tokens));
    readings = result.value().size();
    benchmark::DoNotOptimize(readings);
  }
  state.counters["readings"] = static_cast<double>(readings);
  state.counters["rules"] = static_cast<double>(address.both.g.rule_count());
}
BENCHMARK(BM_GrammarMatch)->Arg(3)->Arg(6)->Arg(10);

void BM_Recogniser(benchmark::State& state) {
  static Address address;
  const std::vector<std::string>& words = Words(static_cast<int>(state.range(0)));
  bool matched = false;
  for (auto _ : state) {
    matched = address.both.r.Recognise(address.both.R(address.root), words);
    benchmark::DoNotOptimize(matched);
  }
  state.counters["matched"] = matched ? 1 : 0;
}
BENCHMARK(BM_Recogniser)->Arg(3)->Arg(6)->Arg(10);

const std::string kQuery = "Apt #5, 1200 North Main St, Springfield IL 62701";

void BM_Tokenize(benchmark::State& state) {
  auto tokenizer = MakeFliskTokenizer();
  for (auto _ : state) {
    TokenizedQuery tokens = tokenizer->Tokenize(kQuery, true, static_cast<int32_t>(kQuery.size()));
    benchmark::DoNotOptimize(tokens.tokens.data());
  }
}
BENCHMARK(BM_Tokenize);

void BM_PlainTokenizerAlone(benchmark::State& state) {
  for (auto _ : state) {
    // The segmenter and tokenizer are made anew for each pass over the text, so their construction
    // is part of the measured time.
    flisk::LanguageSegmenter segmenter;
    flisk::TokenizerImplPlain tokenizer(kQuery.data(), kQuery.size(), &segmenter);
    flisk::Token token;
    size_t count = 0;
    for (token.Reset(); tokenizer.Next(&token); token.Reset()) ++count;
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_PlainTokenizerAlone);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
