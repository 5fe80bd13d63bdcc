// Drag navigation between photos: the ground under the finger is grabbed, the
// camera slides along the links of the photo graph, turns towards the
// direction of travel and, after release, glides on and settles on a photo.
#ifndef VZD_RENDER_PHOTO_SWIPE_SWIPE_IMPL_H_
#define VZD_RENDER_PHOTO_SWIPE_SWIPE_IMPL_H_

#include <stdint.h>

#include <memory>

#include "render/photo/api/renderer.h"
#include "render/photo/math/camera.h"
#include "render/photo/pano/mesh_manager.h"
#include "render/photo/pano/metadata.h"
#include "render/photo/swipe/area_connectivity.h"

namespace vzd_photo {
namespace swipe {

// The photo dominant on screen for a frame's options.
class PrimaryPhotoProvider {
 public:
  virtual ~PrimaryPhotoProvider() = default;
  virtual std::shared_ptr<const pano::Metadata> PrimaryPhoto(const api::RenderOptions& options) = 0;
};

// From A towards B; without B the camera stands at A.
struct PhotoSegment {
  PhotoNode a, b;
  float progress = 1.0f;
};

struct SwipeState {
  double last_x = 0, last_y = 0;
  bool dragging = false;
  PhotoSegment segment;
  int64_t last_update = 0;
  int64_t turn_reference_time = 0;
  math::Vector3 velocity;
  double metres_x = 0, metres_y = 0;
  double turn_reference_angle = 0;
  bool turn_reference_set = false;
  double k = 0, duration = 0, speed = 0;
  PhotoSegment saved_segment;
  math::Vector3 glide_start, target_position, glide_direction;
  PhotoNode target;
  bool snap = false;
};

class SwipeImpl : public api::Swipe {
 public:
  // Both must outlive the navigator.
  SwipeImpl(AreaConnectivityStore* store, PrimaryPhotoProvider* provider,
            const pano::Clock* clock = pano::Clock::Monotonic());

  void dragStarted(bool continuing, const api::RenderOptions& options,
                   const carmo_shared::geom::Camera& camera, double x, double y) override;
  api::PhotoTransition dragMoved(const carmo_shared::geom::Camera& camera, double x,
                                 double y) override;
  api::PhotoTransition dragEnded(const api::RenderOptions& options,
                                 const carmo_shared::geom::Camera& camera) override;
  api::PhotoTransition dragThrow(const carmo_shared::geom::Camera& camera, double u) override;

  // The photo to walk to from `from` when moving along `d`; empty for none.
  PhotoNode NextPhoto(const PhotoNode& from, const math::Vector3& d);
  // Moves `p` by `d` along the graph; `d` keeps what could not be used.
  void Advance(math::Vector3* p, math::Vector3* d);

  // Steps of the operations, open to tests.
  void MetresPerUnit(const pano::Metadata& photo, const carmo_shared::geom::Camera& camera);
  void UpdateVelocity(const math::Vector3& from, const math::Vector3& to);
  void AutoTurn(math::CameraView* camera, bool gliding, double u);

  const SwipeState& state() const { return *state_; }
  SwipeState* mutable_state() { return state_.get(); }

 private:
  void Move(math::CameraView* camera, math::Vector3 d);

  AreaConnectivityStore* store_;
  PrimaryPhotoProvider* provider_;
  const pano::Clock* clock_;
  std::unique_ptr<SwipeState> state_;
};

}  // namespace swipe
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_SWIPE_SWIPE_IMPL_H_
