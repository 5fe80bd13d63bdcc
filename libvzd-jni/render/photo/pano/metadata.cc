/*
 * Turns one photo message into the values kept for a panorama, then answers direction queries from
 * them. A local direction goes through projection_ to an image point, which indexes the
 * click-to-go or depth map; a depth hit is carried into the world by pose_.
 */
#include "render/photo/pano/metadata.h"

#include <algorithm>
#include <cmath>

namespace vzd_photo {
namespace pano {

Metadata::Metadata(const api::Photo& photo)
    : description_(photo),
      pyramid_(TilePyramid::Make(photo.image_size().width(), photo.image_size().height(),
                                 photo.tile_size().width(), photo.tile_size().height())),
      click_to_go_map_(photo.click_to_go_map()),
      depth_map_(photo.depth_map()),
      projection_(std::make_unique<SphericalProjection>()) {
  pose_ = math::Pose::FromPhoto(photo.location(), photo.rotation());
  if (!photo.has_location()) {
    // No position: the frame stays at the Earth's centre.
    pose_.position = {0, 0, -math::kEarthRadius};
    pose_.Update();
  }
  // The projection takes image size and offset as fractions of the full panorama: a 4096x1024
  // image of an 8192x4096 panorama gives scales 0.5 and 0.25. With an offset but no full size, the
  // image itself counts as full and both scales are 1.
  if (photo.has_full_size() || photo.has_image_offset()) {
    const double w4 = photo.image_size().width(), h4 = photo.image_size().height();
    const double w6 = photo.has_full_size() ? photo.full_size().width() : w4;
    const double h6 = photo.has_full_size() ? photo.full_size().height() : h4;
    const double w7 = photo.image_offset().width(), h7 = photo.image_offset().height();
    projection_ = std::make_unique<SphericalProjection>(w4 / w6, h4 / h6, w7 / w6, h7 / h6);
  }
  // Straight down: image row v = 1 is the nadir.
  camera_height_ = std::min(depth_map_.Distance(0, 1), 4.0);
}

api::PhotoId Metadata::ClickTarget(const math::Vector3& direction) const {
  const ImagePoint p = projection_->ToImage(direction);
  return click_to_go_map_.Lookup(p.u, p.v);
}

math::GeoPoint Metadata::SurfacePoint(const math::Vector3& direction) const {
  const math::Vector3 n = math::Normalize(direction);
  const ImagePoint p = projection_->ToImage(n);
  const SurfaceHit hit = depth_map_.Intersect(p.u / p.r, p.v / p.r);
  // For a unit normal, |z| under 0.25 means a surface within about 14.5 degrees of vertical.
  if (std::fabs(hit.normal.z) < 0.25) {
    return math::ToGeo(math::TransformPoint(pose_.local_to_world, hit.point));
  }
  return {0, 0, 0};
}

math::Pose FramePose(const Metadata& photo) {
  math::Pose pose;
  pose.position = photo.pose().position;
  pose.heading = photo.pose().heading;
  pose.tilt = photo.pose().tilt;
  pose.roll = 0;
  pose.Update();
  return pose;
}

}  // namespace pano
}  // namespace vzd_photo
