/*
 * Tests the element animation commands against a fake scene that records each colour or transform
 * set and its source. A command goes through RunElementAnimation into the per-element queues, and
 * each frame's update then lets the running animations write to the scene. Most tests compare
 * those writes frame by frame as short strings, so they pin the order of steps, callbacks and
 * queue changes as well as the end values. Others count log lines for rejected or shortened input
 * and check that the frame rate request ends with the last queue.
 */
#include "engine/util/animation/element_animations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/public/mock_listeners.h"
#include "engine/util/animation/testing/fake_animation_scene.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using testing::FakeAnimationScene;
using ::testing::NiceMock;
using testing::ReportCapture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

proto::ElementAnimation ColorCommand(const std::string& uuid, double duration, uint32_t rgba) {
  proto::ElementAnimation m;
  m.set_uuid(uuid);
  m.mutable_color_animation()->set_duration(duration);
  m.mutable_color_animation()->set_rgba(rgba);
  m.mutable_color_animation()->mutable_curve()->set_type(proto::UNKNOWN_CURVE);
  return m;
}

// The curve is left unset here, whereas ColorCommand names UNKNOWN_CURVE, so both forms of a
// missing curve are run. Tests that want both changes in one command copy just the scale part of
// this message into a colour command.
proto::ElementAnimation ScaleCommand(const std::string& uuid, double duration, float sx, float sy) {
  proto::ElementAnimation m;
  m.set_uuid(uuid);
  m.mutable_scale_animation()->set_duration(duration);
  m.mutable_scale_animation()->set_scale_x(sx);
  m.mutable_scale_animation()->set_scale_y(sy);
  return m;
}

class ElementAnimationsTest : public ::testing::Test {
 protected:
  // Runs one frame at the next time step and returns what each element got
  // set in it (see FakeAnimationScene::SetsOf).
  std::vector<std::string> Frame(std::vector<ElementId> ids) {
    // Marks where this frame's sets begin. In the strings c is a colour and t a transform, i is a
    // bookkeeping step and e the final set on the engine's behalf. So "cice" is a last colour step
    // followed by its finish callback.
    const size_t before = scene_->sets.size();
    frames_->FrameStart(time_);
    time_ += 0.25;
    animations_->Update();
    frames_->FrameEnd(camera_);
    std::vector<std::string> per_element;
    for (ElementId id : ids) per_element.push_back(scene_->SetsOf(id, before));
    return per_element;
  }
  void Run(const proto::ElementAnimation& m) { RunElementAnimation(m, scene_, elements_); }

  std::shared_ptr<FakeAnimationScene> scene_ = std::make_shared<FakeAnimationScene>();
  std::shared_ptr<FrameState> frames_ = std::make_shared<FrameState>(
      std::make_shared<NiceMock<MockPlatform>>(), std::make_shared<NiceMock<MockEngineListener>>());
  std::shared_ptr<AnimationController> animations_ = std::make_shared<AnimationController>(frames_);
  std::shared_ptr<ElementAnimationController> elements_ =
      std::make_shared<ElementAnimationController>(animations_);
  Camera camera_;
  double time_ = 1.0;
  // These initialisers call into scene_, so it has to be declared above them.
  const ElementId a_ = scene_->Add("A", glm::vec4(1.0f), glm::mat4(1.0f));
  const ElementId b_ = scene_->Add("B", glm::vec4(1.0f), glm::mat4(1.0f));
};

