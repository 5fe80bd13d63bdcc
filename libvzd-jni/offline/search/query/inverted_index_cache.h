// InvertedIndexCache: the lookups of one query build. Every distinct term
// (and prefix) reaches the index once per section list; callers receive
// clones, so the cached iterators never move.
#ifndef VZD_OFFLINE_SEARCH_QUERY_INVERTED_INDEX_CACHE_H_
#define VZD_OFFLINE_SEARCH_QUERY_INVERTED_INDEX_CACHE_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/index/inverted_index.h"

namespace carmo_vzd_offline {
namespace search {

class InvertedIndexCache {
 public:
  using IteratorPair =
      std::pair<std::unique_ptr<TermDocIterator>, std::unique_ptr<TermDocIterator>>;

  // `index` is borrowed and outlives the cache.
  explicit InvertedIndexCache(const InvertedIndex* index) : index_(index) {}
  InvertedIndexCache(const InvertedIndexCache&) = delete;
  InvertedIndexCache& operator=(const InvertedIndexCache&) = delete;
  virtual ~InvertedIndexCache() = default;

  // A new name joins the section list of every later lookup and empties
  // both caches.
  virtual void AddSection(const std::string& section);
  // The documents of the term (with prefix, of every term that strictly
  // extends it) in a registered section; null when there are none. An
  // unregistered section, or an index that fails, is code 2.
  virtual common::StatusOr<std::unique_ptr<TermDocIterator>> GetIterator(
      const std::string& section, const std::string& term, bool prefix);
  // The term's and the prefix's iterators in the section (each may be null).
  virtual common::StatusOr<IteratorPair> GetTermAndPrefixIterator(const std::string& section,
                                                                   const std::string& term,
                                                                   const std::string& prefix);

 private:
  using SectionIterators = std::map<std::string, std::unique_ptr<TermDocIterator>>;
  using Cache = std::map<std::string, SectionIterators>;

  static const SectionIterators& Store(Cache* cache, const std::string& key,
                                       std::vector<InvertedIndex::Match> matches);
  static std::unique_ptr<TermDocIterator> CloneOf(const SectionIterators& iterators,
                                                  const std::string& section);

  const InvertedIndex* index_;
  std::set<std::string> section_set_;
  std::vector<std::string> sections_;  // in order of registration
  Cache term_cache_;
  Cache prefix_cache_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_INVERTED_INDEX_CACHE_H_
