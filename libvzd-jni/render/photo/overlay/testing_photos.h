// Photos, cameras and a fixed primary photo for the overlay tests: all on the
// equator near longitude 0, positions in metres east and north.
#ifndef VZD_RENDER_PHOTO_OVERLAY_TESTING_PHOTOS_H_
#define VZD_RENDER_PHOTO_OVERLAY_TESTING_PHOTOS_H_

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "render/photo/pano/metadata.h"
#include "render/photo/swipe/swipe_impl.h"
#include "render/photo/swipe/testing/connectivity_fixtures.h"

namespace vzd_photo {
namespace overlay {

// Degrees of arc per metre on a sphere of radius 6371010 m, about 8.99e-6: a vertex 100 m north
// gets a latitude of about 0.0009.
constexpr double kDegPerMetre = 1 / (6371010.0 * 0.017453292519943295);

// One factor serves both axes because at the equator a degree of longitude is as long as a degree
// of latitude; farther north or south, `east` would come out too short on the ground.
inline swipe::TestVertex Metres(const std::string& id, double east, double north,
                                std::vector<uint32_t> neighbours = {}) {
  return {id, east * kDegPerMetre, north * kDegPerMetre, 0, std::move(neighbours)};
}

inline api::Photo PhotoAt(const swipe::TestVertex& v, float heading = 0) {
  api::Photo photo;
  photo.mutable_id()->set_id(v.id);
  photo.mutable_id()->set_type(api::PhotoId::TYPE_2);
  photo.mutable_location()->set_lng_degrees(v.lng);
  photo.mutable_location()->set_lat_degrees(v.lat);
  photo.mutable_rotation()->set_heading_degrees(heading);
  return photo;
}

// Takes the altitude from the vertex, which PhotoAt leaves unset. The viewport is square, so width
// and height share `size`.
inline carmo_shared::geom::Camera CameraAt(const swipe::TestVertex& v, float heading, float tilt,
                                           float fov = 90, int size = 200) {
  carmo_shared::geom::Camera c;
  c.mutable_location()->set_lng_degrees(v.lng);
  c.mutable_location()->set_lat_degrees(v.lat);
  c.mutable_location()->set_altitude_meters(v.alt);
  c.mutable_rotation()->set_heading_degrees(heading);
  c.mutable_rotation()->set_tilt_degrees(tilt);
  c.mutable_size()->set_width(size);
  c.mutable_size()->set_height(size);
  c.set_fov_degrees(fov);
  return c;
}

// Sets the same id and type as PhotoAt, so a node and a photo made from one vertex carry equal
// ids.
inline swipe::PhotoNode NodeOf(const swipe::TestVertex& v) {
  swipe::PhotoNode n;
  n.id.set_id(v.id);
  n.id.set_type(api::PhotoId::TYPE_2);
  n.position = {v.lng, v.lat, v.alt};
  return n;
}

// Keeps a pointer to the test's own shared_ptr: assigning to that variable changes what the next
// PrimaryPhoto call returns. The variable must outlive the provider.
class FixedProvider : public swipe::PrimaryPhotoProvider {
 public:
  explicit FixedProvider(std::shared_ptr<const pano::Metadata>* photo) : photo_(photo) {}
  std::shared_ptr<const pano::Metadata> PrimaryPhoto(const api::RenderOptions&) override {
    return *photo_;
  }

 private:
  std::shared_ptr<const pano::Metadata>* photo_;
};

}  // namespace overlay
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_OVERLAY_TESTING_PHOTOS_H_
