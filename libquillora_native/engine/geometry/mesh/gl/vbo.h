// GL buffer objects of a mesh. A VBO counts the bytes written from its start
// (size) and the bytes allocated (capacity); appends write only the new tail
// and a full buffer is re-allocated at a doubled capacity and rewritten.
#ifndef ENGINE_GEOMETRY_MESH_GL_VBO_H_
#define ENGINE_GEOMETRY_MESH_GL_VBO_H_

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/mesh/packed_vert_list.h"
#include "engine/geometry/mesh/vertex.h"
#include "engine/util/dbg/errors.h"

namespace quillora {

class VBO {
 public:
  VBO(GLenum usage, GLenum target) : usage_(usage), target_(target) {}
  ~VBO();
  VBO(const VBO&) = delete;
  VBO& operator=(const VBO&) = delete;

  void InitBuffer();
  // A new buffer holding exactly `elements`.
  template <typename T>
  void FitExactly(const std::vector<T>& elements) {
    QN_EXPECT(!elements.empty());
    FitBytes(elements.data(), elements.size() * sizeof(T));
  }
  // Doubles the capacity until it holds the target and re-allocates; the old
  // contents are gone and size is 0.
  void GrowCapacity(size_t target_capacity_in_bytes);
  // Writes the elements beyond the ones already written, growing when full.
  template <typename T>
  void SetData(const std::vector<T>& elements) {
    QN_EXPECT(!elements.empty());
    const size_t start = NumBytesToNumTypeExact<T>(size_);
    QN_EXPECT(start < elements.size());
    const size_t count = elements.size() > start ? elements.size() - start : 0;
    AppendBytes(elements.data(), start * sizeof(T), count * sizeof(T));
  }
  template <typename T>
  size_t NumBytesToNumTypeExact(size_t num_bytes) const {
    QN_EXPECT(num_bytes % sizeof(T) == 0);
    return num_bytes / sizeof(T);
  }

  void Bind() const;
  void Unbind() const;
  // The next write starts at offset 0 in the same storage.
  void ResetSize() { size_ = 0; }

  GLuint handle() const { return handle_; }
  GLenum usage() const { return usage_; }
  GLenum target() const { return target_; }
  size_t size_in_bytes() const { return size_; }
  size_t capacity_in_bytes() const { return capacity_; }

 private:
  void FitBytes(const void* data, size_t bytes);
  // `all` is the whole data, `offset` the byte where the new tail starts.
  void AppendBytes(const void* all, size_t offset, size_t bytes);

  GLuint handle_ = 0;
  GLenum usage_;
  GLenum target_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// An index buffer and a vertex buffer with one usage.
class IndexedVBO {
 public:
  template <typename T>
  IndexedVBO(const std::vector<uint16_t>& indices, const std::vector<T>& vertices, GLenum usage)
      : index_(usage, GL_ELEMENT_ARRAY_BUFFER), vertex_(usage, GL_ARRAY_BUFFER) {
    index_.FitExactly(indices);
    vertex_.FitExactly(vertices);
  }

  void Bind() const;
  void Unbind() const;

  VBO& index_vbo() { return index_; }
  VBO& vertex_vbo() { return vertex_; }
  const VBO& index_vbo() const { return index_; }
  const VBO& vertex_vbo() const { return vertex_; }
  // What a draw covers: index bytes / 2.
  GLsizei IndexCount() const { return static_cast<GLsizei>(index_.size_in_bytes() / 2); }

 private:
  // Destroyed in reverse: the vertex buffer is deleted first.
  VBO index_;
  VBO vertex_;
};

namespace MeshVBOProvider {

bool HasVBO(const Mesh& mesh);
bool HasVBO(const OptimizedMesh& mesh);
IndexedVBO* GetVBO(const Mesh& mesh);
IndexedVBO* GetVBO(const OptimizedMesh& mesh);
// Buffers for the list's storage of its format.
IndexedVBO* GenVBO(const PackedVertList* verts, const std::vector<uint16_t>& indices,
                   GLenum usage);

}  // namespace MeshVBOProvider
}  // namespace quillora

#endif  // ENGINE_GEOMETRY_MESH_GL_VBO_H_
