// zipko: a fast LZ77 block compressor without entropy coding.
//
// Format: the uncompressed length as a varint32, then elements until the
// input ends. The low two bits of each element's tag byte give its kind:
//   00 literal: bits 2-7 = L; L < 60: length L + 1; L = 60..63: the next
//      L - 59 bytes hold length - 1, little-endian. The literal bytes follow.
//   01 copy, length 4-11 (bits 2-4 = length - 4), offset 0-2047 (bits 5-7 =
//      offset bits 8-10, the next byte bits 0-7).
//   10 copy, length 1-64 (bits 2-7 = length - 1), 2-byte little-endian offset.
//   11 copy, length 1-64, 4-byte little-endian offset (read, never written).
// A copy repeats `length` bytes starting `offset` bytes back in the output,
// one after the other. Input is compressed in independent 64 KiB blocks.
//
//   std::string packed;
//   zipko::CompressToString(data, size, &packed);
//   std::string back;
//   if (!zipko::UncompressToString(packed.data(), packed.size(), &back)) ...
#ifndef VZD_ZIPKO_ZIPKO_H_
#define VZD_ZIPKO_ZIPKO_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "zipko/zipko-sinksource.h"

namespace zipko {

constexpr size_t kBlockSize = 1 << 16;

// The most bytes that compressing `n` bytes can produce.
constexpr size_t MaxCompressedSize(size_t n) { return 32 + n + n / 6; }

// Compresses everything `source` has (under 4 GiB; more is a fatal error)
// into `sink`; returns the bytes written.
size_t CompressStream(Source* source, Sink* sink);
// `output` must hold MaxCompressedSize(length) bytes.
void CompressToBuffer(const char* input, size_t length, char* output, size_t* compressed_length);
// Returns the compressed length. Cannot fail.
size_t CompressToString(const char* input, size_t length, std::string* compressed);

// The uncompressed length from the preamble; false when it is malformed.
bool ParseLengthPreamble(const char* compressed, size_t length, size_t* result);
// `output` must hold the preamble's length. True only when the input ends
// exactly at an element boundary with the output exactly full.
bool UncompressStream(Source* compressed, char* output);
bool UncompressToBuffer(const char* compressed, size_t length, char* output);
// As UncompressToBuffer into a string of the preamble's length. A length
// that the input could never produce is refused before anything is
// allocated.
bool UncompressToString(const char* compressed, size_t length, std::string* uncompressed);

// The most bytes `compressed_bytes` of elements can produce (a 3-byte copy
// gives 64).
constexpr uint64_t MaxUncompressedSize(uint64_t compressed_bytes) {
  return (compressed_bytes * 64 + 2) / 3;
}

}  // namespace zipko

#endif  // VZD_ZIPKO_ZIPKO_H_
