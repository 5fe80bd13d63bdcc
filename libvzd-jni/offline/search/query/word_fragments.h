// Terminals over the built-in word tries: stop words of the query's language
// and region, near-me phrases of its language, and special words (street
// types, directionals, premise and house-number words) that qualify an
// address part from one side, limited to the documents of the countries and
// street languages where the word counts.
#ifndef VZD_OFFLINE_SEARCH_QUERY_WORD_FRAGMENTS_H_
#define VZD_OFFLINE_SEARCH_QUERY_WORD_FRAGMENTS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/common/status.h"
#include "offline/search/index/trie.h"
#include "offline/search/query/grammar.h"
#include "offline/search/query/inverted_index_cache.h"
#include "offline/search/query/inverted_index_fragment.h"
#include "offline/search/query/number_fragments.h"

namespace carmo_vzd_offline {
namespace search {

// The piece is a stop word of the language and region (a trie value holds a
// constraint whose empty fields match anything), or any single character
// that is neither an ASCII digit nor a CJK character.
class StopwordMatcher : public grammar::TerminalMatcher {
 public:
  // "pt-BR" is read as "pt" and "zh-CN" as "zh".
  StopwordMatcher(std::unique_ptr<Trie> trie, std::string language, std::string region);
  FragmentsOrError Match(const grammar::Query& query) const override;

 private:
  common::StatusOr<bool> Holds(StringPiece value) const;

  std::unique_ptr<Trie> trie_;
  std::string language_;
  std::string region_;
};

// Stands on every document (prescore -0.5) with the term STOPWORD.
class StopwordQueryFragment : public AllDocsFragment {
 public:
  StopwordQueryFragment();
};

// The piece is a near-me phrase of a language that begins the query's
// language; its fragment stands on every document and assigns nothing.
std::unique_ptr<grammar::TerminalMatcher> MakeNearMeMatcher(const Trie* trie,
                                                            std::string language);

// Special-word kinds, also the trie a matcher reads.
constexpr uint32_t kVisibleTypeWord = 0;
constexpr uint32_t kDirectionalWord = 1;
constexpr uint32_t kPremiseWord = 2;
constexpr uint32_t kStreetNumIdWord = 3;

// Standing on the documents of each accepted (country, street language)
// pair: both "tag" terms where both are named; an entry naming neither
// contributes no document.
class SpecialWordQueryFragment : public QueryFragment {
 public:
  explicit SpecialWordQueryFragment(uint32_t kind) : kind_(kind) {}
  // Either iterator may be null.
  void AddEntry(const std::string& country, std::unique_ptr<TermDocIterator> country_iterator,
                const std::string& street_language,
                std::unique_ptr<TermDocIterator> language_iterator);
  // Joins the entries into the fragment's documents; code 2 the second time.
  common::Status Finish();

  std::unique_ptr<DocIterator> MakeDocIterator() const override;
  // [[]] on the fragment's documents; code 2 before Finish.
  common::StatusOr<Assignments> GetAssignments(DocId doc) override;
  // "special_word:<kind>:" and the entries' words ("en:AU", "SG", "en").
  std::string DebugString() const override;

 private:
  struct Entry {
    std::string word;
    std::unique_ptr<TermDocIterator> country_iterator;
    std::unique_ptr<TermDocIterator> language_iterator;
  };

  std::vector<Entry> entries_;
  std::unique_ptr<DocIterator> finished_;
  std::unique_ptr<DocCursor> cursor_;
  uint32_t kind_;
};

// The piece is a special word of the trie's kind that stands before (or
// after) the part it qualifies, in a country and street language that the
// index holds.
class SpecialWordMatcher : public grammar::TerminalMatcher {
 public:
  // The trie and cache are borrowed; registers "tag" with the cache.
  SpecialWordMatcher(const Trie* trie, InvertedIndexCache* cache, bool before, uint32_t kind);
  FragmentsOrError Match(const grammar::Query& query) const override;

 private:
  const Trie* trie_;
  InvertedIndexCache* cache_;
  bool before_;
  uint32_t kind_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_WORD_FRAGMENTS_H_
