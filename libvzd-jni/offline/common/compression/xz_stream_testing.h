// Test-only: xz streams that declare a chosen dictionary size, to show the
// decoders' memory limit without compressing with that dictionary.
#ifndef VZD_OFFLINE_COMMON_COMPRESSION_XZ_STREAM_TESTING_H_
#define VZD_OFFLINE_COMMON_COMPRESSION_XZ_STREAM_TESTING_H_

#include <cstdint>
#include <string>

namespace carmo_vzd_offline {
namespace common {
namespace compression_testing {

// `xz`, one stream of one block with the single LZMA2 filter (as XzCompress
// makes it), with the block header's dictionary size set to
// `dictionary_size` and the header checksum redone. The data still decodes
// with any dictionary at least as large as the one it was made with. Empty
// when the size cannot be declared (it must be 2^n or 3 * 2^n, at least
// 4 KiB) or the stream is not of that form.
std::string WithDictionarySize(const std::string& xz, uint32_t dictionary_size);

}  // namespace compression_testing
}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_COMPRESSION_XZ_STREAM_TESTING_H_
