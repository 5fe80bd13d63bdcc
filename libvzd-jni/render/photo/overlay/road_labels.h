// Road names laid flat on the ground five metres from the primary photo, along
// the direction of each road, as outlined text images Java renders on request.
#ifndef VZD_RENDER_PHOTO_OVERLAY_ROAD_LABELS_H_
#define VZD_RENDER_PHOTO_OVERLAY_ROAD_LABELS_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "render/photo/api/services.h"
#include "render/photo/core/image_request.h"
#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/glsl/vertex_buffer.h"
#include "render/photo/math/camera.h"
#include "render/photo/pano/metadata.h"

namespace vzd_photo {
namespace overlay {

class RoadLabelRequest final : public core::ImageRequestFor<api::Text> {
 public:
  // Null for a label without text or bearing.
  static std::unique_ptr<RoadLabelRequest> Make(const api::RoadLabel& label);
  ~RoadLabelRequest() override { Detach(); }
  int32_t lines() const { return lines_; }

 private:
  RoadLabelRequest(const api::Text& text, int32_t lines)
      : core::ImageRequestFor<api::Text>(text), lines_(lines) {}
  const int32_t lines_;
};

// Breaks `text` at the first white space more than 14 bytes after the last
// break; returns the number of lines.
int32_t BreakLines(std::string* text);

class RoadLabelRenderer {
 public:
  RoadLabelRenderer() = default;
  RoadLabelRenderer(const RoadLabelRenderer&) = delete;
  RoadLabelRenderer& operator=(const RoadLabelRenderer&) = delete;

  // Once per photo: requests its labels and places them.
  void Update(const pano::Metadata& photo, api::TextService* text_service);
  void Draw(vzd_photo_glsl::TextShader* shader, const math::LocalView& view, float opacity);
  void OnSurfaceCreated();

  const std::vector<std::unique_ptr<RoadLabelRequest>>& requests() const { return requests_; }
  const std::vector<math::Matrix4>& placements() const { return placements_; }

 private:
  api::PhotoId current_;
  std::vector<std::unique_ptr<RoadLabelRequest>> requests_;
  std::vector<math::Matrix4> placements_;
  std::unique_ptr<carmo_shared_glsl::VertexBuffer<float, 3>> positions_;
  std::unique_ptr<carmo_shared_glsl::VertexBuffer<float, 2>> texture_coordinates_;
};

}  // namespace overlay
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_OVERLAY_ROAD_LABELS_H_
