// The floors a frame of many small strokes is measured against: the same
// quads, in the same packed format and through the engine's own programs,
// drawn by hand-written loops that do only the format's work. Needs the GL
// context current and the resource manager's shaders.
#ifndef BENCH_COMMON_QUAD_FLOORS_H_
#define BENCH_COMMON_QUAD_FLOORS_H_

#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <glm/gtc/type_ptr.hpp>
#include <glm/vec4.hpp>

#include "engine/camera/camera.h"
#include "engine/geometry/mesh/gl/vbo.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/shaders/packed_shaders.h"
#include "engine/scene/types/rect.h"

namespace quillora {
namespace bench {

class QuadFloors {
 public:
  // `color` premultiplied, as the strokes carry it.
  QuadFloors(const std::shared_ptr<GLResourceManager>& resources, const std::vector<rect>& quads,
             glm::vec4 color)
      : color_(color) {
    each_shader_.Load(resources);
    batch_shader_.Load(resources);
    for (const rect& r : quads) {
      Mesh mesh;
      mesh.GenRect(r, color);
      meshes_.push_back(std::make_unique<OptimizedMesh>(SingleColorShader, mesh));
      meshes_.back()->GenVBO(GL_STATIC_DRAW);
    }
    // World positions of all quads, in chunks that 16-bit indices reach.
    constexpr size_t kQuadsPerChunk = 16000;
    for (size_t first = 0; first < quads.size(); first += kQuadsPerChunk) {
      const size_t n = std::min(kQuadsPerChunk, quads.size() - first);
      std::vector<float> xy;
      std::vector<uint16_t> idx;
      for (size_t q = 0; q < n; ++q) {
        const rect& r = quads[first + q];
        for (const glm::vec2 p : {r.LeftBottom(), r.RightBottom(), r.RightTop(), r.LeftTop()}) {
          xy.push_back(p.x);
          xy.push_back(p.y);
        }
        const auto v = static_cast<uint16_t>(4 * q);
        idx.insert(idx.end(), {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2), v,
                               static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3)});
      }
      Chunk chunk;
      glGenBuffers(1, &chunk.vertices);
      glBindBuffer(GL_ARRAY_BUFFER, chunk.vertices);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(xy.size() * 4), xy.data(),
                   GL_STATIC_DRAW);
      glGenBuffers(1, &chunk.indices);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, chunk.indices);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(),
                   GL_STATIC_DRAW);
      chunk.count = static_cast<GLsizei>(idx.size());
      chunks_.push_back(chunk);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }

  ~QuadFloors() {
    for (const Chunk& c : chunks_) {
      glDeleteBuffers(1, &c.vertices);
      glDeleteBuffers(1, &c.indices);
    }
  }

  // One draw per quad: the program, "view" and the colour set once, then
  // each quad's matrix, buffers and draw.
  void DrawEach(const Camera& camera) const {
    const Shader& s = each_shader_;
    s.Use();
    s.SetMatrix("view", camera.world_to_ndc());
    glUniform4f(s.GetUniform("sourcecolor"), color_.r, color_.g, color_.b, color_.a);
    const GLint object = s.GetUniform("object");
    for (const auto& mesh : meshes_) {
      glUniformMatrix4fv(object, 1, GL_FALSE, glm::value_ptr(mesh->object_matrix));
      const IndexedVBO* vbo = MeshVBOProvider::GetVBO(*mesh);
      vbo->Bind();
      s.attribute_set().SetPointers(0);
      glDrawElements(GL_TRIANGLES, vbo->IndexCount(), GL_UNSIGNED_SHORT, nullptr);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    s.Remove();
  }

  // All quads from world positions in one buffer: one draw per chunk.
  void DrawBatched(const Camera& camera) const {
    const Shader& s = batch_shader_;
    s.Use();
    s.SetMatrix("view", camera.world_to_ndc());
    s.SetMatrix("object", glm::mat4(1.0f));
    glUniform4f(s.GetUniform("sourcecolor"), color_.r, color_.g, color_.b, color_.a);
    for (const Chunk& c : chunks_) {
      glBindBuffer(GL_ARRAY_BUFFER, c.vertices);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.indices);
      s.attribute_set().SetPointers(0);
      glDrawElements(GL_TRIANGLES, c.count, GL_UNSIGNED_SHORT, nullptr);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    s.Remove();
  }

 private:
  struct Chunk {
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei count = 0;
  };

  glm::vec4 color_;
  PackedShaderX12Y12 each_shader_;   // the strokes' own format
  PackedShaderX32Y32 batch_shader_;  // plain world positions
  std::vector<std::unique_ptr<OptimizedMesh>> meshes_;
  std::vector<Chunk> chunks_;
};

}  // namespace bench
}  // namespace quillora

#endif  // BENCH_COMMON_QUAD_FLOORS_H_
