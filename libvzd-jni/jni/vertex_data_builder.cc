/*
 * Accumulates vertex bytes, triangle indices and object ends under fixed limits, and lets a writer
 * undo a call that meets one. Setup turns a format into a stride; the appending methods then grow
 * the buffers until a refusal sets a flag that turns further additions into no-ops. VertexWrite
 * takes its marks before the writing starts, and its Commit either keeps everything or rolls back
 * both builders, which also clears the flag.
 */
#include "jni/vertex_data_builder.h"

#include <string.h>

#include <cmath>
#include <limits>

#include "base/logging.h"
#include "jni/jni_support.h"

namespace vzd_map {

int VertexStrideOfFormat(int format) {
  // Tested as a mask; the message keeps the check's historical text.
  if ((format & ~kSupportedVertexFormat) != 0) {
    LOG(FATAL) << "Check failed: format == format & SUPPORTED_FORMAT ";
  }
  // Bit 0x40 shrinks only the parts selected by 0x1 and 0x2. Format 0x23 gives 8 + 12 + 4 = 24
  // bytes, while 0x63 gives 4 + 8 + 4 = 16.
  const bool small = (format & 0x40) != 0;
  int stride = 0;
  if (format & 0x2) stride += small ? 4 : 8;
  if (format & 0x1) stride += small ? 8 : 12;
  if (format & kVertexFormatColour) stride += 4;
  if (format & 0x10) stride += 8;
  for (int bit = 7; bit <= 10; ++bit) {
    if (format & (1 << bit)) stride += 4;
  }
  return stride;
}

bool IsUsableVertexFormat(int format) {
  // Tested before the stride is computed, because VertexStrideOfFormat is fatal for an unsupported
  // bit. Formats 0 and 0x40 pass this test but have stride 0, so the next test rejects them.
  if ((format & ~kSupportedVertexFormat) != 0) return false;
  const int stride = VertexStrideOfFormat(format);
  return stride > 1 && stride % 4 == 0;
}

float ScaleOfShift(int shift) {
  if (shift <= 0) return 1.0f;
  // 1.0f / float(1 << shift) for shifts up to 30, without overflowing beyond.
  return std::ldexp(1.0f, -shift);
}

VertexDataBuilder::VertexDataBuilder() : data_(new uint8_t[kInitialCapacity]) {}

void VertexDataBuilder::Setup(int format, int shift) {
  const int vertex_size = VertexStrideOfFormat(format);
  const float scale = ScaleOfShift(shift);
  CHECK(vertex_size > 1);
  CHECK(0 == vertex_size % 4) << "Vertex size must be 4-byte aligned.";
  stride_ = vertex_size;
  shift_ = shift;
  has_colour_ = (format & kVertexFormatColour) != 0;
  coord_scale_ = scale;
  texture_coord_scale_ = scale;
  Clear();
}

void VertexDataBuilder::Clear() {
  used_ = 0;
  indices_.clear();
  object_ends_.clear();
  refused_ = false;
}

void VertexDataBuilder::RollBack(const Mark& m) {
  // Vertex bytes past the mark stay in the block until later appends overwrite them. The mark must
  // not predate a Clear or Setup, or the resizes below would lengthen the lists with zeros.
  used_ = m.used;
  indices_.resize(m.indices);
  object_ends_.resize(m.objects);
  refused_ = false;
}

void VertexDataBuilder::EnsureCapacity(int64_t required) {
  if (required <= capacity_) return;
  CHECK(required <= std::numeric_limits<int32_t>::max()) << "vertex data beyond 2^31 - 1 bytes";
  // Kept in 64 bits so that doubling cannot overflow before the clamp below. From 4096, a request
  // for 10000 bytes passes 8192 and stops at 16384.
  int64_t grown = capacity_;
  while (grown < required) grown *= 2;
  if (grown > std::numeric_limits<int32_t>::max()) grown = std::numeric_limits<int32_t>::max();
  std::unique_ptr<uint8_t[]> block(new uint8_t[grown]);
  memcpy(block.get(), data_.get(), capacity_);
  data_ = std::move(block);
  capacity_ = static_cast<int>(grown);
}

void VertexDataBuilder::Append(const void* record, int size) {
  // Comparing with the room left avoids an overflow that used_ + size could cause. After one
  // refusal even a record that would fit is dropped, so no later data follows a gap.
  if (refused_ || size > kMaxBytes - used_) {
    refused_ = true;
    return;
  }
  EnsureCapacity(static_cast<int64_t>(used_) + size);
  memcpy(data_.get() + used_, record, size);
  used_ += size;
}

void VertexDataBuilder::AddTriangle(uint16_t a, uint16_t b, uint16_t c) {
  if (refused_) return;
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
}

void VertexDataBuilder::FinishObject() {
  if (refused_ || !HasRoomForObjects(1)) {
    refused_ = true;
    return;
  }
  // Ends are cumulative: objects of 4 and then 6 vertices record 4 and 10.
  object_ends_.push_back(vertex_count());
}

bool VertexDataBuilder::HasRoomForObjects(int64_t count) const {
  return count <= kMaxObjects - static_cast<int64_t>(object_ends_.size());
}

size_t VertexDataBuilder::CopyVertices(uint8_t* dest, size_t capacity) const {
  size_t n = capacity < static_cast<size_t>(used_) ? capacity : used_;
  if (n > 0) memcpy(dest, data_.get(), n);
  return n;
}

size_t VertexDataBuilder::CopyIndices(uint8_t* dest, size_t capacity) const {
  // Counted in bytes, so an odd capacity ends with only the low byte of an index. Index 0x1234 is
  // written as 0x34, then 0x12.
  size_t n = indices_.size() * 2;
  if (n > capacity) n = capacity;
  for (size_t i = 0; i < n; ++i) {
    uint16_t v = indices_[i / 2];
    dest[i] = static_cast<uint8_t>((i % 2) == 0 ? v & 0xff : v >> 8);
  }
  return n;
}

VertexWrite::VertexWrite(VertexDataBuilder* first, VertexDataBuilder* second)
    : builders_{first, second}, marks_{} {
  for (int i = 0; i < 2; ++i) {
    if (builders_[i] != nullptr) marks_[i] = builders_[i]->mark();
  }
}

bool VertexWrite::refused() const {
  for (const VertexDataBuilder* b : builders_) {
    if (b != nullptr && b->refused()) return true;
  }
  return false;
}

bool VertexWrite::Commit(const char* entry, const char* reason) {
  // A reason from the caller forces the rollback even when neither builder refused anything.
  if (reason == nullptr && !refused()) return true;
  for (int i = 0; i < 2; ++i) {
    // Both builders go back even if only one refused, so neither keeps half of a call.
    if (builders_[i] != nullptr) builders_[i]->RollBack(marks_[i]);
  }
  LogRefusal(entry, reason != nullptr ? reason : "beyond the builder's budget");
  return false;
}

}  // namespace vzd_map
