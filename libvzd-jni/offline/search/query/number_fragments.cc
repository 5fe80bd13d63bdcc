/*
 * Turns number-shaped and premise-shaped query pieces into fragments along two routes. The regexp
 * matchers test only the form of the text and stand on every document with a fixed prescore. The
 * range and sub-premise matchers read posting lists from the cache, whose sections their
 * constructors register before any match. In those two a cache error ends the match, while a null
 * iterator just means that the term is absent.
 */
#include "offline/search/query/number_fragments.h"

#include <utility>

#include "base/run_once.h"
#include "offline/search/index_terms.h"
#include "offline/search/query/hit_rank_doc_iterator.h"
#include "offline/search/query/inverted_index_fragment.h"
#include "ovra/strings/numbers.h"
#include "pattr/pattr.h"

namespace carmo_vzd_offline {
namespace search {

using common::StatusOr;
using Fragments = std::vector<std::unique_ptr<QueryFragment>>;

namespace {

// Guards both patterns: they are compiled on first use, and each reader goes through RunOnce
// before it touches the pointers. They are never deleted and so stay valid until the program ends.
base::OnceWord patterns_once;
const pattr::PATTR* number_pattern = nullptr;
const pattr::PATTR* premise_pattern = nullptr;

void CompilePatterns() {
  // Applied to the whole text, so "12a" fits but "12ab" and "a12" do not.
  number_pattern = new pattr::PATTR("\\d+\\p{L}?");
  // "b", "b-12" and "12bc" each fit one alternative, "12-3" fits none. Both trailing non-digits
  // are optional, so a plain "12" is premise-shaped too.
  premise_pattern = new pattr::PATTR("\\D|\\D-?\\d+|\\d+\\D?\\D?");
}

bool PremiseLike(const grammar::Query& query) {
  return MatchesPremisePattern(query.Text()) ||
         (query.HasPrefix() && MatchesPremisePattern(query.PrefixText()));
}

// The values fall from number to premise to sub-premise, so a piece such as "12", which fits both
// forms, scores higher as a number than as a premise.
constexpr double kRegexpNumberPrescore = -0.5;
constexpr double kRegexpPremisePrescore = -0.6;
constexpr double kSubPremisePrescore = -0.9;

class SubPremiseQueryFragment : public QueryFragment {
 public:
  // cursor_ borrows the raw pointer of iterator_, so iterator_ must stay declared first. It must
  // not be null either, because the cursor calls done() on it at once.
  SubPremiseQueryFragment(bool after, std::unique_ptr<DocIterator> iterator)
      : after_(after), iterator_(std::move(iterator)), cursor_(iterator_.get()) {}
  // Callers get a clone, so their walk does not move the iterator that cursor_ relies on.
  std::unique_ptr<DocIterator> MakeDocIterator() const override { return iterator_->Clone(); }
  StatusOr<Assignments> GetAssignments(DocId doc) override {
    Assignments result;
    if (cursor_.MoveTo(doc)) result.push_back({AssignmentTerm::Plain(REGEXP_SUB_PREMISE)});
    return result;
  }
  std::string DebugString() const override {
    return after_ ? "regexp_sub_premise:after" : "regexp_sub_premise:before";
  }

 private:
  bool after_;
  std::unique_ptr<DocIterator> iterator_;
  DocCursor cursor_;
};

}  // namespace

bool MatchesNumberPattern(const std::string& text) {
  base::RunOnce(&patterns_once, &CompilePatterns);
  return pattr::PATTR::MatchWhole(text, *number_pattern);
}

bool MatchesPremisePattern(const std::string& text) {
  base::RunOnce(&patterns_once, &CompilePatterns);
  return pattr::PATTR::MatchWhole(text, *premise_pattern);
}

void AddRangeCandidates(const std::string& text, bool prefix, std::vector<RangeCandidate>* out) {
  int32_t number = 0;
  // Empty text, "12a" and an overflowing "2147483648" all add nothing.
  if (text.empty() || !SafeParseInt32(text, &number, 10)) return;
  out->push_back({text, prefix, number});
  std::string wildcard = text;
  for (size_t i = wildcard.size(); i-- > 0;) {
    wildcard[i] = '?';
    out->push_back({wildcard, prefix, number});
  }
}

StatusOr<Fragments> RegexpNumberMatcher::Match(const grammar::Query& query) const {
  Fragments fragments;
  // Only the whole text counts here; unlike in PremiseLike, a typed prefix is not tried.
  if (MatchesNumberPattern(query.Text())) {
    fragments.push_back(
        std::make_unique<AllDocsFragment>(REGEXP, kRegexpNumberPrescore, "regexp_number"));
  }
  return fragments;
}

RangeMatcher::RangeMatcher(InvertedIndexCache* cache) : cache_(cache) {
  cache_->AddSection("range");
}

StatusOr<Fragments> RangeMatcher::Match(const grammar::Query& query) const {
  std::vector<RangeCandidate> candidates;
  AddRangeCandidates(query.Text(), false, &candidates);
  // All exact candidates come before the prefix ones, and the fragments keep that order.
  if (query.HasPrefix()) AddRangeCandidates(query.PrefixText(), true, &candidates);
  Fragments fragments;
  for (const RangeCandidate& candidate : candidates) {
    StatusOr<std::unique_ptr<TermDocIterator>> found =
        cache_->GetIterator("range", candidate.text, candidate.prefix);
    // An error on one candidate also drops the fragments already found for earlier ones.
    if (!found.ok()) return std::move(found).status();
    if (found.value() == nullptr) continue;
    std::string name = "range:" + candidate.text;
    if (candidate.prefix) name += "...";
    // Copied because the assigner lives in the fragment and outlasts the candidates vector.
    const int32_t number = candidate.number;
    const bool prefix = candidate.prefix;
    fragments.push_back(std::make_unique<InvertedIndexQueryFragment>(
        std::move(name), std::make_unique<HitRankDocIterator>(std::move(found).value()),
        [number, prefix](DocId doc, const TermDocIterator&, Assignments* out) {
          out->push_back({AssignmentTerm::Range({doc, number, prefix})});
        }));
  }
  return fragments;
}

StatusOr<Fragments> RegexpPremiseMatcher::Match(const grammar::Query& query) const {
  Fragments fragments;
  if (PremiseLike(query)) {
    fragments.push_back(std::make_unique<AllDocsFragment>(REGEXP_PREMISE, kRegexpPremisePrescore,
                                                          "regexp_premise"));
  }
  return fragments;
}

SubPremiseMatcher::SubPremiseMatcher(InvertedIndexCache* cache, bool after)
    : cache_(cache), after_(after) {
  cache_->AddSection("tag");
}

StatusOr<Fragments> SubPremiseMatcher::Match(const grammar::Query& query) const {
  Fragments fragments;
  if (!PremiseLike(query)) return fragments;
  // The text of the piece only decides whether to look at all; the term itself depends on after_
  // alone and is looked up as a whole name.
  StatusOr<std::unique_ptr<TermDocIterator>> found =
      cache_->GetIterator("tag", MakeSubPremiseTerm(after_), false);
  if (!found.ok()) return std::move(found).status();
  if (found.value() != nullptr) {
    fragments.push_back(std::make_unique<SubPremiseQueryFragment>(
        after_, MakeFixedPrescoreDocIterator(std::move(found).value(), kSubPremisePrescore)));
  }
  return fragments;
}

}  // namespace search
}  // namespace carmo_vzd_offline
