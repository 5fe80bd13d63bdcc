// The world a tool lives in, for the tools' tests: a 64 x 64 GL context with
// its resources, the engine flags, the real input dispatch, a scene graph
// with exact hit-test indices, the frame state with its animation
// controller, and a host that records every element and tool event. The
// camera shows one world unit per screen pixel.
#ifndef ENGINE_REALTIME_TESTING_TOOL_FIXTURE_H_
#define ENGINE_REALTIME_TESTING_TOOL_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_dispatch.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/settings/flags.h"
#include "engine/util/animation/animation_controller.h"

namespace quillora {
namespace testing {

// Keeps the element events as "<kind> <uuid>... (origin <n>)" lines and the
// tool events as messages. Flag changes are dropped.
class RecordingHost : public IElementListener, public IEngineListener {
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
  void ImageExportComplete(uint32_t, uint32_t, const std::vector<uint8_t>&, uint64_t) override {}
  void ToolEvent(const proto::ToolEvent& event) override { tool_events.push_back(event); }
  void SequencePointReached(int32_t) override {}
  void UndoRedoStateChanged(bool, bool) override {}
  void FlagChanged(const proto::EngineFlag&, bool) override {}
  void Reserved7(const std::string&) override {}

  std::vector<std::string> TakeElementEvents() { return std::move(element_events); }
  std::vector<proto::ToolEvent> TakeToolEvents() { return std::move(tool_events); }

  std::vector<std::string> element_events;
  std::vector<proto::ToolEvent> tool_events;

 private:
  void Record(const char* kind, const std::vector<std::string>& uuids,
              const proto::SourceDetails& s) {
    std::string line = kind;
    for (const std::string& u : uuids) line += " " + u;
    line += " (origin " + std::to_string(static_cast<int>(s.origin())) + ")";
    element_events.push_back(line);
  }
};

class ToolTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    graph_ = std::make_shared<SceneGraph>(host_, std::make_shared<ExactIndexFactory>());
  }
  void TearDown() override {
    graph_.reset();
    RenderTest::TearDown();
  }

  // A sample at screen position `p` (world follows through the camera).
  input::InputData Sample(uint32_t id, uint32_t flags, glm::vec2 p, input::InputType type = 2) {
    input::InputData d;
    d.type = type;
    d.id = id;
    d.flags = flags;
    d.screenPos = p;
    d.worldPos = camera_.ConvertPosition(p, CoordType::ScreenPosition, CoordType::WorldPosition);
    d.cmPos = glm::vec2(camera_.ConvertDistance(p.x, CoordType::ScreenDistance,
                                                CoordType::CentimeterDistance),
                        camera_.ConvertDistance(p.y, CoordType::ScreenDistance,
                                                CoordType::CentimeterDistance));
    d.time = time_;
    return d;
  }
  // Dispatches a sample `dt` seconds after the previous one.
  void Send(uint32_t id, uint32_t flags, glm::vec2 p, double dt = 0.01,
            input::InputType type = 2) {
    time_ += dt;
    dispatch_->Dispatch(camera_, Sample(id, flags, p, type));
  }
  void Down(glm::vec2 p, uint32_t id = 1, uint32_t extra = 0) {
    Send(id, input::TDown | input::InContact | extra, p);
  }
  void Move(glm::vec2 p, uint32_t id = 1, double dt = 0.01, uint32_t extra = 0) {
    Send(id, input::InContact | extra, p, dt);
  }
  void Up(glm::vec2 p, uint32_t id = 1, uint32_t extra = 0) { Send(id, input::TUp | extra, p); }
  // A frame `dt` seconds on: animations step, then the frame ends.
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

  std::shared_ptr<RecordingHost> host_ = std::make_shared<RecordingHost>();
  std::shared_ptr<settings::Flags> flags_ = std::make_shared<settings::Flags>(host_);
  std::shared_ptr<input::InputDispatch> dispatch_ =
      std::make_shared<input::InputDispatch>(flags_);
  std::shared_ptr<RecordingPlatform> frame_platform_ = std::make_shared<RecordingPlatform>();
  std::shared_ptr<FrameState> frame_state_ = std::make_shared<FrameState>(frame_platform_, host_);
  std::shared_ptr<AnimationController> animations_ =
      std::make_shared<AnimationController>(frame_state_);
  std::shared_ptr<SceneGraph> graph_;
  double time_ = 10.0;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_REALTIME_TESTING_TOOL_FIXTURE_H_
