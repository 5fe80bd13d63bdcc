// A frame-end source for tests: EndFrame calls every listener's OnFrameEnd.
#ifndef ENGINE_RENDERING_GL_MANAGERS_TESTING_FAKE_FRAME_END_SOURCE_H_
#define ENGINE_RENDERING_GL_MANAGERS_TESTING_FAKE_FRAME_END_SOURCE_H_

#include <memory>

#include "engine/rendering/gl_managers/frame_end.h"

namespace quillora {
namespace testing {

class FakeFrameEndSource : public IFrameEndSource {
 public:
  std::shared_ptr<EventDispatch<FrameEndListener>> frame_end_dispatch() override {
    return dispatch_;
  }
  void EndFrame() { dispatch_->Send(&FrameEndListener::OnFrameEnd); }

 private:
  std::shared_ptr<EventDispatch<FrameEndListener>> dispatch_ =
      std::make_shared<EventDispatch<FrameEndListener>>();
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_RENDERING_GL_MANAGERS_TESTING_FAKE_FRAME_END_SOURCE_H_
