// The camera generator: turns result viewports, and optionally the camera
// the user looks through, into a camera that shows them.
#ifndef VZD_SHARED_VIEWPORT_CAMERA_GENERATOR_H_
#define VZD_SHARED_VIEWPORT_CAMERA_GENERATOR_H_

#include <vector>

#include "shared/common/geom/camera.sx.h"
#include "util/geometry/spherix_latlngrect.h"

namespace carmo_shared {
namespace viewport {

class CameraGenerator {
 public:
  virtual ~CameraGenerator() = default;
  // An empty message when no viewport has an area. current may be null.
  virtual geom::Camera GenerateCamera(const std::vector<SpherixLatLngRect>& viewports,
                                      const geom::Camera* current) = 0;
};

}  // namespace viewport
}  // namespace carmo_shared

#endif  // VZD_SHARED_VIEWPORT_CAMERA_GENERATOR_H_
