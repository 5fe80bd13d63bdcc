/*
 * Drives the tool with synthetic touches on a one-colour background and checks the filter stored
 * in the image, the tool's state and the pixels it draws. Touches go through the dispatcher, while
 * the tests call Update and DrawBeforeScene themselves. A swipe therefore stays in Applying or
 * Reverting until Settle has run enough frames, and checks made before Settle see the wipe in
 * flight. The worked fractions below take a view 64 pixels wide.
 */
#include "engine/realtime/filter_chooser/filter_chooser_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/realtime/testing/tool_world_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::ColorNear;

class FilterChooserToolTest : public testing::ToolWorldTest {
 protected:
  // The tool is built after the base set-up and dropped before the base tear-down, so it lives
  // within the fixture's own lifetime.
  void SetUp() override {
    ToolWorldTest::SetUp();
    tool_ = std::make_unique<FilterChooserTool>(dispatch_, resources_, animations_);
  }
  void TearDown() override {
    tool_.reset();
    ToolWorldTest::TearDown();
  }
  // A background image over the whole view: one red texel.
  void SetBackground(uint32_t filter) {
    // A single texel gives the same colour everywhere, so the pixel checks depend only on where
    // the strip lies.
    resources_->background_state->SetImage(*resources_->texture_manager, TextureInfo("bg"),
                                           rect::FromCorners({0, 0}, {kSize, kSize}));
    TextureParams nearest;
    nearest.min_mapping = nearest.mag_mapping = 0;
    resources_->texture_manager->AddImage(
        "bg", testing::VectorClientBitmap::Rgba(1, 1, {0xff0000ffu}), nearest);
    // Image() returns null until SetImage has run, so the filter has to be set after it.
    Image()->SetFilter(filter);
  }
  BackgroundImage* Image() {
    BackgroundImage* image = nullptr;
    resources_->background_state->GetImage(&image);
    return image;
  }
  // Swipes along y = 32 through the given x positions, lifting at the last.
  void Swipe(std::initializer_list<float> xs) {
    bool first = true;
    float last = 0;
    for (float x : xs) {
      if (first) {
        Down(1, {x, 32});
      } else {
        Move(1, {x, 32});
      }
      first = false;
      last = x;
    }
    // The up repeats the last position, so the moves alone decide the direction.
    Up(1, {last, 32});
  }
  // Frames until the wipe's animation has run out, updating the tool.
  void Settle() {
    for (int i = 0; i < 6; ++i) {
      Frame();
      // Update comes after Frame so that it sees the animation's new state; it is Update, not the
      // animation, that applies or drops the filter.
      tool_->Update(camera_, time_);
    }
  }

  std::unique_ptr<FilterChooserTool> tool_;
};

TEST_F(FilterChooserToolTest, ASwipeAppliesTheNeighbouringFilter) {
  struct Row {
    const char* name;
    std::initializer_list<float> xs;
    uint32_t applied;
  };
  // Starting from 6, the next filter is 0 and the previous one 5, so the first row also covers the
  // wrap at the end of the list.
  const Row rows[] = {
      {"right", {32, 38, 44, 50}, 0},
      {"left", {32, 26, 20, 14}, 5},
      {"right, then back a little", {32, 38, 50, 46}, 6},
      {"left, then back a little", {32, 26, 14, 18}, 6},
      {"less than 5 pixels", {32, 35, 36}, 6},
      // One step after swipes that ended further on still counts as forward.
      {"exactly 5 pixels, one step", {32, 37}, 0},
  };
  // The tool is shared by all rows. The fourth row ends at (18 - 64) / (0 - 64) = 0.719 and the
  // last reaches only 37 / 64 = 0.578, which would count as backward if last_fraction_ were not
  // zeroed when a swipe starts.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetBackground(6);
    Swipe(row.xs);
    Settle();
    EXPECT_EQ(Image()->GetFilter(), row.applied);
    EXPECT_EQ(tool_->state(), FilterSwipeState::Idle);
    EXPECT_EQ(tool_->progress(), 0.0f);
  }
}

TEST_F(FilterChooserToolTest, TheWipeRunsOutOverAFewFrames) {
  SetBackground(0);
  Swipe({32, 40, 48});
  EXPECT_EQ(tool_->state(), FilterSwipeState::Applying);
  EXPECT_EQ(tool_->new_filter(), 1u);
  // The animation starts at its first frame and moves from the next.
  for (int i = 0; i < 2; ++i) {
    Frame();
    tool_->Update(camera_, time_);
  }
  // Still running: the filter is not applied yet.
  EXPECT_EQ(Image()->GetFilter(), 0u);
  EXPECT_GT(tool_->progress(), 0.0f);
  EXPECT_LT(tool_->progress(), 1.0f);
  Settle();
  EXPECT_EQ(Image()->GetFilter(), 1u);
}

