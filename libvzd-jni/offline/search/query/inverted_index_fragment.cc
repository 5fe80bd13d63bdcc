/*
 * Turns index lookups into query fragments that say, document by document, what a piece of query
 * text matched. A matcher fetches iterators from the shared cache and wraps each in a fragment
 * along with an assigner chosen by its kind. The fragment moves its iterator to the requested
 * document and lets the assigner write the terms. The symbol functions at the end plug such
 * matchers into a grammar.
 */
#include "offline/search/query/inverted_index_fragment.h"

#include <string.h>

#include <utility>

#include "offline/search/proto/search_internal_protos.sx.h"
#include "offline/search/query/hit_rank_doc_iterator.h"

namespace carmo_vzd_offline {
namespace search {

using common::StatusOr;
using Fragments = std::vector<std::unique_ptr<QueryFragment>>;

// The iterator stands at the first document not below cursor_, so if it is already past doc, doc
// is absent. With documents 3 and 7, MoveTo(5) lands on 7 and returns false, MoveTo(6) returns
// false without moving, and MoveTo(3) has to start over.
bool DocCursor::MoveTo(DocId doc) {
  if (doc >= cursor_) {
    if (iterator_->done() || iterator_->doc_id() > doc) return false;
    if (iterator_->doc_id() == doc) return true;
    iterator_->SkipTo(doc);
  } else {
    // The iterator is only skipped forward, so an earlier document needs a reset first.
    iterator_->Reset();
    iterator_->SkipTo(doc);
  }
  cursor_ = doc;
  return !iterator_->done() && iterator_->doc_id() == doc;
}

// cursor_ reads iterator_, not the moved-from parameter, so iterator_ must be declared before
// cursor_ in the class.
InvertedIndexQueryFragment::InvertedIndexQueryFragment(std::string name,
                                                       std::unique_ptr<TermDocIterator> iterator,
                                                       Assigner assigner)
    : name_(std::move(name)),
      iterator_(std::move(iterator)),
      cursor_(iterator_.get()),
      assigner_(std::move(assigner)) {}

// A document that is not in the iterator gives an empty list, not an error.
StatusOr<Assignments> InvertedIndexQueryFragment::GetAssignments(DocId doc) {
  Assignments result;
  if (cursor_.MoveTo(doc)) assigner_(doc, *iterator_, &result);
  return result;
}

namespace {

// Kind 0 yields the document itself, 1 a category term, 2 a term for each related document, and
// any other value a plain REL_NUM. The names are captured by copy because the assigner outlives
// this call.
Assigner MakeAssigner(uint32_t kind, const MatchedIndexNames& names) {
  switch (kind) {
    case 0:
      return [names](DocId doc, const TermDocIterator&, Assignments* out) {
        out->push_back({AssignmentTerm::Doc({doc, true, names.name, names.prefix})});
      };
    case 1:
      return [](DocId doc, const TermDocIterator& iterator, Assignments* out) {
        DocumentProto_Token token;
        iterator.GetToken(&token);
        const float rank = token.name_attachment().hit_rank();
        uint32_t bits;
        // The term stores the float's bit pattern, so 0.375f travels as 0x3EC00000.
        memcpy(&bits, &rank, sizeof(bits));
        out->push_back({AssignmentTerm::Category({doc, bits})});
      };
    case 2:
      return [names](DocId doc, const TermDocIterator& iterator, Assignments* out) {
        DocumentProto_Token token;
        iterator.GetToken(&token);
        for (uint32_t local : token.rel_attachment().value()) {
          // Related ids are stored as their low 32 bits and take the high half from doc:
          // 0x500000007 with local 9 gives 0x500000009. The mask is built as a DocId, since
          // inverting a 32-bit value would give 0 and lose the high half.
          const DocId related = (doc & ~DocId{0xFFFFFFFFu}) | local;
          out->push_back({AssignmentTerm::Doc({related, false, names.name, names.prefix})});
        }
      };
    default:
      return [](DocId, const TermDocIterator&, Assignments* out) {
        out->push_back({AssignmentTerm::Plain(REL_NUM)});
      };
  }
}

}  // namespace

InvertedIndexTerminalMatcher::InvertedIndexTerminalMatcher(InvertedIndexCache* cache,
                                                           std::string section, uint32_t kind)
    : cache_(cache), section_(std::move(section)), kind_(kind) {
  // Registered at construction, because GetIterator rejects an unknown section. Building all
  // matchers before the first Match also avoids emptying the cache midway. section has been moved
  // from, so section_ is passed.
  cache_->AddSection(section_);
}

// Returns up to two fragments, one for the exact text and one for the prefix. No match gives an
// empty list, while a failed lookup is passed on as an error.
StatusOr<Fragments> InvertedIndexTerminalMatcher::Match(const grammar::Query& query) const {
  const std::string text = query.Text();
  Fragments fragments;
  if (query.HasPrefix()) {
    const std::string prefix_text = query.PrefixText();
    StatusOr<InvertedIndexCache::IteratorPair> found =
        cache_->GetTermAndPrefixIterator(section_, text, prefix_text);
    if (!found.ok()) return std::move(found).status();
    if (found.value().first != nullptr) {
      fragments.push_back(MakeFragment({text, false}, std::move(found.value().first)));
    }
    if (found.value().second != nullptr) {
      fragments.push_back(MakeFragment({prefix_text, true}, std::move(found.value().second)));
    }
    return fragments;
  }
  StatusOr<std::unique_ptr<TermDocIterator>> found = cache_->GetIterator(section_, text, false);
  if (!found.ok()) return std::move(found).status();
  if (found.value() != nullptr) {
    fragments.push_back(MakeFragment({text, false}, std::move(found).value()));
  }
  return fragments;
}

std::unique_ptr<QueryFragment> InvertedIndexTerminalMatcher::MakeFragment(
    const MatchedIndexNames& names, std::unique_ptr<TermDocIterator> iterator) const {
  // The name shows what matched: "geo:oak" for the term, "geo:oak..." for the prefix.
  std::string name = section_ + ":" + names.name;
  if (names.prefix) name += "...";
  // Wrapped before the fragment takes ownership, so the cursor and the assigner's GetToken both go
  // through the wrapper.
  if (kind_ == 0 || kind_ == 1) iterator = std::make_unique<HitRankDocIterator>(std::move(iterator));
  return std::make_unique<InvertedIndexQueryFragment>(std::move(name), std::move(iterator),
                                                      MakeAssigner(kind_, names));
}

std::unique_ptr<InvertedIndexTerminalMatcher> MakeInvertedIndexTerminalMatcher(
    InvertedIndexCache* cache, std::string section, uint32_t kind) {
  return std::make_unique<InvertedIndexTerminalMatcher>(cache, std::move(section), kind);
}

// Either section may match. Both matchers use kind 0 and so yield direct document terms.
grammar::Symbol GeoSymbol(InvertedIndexCache* cache, grammar::Grammar* grammar) {
  const grammar::Symbol geo = grammar->Terminal(MakeInvertedIndexTerminalMatcher(cache, "geo", 0));
  const grammar::Symbol full =
      grammar->Terminal(MakeInvertedIndexTerminalMatcher(cache, "full_name_geo", 0));
  return grammar->Or({geo, full});
}

// Kind 2 yields terms for the related documents with direct false, not for the document that was
// matched.
grammar::Symbol RelGeoSymbol(InvertedIndexCache* cache, grammar::Grammar* grammar) {
  return grammar->Terminal(MakeInvertedIndexTerminalMatcher(cache, "rel_geo", 2));
}

}  // namespace search
}  // namespace carmo_vzd_offline
