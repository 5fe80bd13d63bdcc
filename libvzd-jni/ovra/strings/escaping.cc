/*
 * Encodes and decodes Base64 through lookup tables, most of them built at compile time. The string
 * functions size their output for the largest result, call a coder that works on a raw buffer and
 * its room, and cut the string to the length returned. The decoder takes whole groups of four
 * characters at once where it can and goes character by character around white space, pads, a zero
 * byte or bad input.
 */
#include "ovra/strings/escaping.h"

#include "ovra/strings/ascii_ctype.h"

namespace ovra {

namespace {

constexpr char kStandardAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kWebSafeAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

struct DecodeTable {
  signed char value[256];
};
constexpr DecodeTable MakeWebSafeTable() {
  DecodeTable t{};
  // Marks every byte as invalid first; 0 cannot serve as the mark because it is the value of 'A'.
  for (int i = 0; i < 256; ++i) t.value[i] = -1;
  for (int i = 0; i < 64; ++i) t.value[static_cast<unsigned char>(kWebSafeAlphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr DecodeTable kWebSafe = MakeWebSafeTable();

inline int ValueOf(char c) { return kWebSafe.value[static_cast<unsigned char>(c)]; }

// The same values shifted into their place in a group of four characters;
// every other byte has bits above the group's 24, so one OR of four lookups
// assembles a group and tells whether all four were alphabet characters.
struct GroupTables {
  uint32_t shifted[4][256];
};
constexpr uint32_t kNotInAlphabet = 0xFF000000u;
constexpr GroupTables MakeGroupTables() {
  GroupTables t{};
  for (int position = 0; position < 4; ++position) {
    for (int c = 0; c < 256; ++c) {
      const int v = kWebSafe.value[c];
      // The first character of a group holds its top six bits, so the shifts are 18, 12, 6 and 0.
      t.shifted[position][c] = v < 0 ? kNotInAlphabet : static_cast<uint32_t>(v) << (18 - 6 * position);
    }
  }
  return t;
}
constexpr GroupTables kWebSafeGroups = MakeGroupTables();
inline bool IsPad(char c) { return c == '=' || c == '.'; }

}  // namespace

// Four bytes take 8 characters with padding and 6 without: 4 for the whole group, then 4 or 2 for
// the last byte.
size_t Base64EncodedLength(size_t n, bool pad) {
  size_t len = n / 3 * 4;
  switch (n % 3) {
    case 0: break;
    case 1: len += pad ? 4 : 2; break;
    case 2: len += pad ? 4 : 3; break;
  }
  return len;
}

size_t Base64EncodeInto(const unsigned char* src, size_t n, char* dest, size_t room,
                        const char* alphabet, bool pad) {
  // A quick refusal before anything is written: n bytes need at least n * 4 / 3 characters.
  // Padding can need more, which the check before the last group covers.
  if (room * 3 < n * 4) return 0;
  size_t out = 0;
  // Stops with 1 to 3 bytes left, so a complete last group also goes through the code below the
  // loop; only empty input returns right after it.
  while (n > 3) {
    if (room - out < 4) return 0;
    const uint32_t bits = (uint32_t{src[0]} << 16) | (uint32_t{src[1]} << 8) | src[2];
    dest[out++] = alphabet[bits >> 18];
    dest[out++] = alphabet[(bits >> 12) & 63];
    dest[out++] = alphabet[(bits >> 6) & 63];
    dest[out++] = alphabet[bits & 63];
    src += 3;
    n -= 3;
  }
  if (n == 0) return out;
  // Without padding, 1, 2 or 3 bytes take 2, 3 or 4 characters.
  const size_t needed = pad ? 4 : n + 1;
  if (room - out < needed) return 0;
  uint32_t bits = uint32_t{src[0]} << 16;
  if (n >= 2) bits |= uint32_t{src[1]} << 8;
  if (n == 3) bits |= src[2];
  dest[out++] = alphabet[bits >> 18];
  dest[out++] = alphabet[(bits >> 12) & 63];
  if (n >= 2) {
    dest[out++] = alphabet[(bits >> 6) & 63];
  } else if (pad) {
    dest[out++] = '=';
  }
  if (n == 3) {
    dest[out++] = alphabet[bits & 63];
  } else if (pad) {
    dest[out++] = '=';
  }
  return out;
}

int64_t WebSafeBase64DecodeInto(const char* src, size_t n, char* dest, size_t room) {
  size_t out = 0;
  uint32_t group = 0;  // the bits of the characters of the current group
  int in_group = 0;
  int pads = 0;
  for (size_t i = 0; i < n; ++i) {
    // The fast path may start only between groups and before any pad; otherwise it would skip bits
    // already collected or accept data after a pad.
    if (in_group == 0 && pads == 0) {
      // Whole groups of four alphabet characters, the common case.
      const auto* in = reinterpret_cast<const unsigned char*>(src);
      while (n - i >= 4 && room - out >= 3) {
        const uint32_t bits = kWebSafeGroups.shifted[0][in[i]] | kWebSafeGroups.shifted[1][in[i + 1]] |
                              kWebSafeGroups.shifted[2][in[i + 2]] | kWebSafeGroups.shifted[3][in[i + 3]];
        // Leaves i at the start of this group, so the code below reads the same characters again
        // one by one and decides what the odd one means.
        if (bits & kNotInAlphabet) break;
        dest[out++] = static_cast<char>(bits >> 16);
        dest[out++] = static_cast<char>(bits >> 8);
        dest[out++] = static_cast<char>(bits);
        i += 4;
      }
      // The fast loop may have used up the input, and src[i] must not be read then.
      if (i == n) break;
    }
    const char c = src[i];
    if (c == '\0') break;  // a zero byte ends the input
    const int v = ValueOf(c);
    if (v >= 0) {
      if (pads > 0) return -1;  // only pad characters and white space follow a pad
      group = (group << 6) | static_cast<uint32_t>(v);
      if (++in_group == 4) {
        if (room - out < 3) return -1;
        dest[out++] = static_cast<char>(group >> 16);
        dest[out++] = static_cast<char>(group >> 8);
        dest[out++] = static_cast<char>(group);
        group = 0;
        in_group = 0;
      }
    } else if (IsPad(c)) {
      // Pads are only counted here; whether their number fits is known once the input ends.
      ++pads;
    } else if (!ascii_isspace(c)) {
      return -1;
    }
  }
  // The incomplete last group: 1 character carries no whole byte.
  static const int kPadsAfter[4] = {0, -1, 2, 1};
  if (in_group == 1) return -1;
  // Pads may be left out, but if there are any their number must complete the group. After a whole
  // group the table holds 0, so "QUJD=" fails.
  if (pads != 0 && pads != kPadsAfter[in_group]) return -1;
  const int bytes = in_group == 0 ? 0 : in_group - 1;
  if (room - out < static_cast<size_t>(bytes)) return -1;
  if (in_group == 2) {
    // Two characters hold 12 bits, of which the top 8 are the byte: "YQ" is 24 and 16, together
    // 1552, and 1552 >> 4 is 97, 'a'.
    dest[out++] = static_cast<char>(group >> 4);
  } else if (in_group == 3) {
    // Three characters hold 18 bits: two bytes and two bits that are dropped.
    dest[out++] = static_cast<char>(group >> 10);
    dest[out++] = static_cast<char>(group >> 2);
  }
  return static_cast<int64_t>(out);
}

namespace {

void Encode(const char* bytes, int64_t n, std::string* out, const char* alphabet, bool pad) {
  if (n < 0) return;
  const size_t len = static_cast<size_t>(n);
  out->resize(Base64EncodedLength(len, pad));
  const size_t written = Base64EncodeInto(reinterpret_cast<const unsigned char*>(bytes), len,
                                          out->empty() ? nullptr : &(*out)[0], out->size(), alphabet, pad);
  out->resize(written);
}

}  // namespace

void EncodeBase64(const char* bytes, int64_t n, std::string* out) {
  Encode(bytes, n, out, kStandardAlphabet, true);
}

void EncodeWebSafeBase64(const char* bytes, int64_t n, std::string* out) {
  Encode(bytes, n, out, kWebSafeAlphabet, false);
}

bool DecodeWebSafeBase64(const char* text, int64_t n, std::string* out) {
  // A negative length counts as empty input, so the result is true with *out empty, whereas the
  // encoders leave *out as it was.
  if (n < 0) n = 0;
  const size_t len = static_cast<size_t>(n);
  // An upper bound, as white space and pads yield no bytes: 6 characters reserve 5 bytes and
  // decode to at most 4.
  out->resize(len / 4 * 3 + len % 4);
  const int64_t decoded =
      WebSafeBase64DecodeInto(text, len, out->empty() ? nullptr : &(*out)[0], out->size());
  if (decoded < 0) {
    out->clear();
    return false;
  }
  out->resize(static_cast<size_t>(decoded));
  return true;
}

}  // namespace ovra
