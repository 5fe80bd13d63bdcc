// The two forms of a search index and the streams between them.
//
// Download form: chunks, each 8 bytes of its message length L (unsigned,
// little-endian) and then L bytes of one WireInvertedIndex, until the input
// ends. The first chunk carries the descriptor and no column; the others
// carry the columns of their posting lists and posting_list_count; over the
// stream the lists come in trie order of their terms. Stored form: the index
// file, which keeps everything of each chunk but its columns as a blob, so
// that converting back gives the same bytes for a canonical download
// (ascending fields, shortest varints, touching runs joined, a term's lists
// by (tile, section)).
#ifndef VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_CONVERSION_H_
#define VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_CONVERSION_H_

#include <stdint.h>

#include <memory>

#include "offline/common/io/reader.h"
#include "offline/common/statusor.h"
#include "offline/search/index/buffered_input_stream.h"
#include "serix/io/zero_copy_stream.h"

namespace carmo_vzd_offline {
namespace search {

// The chunk reader counts every byte it reads and refuses to pass its total
// limit; it is replaced once its position passes the restart position, so
// that downloads of any size convert.
struct ChunkReaderLimits {
  int restart_position = 536870911;
  int total_bytes_limit = 2147483646;
};

// Chunks are below 2^31 bytes, in both directions.
constexpr uint64_t kMaxWireChunkSize = (uint64_t{1} << 31) - 1;

// Yields the bytes of the index file made from the download read from
// `input` (borrowed). Code 2 for an input shorter than 8 bytes. A fill fails
// the stream (its fill_status tells why; what was yielded must be
// discarded) for: a first chunk without descriptor, with a column or with
// a posting_list_count; a descriptor that is not in block-trie form,
// already has disk_format or blobs, or that the index reader would refuse;
// a later chunk with a
// descriptor or whose posting_list_count differs from its lists; a chunk
// length of 2^31 or more, a chunk that does not parse or fill its length
// exactly, an input that ends inside a chunk or a chunk length; and every
// error of the posting-list iterators and the index builders.
common::StatusOr<std::unique_ptr<BufferedInputStream>> MakeWireToDiskStream(
    zentrik::serix::io::ZeroCopyInputStream* input, const ChunkReaderLimits& limits = {});

// Yields the download form of a stored index file written by the stream
// above. Code 2 for a file that does not open or has no disk_format or no
// blob. A fill fails the stream for a blob that does not read or parse,
// fewer stored posting lists than the blobs announce, a damaged list,
// relation values that decrease, and a chunk that would pass
// max_chunk_size bytes.
common::StatusOr<std::unique_ptr<BufferedInputStream>> MakeDiskToWireStream(
    std::unique_ptr<common::Reader> reader, uint64_t max_chunk_size = kMaxWireChunkSize);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_CONVERSION_H_
