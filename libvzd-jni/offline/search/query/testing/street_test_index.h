// Test-only: a small index of streets built with the index tile builders,
// and the address rules of one query over it with the built-in word tries.
#ifndef VZD_OFFLINE_SEARCH_QUERY_TESTING_STREET_TEST_INDEX_H_
#define VZD_OFFLINE_SEARCH_QUERY_TESTING_STREET_TEST_INDEX_H_

#include <memory>

#include "offline/search/index/testing/index_files.h"
#include "offline/search/query/address_rules.h"
#include "offline/search/query/grammar.h"
#include "offline/search/query/inverted_index_cache.h"
#include "offline/search/words/word_tries.h"

namespace carmo_vzd_offline {
namespace search {

// One tile of streets, all of street language en:
//   street: broadway {1}; street_stem: main {2}
//   rel_street: broadway {3 -> [1]}; rel_street_stem: main {3 -> [2]}
//   num: 12 {4}, 123 {6}; range: 2? {5}; rel_num: 12 {3}
//   geo: springfield {7}; rel_geo: springfield {8 -> [7]}
//   tag: street_language:en {1..6}, sub_premise:after {4}, country:US {1..8}
inline std::unique_ptr<InvertedIndex> OpenStreetIndex() {
  return OpenTestIndex(
      0, BuildTestIndexFile(MakeTestDescriptor({{"street", "", NAME_ATTACHMENT},
                                                {"street_stem", "", NAME_ATTACHMENT},
                                                {"rel_street", "", REL_ATTACHMENT},
                                                {"rel_street_stem", "", REL_ATTACHMENT},
                                                {"num", "", NAME_ATTACHMENT},
                                                {"range", "", NAME_ATTACHMENT},
                                                {"rel_num"},
                                                {"tag"},
                                                {"geo", "", NAME_ATTACHMENT},
                                                {"rel_geo", "", REL_ATTACHMENT}},
                                               1),
                            {{"broadway", 0, 0, {1}, {0.9f}},
                             {"main", 0, 1, {2}, {0.8f}},
                             {"broadway", 0, 2, {3}, {}, {{1}}},
                             {"main", 0, 3, {3}, {}, {{2}}},
                             {"12", 0, 4, {4}, {0.7f}},
                             {"123", 0, 4, {6}, {0.7f}},
                             {"2?", 0, 5, {5}, {0.6f}},
                             {"12", 0, 6, {3}},
                             {"street_language:en", 0, 7, {1, 2, 3, 4, 5, 6}},
                             {"sub_premise:after", 0, 7, {4}},
                             {"country:US", 0, 7, {1, 2, 3, 4, 5, 6, 7, 8}},
                             {"springfield", 0, 8, {7}, {1.0f}},
                             {"springfield", 0, 9, {8}, {}, {{7}}}}));
}

// The address rules added to a fresh grammar in the query builder's order.
struct TestAddressGrammar {
  explicit TestAddressGrammar(const InvertedIndex* index)
      : cache(index),
        types(MakeVisibleTypeTrie()),
        directionals(MakeDirectionalTrie()),
        premises(MakePremiseTrie()),
        number_words(MakeStreetNumIdTrie()),
        street(StreetName(&cache, true, types.get(), directionals.get(), &grammar)),
        rel_street(StreetName(&cache, false, types.get(), directionals.get(), &grammar)),
        premise(Premise(&cache, premises.get(), &grammar)),
        street_address(
            StreetAddress(&cache, number_words.get(), street, rel_street, premise, &grammar)),
        rel_street_address(
            RelStreetAddress(&cache, number_words.get(), rel_street, premise, &grammar)) {}

  InvertedIndexCache cache;
  std::unique_ptr<Trie> types;
  std::unique_ptr<Trie> directionals;
  std::unique_ptr<Trie> premises;
  std::unique_ptr<Trie> number_words;
  grammar::Grammar grammar;
  grammar::Symbol street;
  grammar::Symbol rel_street;
  grammar::Symbol premise;
  grammar::Symbol street_address;
  grammar::Symbol rel_street_address;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_TESTING_STREET_TEST_INDEX_H_
