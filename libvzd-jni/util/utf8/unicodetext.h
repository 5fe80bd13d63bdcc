// UnicodeText: UTF-8 text that either views interchange-valid bytes of the
// caller (no copy) or owns a repaired copy of them.
#ifndef VZD_UTIL_UTF8_UNICODETEXT_H_
#define VZD_UTIL_UTF8_UNICODETEXT_H_

#include <stdint.h>

#include <iterator>
#include <string>

#include "util/utf8/rune.h"

class UnicodeText {
 public:
  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Rune;
    using difference_type = std::ptrdiff_t;
    using pointer = const Rune*;
    using reference = Rune;

    const_iterator() = default;
    // The character at the position, decoded by its lead byte alone (the
    // text is valid).
    Rune operator*() const;
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    const_iterator& operator--();
    bool operator==(const const_iterator& o) const { return it_ == o.it_; }
    bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
    const char* utf8_data() const { return it_; }

   private:
    friend class UnicodeText;
    explicit const_iterator(const char* it) : it_(it) {}
    const char* it_ = nullptr;
  };

  UnicodeText() = default;
  UnicodeText(const UnicodeText& other);
  UnicodeText& operator=(const UnicodeText& other);
  UnicodeText(UnicodeText&& other) noexcept;
  UnicodeText& operator=(UnicodeText&& other) noexcept;
  ~UnicodeText() = default;

  // Views valid bytes without copying; invalid ones are copied and repaired
  // (each bad character becomes one space). The viewed bytes must outlive the
  // text.
  UnicodeText& SetUtf8View(const char* bytes, int n);
  // Always copies, repairing as above.
  UnicodeText& CopyUtf8(const char* bytes, int n);

  // Appends the rune's UTF-8 form, or one space when the rune is not an
  // interchange-valid character.
  UnicodeText& AppendRune(Rune rune);
  // Appends valid text; invalid text is repaired first.
  UnicodeText& AppendUtf8(const char* bytes, int n);

  void clear() { repr_.Resize(0); }
  bool empty() const { return repr_.size_ == 0; }
  const char* utf8_data() const { return repr_.data_; }
  int utf8_length() const { return repr_.size_; }
  bool owns_data() const { return repr_.owns_; }
  std::string ToUTF8String() const { return std::string(repr_.data_ == nullptr ? "" : repr_.data_, static_cast<size_t>(repr_.size_)); }
  // The number of characters.
  int size() const;

  const_iterator begin() const { return const_iterator(repr_.data_); }
  const_iterator end() const { return const_iterator(repr_.data_ + repr_.size_); }

  // The buffer: (data, size in use, capacity, owns).
  struct Repr {
    Repr() = default;
    Repr(const Repr&) = delete;
    Repr& operator=(const Repr&) = delete;
    ~Repr();
    void Reserve(int n);
    void Resize(int n);
    void Copy(const char* bytes, int n);
    void PointTo(const char* bytes, int n);
    void Append(const char* bytes, int n);
    void Clear();

    char* data_ = nullptr;
    int size_ = 0;
    int capacity_ = 0;
    bool owns_ = true;
  };

 private:
  Repr repr_;
};

bool operator==(const UnicodeText& a, const UnicodeText& b);

#endif  // VZD_UTIL_UTF8_UNICODETEXT_H_
