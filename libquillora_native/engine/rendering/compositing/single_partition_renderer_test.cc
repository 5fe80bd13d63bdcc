/*
 * Checks stepwise drawing by state and by pixel, with a clock that moves only when a test moves
 * it. A budget spent from the start limits each update to its minimum, and a budget of one second
 * lets an update finish, so the number of updates a list needs is exact. The lists are made of
 * one-pixel elements, which cost close to the minimum each.
 */
#include "engine/rendering/compositing/single_partition_renderer.h"

#include <gtest/gtest.h>

#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/compositing/testing/scene_render_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::ColorNear;

TEST(ElementDrawCostTest, TinyToLarge) {
  EXPECT_NEAR(ElementDrawCost(1e-7f), 0.25f, 1e-6f);
  EXPECT_FLOAT_EQ(ElementDrawCost(0.2f), 0.625f);
  EXPECT_EQ(ElementDrawCost(0.4f), 1.0f);
  EXPECT_EQ(ElementDrawCost(1.0f), 1.0f);
  EXPECT_EQ(RestartFactor(1.0f), 0.0f);
  EXPECT_EQ(RestartFactor(0.8f), 0.0f);
  EXPECT_FLOAT_EQ(RestartFactor(0.45f), 0.5f);
  EXPECT_EQ(RestartFactor(0.1f), 1.0f);
}

class PartitionTest : public testing::SceneRenderTest {
 protected:
  void SetUp() override {
    SceneRenderTest::SetUp();
    renderer_ = std::make_unique<SinglePartitionRenderer>(clock_, resources_);
    renderer_->Resize({kSize, kSize});
  }
  void TearDown() override {
    // The renderer goes first, before the base fixture takes down what it was built from.
    renderer_.reset();
    SceneRenderTest::TearDown();
  }
  // A budget already spent: each step draws only its minimum.
  Timer Spent() { return Timer(clock_, -1.0); }
  // Tiny quads, one pixel each along the bottom rows.
  PartitionData Tiny(int count, const std::string& prefix = "t") {
    // Any id but 0 will do, since Update draws nothing for 0. Element i covers the pixel in column
    // i % kSize of row i / kSize, and the prefix keeps the names of a second list apart from the
    // first.
    PartitionData data{7, {}};
    for (int i = 0; i < count; ++i) {
      const float x = float(i % kSize), y = float(i / kSize);
      data.ids.push_back(Quad(prefix + std::to_string(i), rect::FromCorners({x, y}, {x + 1, y + 1}),
                              {0, 1, 0, 1}));
    }
    return data;
  }

  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>();
  std::unique_ptr<SinglePartitionRenderer> renderer_;
};

TEST_F(PartitionTest, StatesAndTheFirstResult) {
  renderer_->SetData(Tiny(20));
  EXPECT_EQ(renderer_->GetState(), 0);
  BindScreen();
  EXPECT_FALSE(renderer_->DrawPartition(camera_, *graph_, BlitFilter{0}));
  // 0.25 per tiny element: a step stops past a cost of 2, after 9.
  EXPECT_EQ(renderer_->Update(Spent(), camera_, *graph_, 0), 0);
  EXPECT_EQ(renderer_->Update(Spent(), camera_, *graph_, 0), 0);
  // Nine and nine make 18 of 20, so the third step passes the last two and completes the result.
  EXPECT_EQ(renderer_->Update(Spent(), camera_, *graph_, 0), 2);
  BindScreen();
  Clear();
  EXPECT_TRUE(renderer_->DrawPartition(camera_, *graph_, BlitFilter{0}));
  EXPECT_THAT(Pixel(19, 0), ColorNear(glm::vec4(0, 1, 0, 1), 0.0f));
  EXPECT_THAT(Pixel(20, 0), ColorNear(glm::vec4(0), 0.0f));
  renderer_->Invalidate();
  EXPECT_EQ(renderer_->GetState(), 1);
  // Still shown while out of date.
  BindScreen();
  EXPECT_TRUE(renderer_->DrawPartition(camera_, *graph_, BlitFilter{0}));
  EXPECT_EQ(renderer_->Update(Timer(clock_, 1.0), camera_, *graph_, 0), 2);
}

TEST_F(PartitionTest, AllDrawnInOneStepWithTheCameraUnchangedOrChanged) {
  renderer_->SetData(Tiny(4));
  // Four elements cost about 4 * 0.25 = 1, which does not pass 2, so even a spent budget finishes
  // them.
  EXPECT_EQ(renderer_->Update(Spent(), camera_, *graph_, 0), 2);
  // A pass begun with one camera and finished after the view moved: the
  // result is out of date and a restart is pending.
  renderer_->SetData(Tiny(12, "u"));
  EXPECT_EQ(renderer_->Update(Spent(), camera_, *graph_, 0), 0);
  clock_->now += 10;  // long in progress: the pass goes on with its camera
  Camera moved;
  moved.SetScreenDim({kSize, kSize});
  moved.SetWorldWindow(rect::FromCorners({4, 0}, {kSize + 4, kSize}));
  // The clock stood still during the first pass, so the usual draw time is 0 and no elapsed time
  // is under the limit for a restart. The last three of 12 are drawn with the old camera, which
  // leaves the result out of date.
  EXPECT_EQ(renderer_->Update(Spent(), moved, *graph_, 0), 1);
  EXPECT_EQ(renderer_->Update(Timer(clock_, 1.0), moved, *graph_, 0), 2);
}

TEST_F(PartitionTest, FramerateLockWhileIncomplete) {
  renderer_->EnableFramerateLocks(frames_);
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);  // no partition yet
  // SetData takes the lock at once, without waiting for an update.
  renderer_->SetData(Tiny(20));
  EXPECT_TRUE(renderer_->holds_lock());
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
  renderer_->Update(Spent(), camera_, *graph_, 0);
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
  renderer_->Update(Timer(clock_, 1.0), camera_, *graph_, 0);
  EXPECT_EQ(renderer_->GetState(), 2);
  EXPECT_FALSE(renderer_->holds_lock());
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
  renderer_->Invalidate();
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
  renderer_->DisableFramerateLocks();
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
  testing::ReportCapture capture;
  renderer_->EnableFramerateLocks(nullptr);
  EXPECT_EQ(capture.TakeReports(), 1);
}

}  // namespace
}  // namespace quillora
