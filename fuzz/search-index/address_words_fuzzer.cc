// The address grammar and the word terminals over arbitrary query text, and
// the word terminals over tries whose values are arbitrary bytes.
//   byte 0, bit 0 clear: the rest is a query, split at spaces into at most 8
//     tokens (bit 1: the last token is being typed; bits 2-3 pick a language)
//     matched by street addresses, postal codes, stop words and near-me
//     phrases over the built-in tries and a small street index. Every match
//     must succeed, and every fragment must answer for a few documents.
//   bit 0 set: the rest, split at bytes 0xff, is a query word and the values of
//     the keys "a", "ab", "abc", ...; the word terminals read them while the
//     word is typed and may only fail with code 2.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/search/query/postal_code_fragments.h"
#include "offline/search/query/testing/street_test_index.h"
#include "offline/search/query/testing/test_trie.h"
#include "offline/search/query/word_fragments.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr size_t kMaxTokens = 8;
constexpr size_t kMaxTokenBytes = 32;

std::vector<std::string> Split(const std::string& text, char separator, size_t most) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() < most) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::vector<QueryToken> MakeTokens(const std::vector<std::string>& words, bool typed) {
  std::vector<QueryToken> tokens;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    tokens.emplace_back();
    tokens.back().text = word.substr(0, kMaxTokenBytes);
  }
  if (typed && !tokens.empty()) {
    const std::string& last = tokens.back().text;
    tokens.back().prefix = last.substr(0, (last.size() + 1) / 2);
  }
  return tokens;
}

void CheckFragment(QueryFragment* fragment) {
  std::unique_ptr<DocIterator> docs = fragment->MakeDocIterator();
  for (int i = 0; i < 3 && !docs->done(); ++i, docs->Next()) {
    if (!fragment->GetAssignments(docs->doc_id()).ok()) abort();
  }
  if (!fragment->GetAssignments(1).ok()) abort();
  fragment->DebugString();
}

void MatchQuery(uint8_t flags, const std::string& text) {
  static const InvertedIndex* index = OpenStreetIndex().release();
  static const char* const kLanguages[] = {"en", "pt-BR", "zh-CN", "ko"};
  const std::string language = kLanguages[(flags >> 2) & 3];
  std::vector<QueryToken> tokens = MakeTokens(Split(text, ' ', kMaxTokens), (flags & 2) != 0);
  if (tokens.empty()) return;

  TestAddressGrammar rules(index);
  grammar::Grammar& g = rules.grammar;
  std::unique_ptr<Trie> near_me = MakeNearMeTrie();
  const grammar::Symbol rel_geo = RelGeoSymbol(&rules.cache, &g);
  const grammar::Symbol stopword =
      g.Terminal(std::make_unique<StopwordMatcher>(MakeStopwordTrie(), language, "US"));
  const grammar::Symbol near = g.Terminal(MakeNearMeMatcher(near_me.get(), language));
  const grammar::Symbol postal = PostalCodeSymbol(&rules.cache, rel_geo, &g);
  const grammar::Symbol zip = ZipExtensionSymbol(&rules.cache, GeoSymbol(&rules.cache, &g), &g);
  const grammar::Symbol address = g.AnyOrder({{rules.street_address, grammar::kOnce},
                                              {rel_geo, grammar::kAnyNumber},
                                              {stopword, grammar::kAnyNumber},
                                              {postal, grammar::kOptional}});
  const grammar::Symbol relative = g.AnyOrder({{rel_geo, grammar::kAnyNumber},
                                               {rules.rel_street_address, grammar::kOptional},
                                               {near, grammar::kOptional}});
  const grammar::Symbol root = g.Or({address, relative, zip});
  if (!g.errors().empty()) abort();
  auto readings = g.Match(root, grammar::Query(&tokens));
  if (!readings.ok()) abort();
  for (const Reading& reading : readings.value()) {
    for (const auto& fragment : reading) CheckFragment(fragment.get());
  }
}

void MatchValues(const std::string& text) {
  static const InvertedIndex* index = OpenStreetIndex().release();
  const std::vector<std::string> parts = Split(text, '\xff', 5);
  TrieEntries entries;
  std::string key;
  for (size_t i = 1; i < parts.size(); ++i) {
    key += "abcd"[i - 1];
    entries.push_back({key, parts[i]});
  }
  std::unique_ptr<Trie> trie = MakeTestTrie(entries);
  if (trie == nullptr) abort();
  std::vector<QueryToken> tokens = MakeTokens({parts[0]}, false);
  if (tokens.empty()) return;
  tokens.back().prefix = "a";
  InvertedIndexCache cache(index);
  const StopwordMatcher stopword(MakeTestTrie(entries), "en", "");
  const SpecialWordMatcher before(trie.get(), &cache, true, kDirectionalWord);
  const SpecialWordMatcher after(trie.get(), &cache, false, kPremiseWord);
  std::unique_ptr<grammar::TerminalMatcher> near = MakeNearMeMatcher(trie.get(), "en");
  const grammar::TerminalMatcher* matchers[] = {&stopword, &before, &after, near.get()};
  for (const grammar::TerminalMatcher* matcher : matchers) {
    auto found = matcher->Match(grammar::Query(&tokens));
    if (!found.ok()) {
      if (found.status().code() != 2) abort();
      continue;
    }
    for (auto& fragment : found.value()) CheckFragment(fragment.get());
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 512) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) != 0) {
    carmo_vzd_offline::search::MatchValues(text);
  } else {
    carmo_vzd_offline::search::MatchQuery(data[0], text);
  }
  return 0;
}
