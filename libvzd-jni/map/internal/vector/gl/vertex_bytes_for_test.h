// Reads little-endian fields of a builder's vertices in tests.
#ifndef VZD_MAP_INTERNAL_VECTOR_GL_VERTEX_BYTES_FOR_TEST_H_
#define VZD_MAP_INTERNAL_VECTOR_GL_VERTEX_BYTES_FOR_TEST_H_

#include <stdint.h>
#include <string.h>

#include <vector>

#include "jni/vertex_data_builder.h"

namespace vzd_map {

// Copies the builder's used bytes at construction, so later appends to the builder don't show
// here. Fields are put together byte by byte, low byte first, and the wider reads are built from
// the narrower ones, which makes the result independent of the host's byte order.
class VertexBytes {
 public:
  explicit VertexBytes(const VertexDataBuilder& b)
      : bytes_(b.data(), b.data() + b.used()), stride_(b.stride()) {}
  uint8_t U8(int vertex, int at) const { return bytes_.at(vertex * stride_ + at); }
  uint16_t U16(int vertex, int at) const {
    return static_cast<uint16_t>(U8(vertex, at) | (U8(vertex, at + 1) << 8));
  }
  int16_t I16(int vertex, int at) const { return static_cast<int16_t>(U16(vertex, at)); }
  uint32_t U32(int vertex, int at) const {
    // The high half is widened before the shift; as a promoted int, 0x8000 << 16 would not fit.
    return U16(vertex, at) | (static_cast<uint32_t>(U16(vertex, at + 2)) << 16);
  }
  float F32(int vertex, int at) const {
    const uint32_t bits = U32(vertex, at);
    float f;
    memcpy(&f, &bits, 4);
    return f;
  }
  std::vector<uint8_t> Vertex(int vertex) const {
    // Unlike the field reads, which go through at(), this range is not bounds-checked, so the
    // vertex must exist.
    return std::vector<uint8_t>(bytes_.begin() + vertex * stride_,
                                bytes_.begin() + (vertex + 1) * stride_);
  }
  const std::vector<uint8_t>& all() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int stride_;
};

}  // namespace vzd_map

#endif  // VZD_MAP_INTERNAL_VECTOR_GL_VERTEX_BYTES_FOR_TEST_H_
