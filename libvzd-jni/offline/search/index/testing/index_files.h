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

// The index over the file; null when it does not open.
std::unique_ptr<InvertedIndex> OpenTestIndex(uint16_t shard, std::string file);

// The bytes encrypted whole with the record's AES-CTR key (type 1); empty
// when the key does not make an encryptor.
std::string EncryptCtrForTest(const common::KeyRecord& key, const std::string& plain);

// The DocIds of an iterator, walked from its start.
std::vector<DocId> AllDocs(DocIterator* iterator);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_TESTING_INDEX_FILES_H_
