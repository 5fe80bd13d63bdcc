/*
 * Drives the renderer through scene changes and hand-timed steps, then checks both its bookkeeping
 * and the pixels on screen. Most tests add quads, let Settle run frames until the back has caught
 * up, change the scene, and look at back_started to see whether the pass went on or has to
 * restart. A Timer made with 1.0 leaves a step time to draw, while one made with -1.0 is already
 * out of time, so the step draws only its minimum. Draw can be called apart from Update, which
 * separates what the front already holds from what is still waiting in new_elements.
 */
#include "engine/rendering/compositing/triple_buffered_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/rendering/compositing/single_partition_renderer.h"
#include "engine/rendering/compositing/testing/triple_buffered_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::ColorNear;
using testing::ReportCapture;

// kNothing is transparent black, the value read where nothing was drawn after Clear.
const glm::vec4 kRed(1, 0, 0, 1), kBlue(0, 0, 1, 1), kNothing(0);

class TripleBufferedTest : public testing::TripleBufferedRenderTest {
 protected:
  // Frames until the back buffer is resolved and holds everything.
  void Settle() {
    // The conditions are needed together: an element added on top leaves the pass started but
    // waits in new_elements, and a pass cut short leaves the cursor below the size of the list.
    // The cap of 100 frames ends the loop even when the pass never completes.
    for (int i = 0; i < 100 && !(renderer_->front_valid() && renderer_->back_started() &&
                                 renderer_->new_elements().empty() &&
                                 renderer_->cursor() == renderer_->back_list().size());
         ++i) {
      Frame();
    }
    // A fatal assertion in a helper returns from the helper alone, so the calling test still runs
    // on after a failure here.
    ASSERT_TRUE(renderer_->front_valid());
  }
  // Unit squares are laid out row by row: i = kSize - 1 ends the first row and i = kSize starts
  // the second, so different indexes never overlap. The index is also part of the name, which
  // keeps the names distinct.
  ElementId Tiny(int i, ElementId below = kInvalidElementId) {
    const float x = float(i % kSize), y = float(i / kSize);
    return Quad("t" + std::to_string(i), rect::FromCorners({x, y}, {x + 1, y + 1}), kBlue, below);
  }

  // So small that it costs the minimum, 0.25.
  ElementId Speck(int i) {
    const float x = float(i % kSize), y = float(i / kSize);
    // The area is 0.001 x 0.001 = 1e-6 square units. Spread over a view many units wide, that
    // falls below the smallest screen fraction counted, 1e-7, so the place of the speck does not
    // change its cost.
    return Quad("s" + std::to_string(i), rect::FromCorners({x, y}, {x + 0.001f, y + 0.001f}),
                kBlue);
  }

  // One sample of stream 5 with `flags`.
  void Touch(uint32_t flags) {
    input::InputData d;
    d.type = 2;
    d.id = 5;
    d.flags = flags;
    d.screenPos = d.worldPos = {10, 20};
    d.cmPos = {0.1f, 0.2f};
    // Time moves on with each sample, 1.01 and then 1.02, so no two samples of the stream carry
    // the same time.
    d.time = touch_time_ += 0.01;
    input_->Dispatch(camera_, d);
  }

  double touch_time_ = 1;
};

