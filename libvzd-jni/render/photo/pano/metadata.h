// The immutable description of one panorama, derived once from the photo
// message: its pose, tile pyramid, depth and click-to-go maps, projection and
// camera height. Shared by the photo, its mesh tasks and the overlays.
#ifndef VZD_RENDER_PHOTO_PANO_METADATA_H_
#define VZD_RENDER_PHOTO_PANO_METADATA_H_

#include <memory>

#include "render/photo/math/camera.h"
#include "render/photo/pano/depth_map.h"
#include "render/photo/pano/projection.h"
#include "render/photo/pano/tile_pyramid.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"

namespace vzd_photo {
namespace pano {

class Metadata {
 public:
  explicit Metadata(const api::Photo& photo);
  Metadata(const Metadata&) = delete;
  Metadata& operator=(const Metadata&) = delete;

  // The click-to-go target in `direction` (local frame), or the empty id.
  api::PhotoId ClickTarget(const math::Vector3& direction) const;
  // Where `direction` meets a near-vertical surface (or nothing, 500 m out),
  // as a geographic point; (0, 0, 0) for ground-like surfaces.
  math::GeoPoint SurfacePoint(const math::Vector3& direction) const;

  const api::Photo& description() const { return description_; }
  const math::Pose& pose() const { return pose_; }
  const TilePyramid& pyramid() const { return pyramid_; }
  const PanoMap& click_to_go_map() const { return click_to_go_map_; }
  const DepthMap& depth_map() const { return depth_map_; }
  const Projection& projection() const { return *projection_; }
  double camera_height() const { return camera_height_; }

 private:
  const api::Photo description_;
  math::Pose pose_;
  TilePyramid pyramid_;
  PanoMap click_to_go_map_;
  DepthMap depth_map_;
  std::unique_ptr<Projection> projection_;
  double camera_height_ = 2.8;
};

// The photo's pose without its roll: the frame overlays and swipe navigation
// work in.
math::Pose FramePose(const Metadata& photo);

}  // namespace pano
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_PANO_METADATA_H_
