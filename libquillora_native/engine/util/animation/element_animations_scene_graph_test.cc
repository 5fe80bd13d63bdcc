// Element animations over the real scene graph: what reaches the host and the
// linked document through the element notifier and the public events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/public/mock_listeners.h"
#include "engine/scene/events/public_events.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/util/animation/element_animations.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

using ::testing::_;
using ::testing::NiceMock;

// The count is checked first, so a report that names further elements besides the expected one
// does not match.
MATCHER_P(MutatesOnly, uuid, "") { return arg.uuid_size() == 1 && arg.uuid(0) == uuid; }
MATCHER(FromTheEngine, "") { return arg.origin() == proto::SourceDetails::ENGINE; }

// Runs commands against a real SceneGraph with two listeners on the same events, one standing for
// the host and one for the document. Commands pass from the per-element queues in elements_ to
// animations_, which advances them once per frame.
class ElementAnimationsOverTheSceneGraphTest : public orv_testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    events_->AddElementListener(&host_);
    events_->AddElementListener(&document_);
    graph_ = std::make_shared<SceneGraph>(events_, std::make_shared<testing::ExactIndexFactory>());
    // Two separate quads, so that a test can animate one and check that the other stays as it was.
    a_ = testing::AddQuad(graph_.get(), "aa", rect::FromPoints(0, 0, 2, 2));
    b_ = testing::AddQuad(graph_.get(), "bb", rect::FromPoints(4, 0, 6, 2));
  }
  void TearDown() override {
    elements_.reset();
    graph_.reset();
  }

  // Frames fall at 1.0, 1.25, 1.5 and so on. Quarters are exact in binary, so a duration of 0.5
  // ends precisely on the third frame.
  void Frame() {
    frames_->FrameStart(time_);
    time_ += 0.25;
    animations_->Update();
    frames_->FrameEnd(camera_);
  }
  void Run(const proto::ElementAnimation& m) { RunElementAnimation(m, graph_, elements_); }

  NiceMock<MockElementListener> host_;
  NiceMock<MockElementListener> document_;
  std::shared_ptr<PublicEvents> events_ = std::make_shared<PublicEvents>();
  std::shared_ptr<SceneGraph> graph_;
  std::shared_ptr<FrameState> frames_ =
      std::make_shared<FrameState>(std::make_shared<NiceMock<MockPlatform>>(),
                                   std::make_shared<NiceMock<MockEngineListener>>());
  std::shared_ptr<AnimationController> animations_ =
      std::make_shared<AnimationController>(frames_);
  std::shared_ptr<ElementAnimationController> elements_ =
      std::make_shared<ElementAnimationController>(animations_);
  Camera camera_;
  double time_ = 1.0;
  ElementId a_, b_;
};

// Frames 1 and 2 are at fractions 0 and 0.5 and must stay silent. Frame 3 reaches the end and
// gives the one report; frame 4 clears the queue, which lets the frame rate drop to 0. The 2 x 2
// quad grows to 4 x 6 and keeps its centre at (1, 1).
TEST_F(ElementAnimationsOverTheSceneGraphTest, OnlyTheFinalScaleReachesHostAndDocument) {
  proto::ElementAnimation m;
  m.set_uuid("aa");
  m.mutable_scale_animation()->set_duration(0.5);
  m.mutable_scale_animation()->set_scale_x(2);
  m.mutable_scale_animation()->set_scale_y(3);
  Run(m);
  EXPECT_CALL(host_, ElementsMutated(_, _)).Times(0);
  EXPECT_CALL(document_, ElementsMutated(_, _)).Times(0);
  Frame();
  Frame();
  ::testing::Mock::VerifyAndClearExpectations(&host_);
  ::testing::Mock::VerifyAndClearExpectations(&document_);
  // The last step is internal; the callback's exact target is the engine's.
  EXPECT_CALL(host_, ElementsMutated(MutatesOnly("aa"), FromTheEngine())).Times(1);
  EXPECT_CALL(document_, ElementsMutated(MutatesOnly("aa"), FromTheEngine())).Times(1);
  Frame();
  Frame();
  const rect bounds = graph_->BoundsOf({a_});
  EXPECT_NEAR(bounds.Width(), 4, 1e-4);
  EXPECT_NEAR(bounds.Height(), 6, 1e-4);
  EXPECT_NEAR(bounds.Center().x, 1, 1e-4);
  EXPECT_NEAR(bounds.Center().y, 1, 1e-4);
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
}

// Even the final colour, set on the engine's behalf, brings no mutation report, unlike a final
// transform. The alpha is 0xff, so premultiplying leaves the channels as they are and they can be
// compared exactly with 0x33 / 255 and so on.
TEST_F(ElementAnimationsOverTheSceneGraphTest, AColourEndsExactlyAtItsTargetAndStaysInTheEngine) {
  proto::ElementAnimation m;
  m.set_uuid("bb");
  m.mutable_color_animation()->set_duration(0.25);
  m.mutable_color_animation()->set_rgba(0x336699ffu);
  const glm::vec4 other = graph_->EffectiveColor(a_);
  Run(m);
  EXPECT_CALL(host_, ElementsMutated(_, _)).Times(0);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(graph_->EffectiveColor(b_), glm::vec4(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1));
  EXPECT_EQ(graph_->EffectiveColor(a_), other);
}

// Both ways of having no element are covered: "aa" goes after its target was worked out, while
// "cc" never had an id. Their queues must still run out, or the 60 fps request would stay.
TEST_F(ElementAnimationsOverTheSceneGraphTest, AnElementRemovedBeforeItsFirstStepGetsNothing) {
  proto::ElementAnimation m;
  m.set_uuid("aa");
  m.mutable_scale_animation()->set_duration(0.25);
  m.mutable_scale_animation()->set_scale_x(2);
  m.mutable_scale_animation()->set_scale_y(2);
  m.mutable_next()->set_uuid("cc");  // no such element
  m.mutable_next()->mutable_color_animation()->set_duration(0.25);
  Run(m);
  const ElementId ids[] = {a_};
  graph_->RemoveElements(ids, SourceDetails::FromEngine());
  EXPECT_CALL(host_, ElementsMutated(_, _)).Times(0);
  // The capture starts after Run, because looking up "cc" logs a warning there. From here on the
  // steps must be silent, which holds because they call HasElement with logging off.
  testing::ReportCapture capture;
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
  EXPECT_EQ(capture.TakeReports(), 0);
  EXPECT_TRUE(capture.TakeTexts().empty());
}

}  // namespace
}  // namespace quillora
