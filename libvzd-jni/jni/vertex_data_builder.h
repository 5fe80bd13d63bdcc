// The native accumulation buffer of the Java map renderer's vector geometry:
// interleaved vertices of one fixed stride, 16-bit triangle indices and the
// vertex counts at which each road object ended. The geometry writers append
// to it; Java copies the result into direct buffers once per batch.
//
// A builder holds at most kMaxBytes of vertices and kMaxObjects objects. An
// append beyond either is refused, not fatal: the builder remembers it, and
// the writer that met it rolls back to the mark it took and reports the call
// refused, so that one oversized call leaves the builder as it was.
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
// Whether Setup takes `format`: only supported bits, and a stride above 1
// that is a multiple of 4.
bool IsUsableVertexFormat(int format);

// 1 / 2^shift for shift > 0, else 1.
float ScaleOfShift(int shift);

class VertexDataBuilder {
 public:
  static constexpr int kInitialCapacity = 4096;
  // 256 MiB of vertices (16 Mi vertices of the largest road layout), and
  // 2^24 objects (64 MiB of object ends).
  static constexpr int kMaxBytes = 1 << 28;
  static constexpr int kMaxObjects = 1 << 24;

  // What a writer had when it started; RollBack returns to it.
  struct Mark {
    int used;
    size_t indices;
    size_t objects;
  };

  VertexDataBuilder();
  VertexDataBuilder(const VertexDataBuilder&) = delete;
  VertexDataBuilder& operator=(const VertexDataBuilder&) = delete;

  // Checks `format` (an unusable one is fatal), takes its stride and colour
  // flag and the shift, sets both scales from the shift and clears the
  // builder.
  void Setup(int format, int shift);
  // Empties vertices, indices and object ends; keeps the block, stride,
  // scales and shift.
  void Clear();

  // Grows the block by doubling until it holds `required` bytes; a size beyond
  // 2^31 - 1 is fatal.
  void EnsureCapacity(int64_t required);
  // Appends one record of `size` bytes, unless it would pass kMaxBytes or an
  // append was refused since the last mark was rolled back to.
  void Append(const void* record, int size);
  void AddTriangle(uint16_t a, uint16_t b, uint16_t c);
  // Records the current vertex count as the end of an object, unless the
  // builder holds kMaxObjects or refused an append.
  void FinishObject();
  // Whether `count` more objects fit.
  bool HasRoomForObjects(int64_t count) const;

  Mark mark() const { return {used_, indices_.size(), object_ends_.size()}; }
  // Drops everything written since `m` and forgets a refusal.
  void RollBack(const Mark& m);
  // Whether an append or object was refused since Setup, Clear or RollBack.
  bool refused() const { return refused_; }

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
  bool refused_ = false;
};

// One writer's call into one or two builders (either may be null): marks
// them when made. Commit keeps what they took, or, when `reason` is given or a
// builder refused an append, rolls both back and logs the call's refusal in
// one line.
class VertexWrite {
 public:
  explicit VertexWrite(VertexDataBuilder* first, VertexDataBuilder* second = nullptr);
  VertexWrite(const VertexWrite&) = delete;
  VertexWrite& operator=(const VertexWrite&) = delete;

  // Whether a builder refused an append since the marks.
  bool refused() const;
  bool Commit(const char* entry, const char* reason = nullptr);

 private:
  VertexDataBuilder* builders_[2];
  VertexDataBuilder::Mark marks_[2];
};

}  // namespace vzd_map

#endif  // VZD_JNI_VERTEX_DATA_BUILDER_H_
