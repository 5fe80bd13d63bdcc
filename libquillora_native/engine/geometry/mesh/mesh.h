// Triangle meshes: the editable Mesh of full vertices and the draw-ready,
// packed OptimizedMesh of one level of detail of a finished stroke. Both may
// own their GL buffers (gl/vbo.h); copies never carry them.
#ifndef ENGINE_GEOMETRY_MESH_MESH_H_
#define ENGINE_GEOMETRY_MESH_MESH_H_

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/geometry/mesh/packed_vert_list.h"
#include "engine/geometry/mesh/texture_info.h"
#include "engine/geometry/mesh/vertex.h"
#include "engine/scene/types/rect.h"
#include "engine/util/memory/unique_void.h"

namespace quillora {

// Stored with every stroke; chooses the packed format and what colour is drawn.
enum ShaderType : int32_t {
  NoShader = 0,
  ColoredVertShader = 1,   // per-vertex colour
  SingleColorShader = 2,   // one solid colour
  EraseShader = 3,         // the page background
  TexturedVertShader = 4,  // the mesh texture times each vertex's alpha
};

class Mesh {
 public:
  // How the mesh renderer draws a Mesh beyond its texture.
  struct ShaderHint {
    std::optional<double> animation_start;  // frame time the animation starts
    bool erase = false;
  };

  Mesh() = default;
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);
  ~Mesh();

  void SetAnimated(double start_time) { shader_hint = ShaderHint{start_time, false}; }
  void SetErase() { shader_hint = ShaderHint{std::nullopt, true}; }

  // Empties the three vectors and deletes the VBO.
  void Clear();
  // Appends `other` so that its vertices keep their world positions.
  void Append(const Mesh& other);
  void GenSequentialIndices();
  // Clears `out`, then appends every vertex position in order.
  void GetPositions(std::vector<glm::vec2>* out) const;

  // One quad: vertices (left, bottom), (right, bottom), (right, top),
  // (left, top), texture coordinates from `texture_matrix`.
  void GenRect(const rect& r, glm::vec4 color, const glm::mat4& texture_matrix);
  void GenRect(const rect& r, const glm::mat4& texture_matrix);
  // Textured by `uri`, `texture_area` mapped onto the unit square, y flipped.
  void GenRect(const rect& position, const rect& texture_area, const std::string& uri);
  void GenRect(const rect& r, glm::vec4 color);
  void GenRect(const rect& r);

  // Buffers: GenVBO makes exact-size buffers (nothing without vertices);
  // UpdateVBO appends what lies beyond the bytes already written; RefreshVBO
  // rewrites everything from offset 0.
  void GenVBO(GLenum usage);
  void UpdateVBO(GLenum usage);
  void RefreshVBO(GLenum usage);

  std::vector<vertex> verts;
  std::vector<uint16_t> idx;
  std::vector<uint16_t> crossing_idx;  // made where outline edges cross; not drawn
  std::unique_ptr<TextureInfo> texture;
  glm::mat4 object_matrix{1.0f};  // object to world
  ShaderHint shader_hint;
  util::unique_void_ptr vbo = util::null_unique_void();  // an IndexedVBO
};

class OptimizedMesh {
 public:
  // Packs `mesh` for `type` into `bounds`.
  OptimizedMesh(ShaderType type, const Mesh& mesh, const rect& bounds);
  // Packs into the bounds of the mesh's vertex positions.
  OptimizedMesh(ShaderType type, const Mesh& mesh);
  // For a mesh whose positions already lie in the packed coordinates of
  // `type`'s format, as a stored stroke's levels decode: the positions are
  // quantised where they are and object_matrix is the mesh's own, bit for
  // bit. Packing into the decoded bounds instead would fold their float
  // noise into the matrix.
  static std::unique_ptr<OptimizedMesh> InPackedSpace(ShaderType type, const Mesh& mesh);
  OptimizedMesh(const OptimizedMesh& other);
  OptimizedMesh& operator=(const OptimizedMesh&) = delete;
  ~OptimizedMesh();

  static VertFormat VertFormatForShaderType(ShaderType type);

  // Unpacked vertices in packed space; object_matrix restores the world.
  Mesh ToMesh() const;
  // Frees the CPU geometry once the VBO holds it.
  void ReleaseCpuGeometry();
  void GenVBO(GLenum usage);

  ShaderType shader_type;
  std::vector<uint16_t> idx;
  PackedVertList verts;
  std::unique_ptr<TextureInfo> texture;
  glm::mat4 object_matrix{1.0f};  // packed space to world
  glm::vec4 color{0.0f};          // of the source mesh's first vertex
  glm::vec4 color_multiplier{1.0f};
  glm::vec4 color_offset{0.0f};
  util::unique_void_ptr vbo = util::null_unique_void();

 private:
  // Packs through `packing`; `matrix` draws the packed positions.
  OptimizedMesh(ShaderType type, const Mesh& mesh, const glm::mat4& packing,
                const glm::mat4& matrix);
};

// Bounds of the vertex positions; the inverted +-FLT_MAX rect when empty.
rect VertexBounds(const std::vector<vertex>& verts);

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_MESH_MESH_H_
