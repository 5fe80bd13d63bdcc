// Bit streams: fixed-width fields, unary counts and Elias-gamma codes packed
// least significant bit first (bit k is bit k % 8 of byte k / 8).
//
// Gamma of x >= 1, k = floor(log2 x): k zero bits, a one bit, then the k low
// bits of x. It has no form for 0; formats that need 0 store x + 1.
#ifndef VZD_OFFLINE_SEARCH_INDEX_BIT_STREAM_H_
#define VZD_OFFLINE_SEARCH_INDEX_BIT_STREAM_H_

#include <stdint.h>

#include <string>

namespace carmo_vzd_offline {
namespace search {

// Writes a bit stream. A value: copied and embedded freely.
class BitEncoder {
 public:
  // Appends the n (0 to 32) low bits of value; the bits above n must be 0.
  void Write(uint32_t value, int n);
  // Appends the gamma code of x (x >= 1).
  void WriteGamma(uint32_t x);
  // Appends the whole bit sequence of other.
  void Append(const BitEncoder& other);

  uint64_t size_in_bits() const { return pending_count_ + 8 * static_cast<uint64_t>(words_.size()); }
  // Appends the shortest byte string that holds every bit; the bits of its
  // last byte beyond the stream are 0. The encoder is left unchanged.
  void AppendTo(std::string* out) const;
  // Bits still to complete a byte (0 to 7).
  int BitsToByteBoundary() const { return (32 - pending_count_) & 7; }

 private:
  uint32_t pending_bits_ = 0;  // bit 0 is the oldest pending bit
  int32_t pending_count_ = 0;  // 0 to 31
  std::string words_;          // completed 32-bit words, little-endian
};

// Reads a bit stream in place from a buffer its user keeps alive, fetching
// aligned 32-bit words. It knows the buffer's end and never reads at or past
// it: a final partial word is assembled from the bytes that exist. Asking for
// bits beyond the end, a unary count without a one bit and a gamma code of
// 32 or more zeros make the reader fail (`ok()` false); reads then give 0s.
// A small value: copied to read ahead or to remember a position.
class BitReader {
 public:
  BitReader() = default;
  // Starts at bit 0 of `position`; the buffer ends at `end`.
  BitReader(const char* position, const char* end);

  // The next n (0 to 32) bits.
  uint32_t ReadBits(int n) {
    if (available_ >= n) {  // then n <= 31
      const uint32_t result = pending_ & ((uint32_t{1} << n) - 1);
      pending_ >>= n;
      available_ -= n;
      return result;
    }
    return ReadBitsSlow(n);
  }
  // The number of zero bits before the next one bit; consumes the zeros only.
  uint32_t ReadUnary();
  // The value of the next gamma code (0 once the reader failed). A code
  // that lies wholly in the pending bits is decoded inline: its one bit is a
  // bit of the buffer, so the reader stays as sound as it was.
  uint32_t ReadGamma() {
    if (pending_ != 0 && !failed_ && ok()) {
      const int k = __builtin_ctz(pending_);
      if (2 * k + 1 <= available_) {
        const uint32_t low = (pending_ >> (k + 1)) & ((uint32_t{1} << k) - 1);
        pending_ >>= 2 * k + 1;
        available_ -= 2 * k + 1;
        return (uint32_t{1} << k) | low;
      }
    }
    return ReadGammaSlow();
  }
  void SkipGamma();
  // Moves forward n bits; whole words are stepped over without reading.
  void Skip(uint64_t n);

  // The first byte of which no bit has been consumed.
  const char* EndPosition() const {
    return reinterpret_cast<const char*>(next_ - static_cast<uintptr_t>(available_ / 8));
  }
  const char* end() const { return reinterpret_cast<const char*>(end_); }
  // The address, in bits, of the next bit to read; differences of two give
  // the bits read between them.
  uint64_t bit_address() const {
    return static_cast<uint64_t>(next_) * 8 - static_cast<uint64_t>(available_);
  }
  // False once the reader was asked for bits beyond its buffer or met a
  // malformed unary or gamma code.
  bool ok() const {
    return !failed_ && (next_ <= end_ || (next_ - end_) * 8 <= static_cast<uintptr_t>(available_));
  }
  // Marks the stream damaged (for the formats built on it).
  void Fail() { failed_ = true; }

 private:
  uint32_t ReadBitsSlow(int n);
  uint32_t ReadGammaSlow();
  uint32_t FetchWord();

  uint32_t pending_ = 0;   // the next bit to read in bit 0
  int32_t available_ = 0;  // valid pending bits, 0 to 31
  // Addresses as integers: a damaged stream may skip far past its buffer,
  // and nothing is read there.
  uintptr_t next_ = 0;  // the next word to fetch, a multiple of 4
  uintptr_t end_ = 0;
  bool failed_ = false;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_BIT_STREAM_H_
