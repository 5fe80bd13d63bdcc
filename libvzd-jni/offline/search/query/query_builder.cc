/*
 * Builds the address grammar for a request, matches the leading tokens against it, and wraps the
 * resulting readings in a query. The builder keeps the tries for its whole life, while the grammar
 * and the index cache last for one Build. The readings are merged into one fragment, which
 * QueryImpl owns: its iterator supplies candidate documents, and GetAssignments turns the
 * fragment's lists for a candidate into resolved assignments. Input without tokens or readings
 * ends in EmptyQuery instead of an error.
 */
#include "offline/search/query/query_builder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/logging.h"
#include "offline/search/doc_id_text.h"
#include "offline/search/query/address_rules.h"
#include "offline/search/query/assignment_resolution.h"
#include "offline/search/query/grammar.h"
#include "offline/search/query/inverted_index_cache.h"
#include "offline/search/query/inverted_index_fragment.h"
#include "offline/search/query/postal_code_fragments.h"
#include "offline/search/query/query_fragment.h"
#include "offline/search/query/word_fragments.h"
#include "offline/search/words/word_tries.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using grammar::kAnyNumber;
using grammar::kOnce;
using grammar::kOptional;
using grammar::Symbol;

// The iterator offers no document, so a caller that asks only about documents it has walked never
// gets to GetAssignments, which fails with kUnknown.
class EmptyQuery : public Query {
 public:
  DocIterator* GetDocIterator() override { return iterator_.get(); }
  common::StatusOr<QueryAssignments> GetAssignments(DocId) override { return common::Status(common::kUnknown, 0); }

 private:
  std::unique_ptr<DocIterator> iterator_ = MakeEmptyDocIterator();
};

// True when two terms of the list name the same feature. A list holds at
// most one term per read token (kMaxReadingTokens), so comparing pairs
// costs less than a set.
bool NamesAFeatureTwice(const AssignmentList& list) {
  // Each pair is compared once, the later term against the earlier ones. For features A, B, A the
  // match is found at i = 2, j = 0. Terms without a feature id, such as postal codes, are skipped
  // on both sides and may repeat.
  for (size_t i = 0; i < list.size(); ++i) {
    if (!AssignmentTerm::HasFeatureId(list[i])) continue;
    const DocId doc = AssignmentTerm::feature_id(list[i]);
    for (size_t j = 0; j < i; ++j) {
      if (AssignmentTerm::HasFeatureId(list[j]) && AssignmentTerm::feature_id(list[j]) == doc) return true;
    }
  }
  return false;
}

class QueryImpl : public Query {
 public:
  // The fragment must not be null. The iterator is made from the member fragment_, not from the
  // parameter, which has been moved from by then; this relies on fragment_ being declared before
  // iterator_.
  QueryImpl(std::unique_ptr<QueryFragment> fragment, FeatureSource* features)
      : fragment_(std::move(fragment)), iterator_(fragment_->MakeDocIterator()), features_(features) {
    // A query that would walk every document walks none.
    if (iterator_ == nullptr || iterator_->MatchesAllDocs()) iterator_ = MakeEmptyDocIterator();
  }

  DocIterator* GetDocIterator() override { return iterator_.get(); }

  // Lists are handled one by one. A duplicate feature or an unresolved reading drops only that
  // list, while an error from the fragment or from resolving discards the lists already accepted
  // and fails the call.
  common::StatusOr<QueryAssignments> GetAssignments(DocId doc) override {
    common::StatusOr<Assignments> lists = fragment_->GetAssignments(doc);
    if (!lists.ok()) return std::move(lists).status();
    QueryAssignments out;
    out.doc = doc;
    // An upper bound, since dropped lists leave the result shorter.
    out.assignments.reserve(lists->size());
    for (AssignmentList& list : *lists) {
      // Tested before resolving, so a list that will be dropped never costs a use of the feature
      // source.
      if (NamesAFeatureTwice(list)) continue;
      // There are three outcomes: an error status, success without a value for a reading that does
      // not resolve, and success with a result.
      common::StatusOr<std::optional<AssignmentResult>> result = ResolveAssignment(list, features_);
      if (!result.ok()) return std::move(result).status();
      if (!result->has_value()) {
        NoteUnresolved();
        continue;
      }
      // The list is moved only now because resolving needed its contents. The first star unwraps
      // the StatusOr, the second the optional.
      out.assignments.push_back(MakeAssignment(std::move(list), std::move(**result)));
    }
    return out;
  }

