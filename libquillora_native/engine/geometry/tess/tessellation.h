// Closed outlines to an indexed triangle mesh through GLU's polygon
// tessellator. Vertices at exactly the same position are shared between
// triangles; vertices made where edges cross are listed in crossing_idx.
// Users Clear before each tessellation; the calls only append.
#ifndef ENGINE_GEOMETRY_TESS_TESSELLATION_H_
#define ENGINE_GEOMETRY_TESS_TESSELLATION_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/geometry/line/fat_line.h"
#include "engine/geometry/mesh/mesh.h"

struct GLUtesselator;

namespace quillora {

// The sum of the two coordinates' bit patterns, +0 and -0 both counting 0.
struct PositionHash {
  size_t operator()(glm::vec2 p) const;
};

class Tesselator {
 public:
  // 16-bit indices address this many distinct vertices.
  static constexpr size_t kMaxVertices = 65536;

  Tesselator();
  ~Tesselator();
  Tesselator(const Tesselator&) = delete;
  Tesselator& operator=(const Tesselator&) = delete;

  void Clear();

  // Each returns false, with an ERROR line, when the outline is refused (a
  // non-finite coordinate: nothing reaches GLU and the mesh is left empty),
  // when it needs more than kMaxVertices vertices (the mesh is left empty),
  // or when GLU reports an error (the mesh keeps what was emitted).

  // One contour: start cap, forward side, the end cap when asked for, then
  // the back side from last to first.
  bool Tessellate(const FatLine& line, bool include_end_cap);
  bool TessellateContour(const std::vector<vertex>& contour);
  // Switches to the odd winding rule for good, then one contour per list.
  bool TessellateContours(const std::vector<std::vector<vertex>>& contours);

  const Mesh& mesh() const { return out_mesh_; }

 private:
  // The vertices must stay in place until the polygon ends.
  bool TessellatePolygon(const std::vector<std::vector<const vertex*>>& contours);

  static void OnVertex(void* vertex_data, void* self);
  static void OnCombine(double coords[3], void* neighbours[4], float weights[4], void** out,
                        void* self);
  static void OnEnd(void* self);
  static void OnError(unsigned int code, void* self);
  static void OnBegin(unsigned int type, void* self);
  static void OnEdgeFlag(unsigned char flag, void* self);

  Mesh out_mesh_;
  std::vector<std::unique_ptr<vertex>> created_vertices_;
  std::unordered_map<glm::vec2, uint16_t, PositionHash> vertex_indices_;
  std::unordered_set<glm::vec2, PositionHash> created_positions_;
  GLUtesselator* glu_tess_ = nullptr;
  bool glu_error_ = false;
  // Float outlines never make GLU fail, so tests drive its error callback.
  friend class TesselatorTestPeer;
  bool overflow_ = false;
};

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_TESS_TESSELLATION_H_
