// The tool tests' world with what the animated and scene-changing tools need
// besides: the frame state with its animation controller, frames on the
// test's clock, a fake wall clock for the renderers, and an element listener that records what the scene graph
// tells the host and the document.
#ifndef ENGINE_REALTIME_TESTING_TOOL_WORLD_FIXTURE_H_
#define ENGINE_REALTIME_TESTING_TOOL_WORLD_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/realtime/testing/tool_fixture.h"
#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/util/animation/animation_controller.h"

namespace quillora {
namespace testing {

// Keeps each removal and transform change as "<kind> <uuid>... (origin <n>)".
class RecordingElementListener : public IElementListener {
 public:
  void ElementAdded(const proto::ElementBundle&, const std::string&,
                    const proto::SourceDetails&) override {}
  void ElementsMutated(const proto::ElementMutation& m, const proto::SourceDetails& s) override {
    std::vector<std::string> uuids;
    for (int i = 0; i < m.uuid_size(); ++i) uuids.push_back(m.uuid(i));
    Record("mutated", uuids, s);
  }
  void ElementsRemoved(const proto::ElementIdList& ids, const proto::SourceDetails& s) override {
    std::vector<std::string> uuids;
    for (int i = 0; i < ids.uuid_size(); ++i) uuids.push_back(ids.uuid(i));
    Record("removed", uuids, s);
  }
  std::vector<std::string> Take() { return std::move(events); }

  std::vector<std::string> events;

 private:
  void Record(const char* kind, const std::vector<std::string>& uuids,
              const proto::SourceDetails& s) {
    std::string line = kind;
    for (const std::string& u : uuids) line += " " + u;
    line += " (origin " + std::to_string(static_cast<int>(s.origin())) + ")";
    events.push_back(line);
  }
};

class ToolWorldTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    graph_ = std::make_shared<SceneGraph>(elements_, std::make_shared<ExactIndexFactory>());
  }
  // A frame `dt` seconds on the samples' clock: animations step, then the
  // frame ends.
  void Frame(double dt = 1.0 / 60) {
    time_ += dt;
    frame_state_->FrameStart(time_);
    animations_->Update();
    frame_state_->FrameEnd(camera_);
  }
  ElementId Quad(const std::string& uuid, const rect& r,
                 const ElementAttributes& attributes = ElementAttributes(),
                 glm::vec4 color = {1, 0, 0, 1}) {
    return AddQuad(graph_.get(), uuid, r, kInvalidElementId, SourceDetails::FromEngine(),
                   QuadMesh(r, color), attributes);
  }

  bool InScene(ElementId id) const { return graph_->HasElement(id, false); }
  // A direct scene renderer of this world, on the fake clock.
  std::shared_ptr<SceneGraphRenderer> MakeSceneRenderer() {
    return CreateSceneGraphRenderer(RenderingStrategy::Direct,
                                    {frame_state_, dispatch_, graph_, clock_, resources_});
  }

  std::shared_ptr<RecordingElementListener> elements_ =
      std::make_shared<RecordingElementListener>();
  std::shared_ptr<RecordingPlatform> frame_platform_ = std::make_shared<RecordingPlatform>();
  std::shared_ptr<FrameState> frame_state_ = std::make_shared<FrameState>(frame_platform_, host_);
  std::shared_ptr<AnimationController> animations_ =
      std::make_shared<AnimationController>(frame_state_);
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_REALTIME_TESTING_TOOL_WORLD_FIXTURE_H_