TEST_F(FilterChooserToolTest, ThePreviewShowsTheNewFilterBehindTheFinger) {
  SetBackground(0);
  const glm::vec4 gray(0.216f, 0.216f, 0.216f, 1.0f);  // red through black and white
  const glm::vec4 nothing(0.0f);
  // Right: the strip grows from the left edge to the finger.
  Down(1, {0, 32});
  Move(1, {8, 32});
  // 32 / 64 puts the strip's right edge at x = 32, so 30 lies inside and 34 outside. The check at
  // another height shows that the strip is not limited to the finger's row.
  Move(1, {32, 32});
  Settle();
  EXPECT_EQ(tool_->state(), FilterSwipeState::Dragging);
  Clear();
  tool_->DrawBeforeScene(camera_, time_);
  EXPECT_THAT(Pixel(4, 32), ColorNear(gray, 0.02f));
  EXPECT_THAT(Pixel(30, 10), ColorNear(gray, 0.02f));
  EXPECT_THAT(Pixel(34, 32), ColorNear(nothing, 0.0f));
  // Past the far edge the strip stops at full width.
  Move(1, {100, 32});
  Settle();
  EXPECT_GT(tool_->progress(), 1.0f);
  Clear();
  tool_->DrawBeforeScene(camera_, time_);
  EXPECT_THAT(Pixel(63, 32), ColorNear(gray, 0.02f));
  // The cancel brings the tool back to Idle; without it the next down would catch this wipe and
  // keep its rightward edges.
  Send(1, input::TUp | input::Cancel, {100, 32});
  // Left: from the right edge.
  Down(1, {60, 32});
  Move(1, {50, 32});
  // Progress is (40 - 64) / (0 - 64) = 0.375, so the strip covers x = 40 to 64: 42 is drawn and 38
  // is not.
  Move(1, {40, 32});
  Settle();
  Clear();
  tool_->DrawBeforeScene(camera_, time_);
  EXPECT_EQ(tool_->new_filter(), 6u);
  EXPECT_GT(Pixel(42, 32).a, 0.9f);
  EXPECT_GT(Pixel(62, 10).a, 0.9f);
  EXPECT_THAT(Pixel(38, 32), ColorNear(nothing, 0.0f));
}

TEST_F(FilterChooserToolTest, CancelDropsTheSwipeAndDisablingAppliesIt) {
  SetBackground(3);
  Down(1, {32, 32});
  Move(1, {48, 32});
  EXPECT_EQ(dispatch_->active_stream_count(), 1u);
  Send(1, input::TUp | input::Cancel, {48, 32});
  Settle();
  EXPECT_EQ(Image()->GetFilter(), 3u);
  EXPECT_EQ(tool_->state(), FilterSwipeState::Idle);

  Down(1, {32, 32});
  Move(1, {48, 32});
  // The finger is still down and no frame has run, so the filter checked next can only come from
  // Enable itself.
  tool_->Enable(false);
  EXPECT_EQ(Image()->GetFilter(), 4u);
  EXPECT_EQ(tool_->state(), FilterSwipeState::Idle);
  EXPECT_TRUE(tool_->RefusesInput());
}

TEST_F(FilterChooserToolTest, ANewTouchCatchesTheRunningWipe) {
  SetBackground(0);
  Swipe({32, 40, 48});
  EXPECT_EQ(tool_->state(), FilterSwipeState::Applying);
  // Caught before the wipe ends and pulled back: nothing is applied.
  Down(1, {48, 32});
  EXPECT_EQ(tool_->state(), FilterSwipeState::Dragging);
  // The fraction drops from 48 / 64 = 0.75 to 40 / 64 = 0.625, which turns the direction to
  // backward before the up.
  Move(1, {40, 32});
  Up(1, {40, 32});
  EXPECT_EQ(tool_->state(), FilterSwipeState::Reverting);
  Settle();
  EXPECT_EQ(Image()->GetFilter(), 0u);
}

TEST_F(FilterChooserToolTest, WithoutABackgroundImageNothingIsApplied) {
  testing::ReportCapture capture;
  Swipe({32, 40, 48});
  Settle();
  std::vector<std::string> lines = capture.TakeTexts();
  // One message comes from the move that starts the swipe and one from Apply after the wipe; the
  // move to 48 adds none.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "No bg to apply filter to"), 2);
  EXPECT_EQ(tool_->state(), FilterSwipeState::Idle);
  Clear();
  tool_->DrawBeforeScene(camera_, time_);
  EXPECT_THAT(Pixel(10, 10), ColorNear(glm::vec4(0.0f), 0.0f));
}

TEST_F(FilterChooserToolTest, AnUnloadedTextureIsReportedAndNotDrawn) {
  testing::ReportCapture capture;
  resources_->background_state->SetImage(*resources_->texture_manager, TextureInfo("missing"),
                                         rect::FromCorners({0, 0}, {kSize, kSize}));
  Down(1, {32, 32});
  Move(1, {48, 32});
  Clear();
  tool_->DrawBeforeScene(camera_, time_);
  // The whole list is compared: the swipe needs only the image, so the single draw is the one
  // place that reports.
  EXPECT_EQ(capture.TakeTexts(), std::vector<std::string>{"Texture unavailable"});
  EXPECT_THAT(Pixel(10, 10), ColorNear(glm::vec4(0.0f), 0.0f));
}

}  // namespace
}  // namespace quillora