// An addition above everything in the back does not restart the pass: c waits in new_elements, is
// drawn over the front by Draw, and is appended by the next Update. c covers 8 to 24 on both axes,
// so (12, 12) lies in both a and c and shows which one is on top, while (2, 2) lies in a alone.
TEST_F(TripleBufferedTest, StrokeOnTopShowsNextFrameAndJoinsTheBackWithTheNextZ) {
  const ElementId a = Quad("a", rect::FromCorners({0, 0}, {16, 16}), kRed);
  const ElementId b = Quad("b", rect::FromCorners({16, 0}, {32, 16}), kRed);
  Settle();
  EXPECT_EQ(renderer_->back_list(), (std::vector<ElementId>{a, b}));
  const ElementId c = Quad("c", rect::FromCorners({8, 8}, {24, 24}), kBlue);
  EXPECT_TRUE(renderer_->back_started());  // no restart
  EXPECT_EQ(renderer_->new_elements().count(c), 1u);
  BindScreen();
  Clear();
  renderer_->Draw(camera_, 0);
  EXPECT_THAT(Pixel(2, 2), ColorNear(kRed, 0.0f));      // the front
  EXPECT_THAT(Pixel(12, 12), ColorNear(kBlue, 0.0f));   // the new stroke on top
  EXPECT_THAT(Pixel(40, 40), ColorNear(kNothing, 0.0f));
  renderer_->Update(Timer(clock_, 1.0), camera_, 0);
  // A restarted pass would have drawn all three elements here.
  EXPECT_EQ(renderer_->last_step_draws(), 1u);  // only the new one was drawn
  EXPECT_TRUE(renderer_->new_elements().empty());
  EXPECT_EQ(renderer_->back_list(), (std::vector<ElementId>{a, b, c}));
  EXPECT_EQ(renderer_->BackZOf(c), renderer_->BackZOf(b) + 1);
  // Now from the front alone.
  BindScreen();
  Clear();
  renderer_->Draw(camera_, 0);
  EXPECT_THAT(Pixel(12, 12), ColorNear(kBlue, 0.0f));
  EXPECT_THAT(Pixel(2, 2), ColorNear(kRed, 0.0f));
}

// The back is painted from the bottom up, so an element that belongs under one already painted
// cannot be added to it, and the pass has to begin again. Both quads cover the same square, so the
// colour at (3, 3) depends on the order alone.
TEST_F(TripleBufferedTest, AdditionBelowTheTopInvalidates) {
  Settle();  // an empty pass
  const ElementId a = Quad("a", rect::FromCorners({0, 0}, {8, 8}), kRed);
  EXPECT_TRUE(renderer_->back_started());  // nothing to invalidate under an empty list
  Settle();
  Quad("b", rect::FromCorners({0, 0}, {8, 8}), kBlue, a);  // below a
  EXPECT_FALSE(renderer_->back_started());
  Settle();
  BindScreen();
  Clear();
  renderer_->Draw(camera_, 0);
  EXPECT_THAT(Pixel(3, 3), ColorNear(kRed, 0.0f));  // a stays on top
}

// b is removed while it still waits in new_elements, so the back holds no pixels of it and
// forgetting the id is enough. a is already painted, and its pixels go only with a fresh pass.
TEST_F(TripleBufferedTest, RemovalInvalidatesOnlyWhatWasComposited) {
  const ElementId a = Quad("a", rect::FromCorners({0, 0}, {8, 8}), kRed);
  Settle();
  const ElementId b = Quad("b", rect::FromCorners({8, 0}, {16, 8}), kRed);
  graph_->RemoveElements(std::vector<ElementId>{b}, SourceDetails::FromEngine());
  EXPECT_TRUE(renderer_->back_started());
  EXPECT_TRUE(renderer_->new_elements().empty());
  graph_->RemoveElements(std::vector<ElementId>{a}, SourceDetails::FromEngine());
  EXPECT_FALSE(renderer_->back_started());
  Settle();
  BindScreen();
  Clear();
  renderer_->Draw(camera_, 0);
  EXPECT_THAT(Pixel(3, 3), ColorNear(kNothing, 0.0f));
}

// The element stays in the graph throughout and only its visibility changes: 1 hides it from the
// renderer and 4 shows it again. Hiding restarts the pass because a was painted; showing does not,
// because the settled back is empty by then and nothing lies above a.
TEST_F(TripleBufferedTest, HideAndShowActAsRemovalAndAddition) {
  const ElementId a = Quad("a", rect::FromCorners({0, 0}, {8, 8}), kRed);
  Settle();
  graph_->SetElementVisibility(std::vector<ElementId>{a}, 1);
  EXPECT_FALSE(renderer_->back_started());
  Settle();
  EXPECT_TRUE(renderer_->back_list().empty());
  graph_->SetElementVisibility(std::vector<ElementId>{a}, 4);
  EXPECT_EQ(renderer_->new_elements().count(a), 1u);
  EXPECT_TRUE(renderer_->back_started());
  Settle();
  EXPECT_EQ(renderer_->back_list(), std::vector<ElementId>{a});
}