// Both 0.5 s colours end in the third frame. A's second colour starts two frames later, since one
// frame goes to removing the first, while B's queue simply runs dry. The rate stays at 60 until
// A's queue is empty too.
TEST_F(ElementAnimationsTest, OneElementsAnimationsQueueAndOthersRunAlongside) {
  Run(ColorCommand("A", 0.5, 0xff0000ffu));
  Run(ColorCommand("A", 0.25, 0x00ff00ffu));
  Run(ColorCommand("B", 0.5, 0x0000ffffu));
  EXPECT_EQ(frames_->GetTargetFramerate(), 60u);
  EXPECT_THAT(Frame({a_, b_}), ElementsAre("ci", "ci"));
  EXPECT_THAT(Frame({a_, b_}), ElementsAre("ci", "ci"));
  EXPECT_THAT(Frame({a_, b_}), ElementsAre("cice", "cice"));  // frame n: the last steps
  EXPECT_THAT(Frame({a_, b_}), ElementsAre("", ""));          // n + 1: removed
  EXPECT_THAT(Frame({a_, b_}), ElementsAre("ci", ""));        // n + 2: the next starts
  EXPECT_THAT(Frame({a_, b_}), ElementsAre("cice", ""));
  EXPECT_EQ(scene_->elements[a_].color, glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(scene_->elements[b_].color, glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(frames_->GetTargetFramerate(), 60u);
  Frame({});  // the last queue went idle in this update
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
}

// The colour ends in frame 2 and the scale in frame 3, and the queued third animation waits for
// the longer of them. Within a frame the colour comes first because it is added to the parallel
// animation first.
TEST_F(ElementAnimationsTest, ColourAndScaleOfOneCommandRunInParallel) {
  proto::ElementAnimation m = ColorCommand("A", 0.25, 0xffffffffu);
  *m.mutable_scale_animation() = ScaleCommand("A", 0.5, 2, 2).scale_animation();
  Run(m);
  Run(ColorCommand("A", 0, 0x000000ffu));
  EXPECT_THAT(Frame({a_}), ElementsAre("citi"));
  EXPECT_THAT(Frame({a_}), ElementsAre("ciceti"));
  EXPECT_THAT(Frame({a_}), ElementsAre("tite"));
  EXPECT_THAT(Frame({a_}), ElementsAre(""));  // both done: the queue moves on
  EXPECT_THAT(Frame({a_}), ElementsAre("cice"));
}

// The alpha byte is 0x80, so alpha is 128 / 255, about 0.502, and red becomes 0.502 * 0.502, about
// 0.252. The comparison is exact because the callback writes the target itself and not an
// interpolated value.
TEST_F(ElementAnimationsTest, ZeroDurationSetsTheExactTargetInOneStep) {
  scene_->elements[a_].color = glm::vec4(0.2f, 0.4f, 0.6f, 1.0f);
  Run(ColorCommand("A", 0, 0x80402080u));
  EXPECT_THAT(Frame({a_}), ElementsAre("cice"));
  // The first step applied the start colour, the callback the target,
  // premultiplied.
  const float alpha = 128 / 255.0f;
  EXPECT_EQ(scene_->elements[a_].color,
            glm::vec4(128 / 255.0f * alpha, 64 / 255.0f * alpha, 32 / 255.0f * alpha, alpha));
  EXPECT_THAT(Frame({a_}), ElementsAre(""));
}

// The element covers 10 to 12 by 20 to 22, so its centre (11, 21) is (0.5, 0.5) in element space.
// Scaling about that point keeps the centre and turns 2 x 2 into 6 x 1; scaling about the
// element's origin would move it.
TEST_F(ElementAnimationsTest, ScaleIsAboutTheVisualCentre) {
  scene_->elements[a_].transform =
      glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 0)), glm::vec3(2, 2, 1));
  Run(ScaleCommand("A", 0.25, 3, 0.5f));
  Frame({});
  Frame({});
  const rect bounds = scene_->BoundsOf({a_});
  EXPECT_NEAR(bounds.Center().x, 11, 1e-5);
  EXPECT_NEAR(bounds.Center().y, 21, 1e-5);
  EXPECT_NEAR(bounds.Width(), 6, 1e-5);
  EXPECT_NEAR(bounds.Height(), 1, 1e-5);
}

// Both targets are computed in Run, before any frame. The second animation reads its start only at
// its first step, so it goes from width 2 to width 3, and not to 6.
TEST_F(ElementAnimationsTest, AChainedScaleTakesItsTargetFromTheTransformAtCommandTime) {
  proto::ElementAnimation m = ScaleCommand("A", 0.25, 2, 2);
  *m.mutable_next() = ScaleCommand("A", 0.25, 3, 3);
  Run(m);
  for (int i = 0; i < 6; ++i) Frame({});
  // Tripled from the transform of the command, not from the first end value.
  const rect bounds = scene_->BoundsOf({a_});
  EXPECT_NEAR(bounds.Width(), 3, 1e-5);
  EXPECT_NEAR(bounds.Center().x, 0.5, 1e-5);
  EXPECT_EQ(scene_->SetsOf(a_), "tititetitite");
}

// The three non-finite values are logged and become 0. -1 is finite and below the limit, so it
// passes unchanged and unlogged, yet it also ends in its first step.
TEST_F(ElementAnimationsTest, NonFiniteDurationsEndAtOnce) {
  for (double duration : {kNaN, kInf, -kInf, -1.0}) {
    ReportCapture capture;
    Run(ColorCommand("A", duration, 0x000000ffu));
    EXPECT_THAT(Frame({a_}), ElementsAre("cice")) << duration;
    Frame({});
    Frame({});
    EXPECT_EQ(frames_->GetTargetFramerate(), 0u) << duration;
    EXPECT_EQ(capture.TakeLines().size(), duration == -1.0 ? 0u : 1u) << duration;
  }
}

