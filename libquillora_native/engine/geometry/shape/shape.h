// An overlay figure that tools draw over the page: a filled circle or
// rectangle with a border ring. Meshes are built round the origin, only when
// something changed, and moved into place by their object matrix.
#ifndef ENGINE_GEOMETRY_SHAPE_SHAPE_H_
#define ENGINE_GEOMETRY_SHAPE_SHAPE_H_

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/camera/camera.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/tess/tessellation.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/scene/types/rect.h"

namespace quillora {

class Shape {
 public:
  enum Kind : int { kCircle = 0, kRectangle = 1 };

  explicit Shape(int kind);

  void SetVisible(bool visible) { visible_ = visible; }
  void SetFillVisible(bool visible) { fill_visible_ = visible; }
  void SetBorderVisible(bool visible) { border_visible_ = visible; }
  bool visible() const { return visible_; }

  // Colours are given straight and stored premultiplied.
  void SetColor(glm::vec4 rgba);
  void SetBorderColors(glm::vec4 inner, glm::vec4 outer);
  void SetBorderColor(glm::vec4 rgba) { SetBorderColors(rgba, rgba); }
  void SetSize(glm::vec2 size);
  void SetBorderSize(glm::vec2 border_size);
  // Moves both meshes; nothing is rebuilt.
  void SetPosition(glm::vec2 position);
  void FitToRect(const rect& r, glm::vec2 border_size, bool keep_border_inside);
  void SetRect(const rect& r) { FitToRect(r, glm::vec2(0), false); }

  void Draw(const MeshRenderer& renderer, const Camera& camera, FrameTimeS time);

  // The meshes, rebuilt when dirty; null when there is nothing to draw.
  const Mesh* GetFillMesh();
  const Mesh* GetBorderMesh();

  glm::vec4 fill_color() const { return fill_color_; }
  glm::vec4 inner_color() const { return inner_color_; }
  glm::vec4 outer_color() const { return outer_color_; }

 private:
  void UpdateTransforms();

  bool border_visible_ = true;
  bool fill_visible_ = true;
  bool visible_ = true;
  glm::vec4 outer_color_{0, 0, 0, 1};
  glm::vec4 inner_color_{0, 0, 0, 1};
  glm::vec4 fill_color_{1, 1, 1, 1};
  glm::vec2 size_{0};
  glm::vec2 border_size_{0};
  glm::vec2 position_{0};
  int kind_;
  Tesselator tesselator_;
  bool fill_dirty_ = true;
  Mesh fill_mesh_;
  bool border_dirty_ = true;
  Mesh border_mesh_;
};

// The outline of a figure of `kind` round `centre`, each vertex with only
// position and colour: a circle of 40 points whose first and last coincide,
// or a rectangle as the six corners of two triangles; nothing for another
// kind.
std::vector<vertex> ShapeOutline(int kind, glm::vec2 centre, glm::vec2 size, glm::vec4 color);

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_SHAPE_SHAPE_H_
