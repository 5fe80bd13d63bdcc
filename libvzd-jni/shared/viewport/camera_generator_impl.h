// The camera generator over Web Mercator with 256-unit tiles on a sphere of
// radius 6371010 m: one small area is shown at zoom 17 to 19, anything
// larger is fitted into the screen.
#ifndef VZD_SHARED_VIEWPORT_CAMERA_GENERATOR_IMPL_H_
#define VZD_SHARED_VIEWPORT_CAMERA_GENERATOR_IMPL_H_

#include <vector>

#include "shared/common/geom/camera.sx.h"
#include "shared/viewport/camera_generator.h"
#include "util/geometry/spherix_latlngrect.h"

namespace carmo_shared {
namespace viewport {

class CameraGeneratorImpl : public CameraGenerator {
 public:
  geom::Camera GenerateCamera(const std::vector<SpherixLatLngRect>& viewports, const geom::Camera* current) override;
};

// Altitude in metres at which a screen height of height pixels shows the
// given zoom at the latitude (degrees), and back; the zoom is at least 0.
double AltitudeForZoom(double height, double zoom, double lat_degrees, double fov_degrees);
double ZoomForAltitude(double height, double altitude, double lat_degrees, double fov_degrees);

// Web Mercator in 256-unit tiles, from degrees.
double MercatorX(double lng_degrees);
double MercatorY(double lat_degrees);

// The zoom at which the box (degrees) fits into width x height pixels.
double FitZoom(double width, double height, double lat_lo, double lng_lo, double lat_hi, double lng_hi);

// A camera looking straight down at the rectangle's centre, at the integer
// zoom that fits it into width x height pixels (zoom 0 for a screen without
// width or height).
geom::Camera CameraFromRect(const SpherixLatLngRect& rect, int32_t width, int32_t height, float fov_degrees);

// Location, size and field of view present and in range; a present
// rotation has its tilt in [0, 180] and its roll in [0, 360).
bool IsValidCamera(const geom::Camera& camera);

// The area the camera shows; empty for an invalid camera.
SpherixLatLngRect VisibleRect(const geom::Camera& camera);

}  // namespace viewport
}  // namespace carmo_shared

#endif  // VZD_SHARED_VIEWPORT_CAMERA_GENERATOR_IMPL_H_
