// Test-only: an InvertedIndexCache that records every lookup (and can be made
// to fail them) before answering from the index like the real one.
#ifndef VZD_OFFLINE_SEARCH_QUERY_TESTING_RECORDING_INDEX_CACHE_H_
#define VZD_OFFLINE_SEARCH_QUERY_TESTING_RECORDING_INDEX_CACHE_H_

#include <string>
#include <vector>

#include "offline/search/query/inverted_index_cache.h"

namespace carmo_vzd_offline {
namespace search {

class RecordingIndexCache : public InvertedIndexCache {
 public:
  explicit RecordingIndexCache(const InvertedIndex* index) : InvertedIndexCache(index) {}

  common::StatusOr<std::unique_ptr<TermDocIterator>> GetIterator(const std::string& section,
                                                                 const std::string& term,
                                                                 bool prefix) override {
    lookups.push_back(section + "|" + term + (prefix ? "|prefix" : ""));
    if (fail_with != 0) return common::Status(2, fail_with);
    return InvertedIndexCache::GetIterator(section, term, prefix);
  }
  common::StatusOr<IteratorPair> GetTermAndPrefixIterator(const std::string& section,
                                                          const std::string& term,
                                                          const std::string& prefix) override {
    lookups.push_back(section + "|" + term + "|and|" + prefix);
    if (fail_with != 0) return common::Status(2, fail_with);
    return InvertedIndexCache::GetTermAndPrefixIterator(section, term, prefix);
  }

  // "section|term", "section|term|prefix" or "section|term|and|prefix".
  std::vector<std::string> lookups;
  int fail_with = 0;  // a logged code: every lookup fails with it
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_TESTING_RECORDING_INDEX_CACHE_H_
