/*
 * Rewrites the dictionary size an xz stream declares, leaving its compressed data as it is. The
 * first block header is walked to the LZMA2 property byte, which is replaced, and the header's
 * CRC-32 is computed again so that a decoder accepts the change. An empty string reports a size or
 * layout it can't handle.
 */
#include "offline/common/compression/xz_stream_testing.h"

#include <cstddef>

#include "offline/common/compression/compression.h"

namespace carmo_vzd_offline {
namespace common {
namespace compression_testing {
namespace {

constexpr size_t kStreamHeaderSize = 12;
constexpr uint8_t kLzma2FilterId = 0x21;
constexpr uint8_t kCompressedSizePresent = 0x40;
constexpr uint8_t kUncompressedSizePresent = 0x80;

// The LZMA2 property byte declaring `size`, or -1.
int DictionaryProperty(uint32_t size) {
  for (int p = 0; p <= 39; ++p) {
    // Even `p` gives 2 and odd `p` gives 3, shifted: 28 is 2 << 25 = 64 MiB, 29 is 3 << 25 = 96
    // MiB.
    if ((uint64_t{2} | (p & 1)) << (p / 2 + 11) == size) return p;
  }
  return -1;
}

// Steps past one xz variable-length integer; false when it runs off `end`.
bool SkipNumber(const std::string& s, size_t* at, size_t end) {
  while (*at < end) {
    if ((static_cast<uint8_t>(s[(*at)++]) & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace

std::string WithDictionarySize(const std::string& xz, uint32_t dictionary_size) {
  const int property = DictionaryProperty(dictionary_size);
  if (property < 0 || xz.size() < kStreamHeaderSize + 2) return std::string();
  const size_t header = kStreamHeaderSize;
  // The size byte counts four-byte units less one: 2 means 12 bytes.
  const size_t header_size = (static_cast<uint8_t>(xz[header]) + 1) * size_t{4};
  if (header_size < 8 || xz.size() < header + header_size) return std::string();
  const uint8_t flags = static_cast<uint8_t>(xz[header + 1]);
  if ((flags & 0x03) != 0) return std::string();  // more than one filter
  // The header's last four bytes are its CRC-32, stored lowest byte first.
  const size_t end = header + header_size - 4;
  size_t at = header + 2;
  if ((flags & kCompressedSizePresent) && !SkipNumber(xz, &at, end)) return std::string();
  if ((flags & kUncompressedSizePresent) && !SkipNumber(xz, &at, end)) return std::string();
  if (at + 3 > end || static_cast<uint8_t>(xz[at]) != kLzma2FilterId || xz[at + 1] != 1) {
    return std::string();
  }
  std::string out = xz;
  out[at + 2] = static_cast<char>(property);
  const uint32_t crc = Crc32(out.data() + header, end - header);
  for (int i = 0; i < 4; ++i) out[end + i] = static_cast<char>(crc >> (8 * i));
  return out;
}

}  // namespace compression_testing
}  // namespace common
}  // namespace carmo_vzd_offline
