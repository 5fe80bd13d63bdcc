// Length-suffixed blocks: a block's bytes followed by their count as an
// unsigned 32-bit little-endian word, at most kMaxLengthSuffixedBlock bytes.
// The root of a block trie and the descriptor of an index file end their
// data this way, so a reader finds them from the end.
#ifndef VZD_OFFLINE_SEARCH_INDEX_LENGTH_SUFFIXED_BLOCK_H_
#define VZD_OFFLINE_SEARCH_INDEX_LENGTH_SUFFIXED_BLOCK_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "offline/common/io/reader.h"
#include "offline/common/status.h"

namespace carmo_vzd_offline {
namespace search {

constexpr uint32_t kMaxLengthSuffixedBlock = 1 << 20;

// A block over the limit is code 2 and leaves out unchanged.
common::Status AppendLengthSuffixedBlock(const std::string& block, std::string* out);
// The same, sent with one Write.
common::Status WriteLengthSuffixedBlock(const std::string& block, common::Writer* writer);
// Reads the block that ends the reader's data into out and replaces the
// reader by a window over the data before it. A length that does not fit in
// the data is code 2 before anything is read at its offset; errors of the
// reader are passed on.
common::Status ReadIndexFooter(std::unique_ptr<common::Reader>* reader, std::string* out);
// Moves the block that ends data into out; data keeps what lies before it.
common::Status PopLengthSuffixedBlock(std::string* data, std::string* out);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_LENGTH_SUFFIXED_BLOCK_H_
