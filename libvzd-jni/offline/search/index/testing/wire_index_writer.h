// Test-only: downloads of an index in canonical form (framed WireInvertedIndex
// chunks, shortest varints, ascending fields, empty fields left out) from a
// plain model, and the conversion streams drained into strings.
#ifndef VZD_OFFLINE_SEARCH_INDEX_TESTING_WIRE_INDEX_WRITER_H_
#define VZD_OFFLINE_SEARCH_INDEX_TESTING_WIRE_INDEX_WRITER_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "offline/search/index/buffered_input_stream.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/index/interpolative.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {

struct WireRelation {
  uint32_t first_rank;
  uint32_t count;
  uint32_t value;
};

// One posting list of the model. Runs are written as given, touching or not.
struct WirePosting {
  std::string term;
  TileId tile = 0;
  SectionId section = 0;
  std::vector<DocRange> runs;
  std::vector<uint32_t> name_codes;      // name sections: one code per document
  std::vector<WireRelation> relations;   // relation sections
};

// The columns of the postings (the attachment by the descriptor's section)
// and their count when not 0.
WireInvertedIndex MakeWireChunk(const InvertedIndexDescriptorProto& descriptor,
                                const std::vector<WirePosting>& postings);

// The chunk's length as 8 little-endian bytes, then the chunk.
std::string FrameWireChunk(const WireInvertedIndex& chunk);

// The first chunk (the descriptor alone), then chunks of at most
// lists_per_chunk postings, in the order given (the caller keeps trie order).
std::string WriteWireIndex(const InvertedIndexDescriptorProto& descriptor,
                           const std::vector<WirePosting>& postings, size_t lists_per_chunk);

// Everything the stream yields until it ends or fails; *failed tells which.
std::string DrainStream(BufferedInputStream* stream, bool* failed);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_TESTING_WIRE_INDEX_WRITER_H_
