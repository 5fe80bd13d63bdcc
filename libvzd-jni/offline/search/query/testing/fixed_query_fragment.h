// Test-only fragments and terminals for what combines fragments: a fragment
// with fixed documents and fixed assignment lists (or a failure), and a
// terminal that answers from a table of piece texts and records every call.
#ifndef VZD_OFFLINE_SEARCH_QUERY_TESTING_FIXED_QUERY_FRAGMENT_H_
#define VZD_OFFLINE_SEARCH_QUERY_TESTING_FIXED_QUERY_FRAGMENT_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/query/grammar.h"
#include "offline/search/query/query_fragment.h"
#include "offline/search/query/testing/vector_doc_iterator.h"

namespace carmo_vzd_offline {
namespace search {

// An assignment list of one DOC term naming `name`, to tell lists apart.
inline AssignmentList NamedList(const std::string& name) {
  return {AssignmentTerm::Doc({0, true, name, false})};
}

// The names of the DOC terms of each list, e.g. {{"x", "z"}, {"y", "z"}}.
inline std::vector<std::vector<std::string>> ListNames(const Assignments& lists) {
  std::vector<std::vector<std::string>> names;
  for (const AssignmentList& list : lists) {
    names.emplace_back();
    for (const AssignmentTerm& term : list) names.back().push_back(term.doc.name);
  }
  return names;
}

class FixedQueryFragment : public QueryFragment {
 public:
  // Stands on `docs` with `lists` for each of them; with `fails` every
  // GetAssignments is code 2 with logged code `fails`.
  FixedQueryFragment(std::string name, std::vector<DocId> docs, Assignments lists, int fails = 0)
      : name_(std::move(name)), docs_(std::move(docs)), lists_(std::move(lists)), fails_(fails) {}
  std::unique_ptr<DocIterator> MakeDocIterator() const override {
    return std::make_unique<VectorDocIterator>(docs_, std::vector<double>{}, name_);
  }
  common::StatusOr<Assignments> GetAssignments(DocId doc) override {
    ++calls_;
    if (fails_ != 0) return common::Status(2, fails_);
    for (DocId d : docs_) {
      if (d == doc) return lists_;
    }
    return Assignments();
  }
  std::string DebugString() const override { return name_; }
  int calls() const { return calls_; }

 private:
  std::string name_;
  std::vector<DocId> docs_;
  Assignments lists_;
  int fails_;
  int calls_ = 0;
};

// Matches a piece whose text is a key of the table with one fragment per
// listed name (names starting with "!" fail the match with logged code 7).
// Every call is counted per (begin, end).
class ProbeTerminal : public grammar::TerminalMatcher {
 public:
  using Calls = std::map<std::pair<int32_t, int32_t>, int>;
  ProbeTerminal(std::map<std::string, std::vector<std::string>> table, Calls* calls)
      : table_(std::move(table)), calls_(calls) {}
  common::StatusOr<std::vector<std::unique_ptr<QueryFragment>>> Match(
      const grammar::Query& query) const override {
    if (calls_ != nullptr) ++(*calls_)[{query.begin(), query.end()}];
    std::vector<std::unique_ptr<QueryFragment>> fragments;
    auto found = table_.find(query.Text());
    if (found == table_.end()) return fragments;
    for (const std::string& name : found->second) {
      if (!name.empty() && name[0] == '!') return common::Status(2, 7);
      fragments.push_back(std::make_unique<FixedQueryFragment>(name, std::vector<DocId>{1},
                                                               Assignments{NamedList(name)}));
    }
    return fragments;
  }

 private:
  std::map<std::string, std::vector<std::string>> table_;
  Calls* calls_;
};

// Tokens with the given texts (no spans, no prefixes).
inline std::vector<QueryToken> TextTokens(const std::vector<std::string>& texts) {
  std::vector<QueryToken> tokens;
  for (const std::string& text : texts) {
    QueryToken token;
    token.text = text;
    tokens.push_back(token);
  }
  return tokens;
}

// The fragments of a terminal on the tokens of `words` (the last one typed
// as `prefix` when not empty), kept in *tokens; a failure gives none and a
// test failure.
inline std::vector<std::unique_ptr<QueryFragment>> MatchWords(
    const grammar::TerminalMatcher& matcher, const std::vector<std::string>& words,
    const std::string& prefix, std::vector<QueryToken>* tokens) {
  *tokens = TextTokens(words);
  tokens->back().prefix = prefix;
  auto fragments = matcher.Match(grammar::Query(tokens));
  EXPECT_TRUE(fragments.ok());
  return fragments.ok() ? std::move(fragments).value()
                        : std::vector<std::unique_ptr<QueryFragment>>();
}

using ReadingTextList = std::vector<std::vector<std::string>>;

// The debug texts of each reading.
inline ReadingTextList ReadingTexts(const std::vector<Reading>& readings) {
  ReadingTextList texts;
  for (const Reading& reading : readings) {
    texts.emplace_back();
    for (const auto& fragment : reading) texts.back().push_back(fragment->DebugString());
  }
  return texts;
}

// The reading texts of the words from root (the last one typed as `prefix`
// when not empty); a failure gives none and a test failure.
inline ReadingTextList MatchReadingTexts(const grammar::Grammar& g, grammar::Symbol root,
                                         const std::vector<std::string>& words,
                                         const std::string& prefix = "") {
  std::vector<QueryToken> tokens = TextTokens(words);
  if (!tokens.empty()) tokens.back().prefix = prefix;
  auto readings = g.Match(root, grammar::Query(&tokens));
  EXPECT_TRUE(readings.ok());
  return readings.ok() ? ReadingTexts(readings.value()) : ReadingTextList{};
}

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_TESTING_FIXED_QUERY_FRAGMENT_H_
