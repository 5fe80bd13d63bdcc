// House-number, range and premise terminals: pieces recognised by their form
// (standing on every document with a low fixed prescore) or through the
// "range" and "tag" index sections.
#ifndef VZD_OFFLINE_SEARCH_QUERY_NUMBER_FRAGMENTS_H_
#define VZD_OFFLINE_SEARCH_QUERY_NUMBER_FRAGMENTS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/search/query/grammar.h"
#include "offline/search/query/inverted_index_cache.h"

namespace carmo_vzd_offline {
namespace search {

// Digits then at most one letter of any script ("12", "12a").
bool MatchesNumberPattern(const std::string& text);
// A non-digit; a non-digit, optional "-" and digits; digits then at most two
// non-digits.
bool MatchesPremisePattern(const std::string& text);

struct RangeCandidate {
  std::string text;
  bool prefix = false;
  int32_t number = 0;
};

// The number itself, then copies with "?" for its characters from the last
// to the first; nothing when the text is not a signed 32-bit number.
void AddRangeCandidates(const std::string& text, bool prefix, std::vector<RangeCandidate>* out);

// Stands on every document with one plain term (name: a static text).
class AllDocsFragment : public QueryFragment {
 public:
  AllDocsFragment(AssignmentTermType type, double prescore, const char* name)
      : type_(type), prescore_(prescore), name_(name) {}
  std::unique_ptr<DocIterator> MakeDocIterator() const override {
    return MakeAllDocsIterator(prescore_);
  }
  common::StatusOr<Assignments> GetAssignments(DocId) override {
    return Assignments{{AssignmentTerm::Plain(type_)}};
  }
  std::string DebugString() const override { return name_; }

 private:
  AssignmentTermType type_;
  double prescore_;
  const char* name_;
};

using FragmentsOrError = common::StatusOr<std::vector<std::unique_ptr<QueryFragment>>>;

// A number-shaped piece: "regexp_number" on every document (prescore -0.5).
class RegexpNumberMatcher : public grammar::TerminalMatcher {
 public:
  FragmentsOrError Match(const grammar::Query& query) const override;
};

// The piece's number looked up in "range", directly and as wildcards.
class RangeMatcher : public grammar::TerminalMatcher {
 public:
  explicit RangeMatcher(InvertedIndexCache* cache);
  FragmentsOrError Match(const grammar::Query& query) const override;

 private:
  InvertedIndexCache* cache_;
};

// A premise-shaped piece (or typed prefix): "regexp_premise" on every
// document (prescore -0.6).
class RegexpPremiseMatcher : public grammar::TerminalMatcher {
 public:
  FragmentsOrError Match(const grammar::Query& query) const override;
};

// A premise-shaped piece where the index marks documents that take a
// sub-premise after (or before) the number (prescore -0.9).
class SubPremiseMatcher : public grammar::TerminalMatcher {
 public:
  SubPremiseMatcher(InvertedIndexCache* cache, bool after);
  FragmentsOrError Match(const grammar::Query& query) const override;

 private:
  InvertedIndexCache* cache_;
  bool after_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_NUMBER_FRAGMENTS_H_
