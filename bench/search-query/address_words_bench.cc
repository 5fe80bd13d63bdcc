// The stop-word vocabulary as each query pays for it (the built-in trie
// opened, then one lookup), the lookup alone in an opened trie, and the same
// words in a hash map built once; the address rules of one query built over a
// small street index and matched, and matched again on the same rules.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "benchmark/benchmark.h"
#include "offline/search/query/postal_code_fragments.h"
#include "offline/search/query/testing/street_test_index.h"
#include "offline/search/query/word_fragments.h"
#include "offline/search/words/word_tries.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// A stored word, a stored phrase, a word of another script, an absent word.
const char* const kWords[] = {"the", "in der nahe von", "的", "nearby"};

bool FindWord(const Trie& trie, const std::string& word) {
  std::string completion;
  std::unique_ptr<MemBlock> value;
  return trie.FindPrefix(word, &completion, &value) && completion.empty() && value != nullptr;
}

void BM_StopwordTrieOpenAndFind(benchmark::State& state) {
  const std::string word = kWords[state.range(0)];
  bool found = false;
  for (auto _ : state) {
    std::unique_ptr<Trie> trie = MakeStopwordTrie();
    found = FindWord(*trie, word);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_StopwordTrieOpenAndFind)->DenseRange(0, 3);

void BM_StopwordTrieFind(benchmark::State& state) {
  const std::string word = kWords[state.range(0)];
  std::unique_ptr<Trie> trie = MakeStopwordTrie();
  for (auto _ : state) benchmark::DoNotOptimize(FindWord(*trie, word));
}
BENCHMARK(BM_StopwordTrieFind)->DenseRange(0, 3);

void BM_StopwordUnorderedMap(benchmark::State& state) {
  const std::string word = kWords[state.range(0)];
  std::unordered_map<std::string, std::string> words;
  std::unique_ptr<Trie> trie = MakeStopwordTrie();
  for (auto it = trie->NewIterator(""); !it->Done(); it->Next()) {
    words.emplace(it->key(), it->value().ToString());
  }
  for (auto _ : state) {
    auto found = words.find(word);
    benchmark::DoNotOptimize(found);
  }
  state.counters["entries"] = static_cast<double>(words.size());
}
BENCHMARK(BM_StopwordUnorderedMap)->DenseRange(0, 3);

// The address rules, postal codes and stop words of one query, joined as
// the query builder joins its street-address form.
struct AddressQuery {
  explicit AddressQuery(const InvertedIndex* index) : rules(index) {
    grammar::Grammar& g = rules.grammar;
    const grammar::Symbol rel_geo = RelGeoSymbol(&rules.cache, &g);
    const grammar::Symbol stopword =
        g.Terminal(std::make_unique<StopwordMatcher>(MakeStopwordTrie(), "en", "US"));
    const grammar::Symbol postal = PostalCodeSymbol(&rules.cache, rel_geo, &g);
    root = g.AnyOrder({{rules.street_address, grammar::kOnce},
                       {rel_geo, grammar::kAnyNumber},
                       {stopword, grammar::kAnyNumber},
                       {postal, grammar::kOptional}});
  }
  TestAddressGrammar rules;
  grammar::Symbol root;
};

std::vector<QueryToken> Tokens(int n) {
  static const std::vector<std::vector<std::string>> kQueries = {
      {"12", "broadway"},
      {"12", "north", "main", "st"},
      {"apt", "4", "12", "north", "main", "st", "in", "springfield"}};
  std::vector<QueryToken> tokens;
  for (const std::string& text : kQueries[n]) {
    tokens.emplace_back();
    tokens.back().text = text;
  }
  return tokens;
}

void BM_AddressQueryBuildAndMatch(benchmark::State& state) {
  std::unique_ptr<InvertedIndex> index = OpenStreetIndex();
  std::vector<QueryToken> tokens = Tokens(static_cast<int>(state.range(0)));
  size_t readings = 0;
  for (auto _ : state) {
    AddressQuery query(index.get());
    readings = query.rules.grammar.Match(query.root, grammar::Query(&tokens)).value().size();
    benchmark::DoNotOptimize(readings);
  }
  state.counters["tokens"] = static_cast<double>(tokens.size());
  state.counters["readings"] = static_cast<double>(readings);
}
BENCHMARK(BM_AddressQueryBuildAndMatch)->DenseRange(0, 2);

void BM_AddressGrammarMatch(benchmark::State& state) {
  std::unique_ptr<InvertedIndex> index = OpenStreetIndex();
  AddressQuery query(index.get());
  std::vector<QueryToken> tokens = Tokens(static_cast<int>(state.range(0)));
  size_t readings = 0;
  for (auto _ : state) {
    readings = query.rules.grammar.Match(query.root, grammar::Query(&tokens)).value().size();
    benchmark::DoNotOptimize(readings);
  }
  state.counters["tokens"] = static_cast<double>(tokens.size());
  state.counters["readings"] = static_cast<double>(readings);
  state.counters["rules"] = static_cast<double>(query.rules.grammar.rule_count());
}
BENCHMARK(BM_AddressGrammarMatch)->DenseRange(0, 2);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
