// Reads little-endian fields from a fuzzer's input; past its end every field
// reads as zero.
#ifndef FUZZ_MAP_BYTE_READER_H_
#define FUZZ_MAP_BYTE_READER_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
  uint32_t U32() { return U16() | (static_cast<uint32_t>(U16()) << 16); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // The float of four raw bytes: NaN, infinities and the largest values too.
  float F32() {
    const uint32_t bits = U32();
    float f;
    memcpy(&f, &bits, 4);
    return f;
  }
  size_t left() const { return at_ < size_ ? size_ - at_ : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

#endif  // FUZZ_MAP_BYTE_READER_H_
