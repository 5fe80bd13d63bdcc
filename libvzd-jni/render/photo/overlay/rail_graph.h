// Rails: antialiased strips on the ground between neighbouring photos, with a
// disc at every photo, over the photos nearest a centre photo by path length
// through the connectivity data. Also hides navigation arrows the rails cover
// and picks rails for clicks.
#ifndef VZD_RENDER_PHOTO_OVERLAY_RAIL_GRAPH_H_
#define VZD_RENDER_PHOTO_OVERLAY_RAIL_GRAPH_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/port/mutex.h"
#include "render/photo/core/tile_cache.h"
#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/glsl/vertex_buffer.h"
#include "render/photo/math/camera.h"
#include "render/photo/swipe/area_connectivity.h"

namespace vzd_photo {
namespace overlay {

using swipe::PhotoNode;

// Keeps the part of segment p — q (clip coordinates) inside x, y ∈ [−w, w] and
// z ≥ −w; false when nothing is left.
bool ClipSegment(math::Vector4* p, math::Vector4* q);

// Added to every node position: the rails sit 0.875 × height below the photos
// and move with the viewing direction.
math::GeoPoint RailOffset(const math::CameraView& camera, double height);

class RailRenderer {
 public:
  RailRenderer();
  void Draw(vzd_photo_glsl::AntialiasFillShader* shader, const math::CameraView& camera,
            float opacity, float width);
  void OnSurfaceCreated();

  std::vector<std::pair<int32_t, int32_t>> edges;
  double height = 2.8;
  std::vector<math::GeoPoint> positions;
  const std::vector<float>& disc_vertices() const { return disc_vertices_; }

 private:
  std::unique_ptr<carmo_shared_glsl::VertexBuffer<float, 3>> quad_buffer_, disc_buffer_;
  std::vector<float> disc_vertices_;
};

class RailGraph {
 public:
  RailGraph(swipe::AreaConnectivityStore* store, int32_t max_nodes);

  void Update(const PhotoNode& centre);
  bool Contains(const PhotoNode& node);
  bool Covers(const PhotoNode& node);
  void Draw(vzd_photo_glsl::AntialiasFillShader* shader, const math::CameraView& camera,
            float opacity, float width);
  bool PickEdge(const math::CameraView& camera, const math::Vector2& ndc,
                double max_screen_distance, double max_distance, PhotoNode* first,
                PhotoNode* second, math::Vector2* direction);
  bool Locate(const math::CameraView& camera, math::Vector2* point, math::Vector2* end);
  void OnSurfaceCreated();

  std::vector<PhotoNode> nodes();
  bool complete();
  std::vector<std::pair<int32_t, int32_t>> edges();

 private:
  void RebuildNodes(const PhotoNode& centre);
  void RebuildEdges();

  swipe::AreaConnectivityStore* store_;
  std::vector<PhotoNode> nodes_;
  std::map<api::PhotoId, int32_t, core::PhotoIdLess> index_;
  int32_t max_nodes_;
  RailRenderer rails_;
  bool complete_ = false;
  base::Mutex mutex_;
};

// The click result of a picked rail: the near node (closer to the primary
// photo) and a rotation towards the far one.
api::ClickResult RailClickResult(const PhotoNode& first, const PhotoNode& second,
                                 const math::GeoPoint& primary);

// Heading (degrees) of `to` seen from `from` and the pitch as a pose tilt
// (90 level).
std::pair<double, double> HeadingAndTilt(const math::GeoPoint& from, const math::GeoPoint& to);

}  // namespace overlay
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_OVERLAY_RAIL_GRAPH_H_
