/*
 * Fills the byte tables behind the inline helpers of the header in a constexpr function, with one
 * pass over all 256 byte values.
 */
#include "ovra/strings/ascii_ctype.h"

namespace {

constexpr AsciiTables MakeTables() {
  AsciiTables t{};
  for (int c = 0; c < 256; ++c) {
    t.to_lower[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    t.to_upper[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    t.is_space[c] = (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
    // 36 is no digit in any base up to 36, so a parser's single test digit >= base also rejects
    // punctuation.
    unsigned char d = 36;
    if (c >= '0' && c <= '9') d = static_cast<unsigned char>(c - '0');
    if (c >= 'A' && c <= 'Z') d = static_cast<unsigned char>(c - 'A' + 10);
    if (c >= 'a' && c <= 'z') d = static_cast<unsigned char>(c - 'a' + 10);
    t.digit[c] = d;
  }
  return t;
}

}  // namespace

extern const AsciiTables kAsciiTables = MakeTables();