// What counts is the element's place relative to the cursor. With the cursor at 16, ids[25] is
// still to be painted and will get its new colour when the pass reaches it, while ids[3] is in the
// image with the old colour.
TEST_F(TripleBufferedTest, ColourChangeRestartsOnlyWhatIsAlreadyDrawn) {
  std::vector<ElementId> ids;
  for (int i = 0; i < 30; ++i) ids.push_back(Speck(i));
  Settle();
  renderer_->Invalidate();
  renderer_->Update(Timer(clock_, -1.0), camera_, 0);  // the restart draws 16
  // Each speck costs slightly more than 0.25, so the sixteenth takes the sum past 4 and ends the
  // step. The checks below need this half-finished pass.
  ASSERT_EQ(renderer_->cursor(), 16u);
  graph_->SetColor(ids[25], kRed, SourceDetails::FromEngine());  // not drawn yet
  EXPECT_TRUE(renderer_->back_started());
  graph_->SetColor(ids[3], kRed, SourceDetails::FromEngine());  // drawn already
  EXPECT_FALSE(renderer_->back_started());
}

// A step out of time still draws past a cost of 4. The smallest element
// costs a little over 0.25 (its screen fraction is at least 1e-7), so 16
// tiny ones pass it.
TEST_F(TripleBufferedTest, TinyElementsPerStepWhenOutOfTime) {
  for (int i = 0; i < 40; ++i) Speck(i);
  EXPECT_GT(ElementDrawCost(ElementScreenFraction(*graph_, camera_, ElementId(5))), 0.25f);
  EXPECT_LT(ElementDrawCost(ElementScreenFraction(*graph_, camera_, ElementId(5))), 0.2501f);
  // 40 specks take three such steps: the cursor reaches 16, then 32, and the last 8 complete the
  // pass. The front becomes valid only then, so a partial image is never taken for a finished one.
  renderer_->Update(Timer(clock_, -1.0), camera_, 0);
  EXPECT_EQ(renderer_->last_step_draws(), 16u);
  renderer_->Update(Timer(clock_, -1.0), camera_, 0);
  EXPECT_EQ(renderer_->cursor(), 32u);
  EXPECT_FALSE(renderer_->front_valid());
  renderer_->Update(Timer(clock_, -1.0), camera_, 0);
  EXPECT_TRUE(renderer_->front_valid());
}

// The counts lie on either side of kSetDifferenceThreshold, 40. Both must give the same result:
// the new elements follow the base in the order they were added, with z values that rise by one,
// although new_elements is an unordered set.
TEST_F(TripleBufferedTest, ThirtyNineAndFortyNewElementsTransferAlike) {
  for (const int count : {39, 40}) {
    renderer_ = std::make_unique<TripleBufferedRenderer>(Deps());
    renderer_->Resize({kSize, kSize});
    const ElementId base = Quad("base" + std::to_string(count), rect::FromCorners({0, 60}, {4, 64}), kRed);
    Settle();
    std::vector<ElementId> added;
    // The offset gives the rounds separate names, t3900 to t3938 and t4000 to t4039.
    for (int i = 0; i < count; ++i) added.push_back(Tiny(count * 100 + i));
    EXPECT_EQ(renderer_->new_elements().size(), size_t(count));
    renderer_->Update(Timer(clock_, 1.0), camera_, 0);
    std::vector<ElementId> want = {base};
    want.insert(want.end(), added.begin(), added.end());
    EXPECT_EQ(renderer_->back_list(), want) << count;
    for (size_t i = 1; i < want.size(); ++i) {
      EXPECT_EQ(renderer_->BackZOf(want[i]), renderer_->BackZOf(want[i - 1]) + 1) << count;
    }
    // The next round expects its own base at the bottom of the back list, so nothing of this round
    // may stay in the graph.
    graph_->RemoveAllElements(SourceDetails::FromEngine());
  }
}

