/*
 * Turns a kind, sizes and colours into a fill mesh and a border mesh, and draws them. The size and
 * colour setters store their values and raise dirty flags; the getters rebuild a mesh when it is
 * next asked for and lower its flag at the end. Both builds share one tesselator, so each clears
 * it first. Position never enters the vertices: it reaches the meshes through their object
 * matrices.
 */
#include "engine/geometry/shape/shape.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/colors/colors.h"
#include "engine/geometry/tess/cdrefinement.h"

namespace quillora {
namespace {

constexpr int kCirclePoints = 40;
// 40 points span 39 steps; dividing by 40 would leave the last point short of the first.
constexpr float kCircleStep = 0.16110732f;  // 2pi / 39 in float

vertex ColoredVertex(glm::vec2 p, glm::vec4 color) {
  vertex v(p);
  v.color = color;
  return v;
}

}  // namespace

std::vector<vertex> ShapeOutline(int kind, glm::vec2 centre, glm::vec2 size, glm::vec4 color) {
  std::vector<vertex> points;
  if (kind == Shape::kCircle) {
    const float r = size.x * 0.5f;
    for (int i = 0; i < kCirclePoints; ++i) {
      const float a = static_cast<float>(i) * kCircleStep;
      points.push_back(ColoredVertex(centre + r * glm::vec2(std::cos(a), std::sin(a)), color));
    }
  } else if (kind == Shape::kRectangle) {
    const float w = size.x * 0.5f, h = size.y * 0.5f;
    const glm::vec2 corners[6] = {{centre.x - w, centre.y - h}, {centre.x + w, centre.y + h},
                                  {centre.x - w, centre.y + h}, {centre.x - w, centre.y - h},
                                  {centre.x + w, centre.y + h}, {centre.x + w, centre.y - h}};
    for (glm::vec2 c : corners) points.push_back(ColoredVertex(c, color));
  }
  return points;
}

Shape::Shape(int kind) : kind_(kind) {}

void Shape::SetColor(glm::vec4 rgba) {
  fill_color_ = ToPremultiplied(rgba);
  fill_dirty_ = true;
}

void Shape::SetBorderColors(glm::vec4 inner, glm::vec4 outer) {
  inner_color_ = ToPremultiplied(inner);
  outer_color_ = ToPremultiplied(outer);
  border_dirty_ = true;
}

void Shape::SetSize(glm::vec2 size) {
  size_ = size;
  // The border's inner edge follows the fill's outline, so a new size outdates both meshes.
  fill_dirty_ = true;
  border_dirty_ = true;
}

void Shape::SetBorderSize(glm::vec2 border_size) {
  border_size_ = border_size;
  border_dirty_ = true;
}

void Shape::SetPosition(glm::vec2 position) {
  position_ = position;
  UpdateTransforms();
}

void Shape::FitToRect(const rect& r, glm::vec2 border_size, bool keep_border_inside) {
  SetBorderSize(border_size);
  // The border grows outwards from the fitted size, so keeping it inside means shrinking the fill
  // first: a 20 x 10 rect with a border of 2 gives a 16 x 6 fill, and the ring then ends on the
  // rect's own edge.
  const rect fitted = keep_border_inside ? r.Inset(border_size) : r;
  SetPosition(fitted.Center());
  SetSize(glm::vec2(fitted.Width(), fitted.Height()));
}

void Shape::UpdateTransforms() {
  const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(position_, 0));
  fill_mesh_.object_matrix = m;
  border_mesh_.object_matrix = m;
}

const Mesh* Shape::GetFillMesh() {
  if (!fill_dirty_) return &fill_mesh_;
  // The negated form also turns away NaN. The dirty flag stays raised on this path, so a later
  // call tries again once the size is positive.
  if (!(size_.x > 0 && size_.y > 0)) return nullptr;
  tesselator_.Clear();
  tesselator_.TessellateContour(ShapeOutline(kind_, glm::vec2(0), size_, fill_color_));
  fill_mesh_.verts = tesselator_.mesh().verts;
  fill_mesh_.idx = tesselator_.mesh().idx;
  fill_mesh_.crossing_idx = tesselator_.mesh().crossing_idx;
  fill_mesh_.RefreshVBO(GL_DYNAMIC_DRAW);
  UpdateTransforms();
  fill_dirty_ = false;
  return &fill_mesh_;
}

const Mesh* Shape::GetBorderMesh() {
  if (!border_dirty_) return &border_mesh_;
  if (!(border_size_.x > 0 && border_size_.y > 0 && size_.x > 0 && size_.y > 0)) return nullptr;
  tesselator_.Clear();
  const std::vector<vertex> outer =
      ShapeOutline(kind_, glm::vec2(0), size_ + 2.0f * border_size_, outer_color_);
  std::vector<vertex> inner = ShapeOutline(kind_, glm::vec2(0), size_, inner_color_);
  // Reversed, the inner contour winds against the outer one, so the two cancel inside it and leave
  // a hole.
  std::reverse(inner.begin(), inner.end());
  tesselator_.TessellateContours({outer, inner});
  border_mesh_.verts = tesselator_.mesh().verts;
  border_mesh_.idx = tesselator_.mesh().idx;
  border_mesh_.crossing_idx = tesselator_.mesh().crossing_idx;
  // A ring of one colour looks the same however it is cut into triangles, so refinement is kept
  // for two colours. It has to come before the buffer refresh, which would otherwise upload the
  // unrefined mesh.
  if (outer_color_ != inner_color_ && !border_mesh_.idx.empty()) CDR(&border_mesh_).Refine();
  border_mesh_.RefreshVBO(GL_DYNAMIC_DRAW);
  UpdateTransforms();
  border_dirty_ = false;
  return &border_mesh_;
}

void Shape::Draw(const MeshRenderer& renderer, const Camera& camera, FrameTimeS time) {
  if (!visible_) return;
  if (fill_visible_) {
    if (const Mesh* mesh = GetFillMesh()) renderer.Draw(camera, *mesh, time);
  }
  if (border_visible_) {
    if (const Mesh* mesh = GetBorderMesh()) renderer.Draw(camera, *mesh, time);
  }
}

}  // namespace quillora
