// Test-only: small stored index files made with the index builders, from
// sections, a tile count and the documents of each (term, tile, section).
#ifndef VZD_OFFLINE_SEARCH_INDEX_TESTING_INDEX_FILES_H_
#define VZD_OFFLINE_SEARCH_INDEX_TESTING_INDEX_FILES_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/common/encryption/key_record.h"
#include "offline/common/io/reader.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/index/inverted_index.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {

struct TestSection {
  TestSection(std::string n, std::string linked = "", AttachmentType a = NO_ATTACHMENT)
      : name(std::move(n)), linked_section(std::move(linked)), attachment(a) {}
  std::string name;
  std::string linked_section;  // empty: none
  AttachmentType attachment = NO_ATTACHMENT;
};

struct TestPosting {
  TestPosting(std::string t, TileId tl, SectionId s, std::vector<LocalDocId> d,
              std::vector<float> ranks = {}, std::vector<std::vector<uint32_t>> rel = {})
      : term(std::move(t)),
        tile(tl),
        section(s),
        docs(std::move(d)),
        hit_ranks(std::move(ranks)),
        related(std::move(rel)) {}
  std::string term;
  TileId tile;
  SectionId section;
  std::vector<LocalDocId> docs;
  // One hit rank per document for name sections (empty: none).
  std::vector<float> hit_ranks;
  // The related local documents of each document for relation sections.
  std::vector<std::vector<uint32_t>> related;
};

// Tiles with gamma headers and the default hit-rank encoding at 3 bits.
InvertedIndexDescriptorProto MakeTestDescriptor(const std::vector<TestSection>& sections,
                                                int tile_count);

// The posting list of the documents in the format of the section's
// attachment (gamma header).
std::string EncodeTestPostingList(AttachmentType attachment, const std::vector<LocalDocId>& docs,
                                  const std::vector<float>& hit_ranks,
                                  const std::vector<std::vector<uint32_t>>& related = {});

// The file of the postings, given in any order (sorted into trie order);
// empty when the builders refuse them.
std::string BuildTestIndexFile(const InvertedIndexDescriptorProto& descriptor,
                               std::vector<TestPosting> postings, uint64_t trie_block_size = 8192);

// The index file with another descriptor in place of its own; empty when
// the file has no footer.
std::string WithOtherDescriptor(std::string file, const InvertedIndexDescriptorProto& descriptor);

// The index over the file; null when it does not open.
std::unique_ptr<InvertedIndex> OpenTestIndex(uint16_t shard, std::string file);

// The bytes encrypted whole with the record's AES-CTR key (type 1); empty
// when the key does not make an encryptor.
std::string EncryptCtrForTest(const common::KeyRecord& key, const std::string& plain);

// The DocIds of an iterator, walked from its start.
std::vector<DocId> AllDocs(DocIterator* iterator);

// Forwards every lookup to the index it borrows except GetTermDocs, which
// then answers through the term iterators (the general road).
class ThroughTermIterators : public InvertedIndex {
 public:
  explicit ThroughTermIterators(const InvertedIndex* index) : index_(index) {}
  bool GetTermIterators(const std::string& term, const std::vector<std::string>& sections,
                        std::vector<Match>* out) const override {
    return index_->GetTermIterators(term, sections, out);
  }
  bool GetPrefixIterators(const std::string& prefix, const std::vector<std::string>& sections,
                          std::vector<Match>* out) const override {
    return index_->GetPrefixIterators(prefix, sections, out);
  }
  bool GetTermAndPrefixIterators(const std::string& term, const std::string& prefix,
                                 const std::vector<std::string>& sections, std::vector<Match>* term_out,
                                 std::vector<Match>* prefix_out) const override {
    return index_->GetTermAndPrefixIterators(term, prefix, sections, term_out, prefix_out);
  }
  DocumentProto GetDocument(DocId doc) const override { return index_->GetDocument(doc); }
  void AddStats(InvertedIndexStats* stats) const override { index_->AddStats(stats); }

 private:
  const InvertedIndex* index_;
};

// What GetTermDocs gives: "<false>", "<absent>", or "tile/local" (shard
// omitted unless above 0, "shard:tile/local") of every document from the
// start, then "skip T:" and the document (or "done") after SkipTo(T) for
// each target in order.
std::vector<std::string> TermDocsWalk(const InvertedIndex& index, const std::string& term,
                                      const std::string& section, const std::vector<DocId>& targets);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_TESTING_INDEX_FILES_H_
