// The inverted index of the search: per query term, one term iterator per
// index section in which the term occurs. One shard's stored index file is
// read by the implementation that MakeInvertedIndex opens; the multi-shard
// index joins several behind the same interface.
//
// Index file: the data area (block trie blocks with the term values inside
// them, blobs, and the trie's length-suffixed root; or a simple trie alone),
// then the serialized InvertedIndexDescriptorProto, length-suffixed. A term
// value is the term-value header (its tiles, and per tile its sections)
// followed by one posting list per (tile, section) pair in header order.
//
// Sections: a section whose linked_section names another is a prefix
// section of that root; its posting lists hold the documents of all strict
// extensions of the key, reported under the root. A section that neither
// links nor is linked to is standalone and takes part in exact lookups only.
#ifndef VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_H_
#define VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_H_

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "offline/common/encryption/key_record.h"
#include "offline/common/io/caching_reader.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/io/reader.h"
#include "offline/common/statusor.h"
#include "offline/search/index/term_docs.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "offline/search/query/doc_iterator.h"

namespace carmo_vzd_offline {
namespace search {

// What AddStats fills: per section name (byte-wise order) and over all.
struct InvertedIndexStats {
  std::map<std::string, InvertedIndexStatsProto_Section> sections;
  InvertedIndexStatsProto_Section total;
};

class InvertedIndex {
 public:
  struct Match {
    std::string section;
    std::unique_ptr<TermDocIterator> iterator;
  };

  virtual ~InvertedIndex() = default;
  // An empty section list means every section. A term that is absent (or
  // only a prefix of terms) is true without matches; false reports damaged
  // data, and out then receives nothing.
  virtual bool GetTermIterators(const std::string& term, const std::vector<std::string>& sections,
                                std::vector<Match>* out) const = 0;
  // The documents of every term that strictly extends the prefix, per root
  // section.
  virtual bool GetPrefixIterators(const std::string& prefix,
                                  const std::vector<std::string>& sections,
                                  std::vector<Match>* out) const = 0;
  virtual bool GetTermAndPrefixIterators(const std::string& term, const std::string& prefix,
                                         const std::vector<std::string>& sections,
                                         std::vector<Match>* term_out,
                                         std::vector<Match>* prefix_out) const = 0;
  // Appends to out the lists of the exact term in one section: the documents
  // of that section's match of GetTermIterators(term, {section}), in the same
  // order, without building its iterators. False as GetTermIterators, and
  // also when its matches are other than none or one of the section; out
  // then holds what came before. This base answers through
  // GetTermIterators.
  virtual bool GetTermDocs(const std::string& term, const std::string& section, TermDocs* out) const;
  // GetTermDocs splits into the lists of each of these shards in turn: the
  // documents of shard k all come before those of shard k + 1, so a lookup
  // that wants the first document may stop at the first shard that has one.
  virtual size_t term_docs_shards() const { return 1; }
  // GetTermDocs over one of those shards alone; nothing for one past them.
  virtual bool GetShardTermDocs(size_t shard, const std::string& term, const std::string& section,
                                TermDocs* out) const {
    return shard != 0 || GetTermDocs(term, section, out);
  }
  // The document's tokens per section; empty for a document of another shard.
  virtual DocumentProto GetDocument(DocId doc) const = 0;
  virtual void AddStats(InvertedIndexStats* stats) const = 0;
};

// The index of a search handler without one.
class EmptyInvertedIndex : public InvertedIndex {
 public:
  bool GetTermIterators(const std::string&, const std::vector<std::string>&,
                        std::vector<Match>*) const override {
    return false;
  }
  bool GetPrefixIterators(const std::string&, const std::vector<std::string>&,
                          std::vector<Match>*) const override {
    return false;
  }
  bool GetTermAndPrefixIterators(const std::string&, const std::string&,
                                 const std::vector<std::string>&, std::vector<Match>*,
                                 std::vector<Match>*) const override {
    return false;
  }
  DocumentProto GetDocument(DocId) const override { return DocumentProto(); }
  void AddStats(InvertedIndexStats*) const override {}
};

// Opens the entry's first file (a name that is not one safe path component
// is code 2), decrypting it when the key asks for it and reading through the
// block cache when one is given (borrowed; it outlives the index). Errors of
// the file manager's reader, the decryptor and the reader are passed on.
common::StatusOr<std::unique_ptr<InvertedIndex>> MakeInvertedIndex(
    uint16_t shard, const ShardDescriptorProto_InvertedIndex& entry,
    common::FileManager* file_manager, const common::KeyRecord& key,
    common::CachingReaderCache* block_cache);

// Reads the footer, opens the trie and derives the layout; a damaged file is
// code 2.
common::StatusOr<std::unique_ptr<InvertedIndex>> MakeInvertedIndexFromReader(
    uint16_t shard, std::unique_ptr<common::Reader> reader);

// The children's documents one after the other; the name is its text, or
// "SEQ(...)" when empty.
std::unique_ptr<TermDocIterator> MakeSequenceDocIterator(
    std::vector<std::unique_ptr<TermDocIterator>> children, const std::string& name);

// Counts one posting list into the statistics of its section and the total;
// ties keep the earlier list as the largest.
void AddPostingListStats(InvertedIndexStats* stats, const std::string& section_name,
                         const InvertedIndexStatsProto_PostingList& posting_list);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_H_
