// One-call compression and decompression of whole buffers: zlib deflate and
// inflate (optionally behind a varint32 length prefix), xz through liblzma,
// and the CRC-32 of a buffer. Failures show only in the result; nothing is
// logged. Lengths handed to zlib are 32-bit: buffers of 4 GiB or more fail.
#ifndef VZD_OFFLINE_COMMON_COMPRESSION_COMPRESSION_H_
#define VZD_OFFLINE_COMMON_COMPRESSION_COMPRESSION_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace carmo_vzd_offline {
namespace common {

// One zlib stream at level 9; empty on failure.
std::string ZlibCompress(const char* input, size_t length);
// The varint32 of `length`, then one zlib stream. False (and `output`
// empty) on failure.
bool ZlibCompressLengthPrefixed(const char* input, size_t length, std::string* output);
// True only when a zlib or gzip stream ended with the output large enough.
bool ZlibInflateToBuffer(const char* input, size_t input_length, char* output,
                         size_t output_length);
// True only when a zlib or gzip stream ended after exactly `output_length`
// bytes.
bool ZlibInflateExactly(const char* input, size_t input_length, char* output,
                        size_t output_length);
// True only when a zlib or gzip stream ended after exactly `length` bytes,
// which replace `output` (left empty on failure). A length larger than any
// stream of `input_length` bytes could inflate to is refused before anything
// is allocated, and the output grows as the stream gives bytes rather than
// to `length` up front: doubling from eight times the input up to a
// sixteenth of `length`, then to `length` at once. It never holds more than
// `length` and one growth step, and a stream that claims much and gives
// little costs at most about sixteen times what it gives. Callers whose
// format bounds the length refuse a larger claim before calling.
bool ZlibInflateExactlyToString(const char* input, size_t input_length, size_t length,
                                std::string* output);
// The prefix gives the output's exact length, inflated as
// ZlibInflateExactlyToString does.
bool InflateLengthPrefixed(const char* input, size_t input_length, std::string* output);

// The most memory an xz decoder of outside data may use: the largest
// standard dictionary (64 MiB, preset 9) and the decoder's own state fit;
// a stream that asks for more is refused before anything is allocated.
constexpr uint64_t kXzMemoryLimit = uint64_t{72} << 20;

// One xz stream with a CRC64 check at the given liblzma preset; empty on
// failure.
std::string XzCompress(const char* input, size_t length, uint32_t preset);
// True only when one whole xz stream decoded to exactly `expected_size`
// bytes within kXzMemoryLimit.
bool XzDecodeToBuffer(const char* input, size_t input_length, size_t expected_size,
                      char* output);
// As XzDecodeToBuffer into `output` (left empty on failure), which grows
// as the stream gives bytes rather than to `expected_size` up front.
bool XzDecodeExactlyToString(const char* input, size_t input_length, size_t expected_size,
                             std::string* output);

// The standard CRC-32 (reflected 0xEDB88320, preset and inverted).
uint32_t Crc32(const char* data, size_t length);

// The most a deflate stream of `compressed_bytes` can inflate to (a 258-byte
// match costs at least two bits).
constexpr uint64_t MaxInflatedSize(uint64_t compressed_bytes) { return compressed_bytes * 1032; }

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_COMPRESSION_COMPRESSION_H_
