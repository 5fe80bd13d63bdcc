#include "util/utf8/rune.h"

namespace {

inline unsigned Byte(const char* p, int i) { return static_cast<unsigned char>(p[i]); }
inline bool IsContinuation(unsigned b) { return (b & 0xC0) == 0x80; }

// The length a lead byte announces: 1 for ASCII, 0 for a byte that starts no
// character.
int LeadLength(unsigned lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 0;
}

// Decodes the character of `len` bytes at p, whose continuation bytes are
// present; returns the rune or -1 when the form is invalid.
Rune DecodeFull(const char* p, int len) {
  unsigned b0 = Byte(p, 0);
  switch (len) {
    case 2: {
      if (!IsContinuation(Byte(p, 1))) return -1;
      Rune r = static_cast<Rune>(((b0 & 0x1F) << 6) | (Byte(p, 1) & 0x3F));
      return r > 0x7F ? r : -1;
    }
    case 3: {
      if (!IsContinuation(Byte(p, 1)) || !IsContinuation(Byte(p, 2))) return -1;
      Rune r = static_cast<Rune>(((b0 & 0x0F) << 12) | ((Byte(p, 1) & 0x3F) << 6) |
                                 (Byte(p, 2) & 0x3F));
      return r > 0x7FF ? r : -1;
    }
    case 4: {
      if (!IsContinuation(Byte(p, 1)) || !IsContinuation(Byte(p, 2)) ||
          !IsContinuation(Byte(p, 3))) {
        return -1;
      }
      Rune r = static_cast<Rune>(((b0 & 0x07) << 18) | ((Byte(p, 1) & 0x3F) << 12) |
                                 ((Byte(p, 2) & 0x3F) << 6) | (Byte(p, 3) & 0x3F));
      return (r >= 0x10000 && r <= kRuneMax) ? r : -1;
    }
  }
  return -1;
}

}  // namespace

int DecodeRune(Rune* rune, const char* bytes) {
  const unsigned b0 = Byte(bytes, 0);
  if (b0 < 0x80) {
    *rune = static_cast<Rune>(b0);
    return 1;
  }
  const int len = LeadLength(b0);
  // Continuation bytes are read one at a time so that a short character stops
  // at its first bad byte rather than reading past it.
  for (int i = 1; i < len; ++i) {
    if (!IsContinuation(Byte(bytes, i))) {
      *rune = kRuneError;
      return 1;
    }
  }
  const Rune r = len == 0 ? -1 : DecodeFull(bytes, len);
  if (r < 0) {
    *rune = kRuneError;
    return 1;
  }
  *rune = r;
  return len;
}

int DecodeRuneBounded(Rune* rune, const char* bytes, int n) {
  if (!IsFullRune(bytes, n)) {
    *rune = kRuneError;
    return 0;
  }
  return DecodeRune(rune, bytes);
}

bool DecodeRuneChecked(const char* bytes, int n, Rune* rune, int* length) {
  *length = DecodeRuneBounded(rune, bytes, n);
  return *rune != kRuneError || *length == 3;
}

int EncodeRune(char* bytes, Rune rune) {
  uint32_t c = static_cast<uint32_t>(rune);
  if (c <= 0x7F) {
    bytes[0] = static_cast<char>(c);
    return 1;
  }
  if (c <= 0x7FF) {
    bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c > static_cast<uint32_t>(kRuneMax)) c = kRuneError;
  if (c <= 0xFFFF) {
    bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<char>(0xF0 | (c >> 18));
  bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

bool IsFullRune(const char* bytes, int n) {
  if (n < 1) return false;
  const unsigned lead = Byte(bytes, 0);
  if (lead < 0x80) return true;
  if (n == 1) return false;
  if (lead < 0xE0) return true;
  if (n == 2) return false;
  return n > 3 || lead < 0xF0;
}

int CountRunesBounded(const char* bytes, int n) {
  int count = 0;
  const char* p = bytes;
  const char* end = bytes + (n > 0 ? n : 0);
  while (p < end) {
    const unsigned c = Byte(p, 0);
    if (c == 0) break;
    if (c < 0x80) {
      ++p;
    } else {
      if (!IsFullRune(p, static_cast<int>(end - p))) break;
      Rune r;
      p += DecodeRune(&r, p);
    }
    ++count;
  }
  return count;
}