// An element hidden and shown again before the back restarts is both new and,
// after the restart, in the back list: the transfer leaves it there once, so
// a half-transparent stroke is not drawn twice.
TEST_F(TripleBufferedTest, NewElementAlreadyInTheRestartedBackIsNotTransferredAgain) {
  const glm::vec4 half(0, 0, 0.5f, 0.5f);
  const ElementId under = Quad("under", rect::FromCorners({20, 20}, {28, 28}), kRed);
  const ElementId a = Quad("a", rect::FromCorners({0, 0}, {8, 8}), half);
  Settle();
  graph_->SetElementVisibility(std::vector<ElementId>{a}, 0);
  EXPECT_FALSE(renderer_->back_started());
  graph_->SetElementVisibility(std::vector<ElementId>{a}, 4);
  ASSERT_EQ(renderer_->new_elements().count(a), 1u);
  Frame();
  EXPECT_TRUE(renderer_->new_elements().empty());
  EXPECT_EQ(renderer_->back_list(), (std::vector<ElementId>{under, a}));
  EXPECT_EQ(renderer_->BackZOf(a), renderer_->BackZOf(under) + 1);
  BindScreen();
  Clear();
  renderer_->Draw(camera_, 0);
  // Drawn twice, the colour would blend over itself to 0.5 + 0.5 x 0.5 = 0.75 in blue and alpha,
  // far outside the tolerance of 0.01.
  EXPECT_THAT(Pixel(3, 3), ColorNear(half, 0.01f));
  EXPECT_THAT(Pixel(24, 24), ColorNear(kRed, 0.0f));
}

// The screen keeps a complete image while the back catches up: with a finger
// down and too little time, the back advances only every fifth frame.
TEST_F(TripleBufferedTest, StepsEveryFifthFrameWhileTouchedAndShortOfTime) {
  // A tile costs at least 0.25 and a step out of time ends once it passes 4, so a step draws at
  // most 16 and the pass needs at least 13 steps. The two steps made while touched therefore
  // cannot finish it, and there is work left to see after the finger lifts.
  for (int i = 0; i < 200; ++i) Tiny(i);
  Settle();
  renderer_->Invalidate();
  Touch(input::TDown | input::InContact);
  ASSERT_EQ(input_->active_stream_count(), 1u);
  std::vector<uint32_t> stepped;
  for (int i = 0; i < 10; ++i) {
    Frame(-1.0);
    const uint32_t count = frames_->GetFrameCount();
    if (renderer_->last_step_draws() > 0) stepped.push_back(count);
    // Every frame shows the complete old image.
    EXPECT_THAT(Pixel(5, 0), ColorNear(kBlue, 0.0f)) << i;
  }
  for (const uint32_t c : stepped) EXPECT_EQ(c % 5, 0u) << c;
  // Ten frames in a row contain exactly two counts divisible by 5, wherever the counter starts.
  EXPECT_EQ(stepped.size(), 2u);
  // Lifted: every frame steps.
  Touch(input::TUp);
  ASSERT_EQ(input_->active_stream_count(), 0u);
  Frame(-1.0);
  EXPECT_GT(renderer_->last_step_draws(), 0u);
}

// SyncPoint tries to finish the pass in one call but stops at two seconds, leaving the cursor
// where it got to. The pass is not thrown away: Update goes on from that cursor, and a second
// SyncPoint completes it without a warning.
TEST_F(TripleBufferedTest, SyncPointGivesUpAfterTwoSeconds) {
  for (int i = 0; i < 300; ++i) Tiny(i);
  ReportCapture capture;
  // The test clock now moves by itself in steps of 0.05, so two seconds are 40 ticks and no real
  // waiting is needed.
  clock_->tick = 0.05;
  renderer_->SyncPoint(camera_, 0);
  EXPECT_LT(renderer_->cursor(), 300u);
  auto lines = capture.TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].priority, ReportCapture::kWarning);
  EXPECT_EQ(lines[0].text, "giving up on tbr sync point after 2.00 seconds");
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
  // Later steps continue the pass.
  clock_->tick = 0;
  const size_t reached = renderer_->cursor();
  renderer_->Update(Timer(clock_, 1.0), camera_, 0);
  EXPECT_GT(renderer_->cursor(), reached);
  EXPECT_TRUE(renderer_->back_started());
  renderer_->SyncPoint(camera_, 0);
  EXPECT_TRUE(capture.TakeLines().empty());
  EXPECT_EQ(renderer_->render_lock_reason(), "");
  // Only the poke asks for a frame, until the next one starts.
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
  PassFrame(camera_);
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
}

