/*
 * Encodes bytes as Base32 in groups of five bytes to eight characters; EncodeBase32 sizes the
 * string, lets Base32Encode fill it and cuts it to the count returned.
 */
#include "ovra/strings/base32.h"

#include <stdint.h>
#include <string.h>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr char kPad = '=';
}  // namespace

// Rounds the bits up to 5-bit symbols, then the symbols up to groups of eight: 6 bytes need 10
// symbols and give 16 characters.
size_t Base32EncodedLength(size_t n) { return ((8 * n + 4) / 5 + 7) / 8 * 8; }

size_t Base32Encode(const unsigned char* src, size_t n, char* dest, size_t room) {
  size_t written = 0;
  while (n > 0) {
    if (room - written < 8) return 0;
    unsigned char group[5] = {0, 0, 0, 0, 0};
    const size_t take = n < 5 ? n : 5;
    memcpy(group, src, take);
    uint64_t bits = 0;
    for (int i = 0; i < 5; ++i) bits = (bits << 8) | group[i];
    // Symbols that carry data for 0 to 5 bytes taken: 2 bytes are 16 bits and need 4 symbols, and
    // the other four places become pads.
    static const int kSymbolsKept[6] = {0, 2, 4, 5, 7, 8};
    const int kept = kSymbolsKept[take];
    for (int i = 0; i < 8; ++i) {
      dest[written + static_cast<size_t>(i)] =
          i < kept ? kAlphabet[(bits >> (35 - 5 * i)) & 31] : kPad;
    }
    written += 8;
    src += take;
    n -= take;
  }
  return written;
}

bool EncodeBase32(const std::string& src, std::string* dest) {
  dest->resize(Base32EncodedLength(src.size()) + 1);
  const size_t n = Base32Encode(reinterpret_cast<const unsigned char*>(src.data()), src.size(),
                                &(*dest)[0], dest->size());
  dest->resize(n);
  return true;
}
