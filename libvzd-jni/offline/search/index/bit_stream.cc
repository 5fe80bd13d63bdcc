/*
 * Packs values into 32-bit little-endian words and reads them back, least significant bit first.
 * The encoder gathers up to 31 bits in pending_bits_ and moves each completed word to words_;
 * AppendTo adds the rest as bytes. The reader takes the bytes before the first aligned address in
 * its constructor, then refills pending_ through FetchWord, which gives zeros for bytes past the
 * end. Fixed-width, unary and gamma reads share that state, so each must leave at most 31 bits
 * available and zeros above them.
 */
#include "offline/search/index/bit_stream.h"

#include <string.h>

namespace carmo_vzd_offline {
namespace search {
namespace {

void AppendWord(std::string* out, uint32_t w) {
  const char bytes[4] = {static_cast<char>(w), static_cast<char>(w >> 8),
                         static_cast<char>(w >> 16), static_cast<char>(w >> 24)};
  out->append(bytes, 4);
}

uint32_t LoadWord(const char* p) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
  return b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

// x must not be 0, for which __builtin_clz is undefined; 5 has 29 leading zeros and gives 2.
int FloorLog2(uint32_t x) { return 31 - __builtin_clz(x); }

}  // namespace

void BitEncoder::Write(uint32_t value, int n) {
  if (pending_count_ + n <= 31) {
    if (n > 0) pending_bits_ |= value << pending_count_;
    pending_count_ += n;
    return;
  }
  // Taken apart because the split below would shift by 32, which is undefined.
  if (pending_count_ == 0) {  // then n is 32
    AppendWord(&words_, value);
    return;
  }
  // With 3 bits pending and n 32, the low 29 bits of value fill the word and the top 3 stay
  // pending.
  AppendWord(&words_, (value << pending_count_) | pending_bits_);
  pending_bits_ = value >> (32 - pending_count_);
  pending_count_ = n - (32 - pending_count_);
}

void BitEncoder::WriteGamma(uint32_t x) {
  const int k = FloorLog2(x);
  Write(0, k);
  Write(1, 1);
  Write(x ^ (uint32_t{1} << k), k);
}

void BitEncoder::Append(const BitEncoder& other) {
  for (size_t i = 0; i + 4 <= other.words_.size(); i += 4) Write(LoadWord(&other.words_[i]), 32);
  Write(other.pending_bits_, other.pending_count_);
}

void BitEncoder::AppendTo(std::string* out) const {
  out->append(words_);
  uint32_t bits = pending_bits_;
  for (int left = pending_count_; left > 0; left -= 8) {
    out->push_back(static_cast<char>(bits & 0xFF));
    bits >>= 8;
  }
}

BitReader::BitReader(const char* position, const char* end)
    : next_(reinterpret_cast<uintptr_t>(position)), end_(reinterpret_cast<uintptr_t>(end)) {
  const uintptr_t head = (4 - (next_ & 3)) & 3;
  if (head == 0) return;
  // The bytes up to the next multiple of 4, as far as the buffer reaches.
  for (uintptr_t i = 0; i < head; ++i) {
    if (next_ + i < end_) {
      pending_ |= uint32_t{*reinterpret_cast<const uint8_t*>(next_ + i)} << (8 * i);
    }
  }
  // Counts the whole head even when the buffer ends inside it; ok() turns false once the missing
  // bits are consumed, as next_ then lies farther past end_ than available_ covers.
  available_ = static_cast<int32_t>(8 * head);
  next_ += head;
}

uint32_t BitReader::FetchWord() {
  const uintptr_t at = next_;
  next_ += 4;
  if (at + 4 <= end_) return LoadWord(reinterpret_cast<const char*>(at));
  if (at >= end_) {
    failed_ = true;
    return 0;
  }
  uint32_t w = 0;
  for (uintptr_t i = 0; at + i < end_; ++i) {
    w |= uint32_t{*reinterpret_cast<const uint8_t*>(at + i)} << (8 * i);
  }
  return w;
}

uint32_t BitReader::ReadBitsSlow(int n) {
  if (available_ == 0 && n == 32) return FetchWord();
  const uint32_t w = FetchWord();
  const int m = n - available_;  // 1 to 31: available is above 0 or n below 32
  // 5 bits pending and n 12 give m 7: the word's low 7 bits go above the 5, and 25 stay pending.
  const uint32_t result = ((w & ((uint32_t{1} << m) - 1)) << available_) | pending_;
  pending_ = w >> m;
  available_ = 32 - m;
  return result;
}

uint32_t BitReader::ReadUnary() {
  if (pending_ != 0) {
    const int k = __builtin_ctz(pending_);
    pending_ >>= k;
    available_ -= k;
    return static_cast<uint32_t>(k);
  }
  uint64_t k = static_cast<uint64_t>(available_);
  for (;;) {
    if (next_ >= end_ || failed_) {  // no one bit before the end of the buffer
      failed_ = true;
      pending_ = 0;
      available_ = 0;
      return static_cast<uint32_t>(k > 0xFFFFFFFFu ? 0xFFFFFFFFu : k);
    }
    const uint32_t w = FetchWord();
    if (w == 0) {
      k += 32;
      continue;
    }
    const int t = __builtin_ctz(w);
    k += static_cast<uint64_t>(t);
    // A one in bit 0 would leave all 32 bits pending, one more than available_ may count, so that
    // word is given back.
    if (t > 0) {
      pending_ = w >> t;
      available_ = 32 - t;
    } else {
      pending_ = 0;
      available_ = 0;
      next_ -= 4;  // the next read fetches this word whole
    }
    return static_cast<uint32_t>(k > 0xFFFFFFFFu ? 0xFFFFFFFFu : k);
  }
}

uint32_t BitReader::ReadGammaSlow() {
  const uint32_t k = ReadUnary();
  if (k >= 32 || !ok()) {
    failed_ = true;
    return 0;
  }
  const uint32_t b = ReadBits(static_cast<int>(k) + 1);
  // For 5, k is 2 and b is 3, the one bit with the low bits 01 above it; b >> 1 is 1, and 4 | 1
  // gives 5.
  return (uint32_t{1} << k) | (b >> 1);
}

void BitReader::SkipGamma() {
  const uint32_t k = ReadUnary();
  if (k >= 32) {
    failed_ = true;
    return;
  }
  Skip(k + 1);
}

void BitReader::Skip(uint64_t n) {
  if (n <= static_cast<uint64_t>(available_)) {
    available_ -= static_cast<int32_t>(n);
    pending_ = n == 32 ? 0 : pending_ >> n;
    return;
  }
  const uint64_t m = n - static_cast<uint64_t>(available_);
  const uint64_t words = m / 32;
  // A damaged count may ask for a jump far past the buffer.
  if (words > (end_ - (next_ < end_ ? next_ : end_)) / 4 + 1) {
    failed_ = true;
    next_ = end_ + 4;
    pending_ = 0;
    available_ = 0;
    return;
  }
  next_ += static_cast<uintptr_t>(words) * 4;
  // With 5 bits available, Skip(100) has m 95: two words are stepped over and 31 bits of a third
  // are dropped.
  const int r = static_cast<int>(m % 32);
  if (r > 0) {
    const uint32_t w = FetchWord();
    pending_ = w >> r;
    available_ = 32 - r;
  } else {
    pending_ = 0;
    available_ = 0;
  }
}

}  // namespace search
}  // namespace carmo_vzd_offline
