// A triple-buffered renderer over the scene renderers' fixture, sized to its
// context, with a clock that stands still and frames run as the engine runs
// them.
#ifndef ENGINE_RENDERING_COMPOSITING_TESTING_TRIPLE_BUFFERED_FIXTURE_H_
#define ENGINE_RENDERING_COMPOSITING_TESTING_TRIPLE_BUFFERED_FIXTURE_H_

#include <memory>

#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/compositing/testing/scene_render_fixture.h"
#include "engine/rendering/compositing/triple_buffered_renderer.h"

namespace quillora {
namespace testing {

class TripleBufferedRenderTest : public SceneRenderTest {
 protected:
  void SetUp() override {
    SceneRenderTest::SetUp();
    renderer_ = std::make_unique<TripleBufferedRenderer>(Deps());
    renderer_->Resize({kSize, kSize});
  }
  void TearDown() override {
    renderer_.reset();
    SceneRenderTest::TearDown();
  }
  SceneRendererDeps Deps() { return {frames_, input_, graph_, clock_, resources_}; }

  // One frame as the engine runs it: update with `budget` seconds, draw to
  // the screen, end the frame.
  void Frame(double budget = 1.0) {
    frames_->FrameStart(0);
    renderer_->Update(Timer(clock_, budget), camera_, 0);
    BindScreen();
    Clear();
    renderer_->Draw(camera_, 0);
    frames_->FrameEnd(camera_);
  }

  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
  std::unique_ptr<TripleBufferedRenderer> renderer_;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_TESTING_TRIPLE_BUFFERED_FIXTURE_H_
