// The address phrases the grammar understands: street names qualified by
// street-type and directional words, premise designators, and street
// addresses made of a street, a house number or range, sub-premise words and
// words that introduce or follow the number, in any order. Each function adds
// its rules to the query's grammar and returns their symbol; the order of
// alternatives is the order of readings.
#ifndef VZD_OFFLINE_SEARCH_QUERY_ADDRESS_RULES_H_
#define VZD_OFFLINE_SEARCH_QUERY_ADDRESS_RULES_H_

#include "offline/search/index/trie.h"
#include "offline/search/query/grammar.h"
#include "offline/search/query/inverted_index_cache.h"

namespace carmo_vzd_offline {
namespace search {

// direct: names of "street" and "street_stem" (documents themselves);
// otherwise "rel_street" and "rel_street_stem" (their related documents). A
// stem alone is a street name only while its last token is typed. Tries
// and cache are borrowed.
grammar::Symbol StreetName(InvertedIndexCache* cache, bool direct, const Trie* type_trie,
                           const Trie* directional_trie, grammar::Grammar* grammar);

grammar::Symbol Premise(InvertedIndexCache* cache, const Trie* premise_trie,
                        grammar::Grammar* grammar);

// street and rel_street: StreetName with direct true and false.
grammar::Symbol StreetAddress(InvertedIndexCache* cache, const Trie* number_word_trie,
                              grammar::Symbol street, grammar::Symbol rel_street,
                              grammar::Symbol premise, grammar::Grammar* grammar);

grammar::Symbol RelStreetAddress(InvertedIndexCache* cache, const Trie* number_word_trie,
                                 grammar::Symbol rel_street, grammar::Symbol premise,
                                 grammar::Grammar* grammar);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_ADDRESS_RULES_H_
