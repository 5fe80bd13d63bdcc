// The frame's clock and the frame rate the engine asks of its host. The host
// schedules every frame; the engine only names a rate. Whatever needs frames
// (animations, background tasks, a renderer catching up, fingers on the
// screen) holds a FramerateLock naming a minimum rate; the host is asked for
// the highest held rate, or 0 when nothing needs frames. Changes of the rate
// reach the host at once outside a frame and at the frame's end inside one,
// and every frame end sends the rate again. GL thread only.
#ifndef ENGINE_SCENE_FRAME_STATE_FRAME_STATE_H_
#define ENGINE_SCENE_FRAME_STATE_FRAME_STATE_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/public/listeners.h"
#include "engine/rendering/gl_managers/frame_end.h"
#include "engine/scene/types/event_dispatch.h"
#include "engine/util/dbg/thread_checker.h"

namespace quillora {

class FrameState;

// A held request for at least `rate` frames per second; destroying it gives
// the request back. The frame state must outlive its locks.
class FramerateLock {
 public:
  FramerateLock(FrameState* frame_state, uint32_t rate, std::string reason);
  ~FramerateLock();
  FramerateLock(const FramerateLock&) = delete;
  FramerateLock& operator=(const FramerateLock&) = delete;

  uint32_t rate() const { return rate_; }
  const std::string& reason() const { return reason_; }

 private:
  FrameState* frame_state_;
  uint32_t rate_;
  std::string reason_;
};

class FrameState : public IFrameEndSource {
 public:
  // Sent before any frame end, so that the first evaluation always sends.
  static constexpr uint32_t kNoRateSent = 0xFFFFFFFFu;
  static constexpr uint32_t kPokeRate = 30;

  FrameState(std::shared_ptr<IPlatform> platform, std::shared_ptr<IEngineListener> engine_listener);
  ~FrameState() override;
  FrameState(const FrameState&) = delete;
  FrameState& operator=(const FrameState&) = delete;

  // Marks a frame in progress at `frame_time` (seconds) and drops the poke lock.
  void FrameStart(double frame_time);
  // Keeps a copy of `camera`, tells the frame-end listeners, sends the rate and
  // reports the sequence points reached since the last frame end. Also run
  // without a frame start when the screen is reshaped.
  void FrameEnd(const Camera& camera);

  std::unique_ptr<FramerateLock> AcquireFramerateLock(uint32_t rate, std::string reason);
  // Called by the lock's destructor. A rate no lock holds fails an engine
  // check and changes nothing.
  void ReleaseFramerateLock(uint32_t rate, const std::string& reason);
  // The highest held rate; 0 without locks.
  uint32_t GetTargetFramerate() const;

  // Asks for at least one more frame at 30 fps: holds one "poke" lock until
  // the next frame start.
  void Poke();

  uint32_t GetFrameCount() const { return frame_count_; }
  double GetFrameTime() const { return frame_time_; }
  double GetPreviousFrameTime() const { return previous_frame_time_; }
  // Null before the first frame end.
  const Camera* GetLastFrameCamera() const { return last_frame_camera_.get(); }
  bool InFrame() const { return in_frame_; }

  // Reported at the next frame end, in the order added.
  void AddReachedSequencePoint(int32_t id);

  // The listener leaves by itself when destroyed.
  void RegisterListener(FrameEndListener* listener);
  std::shared_ptr<EventDispatch<FrameEndListener>> frame_end_dispatch() override {
    return listeners_;
  }

 private:
  void UpdateFramerate();
  void NotifyFramerate();

  bool in_frame_ = false;
  uint32_t frame_count_ = 0;
  double frame_time_ = 0;
  double previous_frame_time_ = 0;
  std::shared_ptr<IPlatform> platform_;
  std::shared_ptr<IEngineListener> engine_listener_;
  std::unique_ptr<Camera> last_frame_camera_;
  std::multiset<uint32_t> min_framerate_locks_;
  std::unique_ptr<FramerateLock> poke_lock_;
  uint32_t last_sent_rate_ = kNoRateSent;
  std::vector<int32_t> reached_sequence_points_;
  std::shared_ptr<EventDispatch<FrameEndListener>> listeners_;
  ThreadChecker thread_checker_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_FRAME_STATE_FRAME_STATE_H_
