// StringPiece: a non-owning view of bytes (pointer, 64-bit length). "Not
// found" is npos, the position 2^64 - 1. Bytes are bytes: nothing here reads
// UTF-8.
#ifndef VZD_OVRA_STRINGS_STRINGPIECE_H_
#define VZD_OVRA_STRINGS_STRINGPIECE_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <iosfwd>
#include <string>
#include <string_view>

// The first occurrence of needle in haystack, or null; an empty needle
// matches at the start.
const char* FindBytes(const char* haystack, size_t haystack_len, const char* needle,
                      size_t needle_len);

class StringPiece {
 public:
  using size_type = uint64_t;
  using const_iterator = const char*;
  static constexpr size_type npos = ~size_type{0};

  constexpr StringPiece() : ptr_(nullptr), length_(0) {}
  StringPiece(const char* str) : ptr_(str), length_(str == nullptr ? 0 : strlen(str)) {}  // NOLINT
  StringPiece(const std::string& str) : ptr_(str.data()), length_(str.size()) {}  // NOLINT
  constexpr StringPiece(std::string_view view)  // NOLINT
      : ptr_(view.data()), length_(view.size()) {}
  constexpr StringPiece(const char* data, size_type length) : ptr_(data), length_(length) {}

  constexpr const char* data() const { return ptr_; }
  constexpr size_type size() const { return length_; }
  constexpr size_type length() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr const_iterator begin() const { return ptr_; }
  constexpr const_iterator end() const { return ptr_ + length_; }
  constexpr char operator[](size_type i) const { return ptr_[i]; }

  void clear() {
    ptr_ = nullptr;
    length_ = 0;
  }
  void set(const char* data, size_type length) {
    ptr_ = data;
    length_ = length;
  }
  void remove_prefix(size_type n) {
    ptr_ += n;
    length_ -= n;
  }
  void remove_suffix(size_type n) { length_ -= n; }

  std::string ToString() const { return ptr_ == nullptr ? std::string() : std::string(ptr_, length_); }
  std::string as_string() const { return ToString(); }
  operator std::string_view() const { return std::string_view(ptr_, length_); }  // NOLINT

  // <0, 0 or >0 by bytes, a proper prefix ordering first.
  int compare(StringPiece other) const;
  bool starts_with(StringPiece prefix) const {
    return length_ >= prefix.length_ && memcmp(ptr_, prefix.ptr_, prefix.length_) == 0;
  }
  bool ends_with(StringPiece suffix) const {
    return length_ >= suffix.length_ &&
           memcmp(ptr_ + length_ - suffix.length_, suffix.ptr_, suffix.length_) == 0;
  }

  // Copies min(n, size() - pos) bytes from pos (overlap-safe); returns the count.
  size_type copy(char* buf, size_type n, size_type pos = 0) const;

  size_type find(StringPiece needle, size_type pos = 0) const;
  size_type find(char c, size_type pos = 0) const;
  // The last c at or before pos.
  size_type rfind(char c, size_type pos = npos) const;
  size_type find_first_of(StringPiece chars, size_type pos = 0) const;
  size_type find_first_of(char c, size_type pos = 0) const { return find(c, pos); }

  // The bytes from pos (clamped to the end), at most n of them.
  StringPiece substr(size_type pos, size_type n = npos) const;

 private:
  const char* ptr_;
  size_type length_;
};

inline bool operator==(StringPiece a, StringPiece b) {
  return a.size() == b.size() && (a.size() == 0 || memcmp(a.data(), b.data(), a.size()) == 0);
}
inline bool operator!=(StringPiece a, StringPiece b) { return !(a == b); }
inline bool operator<(StringPiece a, StringPiece b) { return a.compare(b) < 0; }
inline bool operator>(StringPiece a, StringPiece b) { return b < a; }
inline bool operator<=(StringPiece a, StringPiece b) { return !(b < a); }
inline bool operator>=(StringPiece a, StringPiece b) { return !(a < b); }

std::ostream& operator<<(std::ostream& out, StringPiece piece);

// Compares n bytes without regard to ASCII case: the first difference of the
// lower-cased bytes, else 0.
int CaseInsensitiveCompare(const char* a, const char* b, size_t n);

// Whether no byte is 0x80 or above.
bool IsAscii(StringPiece piece);

#endif  // VZD_OVRA_STRINGS_STRINGPIECE_H_
