// What the renderer draws over the photos, in the primary photo's frame: road
// labels, rails, navigation arrows and the route arrow. Also answers click
// queries by picking arrows, the click-to-go map and rails.
#ifndef VZD_RENDER_PHOTO_OVERLAY_OVERLAY_RENDERER_H_
#define VZD_RENDER_PHOTO_OVERLAY_OVERLAY_RENDERER_H_

#include <memory>

#include "render/photo/api/services.h"
#include "render/photo/glsl/context.h"
#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/glsl/vertex_buffer.h"
#include "render/photo/math/camera.h"
#include "render/photo/overlay/rail_graph.h"
#include "render/photo/overlay/road_labels.h"
#include "render/photo/overlay/route_arrow.h"
#include "render/photo/swipe/area_connectivity.h"
#include "render/photo/swipe/swipe_impl.h"

namespace vzd_photo {
namespace overlay {

// The photo's pose with roll 0 and the frame camera seen from it.
struct PhotoFrame {
  PhotoFrame(const pano::Metadata& photo, const math::CameraView& camera);
  math::Pose pose;
  math::LocalView view;
};

// The navigation arrow's model matrix; false for an arrow without target or
// without location and bearing.
bool ArrowModel(const api::NavArrow& arrow, const math::LocalView& view,
                const carmo_shared::geom::Location& camera, math::Matrix4* model);

// The ray's hit distance on the arrow's pick sphere; negative for no hit.
double ArrowHitDistance(const math::Matrix4& model, const math::ViewRay& ray);

class OverlayRenderer {
 public:
  OverlayRenderer(bool with_swipe, api::PlatformContext* platform_context,
                  std::unique_ptr<swipe::PrimaryPhotoProvider> provider);
  OverlayRenderer(const OverlayRenderer&) = delete;
  OverlayRenderer& operator=(const OverlayRenderer&) = delete;
  ~OverlayRenderer();

  void OnSurfaceCreated(carmo_shared_glsl::Context* context);
  void Render(const math::CameraView& camera, const api::RenderOptions& options);
  // Degrees.
  void SetRouteArrow(double a, double b);
  void ClearRouteArrow() { route_arrow_active_ = false; }
  api::ClickResult FindClickTarget(const carmo_shared::geom::Camera& camera, float* out_x,
                                   float* out_y, int32_t target_mask,
                                   const api::RenderOptions& options, float x, float y);
  bool LocateRail(const carmo_shared::geom::Camera& camera, const api::RenderOptions& options,
                  double* out_four);

  swipe::SwipeImpl* swipe() { return swipe_.get(); }
  swipe::PrimaryPhotoProvider* provider() { return provider_.get(); }
  swipe::AreaConnectivityStore* store() { return store_.get(); }
  RailGraph* rail_graph() { return rail_graph_.get(); }
  RoadLabelRenderer* road_labels() { return &road_labels_; }
  RouteArrow* route_arrow() { return &route_arrow_; }
  bool route_arrow_active() const { return route_arrow_active_; }

 private:
  void DrawArrows(const pano::Metadata& photo, const math::LocalView& view,
                  const math::CameraView& camera, float opacity, RailGraph* rails);
  api::PhotoId PickArrow(const pano::Metadata& photo, const math::LocalView& view,
                         const math::CameraView& camera, const math::ViewRay& ray,
                         RailGraph* rails);

  const bool with_swipe_;
  bool route_arrow_active_ = false;
  api::PlatformContext* platform_context_;
  std::unique_ptr<swipe::PrimaryPhotoProvider> provider_;
  std::unique_ptr<vzd_photo_glsl::AntialiasFillShader> fill_shader_;
  std::unique_ptr<vzd_photo_glsl::TextShader> text_shader_;
  std::unique_ptr<carmo_shared_glsl::VertexBuffer<float, 3>> arrow_buffer_;
  RoadLabelRenderer road_labels_;
  RouteArrow route_arrow_;
  std::unique_ptr<swipe::AreaConnectivityStore> store_;
  std::unique_ptr<RailGraph> rail_graph_;
  std::unique_ptr<swipe::SwipeImpl> swipe_;
};

}  // namespace overlay
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_OVERLAY_OVERLAY_RENDERER_H_
