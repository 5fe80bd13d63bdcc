// The route arrow: a flat band towards the viewer's front that bends by the
// turn angle and ends in an arrow head, drawn below the view with a shadow.
#ifndef VZD_RENDER_PHOTO_OVERLAY_ROUTE_ARROW_H_
#define VZD_RENDER_PHOTO_OVERLAY_ROUTE_ARROW_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/glsl/vertex_buffer.h"
#include "render/photo/math/camera.h"

namespace vzd_photo {
namespace overlay {

class RouteArrow {
 public:
  // Radians.
  void SetTurnAngle(float a);
  void SetHeading(float h) { heading_ = h; }
  // `view` is the frame camera in the photo's frame.
  void Draw(vzd_photo_glsl::AntialiasFillShader* shader, const math::LocalView& view);
  void OnSurfaceCreated();

  // Fills the vertex (x, y, coverage) and index lists for the turn angle.
  void BuildShape();
  const std::vector<float>& vertices() const { return vertices_; }
  const std::vector<uint8_t>& indices() const { return indices_; }

 private:
  std::unique_ptr<carmo_shared_glsl::VertexBuffer<float, 3>> vertex_buffer_;
  std::unique_ptr<carmo_shared_glsl::VertexBuffer<char, 1>> index_buffer_;
  std::vector<float> vertices_;
  std::vector<uint8_t> indices_;
  float turn_angle_ = 0;
  float heading_ = 0;
};

// The anchor below the view shared by navigation and route arrows:
// −1.9 × R2 − R1 of the view's eye → local matrix.
math::Vector3 ArrowAnchor(const math::LocalView& view);

}  // namespace overlay
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_OVERLAY_ROUTE_ARROW_H_
