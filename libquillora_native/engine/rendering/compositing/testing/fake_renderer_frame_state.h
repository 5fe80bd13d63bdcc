// The renderers' frame state and input contact for tests, with a settable
// frame count and last camera, on top of the counting frame state.
#ifndef ENGINE_RENDERING_COMPOSITING_TESTING_FAKE_RENDERER_FRAME_STATE_H_
#define ENGINE_RENDERING_COMPOSITING_TESTING_FAKE_RENDERER_FRAME_STATE_H_

#include <memory>

#include "engine/processing/runner/testing/fake_frame_state.h"
#include "engine/rendering/compositing/renderer_frame_state.h"
#include "engine/util/time/wall_clock.h"

namespace quillora {
namespace testing {

class FakeRendererFrameState : public IRendererFrameState {
 public:
  util::unique_void_ptr AcquireFramerateLock(uint32_t fps, const std::string& reason) override {
    return locks.AcquireFramerateLock(fps, reason);
  }
  double GetFrameTime() const override { return locks.GetFrameTime(); }
  void AddSequencePoint(int32_t sequence_id) override { locks.AddSequencePoint(sequence_id); }
  void Poke() override { ++pokes; }
  uint32_t GetFrameCount() const override { return frame_count; }
  const Camera* GetLastFrameCamera() const override { return last_camera.get(); }

  // Ends a frame as the engine does: the count rises and the camera is kept.
  void EndFrame(const Camera& camera) {
    ++frame_count;
    if (last_camera == nullptr) last_camera = std::make_unique<Camera>();
    last_camera->CopyFrom(camera);
  }
  int Held(const std::string& reason) const { return locks.Held(30, reason); }

  FakeFrameState locks;
  int pokes = 0;
  uint32_t frame_count = 0;
  std::unique_ptr<Camera> last_camera;
};

class FakeInputContact : public IInputContact {
 public:
  size_t active_stream_count() const override { return count; }
  size_t count = 0;
};

// A clock that moves only when told, or by `tick` at every reading.
class FakeClock : public WallClockInterface {
 public:
  double CurrentTime() const override {
    const double t = now;
    now += tick;
    return t;
  }
  mutable double now = 1000;
  double tick = 0;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_TESTING_FAKE_RENDERER_FRAME_STATE_H_
