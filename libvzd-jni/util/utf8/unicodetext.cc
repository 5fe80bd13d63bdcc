#include "util/utf8/unicodetext.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "util/utf8/unilib.h"

UnicodeText::Repr::~Repr() {
  if (owns_) delete[] data_;
}

void UnicodeText::Repr::Clear() {
  if (owns_) delete[] data_;
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  owns_ = true;
}

void UnicodeText::Repr::Reserve(int n) {
  if (capacity_ >= n && owns_) return;
  const int new_capacity = std::max(capacity_ * 3 / 2 + 20, n);
  char* fresh = new char[static_cast<size_t>(new_capacity)];
  if (size_ > 0) memcpy(fresh, data_, static_cast<size_t>(size_));
  if (owns_) delete[] data_;
  data_ = fresh;
  capacity_ = new_capacity;
  owns_ = true;
}

void UnicodeText::Repr::Resize(int n) {
  if (n <= 0) {
    Clear();
    return;
  }
  if (!owns_ || capacity_ < n) Reserve(n);
  if (n > size_) memset(data_ + size_, 0, static_cast<size_t>(n - size_));
  size_ = n;
}

void UnicodeText::Repr::Copy(const char* bytes, int n) {
  Resize(n);
  if (n > 0) memcpy(data_, bytes, static_cast<size_t>(n));
}

void UnicodeText::Repr::PointTo(const char* bytes, int n) {
  if (owns_) delete[] data_;
  data_ = const_cast<char*>(bytes);  // viewed, never written
  size_ = n;
  capacity_ = n;
  owns_ = false;
}

void UnicodeText::Repr::Append(const char* bytes, int n) {
  if (n <= 0) return;
  Reserve(size_ + n);
  memcpy(data_ + size_, bytes, static_cast<size_t>(n));
  size_ += n;
}

UnicodeText::UnicodeText(const UnicodeText& other) { repr_.Copy(other.repr_.data_, other.repr_.size_); }

UnicodeText& UnicodeText::operator=(const UnicodeText& other) {
  if (this != &other) repr_.Copy(other.repr_.data_, other.repr_.size_);
  return *this;
}

UnicodeText::UnicodeText(UnicodeText&& other) noexcept {
  std::swap(repr_.data_, other.repr_.data_);
  std::swap(repr_.size_, other.repr_.size_);
  std::swap(repr_.capacity_, other.repr_.capacity_);
  std::swap(repr_.owns_, other.repr_.owns_);
}

UnicodeText& UnicodeText::operator=(UnicodeText&& other) noexcept {
  if (this != &other) {
    repr_.Clear();
    std::swap(repr_.data_, other.repr_.data_);
    std::swap(repr_.size_, other.repr_.size_);
    std::swap(repr_.capacity_, other.repr_.capacity_);
    std::swap(repr_.owns_, other.repr_.owns_);
  }
  return *this;
}

UnicodeText& UnicodeText::SetUtf8View(const char* bytes, int n) {
  if (n < 0) n = 0;
  if (IsInterchangeValidUtf8(bytes, static_cast<size_t>(n))) {
    repr_.PointTo(bytes, n);
  } else {
    CopyUtf8(bytes, n);
  }
  return *this;
}

UnicodeText& UnicodeText::CopyUtf8(const char* bytes, int n) {
  if (n < 0) n = 0;
  repr_.Copy(bytes, n);
  if (n > 0) repr_.size_ = static_cast<int>(ReplaceInvalidUtf8WithSpaces(repr_.data_, static_cast<size_t>(n)));
  return *this;
}

UnicodeText& UnicodeText::AppendUtf8(const char* bytes, int n) {
  if (n <= 0) return *this;
  if (IsInterchangeValidUtf8(bytes, static_cast<size_t>(n))) {
    repr_.Append(bytes, n);
    return *this;
  }
  std::string repaired(bytes, static_cast<size_t>(n));
  repaired.resize(ReplaceInvalidUtf8WithSpaces(&repaired[0], repaired.size()));
  repr_.Append(repaired.data(), static_cast<int>(repaired.size()));
  return *this;
}

UnicodeText& UnicodeText::AppendRune(Rune rune) {
  char buf[kUtfMax];
  if ((rune >= 0 && rune <= 0xD7FF) || (rune >= 0xE000 && rune <= kRuneMax)) {
    const int n = EncodeRune(buf, rune);
    if (IsInterchangeValidUtf8(buf, static_cast<size_t>(n))) {
      repr_.Append(buf, n);
      return *this;
    }
  }
  repr_.Append(" ", 1);
  return *this;
}

int UnicodeText::size() const { return static_cast<int>(std::distance(begin(), end())); }

Rune UnicodeText::const_iterator::operator*() const {
  const unsigned char b0 = static_cast<unsigned char>(it_[0]);
  if (b0 < 0x80) return b0;
  const auto cont = [this](int i) { return static_cast<unsigned char>(it_[i]) & 0x3F; };
  if (b0 < 0xE0) return ((b0 & 0x1F) << 6) | cont(1);
  if (b0 < 0xF0) return ((b0 & 0x0F) << 12) | (cont(1) << 6) | cont(2);
  return ((b0 & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
}

UnicodeText::const_iterator& UnicodeText::const_iterator::operator++() {
  const unsigned char b0 = static_cast<unsigned char>(it_[0]);
  it_ += b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  return *this;
}

UnicodeText::const_iterator& UnicodeText::const_iterator::operator--() {
  do {
    --it_;
  } while ((static_cast<unsigned char>(*it_) & 0xC0) == 0x80);
  return *this;
}

bool operator==(const UnicodeText& a, const UnicodeText& b) {
  return a.utf8_length() == b.utf8_length() &&
         (a.utf8_length() == 0 || memcmp(a.utf8_data(), b.utf8_data(), static_cast<size_t>(a.utf8_length())) == 0);
}
