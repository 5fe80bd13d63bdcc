// Index-name terminals: look the text of a query piece up in one index
// section (as a whole name and, while its last token is typed, as a prefix)
// and turn every posting list found into a fragment whose kind decides the
// ranking and the assignment terms.
#ifndef VZD_OFFLINE_SEARCH_QUERY_INVERTED_INDEX_FRAGMENT_H_
#define VZD_OFFLINE_SEARCH_QUERY_INVERTED_INDEX_FRAGMENT_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "offline/search/query/grammar.h"
#include "offline/search/query/inverted_index_cache.h"
#include "offline/search/query/query_fragment.h"

namespace carmo_vzd_offline {
namespace search {

struct MatchedIndexNames {
  std::string name;     // the text looked up
  bool prefix = false;  // looked up as a prefix of index names
};

// Appends the assignment lists of doc, the document the iterator stands on.
using Assigner =
    std::function<void(DocId doc, const TermDocIterator& iterator, Assignments* out)>;

// A forward-moving cursor over a term iterator: whether it stands on doc
// (rewinding for an earlier doc). Shared by every fragment that keeps one.
class DocCursor {
 public:
  explicit DocCursor(DocIterator* iterator)
      : iterator_(iterator), cursor_(iterator->done() ? 0 : iterator->doc_id()) {}
  bool MoveTo(DocId doc);

 private:
  DocIterator* iterator_;
  DocId cursor_;
};

class InvertedIndexQueryFragment : public QueryFragment {
 public:
  InvertedIndexQueryFragment(std::string name, std::unique_ptr<TermDocIterator> iterator,
                             Assigner assigner);
  std::unique_ptr<DocIterator> MakeDocIterator() const override { return iterator_->CloneTerm(); }
  common::StatusOr<Assignments> GetAssignments(DocId doc) override;
  std::string DebugString() const override { return name_; }

 private:
  std::string name_;
  std::unique_ptr<TermDocIterator> iterator_;
  DocCursor cursor_;
  Assigner assigner_;
};

// Kinds: 0 DOC (hit-ranked), 1 CAT (hit-ranked), 2 DOC of the related
// documents (unranked), 3 REL_NUM (unranked).
class InvertedIndexTerminalMatcher : public grammar::TerminalMatcher {
 public:
  // Registers the section with the borrowed cache.
  InvertedIndexTerminalMatcher(InvertedIndexCache* cache, std::string section, uint32_t kind);
  // At most two fragments: the exact name's, then the prefix's.
  common::StatusOr<std::vector<std::unique_ptr<QueryFragment>>> Match(
      const grammar::Query& query) const override;
  std::unique_ptr<QueryFragment> MakeFragment(const MatchedIndexNames& names,
                                              std::unique_ptr<TermDocIterator> iterator) const;

 private:
  InvertedIndexCache* cache_;
  std::string section_;
  uint32_t kind_;
};

std::unique_ptr<InvertedIndexTerminalMatcher> MakeInvertedIndexTerminalMatcher(
    InvertedIndexCache* cache, std::string section, uint32_t kind);

// Or of the "geo" and "full_name_geo" terminals (kind 0).
grammar::Symbol GeoSymbol(InvertedIndexCache* cache, grammar::Grammar* grammar);
// The "rel_geo" terminal (kind 2).
grammar::Symbol RelGeoSymbol(InvertedIndexCache* cache, grammar::Grammar* grammar);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_INVERTED_INDEX_FRAGMENT_H_
