/*
 * Answers iterator lookups from two maps, one for terms and one for prefixes, each keyed by text
 * and then by section. A miss asks the index for all registered sections at once, stores the
 * matches and hands out a clone for the section wanted. Sections should therefore be registered
 * before the lookups start, since a new one discards what has been gathered.
 */
#include "offline/search/query/inverted_index_cache.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

common::Status Failed() { return common::Status(common::kUnknown, 0); }

}  // namespace

void InvertedIndexCache::AddSection(const std::string& section) {
  // A repeated name must stop here, or it would empty the caches for nothing and list the section
  // twice.
  if (!section_set_.insert(section).second) return;
  sections_.push_back(section);
  // Cached entries cover only the sections known when they were fetched, so keeping them would
  // make the new section look empty.
  term_cache_.clear();
  prefix_cache_.clear();
}

const InvertedIndexCache::SectionIterators& InvertedIndexCache::Store(
    Cache* cache, const std::string& key, std::vector<InvertedIndex::Match> matches) {
  // Creates the entry even when there are no matches, which is how an absent term is remembered.
  // The returned reference stays valid through later inserts, as std::map does not move its
  // elements.
  SectionIterators& stored = (*cache)[key];
  stored.clear();
  for (InvertedIndex::Match& m : matches) stored[m.section] = std::move(m.iterator);
  return stored;
}

std::unique_ptr<TermDocIterator> InvertedIndexCache::CloneOf(const SectionIterators& iterators,
                                                             const std::string& section) {
  auto it = iterators.find(section);
  return it == iterators.end() || it->second == nullptr ? nullptr : it->second->CloneTerm();
}

common::StatusOr<std::unique_ptr<TermDocIterator>> InvertedIndexCache::GetIterator(
    const std::string& section, const std::string& term, bool prefix) {
  if (section_set_.count(section) == 0) return Failed();
  Cache* cache = prefix ? &prefix_cache_ : &term_cache_;
  auto cached = cache->find(term);
  if (cached != cache->end()) return CloneOf(cached->second, section);
  std::vector<InvertedIndex::Match> matches;
  const bool ok = prefix ? index_->GetPrefixIterators(term, sections_, &matches)
                         : index_->GetTermIterators(term, sections_, &matches);
  // Returning before Store keeps a failure out of the cache, so the next call asks the index
  // again.
  if (!ok) return Failed();
  return CloneOf(Store(cache, term, std::move(matches)), section);
}

// Does not check that the section is registered; an unknown one yields two nulls.
common::StatusOr<InvertedIndexCache::IteratorPair> InvertedIndexCache::GetTermAndPrefixIterator(
    const std::string& section, const std::string& term, const std::string& prefix) {
  auto cached_term = term_cache_.find(term);
  auto cached_prefix = prefix_cache_.find(prefix);
  const SectionIterators* terms =
      cached_term == term_cache_.end() ? nullptr : &cached_term->second;
  const SectionIterators* prefixes =
      cached_prefix == prefix_cache_.end() ? nullptr : &cached_prefix->second;
  // With both missing, one combined call replaces two separate ones. Otherwise only the missing
  // half is fetched.
  if (terms == nullptr && prefixes == nullptr) {
    std::vector<InvertedIndex::Match> term_matches, prefix_matches;
    if (!index_->GetTermAndPrefixIterators(term, prefix, sections_, &term_matches,
                                           &prefix_matches)) {
      return Failed();
    }
    terms = &Store(&term_cache_, term, std::move(term_matches));
    prefixes = &Store(&prefix_cache_, prefix, std::move(prefix_matches));
  } else if (terms == nullptr) {
    std::vector<InvertedIndex::Match> matches;
    if (!index_->GetTermIterators(term, sections_, &matches)) return Failed();
    terms = &Store(&term_cache_, term, std::move(matches));
  } else if (prefixes == nullptr) {
    std::vector<InvertedIndex::Match> matches;
    if (!index_->GetPrefixIterators(prefix, sections_, &matches)) return Failed();
    prefixes = &Store(&prefix_cache_, prefix, std::move(matches));
  }
  return IteratorPair(CloneOf(*terms, section), CloneOf(*prefixes, section));
}

}  // namespace search
}  // namespace carmo_vzd_offline
