// What the tool tests share: the 64 x 64 GL context of the render tests with
// a scene graph of exact hit indices, the engine flags, a real input dispatch
// fed with samples built like the host's, and a host that keeps the tool
// events. The camera is set to 16 ppi, so that a centimetre is about 6.3
// pixels and the gesture thresholds fit on the small screen.
#ifndef ENGINE_REALTIME_TESTING_TOOL_FIXTURE_H_
#define ENGINE_REALTIME_TESTING_TOOL_FIXTURE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/input/input_dispatch.h"
#include "engine/public/listeners.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/settings/flags.h"

namespace quillora {
namespace testing {

class ToolEventHost : public GLHost {
 public:
  void ToolEvent(const proto::ToolEvent& event) override { events.push_back(event); }
  std::vector<proto::ToolEvent> events;
};

// An input handler that hands each sample to a function.
class ForwardingHandler : public input::InputHandler {
 public:
  ForwardingHandler(int32_t priority, std::shared_ptr<input::InputDispatch> dispatch,
                    std::function<int32_t(input::InputData&, const Camera&)> on_input)
      : input::InputHandler(priority), on_input_(std::move(on_input)) {
    RegisterForInput(std::move(dispatch));
  }
  int32_t OnInput(input::InputData& data, const Camera& camera) override {
    return on_input_(data, camera);
  }

 private:
  std::function<int32_t(input::InputData&, const Camera&)> on_input_;
};

class ToolTest : public RenderTest {
 protected:
  static constexpr float kTestPpi = 16.0f;

  void SetUp() override {
    RenderTest::SetUp();
    camera_.set_ppi(kTestPpi);
    graph_ = std::make_shared<SceneGraph>(host_, std::make_shared<ExactIndexFactory>());
  }
  void TearDown() override {
    graph_.reset();
    RenderTest::TearDown();
  }

  // One sample at world point `p`, `dt` seconds after the previous one; the
  // dispatch fills in the last values, Primary and the active count.
  void Send(uint32_t id, uint32_t flags, glm::vec2 p,
            input::InputType type = input::kTouchInputType, double dt = 0.02) {
    input::InputData d;
    d.type = type;
    d.id = id;
    d.flags = flags;
    d.worldPos = p;
    d.screenPos = camera_.ConvertPosition(p, CoordType::WorldPosition, CoordType::ScreenPosition);
    d.cmPos = d.screenPos * (2.54f / camera_.ppi());
    d.pressure = 0.5f;
    time_ += dt;
    d.time = time_;
    dispatch_->Dispatch(camera_, d);
  }
  void Down(uint32_t id, glm::vec2 p, input::InputType type = input::kTouchInputType) {
    Send(id, input::TDown | input::InContact, p, type);
  }
  void Move(uint32_t id, glm::vec2 p, input::InputType type = input::kTouchInputType) {
    Send(id, input::InContact, p, type);
  }
  void Up(uint32_t id, glm::vec2 p, input::InputType type = input::kTouchInputType) {
    Send(id, input::TUp, p, type);
  }
  // A drag in `steps` equal moves, 0.1 s apart so that it stays slow.
  void Drag(uint32_t id, glm::vec2 from, glm::vec2 to, int steps = 4, bool up = true) {
    Down(id, from);
    for (int i = 1; i <= steps; ++i) {
      const glm::vec2 p = from + (to - from) * (float(i) / steps);
      Send(id, input::InContact, p, input::kTouchInputType, 0.1);
    }
    if (up) Up(id, to);
  }
  ElementId AddElement(const std::string& uuid, const rect& r) {
    return AddQuad(graph_.get(), uuid, r);
  }

  std::shared_ptr<ToolEventHost> host_ = std::make_shared<ToolEventHost>();
  std::shared_ptr<settings::Flags> flags_ = std::make_shared<settings::Flags>(host_);
  std::shared_ptr<input::InputDispatch> dispatch_ =
      std::make_shared<input::InputDispatch>(flags_);
  std::shared_ptr<SceneGraph> graph_;
  double time_ = 1.0;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_REALTIME_TESTING_TOOL_FIXTURE_H_
