/*
 * Searches, compares, copies and slices byte ranges through views that own nothing, so the viewed
 * bytes must outlive the view. The searches bound their positions against the length before
 * touching memory, and turn pointer hits back into offsets from the start of the view, even when
 * the scan began at a later pos. Substring search is delegated to FindBytes, and a one-byte set
 * search to the single-byte find.
 */
#include "ovra/strings/stringpiece.h"

#include <algorithm>
#include <ostream>

#include "ovra/strings/ascii_ctype.h"

const char* FindBytes(const char* haystack, size_t haystack_len, const char* needle,
                      size_t needle_len) {
  if (needle_len == 0) return haystack;
  if (haystack_len < needle_len) return nullptr;
  // The last start at which the needle still fits: 7 bytes and a 3-byte needle give offset 4.
  // Scanning for the first byte only up to here keeps memcmp within the haystack.
  const char* last = haystack + (haystack_len - needle_len);
  for (const char* p = haystack; p <= last;) {
    p = static_cast<const char*>(memchr(p, needle[0], static_cast<size_t>(last - p) + 1));
    if (p == nullptr) return nullptr;
    if (memcmp(p, needle, needle_len) == 0) return p;
    ++p;
  }
  return nullptr;
}

int StringPiece::compare(StringPiece other) const {
  const size_type n = std::min(length_, other.length_);
  // An empty view may hold a null pointer, which memcmp must not be given.
  int r = n == 0 ? 0 : memcmp(ptr_, other.ptr_, n);
  if (r != 0) return r;
  if (length_ < other.length_) return -1;
  if (length_ > other.length_) return 1;
  return 0;
}

StringPiece::size_type StringPiece::copy(char* buf, size_type n, size_type pos) const {
  if (pos >= length_) return 0;
  const size_type count = std::min(n, length_ - pos);
  memmove(buf, ptr_ + pos, count);
  return count;
}

StringPiece::size_type StringPiece::find(StringPiece needle, size_type pos) const {
  if (needle.empty()) return pos <= length_ ? pos : npos;
  if (pos >= length_) return npos;
  const char* hit = FindBytes(ptr_ + pos, length_ - pos, needle.ptr_, needle.length_);
  return hit == nullptr ? npos : static_cast<size_type>(hit - ptr_);
}

StringPiece::size_type StringPiece::find(char c, size_type pos) const {
  if (pos >= length_) return npos;
  const void* hit = memchr(ptr_ + pos, c, length_ - pos);
  return hit == nullptr ? npos : static_cast<size_type>(static_cast<const char*>(hit) - ptr_);
}

StringPiece::size_type StringPiece::rfind(char c, size_type pos) const {
  if (length_ == 0) return npos;
  // The index is unsigned, so the loop ends by testing for 0 before the decrement could wrap.
  for (size_type i = std::min(pos, length_ - 1);; --i) {
    if (ptr_[i] == c) return i;
    if (i == 0) return npos;
  }
}

StringPiece::size_type StringPiece::find_first_of(StringPiece chars, size_type pos) const {
  if (chars.empty() || length_ == 0) return npos;
  if (chars.length_ == 1) return find(chars.ptr_[0], pos);
  bool member[256] = {};
  // Without the cast, bytes from 0x80 up could index below the table where char is signed.
  for (char c : chars) member[static_cast<unsigned char>(c)] = true;
  for (size_type i = pos; i < length_; ++i) {
    if (member[static_cast<unsigned char>(ptr_[i])]) return i;
  }
  return npos;
}

StringPiece StringPiece::substr(size_type pos, size_type n) const {
  // Clamping first keeps length_ - pos from wrapping.
  pos = std::min(pos, length_);
  return StringPiece(ptr_ + pos, std::min(n, length_ - pos));
}

std::ostream& operator<<(std::ostream& out, StringPiece piece) {
  out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  return out;
}

int CaseInsensitiveCompare(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int ca = ascii_tolower(a[i]);
    const int cb = ascii_tolower(b[i]);
    if (ca != cb) return ca - cb;
  }
  return 0;
}

bool IsAscii(StringPiece piece) {
  for (char c : piece) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}
