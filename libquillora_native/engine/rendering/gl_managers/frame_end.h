// What the GL resources need of the frame state: a call at the end of every
// frame, on the GL thread. The frame state offers the dispatch; until it
// exists, tests drive the dispatch themselves.
#ifndef ENGINE_RENDERING_GL_MANAGERS_FRAME_END_H_
#define ENGINE_RENDERING_GL_MANAGERS_FRAME_END_H_

#include <memory>

#include "engine/scene/types/event_dispatch.h"

namespace quillora {

class FrameEndListener : public EventListener<FrameEndListener> {
 public:
  virtual void OnFrameEnd() = 0;
};

class IFrameEndSource {
 public:
  virtual ~IFrameEndSource() = default;
  virtual std::shared_ptr<EventDispatch<FrameEndListener>> frame_end_dispatch() = 0;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_GL_MANAGERS_FRAME_END_H_
