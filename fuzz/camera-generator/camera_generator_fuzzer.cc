// Arbitrary camera fields and result rectangles: the visible area of any
// camera is computed in bounded work, and a generated camera for a
// non-empty union has a location.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "shared/viewport/camera_generator_impl.h"

namespace {

// Reads T from the input, or zero past its end.
template <typename T>
T Take(const uint8_t** data, size_t* size) {
  // When fewer than sizeof(T) bytes remain, zero is returned and nothing is consumed. With 3 bytes
  // left a double reads as 0, yet a later uint8_t would still take one of them.
  T v{};
  if (*size >= sizeof(T)) {
    std::memcpy(&v, *data, sizeof(T));
    *data += sizeof(T);
    *size -= sizeof(T);
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bits 1, 2, 4 and 8 choose which camera fields are set, so absent fields are exercised as well
  // as odd values; bit 16 decides whether the generator receives the camera.
  const uint8_t presence = Take<uint8_t>(&data, &size);
  carmo_shared::geom::Camera camera;
  if (presence & 1) {
    camera.mutable_location()->set_lat_degrees(Take<double>(&data, &size));
    camera.mutable_location()->set_lng_degrees(Take<double>(&data, &size));
    camera.mutable_location()->set_altitude_meters(Take<double>(&data, &size));
  }
  if (presence & 2) {
    camera.mutable_rotation()->set_heading_degrees(Take<float>(&data, &size));
    camera.mutable_rotation()->set_tilt_degrees(Take<float>(&data, &size));
    camera.mutable_rotation()->set_roll_degrees(Take<float>(&data, &size));
  }
  if (presence & 4) {
    camera.mutable_size()->set_width(Take<int32_t>(&data, &size));
    camera.mutable_size()->set_height(Take<int32_t>(&data, &size));
  }
  if (presence & 8) camera.set_fov_degrees(Take<float>(&data, &size));
  const SpherixLatLngRect visible = carmo_shared::viewport::VisibleRect(camera);
  // Checked one way only: an invalid camera must see nothing, but a valid one may also have an
  // empty view.
  if (!carmo_shared::viewport::IsValidCamera(camera) && !visible.IsEmpty()) abort();

  std::vector<SpherixLatLngRect> viewports;
  // Each pass uses up 32 bytes, even when the rectangle is invalid and dropped.
  while (size >= 4 * sizeof(double) && viewports.size() < 12) {
    const double lat_lo = Take<double>(&data, &size), lat_hi = Take<double>(&data, &size);
    const double lng_lo = Take<double>(&data, &size), lng_hi = Take<double>(&data, &size);
    const SpherixLatLngRect r(SpherixLineInterval(lat_lo, lat_hi), SpherixCircleInterval(lng_lo, lng_hi));
    if (r.IsValid()) viewports.push_back(r);
  }
  carmo_shared::viewport::CameraGeneratorImpl generator;
  const carmo_shared::geom::Camera out = generator.GenerateCamera(viewports, (presence & 16) ? &camera : nullptr);
  SpherixLatLngRect all = SpherixLatLngRect::Empty();
  // Up to 12 rectangles are passed but only the first 10 are united, so the generator is expected
  // to ignore the rest: if just the 11th is non-empty, no location may appear.
  for (size_t i = 0; i < viewports.size() && i < 10; ++i) all = all.Union(viewports[i]);
  // Both sides are bools, so equality is the failure: a location must be present exactly when the
  // union is non-empty.
  if (all.IsEmpty() == out.has_location()) abort();
  return 0;
}
