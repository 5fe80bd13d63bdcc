// A 64 x 64 context with GL resources, a scene graph with exact indices and a
// camera at one world unit per pixel, for the scene renderers' tests.
#ifndef ENGINE_RENDERING_COMPOSITING_TESTING_SCENE_RENDER_FIXTURE_H_
#define ENGINE_RENDERING_COMPOSITING_TESTING_SCENE_RENDER_FIXTURE_H_

#include <memory>
#include <string>

#include "engine/public/mock_engine_listener.h"
#include "engine/public/mock_listeners.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/input/input_dispatch.h"
#include "engine/settings/flags.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/scene/graph/testing/scene_fixture.h"

namespace quillora {
namespace testing {

class SceneRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    graph_ = std::make_shared<SceneGraph>(
        std::make_shared<::testing::NiceMock<MockElementListener>>(),
        std::make_shared<ExactIndexFactory>());
  }
  void TearDown() override {
    graph_.reset();
    RenderTest::TearDown();
  }
  // A frame's start and end around nothing: the count rises, the camera is
  // kept and the poke is dropped.
  void PassFrame(const Camera& camera) {
    frames_->FrameStart(0);
    frames_->FrameEnd(camera);
  }
  // A quad over `r` in `color` (premultiplied), below `below` when given.
  ElementId Quad(const std::string& uuid, const rect& r, glm::vec4 color,
                 ElementId below = kInvalidElementId) {
    return AddQuad(graph_.get(), uuid, r, below, SourceDetails::FromEngine(), QuadMesh(r, color));
  }
  void BindScreen() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kSize, kSize);
  }

  std::shared_ptr<SceneGraph> graph_;
  std::shared_ptr<RecordingPlatform> frame_platform_ = std::make_shared<RecordingPlatform>();
  std::shared_ptr<::testing::NiceMock<MockEngineListener>> engine_listener_ =
      std::make_shared<::testing::NiceMock<MockEngineListener>>();
  std::shared_ptr<FrameState> frames_ = std::make_shared<FrameState>(frame_platform_, engine_listener_);
  std::shared_ptr<input::InputDispatch> input_ =
      std::make_shared<input::InputDispatch>(std::make_shared<settings::Flags>(engine_listener_));
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_TESTING_SCENE_RENDER_FIXTURE_H_