 private:
  // A query lives for one request: one line however many readings drop.
  void NoteUnresolved() {
    if (logged_unresolved_) return;
    logged_unresolved_ = true;
    LOG(WARNING) << "search: dropped readings that do not resolve";
  }

  // Keep this ahead of the iterator: members are initialised in this order and destroyed in
  // reverse, so the fragment exists for as long as the iterator made from it.
  std::unique_ptr<QueryFragment> fragment_;
  std::unique_ptr<DocIterator> iterator_;
  FeatureSource* features_;
  bool logged_unresolved_ = false;
};

// Holds what can be shared between requests. Rules and matchers get raw pointers to these tries,
// which is fine because the grammar of a Build is gone before the builder is.
class QueryBuilderImpl : public QueryBuilder {
 public:
  QueryBuilderImpl(const InvertedIndex* index, FeatureSource* features)
      : index_(index),
        features_(features),
        street_num_id_trie_(MakeStreetNumIdTrie()),
        visible_type_trie_(MakeVisibleTypeTrie()),
        directional_trie_(MakeDirectionalTrie()),
        premise_trie_(MakePremiseTrie()),
        near_me_trie_(MakeNearMeTrie()) {}

  common::StatusOr<std::unique_ptr<Query>> Build(const std::vector<QueryToken>& tokens, const std::string& language,
                                                 const std::string& region, bool with_categories) override {
    if (tokens.empty()) return std::unique_ptr<Query>(new EmptyQuery());
    // The grammar and the cache end with this call while the returned query lives on, so fragments
    // must not keep pointers to either. The postal code fragment, for one, takes ownership of its
    // iterator.
    grammar::Grammar g;
    InvertedIndexCache cache(index_);
    const Symbol geo = GeoSymbol(&cache, &g);
    const Symbol rel_geo = RelGeoSymbol(&cache, &g);
    const Symbol stopword = g.Terminal(std::make_unique<StopwordMatcher>(MakeStopwordTrie(), language, region));
    const Symbol street_abs = StreetName(&cache, true, visible_type_trie_.get(), directional_trie_.get(), &g);
    const Symbol street_rel = StreetName(&cache, false, visible_type_trie_.get(), directional_trie_.get(), &g);
    const Symbol premise = Premise(&cache, premise_trie_.get(), &g);
    const Symbol street_address =
        StreetAddress(&cache, street_num_id_trie_.get(), street_abs, street_rel, premise, &g);
    const Symbol rel_street_address = RelStreetAddress(&cache, street_num_id_trie_.get(), street_rel, premise, &g);
    // The two differ in the source of the outward part, rel_geo or geo, and in their place below:
    // postal only accompanies other parts, while precise_postal is a full reading by itself.
    const Symbol postal = PostalCodeSymbol(&cache, rel_geo, &g);
    const Symbol precise_postal = ZipExtensionSymbol(&cache, geo, &g);

    // The geo part is the one that must be there; the others may be absent, and the parts may come
    // in any order. A postal code alone therefore does not make an area.
    const Symbol area = g.AnyOrder({{geo, kOnce},
                                    {rel_geo, kAnyNumber},
                                    {stopword, kAnyNumber},
                                    {rel_street_address, kOptional},
                                    {postal, kOptional}});
    // Here the street address takes the place of the required geo, and further geographic names
    // come only through rel_geo.
    const Symbol street = g.AnyOrder(
        {{street_address, kOnce}, {rel_geo, kAnyNumber}, {stopword, kAnyNumber}, {postal, kOptional}});
    Symbol root = g.Or({area, street, precise_postal});
    if (with_categories) {
      const Symbol cat = g.Terminal(MakeInvertedIndexTerminalMatcher(&cache, "cat", 1));
      const Symbol near_me = g.Terminal(MakeNearMeMatcher(near_me_trie_.get(), language));
      // No part is marked kOnce, unlike in area and street, so a category can stand with just a
      // postal code such as "sw1a1aa".
      const Symbol location = g.AnyOrder(
          {{rel_geo, kAnyNumber}, {stopword, kAnyNumber}, {rel_street_address, kOptional}, {postal, kOptional}});
      // The earlier root stays as the first alternative, so categories add readings and remove
      // none. The category goes before or after the whole location, never inside it, and near_me
      // is accepted only after the category.
      root = g.Or({root, g.Seq({cat, location}), g.Seq({location, cat}), g.Seq({cat, near_me})});
    }
    // Fifteen tokens give 12 here and the last three are ignored. Taking the minimum before the
    // cast also keeps any size within int32_t.
    const int32_t read = static_cast<int32_t>(std::min(tokens.size(), kMaxReadingTokens));
    common::StatusOr<std::vector<Reading>> readings = g.Match(root, grammar::Query(&tokens, 0, read));
    if (!readings.ok()) return std::move(readings).status();
    // Nothing matched, which is an ordinary result. Returning here also keeps an empty list of
    // readings away from the fragment maker.
    if (readings->empty()) return std::unique_ptr<Query>(new EmptyQuery());
    return MakeQueryFromFragment(MakeQueryFragmentFromReadings(*readings), features_);
  }

