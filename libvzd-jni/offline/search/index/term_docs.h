// The documents of one exact term in one section of an inverted index, in
// ascending DocId order: what the section's match of GetTermIterators walks
// (its lists by shard, then tile), read in place from the term values. A
// lookup that needs one term alone (a feature id) walks this instead of
// building iterator trees; the lists of up to kInlineShards shards take no
// allocation, and a holder costs only the shards it was given.
#ifndef VZD_OFFLINE_SEARCH_INDEX_TERM_DOCS_H_
#define VZD_OFFLINE_SEARCH_INDEX_TERM_DOCS_H_

#include <stddef.h>

#include <array>
#include <memory>
#include <vector>

#include "offline/search/index/index_ids.h"
#include "offline/search/index/interpolative.h"
#include "offline/search/query/doc_iterator.h"
#include "ovra/strings/memblock.h"

namespace carmo_vzd_offline {
namespace search {

struct InvertedIndexLayout;

// Where one posting list of a term value lies within the value.
struct TermListPlace {
  TileId tile;
  SectionId section;
  size_t offset;
  size_t size;
  // The list's document when its header says it holds exactly one (what its
  // decoder would give), else 0: such a list is walked without a decoder.
  LocalDocId single = 0;
};

class TermDocs {
 public:
  // The lists of one shard's term value that belong to `section`.
  struct ShardLists {
    std::shared_ptr<MemBlock> keep;  // holds the value's bytes
    const char* value = nullptr;
    // Of every section, from the first of `section`; held by `keep` or by
    // `keep_places`.
    const TermListPlace* places = nullptr;
    const TermListPlace* places_end = nullptr;
    std::shared_ptr<const std::vector<TermListPlace>> keep_places;
    const InvertedIndexLayout* layout = nullptr;  // knows every place's pair
    SectionId section = 0;
    uint16_t shard = 0;
  };
  static constexpr size_t kInlineShards = 4;

  TermDocs() = default;
  ~TermDocs() { Clear(); }
  TermDocs(const TermDocs&) = delete;
  TermDocs& operator=(const TermDocs&) = delete;

  // Forgets every list.
  void Clear();
  // Appends, in shard order, the lists of a shard's value (to be filled in),
  // or the iterator of an index that has no lists to give.
  ShardLists& AddShard();
  void AddIterator(std::unique_ptr<TermDocIterator> iterator);
  // Whether any list was added: the term has a match in the section.
  bool present() const { return count_ > 0; }

  // To the first document (or done when there is none).
  void Start();
  bool done() const { return done_; }
  DocId doc_id() const { return doc_id_; }
  // As DocIterator's; only while not done.
  void Next();
  void SkipTo(DocId target);

 private:
  // One added shard: in-place lists, or an iterator.
  struct Source {
    ShardLists lists;
    std::unique_ptr<TermDocIterator> iterator;
  };

  // Constructed when added and destroyed by Clear, so that an unused slot
  // costs nothing.
  union Slot {
    Slot() {}
    ~Slot() {}
    Source source;
  };

  Source& At(size_t k) { return k < kInlineShards ? inline_[k].source : overflow_[k - kInlineShards]; }
  const Source& At(size_t k) const {
    return k < kInlineShards ? inline_[k].source : overflow_[k - kInlineShards];
  }
  Source& Add();
  // To the first document of the next list that has one, or done.
  void MoveToNextList();
  // Opens the list after the current one; false when there is none.
  bool OpenNextList();
  bool CurrentDone() const;
  void TakeCurrent();

  std::array<Slot, kInlineShards> inline_;
  std::vector<Source> overflow_;
  size_t count_ = 0;
  // The current source and, within in-place lists, the current place.
  size_t source_ = 0;
  size_t place_ = 0;
  ShardTile shard_tile_ = 0;
  bool list_done_ = true;
  LocalDocId single_ = 0;  // the open list's one document, or 0: the decoder's
  InterpolativeDecoder decoder_;
  DocId doc_id_ = 0;
  bool done_ = true;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_TERM_DOCS_H_
