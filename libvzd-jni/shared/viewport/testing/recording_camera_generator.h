// Test-only: a camera generator that remembers what it was asked and
// answers a camera at altitude 123 m.
#ifndef VZD_SHARED_VIEWPORT_TESTING_RECORDING_CAMERA_GENERATOR_H_
#define VZD_SHARED_VIEWPORT_TESTING_RECORDING_CAMERA_GENERATOR_H_

#include <vector>

#include "shared/viewport/camera_generator.h"

namespace carmo_shared {
namespace viewport {

class RecordingCameraGenerator : public CameraGenerator {
 public:
  geom::Camera GenerateCamera(const std::vector<SpherixLatLngRect>& viewports, const geom::Camera* current) override {
    viewports_ = viewports;
    current_ = current;
    ++calls_;
    geom::Camera camera;
    camera.mutable_location()->set_altitude_meters(123);
    return camera;
  }
  std::vector<SpherixLatLngRect> viewports_;
  const geom::Camera* current_ = nullptr;
  int calls_ = 0;
};

}  // namespace viewport
}  // namespace carmo_shared

#endif  // VZD_SHARED_VIEWPORT_TESTING_RECORDING_CAMERA_GENERATOR_H_
