// What the scene renderers need of the frame state and of the input
// dispatch. The engine's frame state and input dispatch offer these; tests
// use fakes.
#ifndef ENGINE_RENDERING_COMPOSITING_RENDERER_FRAME_STATE_H_
#define ENGINE_RENDERING_COMPOSITING_RENDERER_FRAME_STATE_H_

#include <cstddef>
#include <cstdint>

#include "engine/camera/camera.h"
#include "engine/processing/runner/frame_state_access.h"

namespace quillora {

class IRendererFrameState : public IFrameStateAccess {
 public:
  // One more frame at 30 fps.
  virtual void Poke() = 0;
  virtual uint32_t GetFrameCount() const = 0;
  // The camera of the last completed frame; null before the first.
  virtual const Camera* GetLastFrameCamera() const = 0;
};

class IInputContact {
 public:
  virtual ~IInputContact() = default;
  // Input streams now in contact with the screen.
  virtual size_t active_stream_count() const = 0;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_RENDERER_FRAME_STATE_H_
