// Little-endian vertex records as Java's GL code reads them.
#ifndef VZD_MAP_INTERNAL_VECTOR_GL_VERTEX_RECORD_H_
#define VZD_MAP_INTERNAL_VECTOR_GL_VERTEX_RECORD_H_

#include <stdint.h>
#include <string.h>

#include <cmath>
#include <limits>

#include "jni/vertex_data_builder.h"

namespace vzd_map {

template <int N>
class VertexRecord {
 public:
  VertexRecord() { memset(bytes_, 0, N); }
  void U8(int at, uint32_t v) { bytes_[at] = static_cast<uint8_t>(v); }
  void U16(int at, uint32_t v) {
    bytes_[at] = static_cast<uint8_t>(v);
    bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void U32(int at, uint32_t v) {
    U16(at, v & 0xffff);
    U16(at + 2, v >> 16);
  }
  void F32(int at, float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    U32(at, bits);
  }
  void AppendTo(VertexDataBuilder* builder) const { builder->Append(bytes_, N); }
  const uint8_t* bytes() const { return bytes_; }

 private:
  uint8_t bytes_[N];
};

// Truncation toward zero into 32 bits; values beyond saturate and NaN gives 0,
// where a plain conversion would be undefined.
template <typename F>
inline int32_t TruncToInt32(F v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<F>(2147483647.0)) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<F>(-2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// a - b with 32-bit wrap-around.
inline int32_t WrappingSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// An integer position shifted right arithmetically by the low 5 bits of
// `shift`, truncated to 16 bits.
inline uint32_t ShiftedCoordinate(int32_t v, int shift) {
  return static_cast<uint16_t>(static_cast<int16_t>(v >> (shift & 31)));
}

// Java ARGB as the memory bytes R, G, B, A.
inline uint32_t RgbaWordOfArgb(uint32_t argb) {
  return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

}  // namespace vzd_map

#endif  // VZD_MAP_INTERNAL_VECTOR_GL_VERTEX_RECORD_H_
