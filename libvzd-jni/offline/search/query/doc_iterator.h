// Document iterators: walk, in ascending DocId order, the documents that
// satisfy one part of a query. Term iterators come from posting lists; the
// combinators here build trees of them.
//
// Every iterator, once made, stands on its first document or is done;
// doc_id() strictly increases from one document to the next; once done it
// stays done until Reset. doc_id() of a done iterator means nothing.
#ifndef VZD_OFFLINE_SEARCH_QUERY_DOC_ITERATOR_H_
#define VZD_OFFLINE_SEARCH_QUERY_DOC_ITERATOR_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "offline/search/index/index_ids.h"

namespace carmo_vzd_offline {
namespace search {

class DocumentProto_Token;

class DocIterator {
 public:
  virtual ~DocIterator() = default;

  DocId doc_id() const { return doc_id_; }
  bool done() const { return done_; }

  // An estimate of the work of walking the iterator.
  virtual uint64_t EstimatedCost() const = 0;
  // Back to the first document (or done when there is none).
  virtual void Reset() = 0;
  // To the next document; only while not done.
  virtual void Next() = 0;
  // To the first document at or above target; nothing when done or when
  // target is not above doc_id() (never moves back).
  virtual void SkipTo(DocId target) = 0;
  // The prescore of the current document.
  virtual double Prescore() = 0;
  virtual std::string DebugString() const = 0;
  // True when the iterator stands on every document.
  virtual bool MatchesAllDocs() const = 0;
  // An independent iterator over the same documents and prescores, at its
  // own start.
  virtual std::unique_ptr<DocIterator> Clone() const = 0;
  // Walks to the end from the current document, giving each run of
  // consecutive documents to take(first, count); the iterator is then done.
  // Steps document by document unless the iterator knows its runs.
  virtual void DrainRuns(const std::function<void(DocId first, uint64_t count)>& take);

 protected:
  DocId doc_id_ = 0;
  bool done_ = false;
};

// The iterator of one index term's posting list.
class TermDocIterator : public DocIterator {
 public:
  bool MatchesAllDocs() const override { return false; }
  std::unique_ptr<DocIterator> Clone() const override { return CloneTerm(); }
  // Decodes the token attachment of the current document into token.
  virtual void GetToken(DocumentProto_Token* token) const = 0;
  virtual std::unique_ptr<TermDocIterator> CloneTerm() const = 0;
};

// Yields nothing: "EMPTY", cost 0.
std::unique_ptr<DocIterator> MakeEmptyDocIterator();
// Yields every document from 1 up, without end: "ALL_DOCS", cost 500000000.
// Meant to be combined with finite iterators.
std::unique_ptr<DocIterator> MakeAllDocsIterator(double prescore);
// The child's documents with a prescore of its own.
std::unique_ptr<DocIterator> MakeFixedPrescoreDocIterator(std::unique_ptr<DocIterator> child,
                                                          double prescore);
// The documents common to all children; no children: empty; one: itself.
std::unique_ptr<DocIterator> MakeAndDocIterator(std::vector<std::unique_ptr<DocIterator>> children);
// The documents of any child; no children: empty; one: itself.
std::unique_ptr<DocIterator> MakeOrDocIterator(std::vector<std::unique_ptr<DocIterator>> children);
// The documents of any child, for membership tests: prescore 0, "UNION(...)".
// Many skips through it gather the children's remaining documents once into
// a sorted array, skipped by galloping. No children: empty; one: itself
// (with its own prescores).
std::unique_ptr<DocIterator> MakeUnionDocIterator(std::vector<std::unique_ptr<DocIterator>> children);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_DOC_ITERATOR_H_
