/*
 * Allocates, grows and appends to the GL buffers behind a mesh. Uploads go through g_calls, one
 * table shared by the whole process, so replacing it redirects VBOs that already exist too.
 * FitBytes creates a buffer at its exact size; later data comes through AppendBytes, which calls
 * GrowCapacity when the storage is too small and then rewrites from offset 0. The filling methods
 * leave the target bound to 0 and need a current GL context.
 */
#include "engine/geometry/mesh/gl/vbo.h"

#include <limits>

#include "engine/geometry/mesh/gl/buffer_calls.h"
#include "engine/util/dbg/errors.h"

namespace quillora {
namespace {

BufferCalls g_calls{&glBufferData, &glBufferSubData};

}  // namespace

const BufferCalls& GetBufferCalls() { return g_calls; }

BufferCalls SetBufferCalls(const BufferCalls& calls) {
  const BufferCalls previous = g_calls;
  g_calls = calls;
  return previous;
}

VBO::~VBO() {
  if (handle_ != 0) glDeleteBuffers(1, &handle_);
}

void VBO::InitBuffer() {
  glGenBuffers(1, &handle_);
  QN_EXPECT(handle_ != 0);
}

void VBO::FitBytes(const void* data, size_t bytes) {
  if (handle_ != 0) glDeleteBuffers(1, &handle_);
  // Zeroed so that the check in InitBuffer sees a failed glGenBuffers instead of the deleted name.
  handle_ = 0;
  InitBuffer();
  size_ = bytes;
  capacity_ = bytes;
  Bind();
  g_calls.buffer_data(target_, static_cast<GLsizeiptr>(capacity_), data, usage_);
  Unbind();
}

void VBO::GrowCapacity(size_t target_capacity_in_bytes) {
  QN_EXPECT(target_capacity_in_bytes < (std::numeric_limits<size_t>::max() >> 1));
  // A buffer first filled with nothing has no capacity to double: it starts
  // at the target itself.
  size_t capacity = capacity_ == 0 ? target_capacity_in_bytes : capacity_;
  // At most one doubling a bit of size_t: a target the check above refuses
  // would otherwise wrap the capacity round to 0 and never be reached.
  constexpr size_t kLastDoubling = std::numeric_limits<size_t>::max() >> 1;
  while (capacity < target_capacity_in_bytes && capacity <= kLastDoubling) capacity *= 2;
  if (capacity < target_capacity_in_bytes) capacity = target_capacity_in_bytes;
  capacity_ = capacity;
  // glBufferData with a null pointer leaves the contents undefined, so nothing counts as written.
  size_ = 0;
  Bind();
  g_calls.buffer_data(target_, static_cast<GLsizeiptr>(capacity_), nullptr, usage_);
  Unbind();
}

void VBO::AppendBytes(const void* all, size_t offset, size_t bytes) {
  const size_t needed = size_ + bytes;
  // Relies on offset being equal to size_, as SetData passes it. With 36 of 36 bytes used and 24
  // to add, needed is 60: the capacity becomes 72, size_ 0, and 60 bytes are sent again from the
  // start of `all`.
  if (capacity_ < needed) {
    GrowCapacity(needed);
    bytes = needed;
    offset = 0;
  }
  if (bytes == 0) return;
  Bind();
  g_calls.buffer_sub_data(target_, static_cast<GLintptr>(size_), static_cast<GLsizeiptr>(bytes),
                          static_cast<const uint8_t*>(all) + offset);
  Unbind();
  size_ += bytes;
}

void VBO::Bind() const { glBindBuffer(target_, handle_); }
void VBO::Unbind() const { glBindBuffer(target_, 0); }

void IndexedVBO::Bind() const {
  index_.Bind();
  vertex_.Bind();
}

void IndexedVBO::Unbind() const {
  index_.Unbind();
  vertex_.Unbind();
}

namespace MeshVBOProvider {

bool HasVBO(const Mesh& mesh) { return mesh.vbo != nullptr; }
bool HasVBO(const OptimizedMesh& mesh) { return mesh.vbo != nullptr; }
IndexedVBO* GetVBO(const Mesh& mesh) { return static_cast<IndexedVBO*>(mesh.vbo.get()); }
IndexedVBO* GetVBO(const OptimizedMesh& mesh) { return static_cast<IndexedVBO*>(mesh.vbo.get()); }

// The caller owns the result. The list's format picks the element type, and with it the byte count
// of the vertex buffer.
IndexedVBO* GenVBO(const PackedVertList* verts, const std::vector<uint16_t>& indices,
                   GLenum usage) {
  switch (verts->GetFormat()) {
    case VertFormat::x32y32:
    case VertFormat::x11a7r6y11g7b6:
      return new IndexedVBO(indices, verts->float_pairs(), usage);
    case VertFormat::x12y12:
      return new IndexedVBO(indices, verts->floats(), usage);
    case VertFormat::uncompressed:
      return new IndexedVBO(indices, verts->vertices(), usage);
  }
  UnknownVertFormat(verts->GetFormat(), __PRETTY_FUNCTION__, __FILE__, __LINE__);
}

}  // namespace MeshVBOProvider
}  // namespace quillora