 private:
  const InvertedIndex* index_;
  FeatureSource* features_;
  std::unique_ptr<Trie> street_num_id_trie_;
  std::unique_ptr<Trie> visible_type_trie_;
  std::unique_ptr<Trie> directional_trie_;
  std::unique_ptr<Trie> premise_trie_;
  std::unique_ptr<Trie> near_me_trie_;
};

}  // namespace

std::unique_ptr<Query> MakeQueryFromFragment(std::unique_ptr<QueryFragment> fragment, FeatureSource* features) {
  return std::make_unique<QueryImpl>(std::move(fragment), features);
}

std::unique_ptr<QueryBuilder> MakeQueryBuilder(const InvertedIndex* index, FeatureSource* features) {
  return std::make_unique<QueryBuilderImpl>(index, features);
}

std::string AssignmentTermDebugString(const AssignmentTerm& term) {
  // A direct DOC term starts with a star, and a prefix term ends in dots inside the bracket: RANGE
  // with number 12 gives "12...)" as a prefix and "12)" otherwise. A type outside the listed cases
  // falls through to the empty text.
  switch (term.type) {
    case DOC:
      return std::string(term.doc.direct ? "*" : "") + "DOC(" + DocIdText(term.doc.doc_id) + ", " + term.doc.name +
             (term.doc.prefix ? "...)" : ")");
    case CAT:
      return "CAT(" + DocIdText(term.category.doc_id) + ")";
    case RANGE:
      return "RANGE(" + DocIdText(term.range.doc_id) + ", " + std::to_string(term.range.number) +
             (term.range.prefix ? "...)" : ")");
    case REL_NUM:
    case REGEXP:
    case HIGH_PRECISION_POSTAL_CODE:
    case REGEXP_POSTAL_CODE:
    case REGEXP_PREMISE:
    case STOPWORD:
    case REGEXP_SUB_PREMISE:
      return AssignmentTermTypeName(term.type);
  }
  return "";
}

}  // namespace search
}  // namespace carmo_vzd_offline
