// Writers of stored index files: a chain of InvertedIndexBuilders fed
// posting lists in trie order of their terms (a term's lists one after the
// other) and blobs, writing to one output through a WriteTracker.
#ifndef VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_BUILDER_H_
#define VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_BUILDER_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "offline/common/io/reader.h"
#include "offline/common/statusor.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {

class InvertedIndexBuilder {
 public:
  virtual ~InvertedIndexBuilder() = default;
  // One posting list in the stored form. After an error the chain is
  // abandoned.
  virtual common::Status AddPostingList(const std::string& term, TileId tile, SectionId section,
                                        const char* data, size_t size) = 0;
  // Writes what remains; called once, last.
  virtual common::Status Finish() = 0;
  // The file offset at which the bytes written for the blob start.
  virtual common::StatusOr<uint64_t> WriteBlob(const char* data, size_t size) = 0;
};

// The trie builds in blocks of kIndexTrieBlockSize bytes in the conversion
// of downloads.
constexpr uint64_t kIndexTrieBlockSize = 8192;

// The chain over `output` (borrowed): term values into a block trie (the
// descriptor must select it, else code 2), blobs compressed when that makes
// them smaller and recorded in the descriptor, which ends the file.
common::StatusOr<std::unique_ptr<InvertedIndexBuilder>> MakeInvertedIndexBuilder(
    const InvertedIndexDescriptorProto& descriptor, common::Writer* output,
    uint64_t trie_block_size);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_BUILDER_H_