// The lock's reason names the event that left the back behind, and the lock is dropped once the
// pass is complete. Each event is therefore followed by Settle before the next one is tried.
TEST_F(TripleBufferedTest, FramerateLocks) {
  EXPECT_EQ(renderer_->render_lock_reason(), "TBR resize");
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
  Settle();
  EXPECT_EQ(renderer_->render_lock_reason(), "");
  PassFrame(camera_);
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);  // an idle scene asks for no frames
  const ElementId a = Quad("a", rect::FromCorners({0, 0}, {8, 8}), kRed);
  EXPECT_EQ(renderer_->render_lock_reason(), "TBR onElementAdded");
  Settle();
  EXPECT_EQ(renderer_->render_lock_reason(), "");
  renderer_->Invalidate();
  EXPECT_EQ(renderer_->render_lock_reason(), "TBR invalidate");
  // a has to be painted again before it is removed, since only the removal of a composited element
  // restarts the pass.
  Settle();
  graph_->RemoveElements(std::vector<ElementId>{a}, SourceDetails::FromEngine());
  EXPECT_EQ(renderer_->render_lock_reason(), "TBR onElementRemoved");
  Settle();
  EXPECT_EQ(renderer_->render_lock_reason(), "");
  // A moving view blurs the front while the cameras of two frames differ.
  Camera moved;
  moved.SetScreenDim({kSize, kSize});
  moved.SetWorldWindow(rect::FromCorners({4, 0}, {kSize + 4, kSize}));
  BindScreen();
  renderer_->Draw(moved, 0);
  EXPECT_TRUE(renderer_->holds_blur_lock());
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
  renderer_->Draw(camera_, 0);
  EXPECT_FALSE(renderer_->holds_blur_lock());
  // A step drawn with a predicted camera keeps asking for frames.
  Camera far;
  far.SetScreenDim({kSize, kSize});
  far.SetWorldWindow(rect::FromCorners({40, 0}, {kSize + 40, kSize}));
  // This makes far the camera of the last frame, so the following Update sees a jump of 40 units
  // and little overlap. The step is then drawn with a widened view that differs from camera_, and
  // another pass is needed for a sharp image.
  PassFrame(far);
  renderer_->Update(Timer(clock_, -1.0), camera_, 0);
  EXPECT_EQ(renderer_->render_lock_reason(), "TBR update draw with different camera");
}

// Before any frame has passed there is no earlier camera to compare with, so the step must cope
// with a null last camera and draw with the one given. The image then matches the view, and no
// lock remains.
TEST_F(TripleBufferedTest, ShortOfTimeOnTheFirstFrameUsesTheCurrentCamera) {
  Quad("a", rect::FromCorners({0, 0}, {8, 8}), kRed);
  ASSERT_EQ(frames_->GetLastFrameCamera(), nullptr);
  renderer_->Update(Timer(clock_, -1.0), camera_, 0);
  EXPECT_TRUE(renderer_->front_valid());
  EXPECT_EQ(renderer_->render_lock_reason(), "");
}

// After Resize the front exists but holds no finished pass. Draw must neither report that nor show
// part of the scene.
TEST_F(TripleBufferedTest, DrawBeforeTheFirstPassIsQuietAndTheFirstPassShowsAll) {
  ReportCapture capture;
  Quad("a", rect::FromCorners({10, 10}, {18, 18}), kRed);
  BindScreen();
  Clear();
  renderer_->Draw(camera_, 0);
  EXPECT_TRUE(capture.TakeLines().empty());
  EXPECT_THAT(Pixel(12, 12), ColorNear(kNothing, 0.0f));
  Frame();
  EXPECT_THAT(Pixel(12, 12), ColorNear(kRed, 0.0f));
  EXPECT_TRUE(capture.TakeLines().empty());
}

// Unlike the case above, this renderer has had no Resize, so the front has no render target and
// the attempt to blit it is reported.
TEST_F(TripleBufferedTest, DrawBeforeTheFirstResizeShowsNewElementsOnly) {
  ReportCapture capture;
  renderer_ = std::make_unique<TripleBufferedRenderer>(Deps());
  Quad("a", rect::FromCorners({10, 10}, {18, 18}), kRed);
  // No back query yet: the empty rect lets nothing in.
  EXPECT_TRUE(renderer_->new_elements().empty());
  BindScreen();
  renderer_->Draw(camera_, 0);
  const auto lines = capture.TakeLines();
  // Fatal on purpose: lines[0] must not be read from an empty vector.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].text, "Tried to Blit invalid rendertarget");
}

}  // namespace
}  // namespace quillora
