// The native accumulation buffer of the Java map renderer's vector geometry:
// interleaved vertices of one fixed stride, 16-bit triangle indices and the
// vertex counts at which each road object ended. The geometry writers append
// to it; Java copies the result into direct buffers once per batch.
#ifndef VZD_JNI_VERTEX_DATA_BUILDER_H_
#define VZD_JNI_VERTEX_DATA_BUILDER_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

namespace vzd_map {

// Format bits the builder accepts.
constexpr int kSupportedVertexFormat = 0x7f3;
// Format bit 5: every vertex carries a 4-byte colour.
constexpr int kVertexFormatColour = 0x20;

// The stride of `format`; a format with an unsupported bit is fatal.
int VertexStrideOfFormat(int format);

// 1 / 2^shift for shift > 0, else 1.
float ScaleOfShift(int shift);

class VertexDataBuilder {
 public:
  static constexpr int kInitialCapacity = 4096;

  VertexDataBuilder();
  VertexDataBuilder(const VertexDataBuilder&) = delete;
  VertexDataBuilder& operator=(const VertexDataBuilder&) = delete;

  // Checks `format`, takes its stride and colour flag and the shift, sets both
  // scales from the shift and clears the builder.
  void Setup(int format, int shift);
  // Empties vertices, indices and object ends; keeps the block, stride,
  // scales and shift.
  void Clear();

  // Grows the block by doubling until it holds `required` bytes; a size beyond
  // 2^31 - 1 is fatal.
  void EnsureCapacity(int64_t required);
  // Appends one record of `size` bytes.
  void Append(const void* record, int size);
  void AddTriangle(uint16_t a, uint16_t b, uint16_t c);
  // Records the current vertex count as the end of an object.
  void FinishObject();

  // Copies at most `capacity` vertex (index) bytes to `dest`, indices as
  // little-endian 16-bit values; returns the bytes copied.
  size_t CopyVertices(uint8_t* dest, size_t capacity) const;
  size_t CopyIndices(uint8_t* dest, size_t capacity) const;

  int stride() const { return stride_; }
  int capacity() const { return capacity_; }
  int used() const { return used_; }
  int vertex_count() const { return used_ / stride_; }
  int index_count() const { return static_cast<int>(indices_.size()); }
  const uint8_t* data() const { return data_.get(); }
  uint8_t* mutable_data() { return data_.get(); }
  const std::vector<uint16_t>& indices() const { return indices_; }
  const std::vector<uint32_t>& object_ends() const { return object_ends_; }
  float coord_scale() const { return coord_scale_; }
  float texture_coord_scale() const { return texture_coord_scale_; }
  int shift() const { return shift_; }
  bool has_colour() const { return has_colour_; }

  void set_coord_scale(float s) { coord_scale_ = s; }
  void set_texture_coord_scale(float s) { texture_coord_scale_ = s; }

 private:
  int stride_ = 4;
  int capacity_ = kInitialCapacity;
  int used_ = 0;
  std::unique_ptr<uint8_t[]> data_;
  std::vector<uint16_t> indices_;
  float coord_scale_ = 1.0f;
  float texture_coord_scale_ = 1.0f;
  int shift_ = 0;
  bool has_colour_ = true;
  std::vector<uint32_t> object_ends_;
};

}  // namespace vzd_map

#endif  // VZD_JNI_VERTEX_DATA_BUILDER_H_