// The limit itself is allowed, so 60 logs nothing, and 120 is cut with one line. Both commands of
// a round go through the same check, hence twice the lines.
TEST_F(ElementAnimationsTest, DurationsBeyondTheLongestAreCutToIt) {
  const struct {
    double duration;
    size_t lines;
  } kCases[] = {{1e300, 1}, {1e9, 1}, {kMaxElementAnimationS * 2, 1}, {kMaxElementAnimationS, 0}};
  for (const auto& c : kCases) {
    ReportCapture capture;
    Run(ScaleCommand("A", c.duration, 2, 2));
    Run(ColorCommand("A", c.duration, 0x000000ffu));
    EXPECT_THAT(Frame({a_}), ElementsAre("ti")) << c.duration;
    // Together with the quarter second that Frame adds, the next frame is 60.25 s after the start.
    // That is past the limit, but far short of the end for the durations that had to be cut.
    time_ += kMaxElementAnimationS;
    EXPECT_THAT(Frame({a_}), ElementsAre("tite")) << c.duration;
    Frame({});
    EXPECT_THAT(Frame({a_}), ElementsAre("ci")) << c.duration;
    time_ += kMaxElementAnimationS;
    EXPECT_THAT(Frame({a_}), ElementsAre("cice")) << c.duration;
    Frame({});
    EXPECT_EQ(frames_->GetTargetFramerate(), 0u) << c.duration;
    EXPECT_EQ(capture.TakeLines().size(), 2 * c.lines) << c.duration;
  }
}

// The scale is dropped while the command is being built, so the colour is the only child left. One
// bad factor is enough: the x factor here is a valid 1.
TEST_F(ElementAnimationsTest, ANonFiniteScaleIsLeftOutAndTheColourStillRuns) {
  for (float bad :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    ReportCapture capture;
    proto::ElementAnimation m = ColorCommand("A", 0, 0x000000ffu);
    *m.mutable_scale_animation() = ScaleCommand("A", 0, 1, bad).scale_animation();
    Run(m);
    EXPECT_THAT(Frame({a_}), ElementsAre("cice")) << bad;
    EXPECT_EQ(capture.TakeLines().size(), 1u) << bad;
    // Clears the finished animation, so that the next round's colour starts in its first frame.
    Frame({});
  }
  EXPECT_EQ(scene_->elements[a_].transform, glm::mat4(1.0f));
}

// A scale of zero makes the determinant 0, so the next command cannot map the centre back into
// element space. That command still queues a parallel animation, but an empty one, so "tite" from
// the first command remains the whole record.
TEST_F(ElementAnimationsTest, AScaleOfZeroCollapsesTheElementAndLeavesItUnscalable) {
  Run(ScaleCommand("A", 0, 0, 0));
  Frame({});
  EXPECT_EQ(scene_->BoundsOf({a_}).Width(), 0.0f);
  ReportCapture capture;
  Run(ScaleCommand("A", 0, 2, 2));  // no centre in element space any more
  EXPECT_EQ(capture.TakeLines().size(), 1u);
  Frame({});
  Frame({});
  EXPECT_EQ(scene_->SetsOf(a_), "tite");
}

// "nobody" has no element when its command is built, and B loses its element after its targets are
// fixed. Neither may write anything, but both have to run out so that the frame rate request ends.
TEST_F(ElementAnimationsTest, VanishedElementsRunAndApplyNothing) {
  proto::ElementAnimation unknown = ColorCommand("nobody", 0.25, 0x000000ffu);
  *unknown.mutable_scale_animation() = ScaleCommand("nobody", 0.25, 2, 2).scale_animation();
  Run(unknown);
  proto::ElementAnimation removed = ColorCommand("B", 0.25, 0x000000ffu);
  *removed.mutable_scale_animation() = ScaleCommand("B", 0.25, 2, 2).scale_animation();
  Run(removed);
  scene_->Remove(b_);
  for (int i = 0; i < 4; ++i) Frame({});
  EXPECT_TRUE(scene_->sets.empty());
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
  // The scene itself gone: the animations run out quietly.
  Run(ColorCommand("A", 0.25, 0x000000ffu));
  // The animations hold the scene weakly, so this really destroys it while one is queued.
  scene_.reset();
  // Frame reads scene_ to collect the sets, so these frames have to be stepped by hand.
  for (int i = 0; i < 4; ++i) {
    frames_->FrameStart(time_ += 0.25);
    animations_->Update();
    frames_->FrameEnd(camera_);
  }
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
}

}  // namespace
}  // namespace quillora
