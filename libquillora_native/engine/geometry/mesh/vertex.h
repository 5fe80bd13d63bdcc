// The mesh vertex: 22 floats, 88 bytes, uploaded to GL as they are, so the
// field layout is a GPU buffer format. A new vertex is all zero.
#ifndef ENGINE_GEOMETRY_MESH_VERTEX_H_
#define ENGINE_GEOMETRY_MESH_VERTEX_H_

#include <cstddef>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace quillora {

struct vertex {
  vertex() = default;
  explicit vertex(glm::vec2 p) : position(p) {}

  glm::vec2 position{0.0f};               // byte 0
  glm::vec4 color{0.0f};                  // byte 8, RGBA in 0..1
  glm::vec2 texture_coords{0.0f};         // byte 24
  glm::vec2 position_from{0.0f};          // byte 32, animation start
  glm::vec4 color_from{0.0f};             // byte 40, animation start
  glm::vec2 motion_texture_coords{0.0f};  // byte 56
  glm::vec2 position_timings{0.0f};       // byte 64, start and end
  glm::vec2 color_timings{0.0f};          // byte 72, start and end
  glm::vec2 reserved_timings{0.0f};       // byte 80, unread here
};

static_assert(sizeof(vertex) == 88, "vertex is a GPU buffer format of 22 floats");
static_assert(offsetof(vertex, color) == 8 && offsetof(vertex, texture_coords) == 24 &&
                  offsetof(vertex, position_from) == 32 && offsetof(vertex, color_from) == 40 &&
                  offsetof(vertex, motion_texture_coords) == 56 &&
                  offsetof(vertex, position_timings) == 64 &&
                  offsetof(vertex, color_timings) == 72 && offsetof(vertex, reserved_timings) == 80,
              "vertex field offsets are read by the shaders");

// Component by component over all 22 floats, as the tessellator's combine step
// blends vertices.
vertex operator*(const vertex& v, float s);
vertex operator+(const vertex& a, const vertex& b);

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_MESH_VERTEX_H_
