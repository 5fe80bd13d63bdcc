// Stroke vertices quantised into the mantissas of floats: 4 or 8 bytes a
// vertex instead of 88. The words are GPU buffer formats, decoded by the
// packed vertex shaders with the same formulas as UnpackVertex.
#ifndef ENGINE_GEOMETRY_MESH_PACKED_VERT_LIST_H_
#define ENGINE_GEOMETRY_MESH_PACKED_VERT_LIST_H_

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/geometry/mesh/vertex.h"
#include "engine/scene/types/rect.h"

namespace quillora {

enum class VertFormat : int32_t {
  x32y32 = 0,          // two floats, not rounded
  x12y12 = 1,          // one float: X << 12 | Y
  x11a7r6y11g7b6 = 2,  // two floats: X, A, R and Y, G, B
  uncompressed = 3,    // whole vertices, position in packed space
};

class PackedVertList {
 public:
  PackedVertList() = default;
  explicit PackedVertList(VertFormat format) : format_(format) {}

  // Each vertex position through `transform`, then quantised for `format`.
  static PackedVertList PackVerts(const std::vector<vertex>& verts, const glm::mat4& transform,
                                  VertFormat format);
  // Writes what the format holds into *out; its other fields stay.
  void UnpackVertex(uint32_t idx, vertex* out) const;

  uint32_t size() const;
  bool empty() const { return size() == 0; }
  VertFormat GetFormat() const { return format_; }

  // 2047 for x11a7r6y11g7b6, else 4095; a format above 3 fails a check and gives 0.
  static float GetMaxCoordinateForFormat(VertFormat format);
  static int CoordinateBits(VertFormat format);
  static rect CoordinateRect(VertFormat format);
  // Carries `bounds` onto CoordinateRect(format), each axis on its own. An
  // axis of zero extent keeps scale 1 and maps the bounds' centre to the
  // target's, so the transform stays finite and invertible.
  static glm::mat4 PackingTransform(const rect& bounds, VertFormat format);

  void ReleaseStorage();

  // The storage of the current format.
  const std::vector<float>& floats() const { return floats_; }
  const std::vector<glm::vec2>& float_pairs() const { return float_pairs_; }
  const std::vector<vertex>& vertices() const { return vertices_; }

 private:
  VertFormat format_ = VertFormat::x32y32;
  std::vector<float> floats_;           // x12y12
  std::vector<glm::vec2> float_pairs_;  // x32y32, x11a7r6y11g7b6
  std::vector<vertex> vertices_;        // uncompressed
};

// "Unknown format %d", then exit status 1.
[[noreturn]] void UnknownVertFormat(VertFormat format, const char* function, const char* file,
                                    int line);

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_MESH_PACKED_VERT_LIST_H_
