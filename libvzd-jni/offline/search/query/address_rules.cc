/*
 * Builds the grammar rules that read street names, premise designators and numbered street
 * addresses from the words of a query. The functions work bottom up: they register terminal
 * matchers, combine the symbols into larger rules and return the top one, and no query is matched
 * while they run. The symbols of StreetName and Premise are passed on to StreetAddress and
 * RelStreetAddress, so they have to exist in the same grammar first. Readings meant for a query
 * still being typed are registered next to the others, and the prefix condition chooses between
 * them when a query is matched.
 */
#include "offline/search/query/address_rules.h"

#include <memory>
#include <utility>
#include <vector>

#include "offline/search/query/inverted_index_fragment.h"
#include "offline/search/query/number_fragments.h"
#include "offline/search/query/word_fragments.h"

namespace carmo_vzd_offline {
namespace search {

using grammar::Grammar;
using grammar::kOnce;
using grammar::kOptional;
using grammar::Symbol;

namespace {

// Handed to If and IfElse as their condition, so that one grammar serves both complete queries and
// those whose last word is still typed.
bool HasPrefix(const grammar::Query& query) { return query.HasPrefix(); }

// The two terminals of one special-word kind: words standing before the
// part they qualify, then words standing after it.
struct SidedWords {
  Symbol before;
  Symbol after;
};

// The flag before kind picks the side: true for the before terminal, false for after.
// SubPremiseMatcher is used the other way round below, false for before, so the two flags must not
// be mixed up.
SidedWords SpecialWords(const Trie* trie, InvertedIndexCache* cache, uint32_t kind,
                        Grammar* grammar) {
  const Symbol before =
      grammar->Terminal(std::make_unique<SpecialWordMatcher>(trie, cache, true, kind));
  const Symbol after =
      grammar->Terminal(std::make_unique<SpecialWordMatcher>(trie, cache, false, kind));
  return {before, after};
}

// Or(x, Seq(before, x), Seq(x, after)).
Symbol Framed(Symbol x, SidedWords words, Grammar* grammar) {
  // Words are read on one side of x, not on both at once. In nested calls the words of the outer
  // call stand outermost: with sub-premise words inside and number words outside, a number word
  // cannot come between a number and its sub-premise word.
  return grammar->Or({x, grammar->Seq({words.before, x}), grammar->Seq({x, words.after})});
}

// Or(Seq(N1, RN), Seq(RN, N0)): a number word beside a number of any shape.
Symbol LooseWords(SidedWords number_words, Symbol regexp_number, Grammar* grammar) {
  return grammar->Or({grammar->Seq({number_words.before, regexp_number}),
                      grammar->Seq({regexp_number, number_words.after})});
}

// While the last token is typed: premise, number words, a number with its
// words and a sub-premise word, all optional, then the index number.
Symbol Typing(Symbol premise, SidedWords number_words, Symbol loose_words, Symbol sub_before,
              Symbol index_number, Grammar* grammar) {
  // The index number is the only mandatory part and comes last: "no 12" with "12" typed reads as a
  // number word and num:12, while "12 no" with "no" typed has no reading.
  return grammar->If(&HasPrefix,
                     grammar->Seq({grammar->Optional(premise), grammar->Optional(number_words.before),
                                   grammar->Optional(loose_words), grammar->Optional(sub_before),
                                   index_number}));
}

}  // namespace

Symbol StreetName(InvertedIndexCache* cache, bool direct, const Trie* type_trie,
                  const Trie* directional_trie, Grammar* grammar) {
  const Symbol street = grammar->Terminal(
      MakeInvertedIndexTerminalMatcher(cache, direct ? "street" : "rel_street", direct ? 0 : 2));
  const Symbol stem = grammar->Terminal(MakeInvertedIndexTerminalMatcher(
      cache, direct ? "street_stem" : "rel_street_stem", direct ? 0 : 2));
  const SidedWords type = SpecialWords(type_trie, cache, kVisibleTypeWord, grammar);
  const SidedWords direction = SpecialWords(directional_trie, cache, kDirectionalWord, grammar);

  // Type and directional words combine with the stem, not with the full street name: "main st" is
  // street_stem:main and a type word.
  const Symbol typed = grammar->Or({grammar->Seq({type.before, stem}), grammar->Seq({stem, type.after})});
  const Symbol directed =
      grammar->Or({grammar->Seq({direction.before, stem}), grammar->Seq({stem, direction.after}),
                   grammar->Seq({direction.before, stem, direction.after})});
  // Here the type word sits inside the directionals, as in "north main st south". "main north
  // south" has no reading, because a side takes at most one directional.
  const Symbol both =
      grammar->Or({grammar->Seq({direction.before, typed}), grammar->Seq({typed, direction.after}),
                   grammar->Seq({direction.before, typed, direction.after})});
  const Symbol qualified = grammar->Or({typed, directed, both});
  const Symbol complete = grammar->Or({street, qualified});
  const Symbol open = grammar->Or({complete, stem});
  return grammar->IfElse(&HasPrefix, open, complete);
}

Symbol Premise(InvertedIndexCache* cache, const Trie* premise_trie, Grammar* grammar) {
  const Symbol regexp = grammar->Terminal(std::make_unique<RegexpPremiseMatcher>());
  const SidedWords words = SpecialWords(premise_trie, cache, kPremiseWord, grammar);
  const Symbol framed =
      grammar->Or({grammar->Seq({words.before, regexp}), grammar->Seq({regexp, words.after})});
  // While typed, either half is enough: "apt" reads as a premise word and "4" as a premise shape.
  // Once complete, each needs the other.
  const Symbol open = grammar->Or({framed, words.before, regexp});
  return grammar->IfElse(&HasPrefix, open, framed);
}

Symbol StreetAddress(InvertedIndexCache* cache, const Trie* number_word_trie, Symbol street,
                     Symbol rel_street, Symbol premise, Grammar* grammar) {
  const Symbol num = grammar->Terminal(MakeInvertedIndexTerminalMatcher(cache, "num", 0));
  const Symbol regexp_number = grammar->Terminal(std::make_unique<RegexpNumberMatcher>());
  const Symbol range = grammar->Terminal(std::make_unique<RangeMatcher>(cache));
  const SidedWords sub = {grammar->Terminal(std::make_unique<SubPremiseMatcher>(cache, false)),
                          grammar->Terminal(std::make_unique<SubPremiseMatcher>(cache, true))};
  const SidedWords number_words = SpecialWords(number_word_trie, cache, kStreetNumIdWord, grammar);

  const Symbol pattern_number = Framed(regexp_number, sub, grammar);
  const Symbol worded_pattern = Framed(pattern_number, number_words, grammar);
  // Beside the direct street the number is optional and known by its shape alone, so "7 broadway"
  // is read here without an index entry for the number.
  const Symbol street_with_pattern =
      grammar->AnyOrder({{street, kOnce}, {worded_pattern, kOptional}});
  const Symbol index_number = grammar->Or({num, range});
  const Symbol sub_index_number = Framed(index_number, sub, grammar);
  const Symbol worded_index_number = Framed(sub_index_number, number_words, grammar);
  const Symbol loose_words = LooseWords(number_words, regexp_number, grammar);
  const Symbol numbered =
      grammar->AnyOrder({{worded_index_number, kOnce}, {loose_words, kOptional}});
  // Beside the related street an index number or range is mandatory. "12 broadway" therefore has
  // two readings, regexp_number with street and then num:12 with rel_street.
  const Symbol rel_numbered = grammar->AnyOrder({{numbered, kOnce}, {rel_street, kOnce}});
  const Symbol rel_street_address = grammar->Seq({rel_numbered, grammar->Optional(rel_street)});
  const Symbol address = grammar->Or({street_with_pattern, rel_street_address});
  // The premise stands before or after the whole address, not inside it. That is why "no 7
  // broadway" also reads "no 7" as a premise in front of the street.
  const Symbol full = grammar->AnyOrder({{address, kOnce}, {premise, kOptional}});
  // Takes num rather than index_number, so ranges are not read in the typing form.
  const Symbol typing = Typing(premise, number_words, loose_words, sub.before, num, grammar);
  return grammar->Or({full, typing});
}

Symbol RelStreetAddress(InvertedIndexCache* cache, const Trie* number_word_trie, Symbol rel_street,
                        Symbol premise, Grammar* grammar) {
  const Symbol rel_num = grammar->Terminal(MakeInvertedIndexTerminalMatcher(cache, "rel_num", 3));
  const SidedWords sub = {grammar->Terminal(std::make_unique<SubPremiseMatcher>(cache, false)),
                          grammar->Terminal(std::make_unique<SubPremiseMatcher>(cache, true))};
  const SidedWords number_words = SpecialWords(number_word_trie, cache, kStreetNumIdWord, grammar);
  const Symbol regexp_number = grammar->Terminal(std::make_unique<RegexpNumberMatcher>());

  // Both terminals fill the same place, so "12 broadway" gives one reading with rel_num:12 and
  // regexp_number as its alternatives.
  const Symbol number = grammar->Or({rel_num, regexp_number});
  const Symbol sub_number = Framed(number, sub, grammar);
  const Symbol worded_number = Framed(sub_number, number_words, grammar);
  const Symbol loose_words = LooseWords(number_words, regexp_number, grammar);
  const Symbol numbered = grammar->AnyOrder({{worded_number, kOnce}, {loose_words, kOptional}});
  // The street is the mandatory part here, so "broadway" alone is read; a number without a street
  // is read through typing only.
  const Symbol with_street = grammar->AnyOrder({{rel_street, kOnce}, {numbered, kOptional}});
  const Symbol full = grammar->AnyOrder({{with_street, kOnce}, {premise, kOptional}});
  const Symbol typing = Typing(premise, number_words, loose_words, sub.before, rel_num, grammar);
  return grammar->Or({full, typing});
}

}  // namespace search
}  // namespace carmo_vzd_offline
