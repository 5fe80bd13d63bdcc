// Posting lists one at a time, between the download form of an index (a
// stream of WireInvertedIndex chunks whose lists are spread over columns of
// prefix varints) and the stored form (bit-coded lists in a trie).
//
// Columns of a chunk, in the order of its posting lists:
//   3 term length; 4 the term's bytes; 5 TileId; 6 SectionId;
//   7 k, the number of runs of consecutive documents; per run,
//   8 the gap from the end of the previous run (from 0) >> 7, 9 that gap
//   & 127, 10 its length;
//   name sections: 11 per document its hit-rank code (0: none);
//   relation sections: 12 r, the number of triples; per triple (first rank,
//   count, value), 13 the value less the previous value, 14 the zigzag of
//   the first rank less the previous first rank, 15 the count.
#ifndef VZD_OFFLINE_SEARCH_INDEX_POSTING_LIST_ITERATORS_H_
#define VZD_OFFLINE_SEARCH_INDEX_POSTING_LIST_ITERATORS_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "offline/common/io/reader.h"
#include "offline/common/statusor.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "ovra/strings/stringpiece.h"

namespace carmo_vzd_offline {
namespace search {

// Calls column(has, bytes, clear) for each column of the chunk, fields 3 to
// 15 in order.
template <typename Column>
void ForEachWireColumn(WireInvertedIndex* chunk, Column column) {
  column(chunk->has_term_lengths(), chunk->term_lengths(), [chunk] { chunk->clear_term_lengths(); });
  column(chunk->has_terms(), chunk->terms(), [chunk] { chunk->clear_terms(); });
  column(chunk->has_tile_ids(), chunk->tile_ids(), [chunk] { chunk->clear_tile_ids(); });
  column(chunk->has_section_ids(), chunk->section_ids(), [chunk] { chunk->clear_section_ids(); });
  column(chunk->has_doc_range_counts(), chunk->doc_range_counts(), [chunk] { chunk->clear_doc_range_counts(); });
  column(chunk->has_doc_range_gaps_high(), chunk->doc_range_gaps_high(), [chunk] { chunk->clear_doc_range_gaps_high(); });
  column(chunk->has_doc_range_gaps_low(), chunk->doc_range_gaps_low(), [chunk] { chunk->clear_doc_range_gaps_low(); });
  column(chunk->has_doc_range_lengths(), chunk->doc_range_lengths(), [chunk] { chunk->clear_doc_range_lengths(); });
  column(chunk->has_name_attachment_codes(), chunk->name_attachment_codes(), [chunk] { chunk->clear_name_attachment_codes(); });
  column(chunk->has_rel_range_counts(), chunk->rel_range_counts(), [chunk] { chunk->clear_rel_range_counts(); });
  column(chunk->has_rel_value_deltas(), chunk->rel_value_deltas(), [chunk] { chunk->clear_rel_value_deltas(); });
  column(chunk->has_rel_start_deltas(), chunk->rel_start_deltas(), [chunk] { chunk->clear_rel_start_deltas(); });
  column(chunk->has_rel_range_lengths(), chunk->rel_range_lengths(), [chunk] { chunk->clear_rel_range_lengths(); });
}

// Leaves the empty columns out of the chunk.
inline void ClearEmptyWireColumns(WireInvertedIndex* chunk) {
  ForEachWireColumn(chunk, [](bool, const std::string& bytes, auto clear) {
    if (bytes.empty()) clear();
  });
}

// One posting list of a chunk; the ranges point into the chunk and hold
// whole varints, not yet decoded.
struct WirePostingList {
  StringPiece term;
  TileId tile = 0;
  SectionId section = 0;
  uint32_t run_count = 0;
  StringPiece gaps_high, gaps_low, run_lengths;
  int32_t attachment_kind = NO_ATTACHMENT;
  StringPiece name_codes;  // name sections
  uint32_t rel_count = 0;  // relation sections
  StringPiece rel_value_deltas, rel_start_deltas, rel_lengths;
};

// One posting list in the stored form; data stays valid until the iterator
// that made it moves on.
struct DiskPostingList {
  std::string term;
  TileId tile = 0;
  SectionId section = 0;
  const char* data = nullptr;
  size_t size = 0;
};

template <typename T>
class IteratorWithStatus {
 public:
  virtual ~IteratorWithStatus() = default;
  // True when there is nothing more (out untouched), false when out was
  // written. After an error the iterator is not used again.
  virtual common::StatusOr<bool> Next(T* out) = 0;
};

template <typename T>
class SequenceIterator {
 public:
  virtual ~SequenceIterator() = default;
  virtual void Next() = 0;
  virtual bool Done() const = 0;
  virtual const T& Value() const = 0;
  // The current value for a caller that takes it over before Next(), or
  // null where the sequence does not own what it shows. Value() is then
  // read no more until Next().
  virtual T* MutableValue() { return nullptr; }
  // False once the walk met damaged data; it is then done.
  virtual bool ok() const = 0;
};

class InvertedIndexBlobIterator {
 public:
  virtual ~InvertedIndexBlobIterator() = default;
  virtual bool Done() const = 0;
  // The next blob's bytes, valid until the next call; code 2 when done.
  virtual common::StatusOr<StringPiece> Next() = 0;
};

// The chunk's posting lists; the descriptor and the chunk outlive it. A
// truncated or overrunning column, a tile or section that the descriptor
// lacks, and column bytes left over after the last list are code 2.
std::unique_ptr<IteratorWithStatus<WirePostingList>> MakeWirePostingListIterator(
    const InvertedIndexDescriptorProto& descriptor, const WireInvertedIndex& chunk);

// The chunk's posting lists re-encoded in the stored form. Code 2 also for
// invalid runs (none, of length 0, starting at 0, overlapping, past
// 2^32 - 1, a low part above 127), a name code that the tile's bits cannot
// hold, relation ranks below 0 or past the list's documents, relation
// values past 2^32 - 1, and a tile without a usable header coding.
std::unique_ptr<IteratorWithStatus<DiskPostingList>> MakeDiskPostingListIterator(
    const InvertedIndexDescriptorProto& descriptor, const WireInvertedIndex& chunk);

// The way back: appends a stored list to the chunk's columns, touching runs
// joined. Code 2 for a list that does not decode, a tile or section that
// the descriptor lacks, relation values that decrease, and name codes that
// would take their column past max_column_bytes (a stored list of many
// documents without codes is tiny, its column is not).
common::Status AppendWireColumns(const InvertedIndexDescriptorProto& descriptor,
                                 const DiskPostingList& list, uint64_t max_column_bytes,
                                 WireInvertedIndex* chunk);

class PostingListIteratorFactory {
 public:
  virtual ~PostingListIteratorFactory() = default;
  // Opens a stored index file for a walk over its posting lists in trie
  // order of their terms, a term's lists by (tile, section); fills the
  // descriptor. A damaged file is code 2, reader errors are passed on.
  virtual common::StatusOr<std::unique_ptr<SequenceIterator<DiskPostingList>>> Create(
      std::unique_ptr<common::Reader> reader, InvertedIndexDescriptorProto* descriptor) = 0;
};

class PostingListIteratorFactoryImpl : public PostingListIteratorFactory {
 public:
  common::StatusOr<std::unique_ptr<SequenceIterator<DiskPostingList>>> Create(
      std::unique_ptr<common::Reader> reader, InvertedIndexDescriptorProto* descriptor) override;
};

// The blobs of the descriptor's format in order, read from `reader`
// (borrowed) and inflated when compressed. A blob outside the reader's data
// or that does not inflate is code 2; reader errors are passed on.
std::unique_ptr<InvertedIndexBlobIterator> MakeInvertedIndexBlobIterator(
    common::Reader* reader, const InvertedIndexDescriptorProto& descriptor);

class EmptyBlobIterator : public InvertedIndexBlobIterator {
 public:
  bool Done() const override { return true; }
  common::StatusOr<StringPiece> Next() override { return common::Status(common::kUnknown, 0); }
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_POSTING_LIST_ITERATORS_H_
