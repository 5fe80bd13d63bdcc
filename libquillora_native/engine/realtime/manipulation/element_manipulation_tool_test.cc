/*
 * Drives the manipulation tool with simulated touches and checks what reaches the scene graph, the
 * callbacks and the screen. The fixture joins a real tool to its real renderer, records cancel and
 * tap calls in order, and remembers each added element's first transform so that a test can ask
 * how far it has moved. Scene graph changes are read with elements_->Take(), so an empty result
 * after an earlier Take means that nothing was written since. The precision limits of
 * ManipulationMatrix are tested without the fixture.
 */
#include "engine/realtime/manipulation/element_manipulation_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/realtime/manipulation/element_manipulation_tool_renderer.h"
#include "engine/realtime/testing/tool_world_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace tools {
namespace {

using ::testing::ElementsAre;
using quillora::testing::ColorNear;

constexpr float kPi = 3.14159265f;

// Compares column by column, as glm stores matrices. The comparison is negated rather than written
// with a greater-than so that a NaN entry fails the match instead of slipping through.
MATCHER_P2(MatrixNear, expected, tolerance, "") {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!(std::abs(arg[c][r] - expected[c][r]) <= tolerance)) return false;
    }
  }
  return true;
}

// The callbacks write into calls_, and one vector for both lets a test check their order as well
// as their number.
class ElementManipulationToolTest : public quillora::testing::ToolWorldTest {
 protected:
  void SetUp() override {
    ToolWorldTest::SetUp();
    scene_renderer_ = MakeSceneRenderer();
    tool_ = std::make_unique<ElementManipulationTool>(
        dispatch_, graph_, flags_, true, [this] { calls_.push_back("cancel"); },
        [this](const Camera&) { calls_.push_back("tap"); },
        std::make_unique<ElementManipulationToolRenderer>(graph_, frame_state_, scene_renderer_,
                                                          clock_, resources_));
    tool_->Enable(true);
  }
  void TearDown() override {
    // The tool goes first, while the scene graph, dispatch and GL resources of the base fixture
    // still exist.
    tool_.reset();
    scene_renderer_.reset();
    ToolWorldTest::TearDown();
  }
  // The element's transform since it was added, in world units.
  glm::mat4 MoveOf(ElementId id) {
    // A world transform M is applied on the left, giving M * initial, so multiplying by the
    // inverse of the initial transform on the right leaves M alone. Elements must have been added
    // through Add, or at() throws.
    return graph_->GetElementMetadata(id).transform * glm::inverse(initial_.at(id));
  }
  ElementId Add(const std::string& uuid, const rect& r) {
    const ElementId id = Quad(uuid, r);
    initial_[id] = graph_->GetElementMetadata(id).transform;
    return id;
  }
  ElementVisibility VisibilityOf(ElementId id) { return graph_->VisibilityOf(id); }
  // Two fingers at `radius` about `centre`, turned by `angle`.
  void TwoFingers(uint32_t flags, glm::vec2 centre, float radius, float angle) {
    // Finger 1 sits opposite finger 2, so angle 0 puts finger 1 on the left. The fingers are sent
    // one after the other, and between the two samples the pair is briefly neither at the old nor
    // at the new position.
    const glm::vec2 d = radius * glm::vec2(std::cos(angle), std::sin(angle));
    Send(1, flags, centre - d, input::kTouchInputType, 0.05);
    Send(2, flags, centre + d, input::kTouchInputType, 0.05);
  }

  std::shared_ptr<SceneGraphRenderer> scene_renderer_;
  std::unique_ptr<ElementManipulationTool> tool_;
  std::vector<std::string> calls_;
  std::unordered_map<ElementId, glm::mat4> initial_;
};

TEST_F(ElementManipulationToolTest, ADragMovesTheSelectionAndCommitsOnceAtTheLift) {
  const ElementId a = Add("a", rect::FromCorners({10, 10}, {20, 20}));
  const ElementId b = Add("b", rect::FromCorners({30, 30}, {40, 40}));
  const ElementId other = Add("other", rect::FromCorners({50, 50}, {60, 60}));
  tool_->SelectElements(camera_, {a, b});
  EXPECT_EQ(VisibilityOf(a), kDrawnByManipulation);
  EXPECT_EQ(VisibilityOf(b), kDrawnByManipulation);
  EXPECT_EQ(VisibilityOf(other), kVisibleToAll);
  // The final false keeps the finger down, which leaves the move of (10, 5) pending in the tool.
  Drag(1, {15, 15}, {25, 20}, 4, false);
  EXPECT_TRUE(tool_->manipulating());
  EXPECT_THAT(tool_->manipulation(),
              MatrixNear(glm::translate(glm::mat4(1.0f), glm::vec3(10, 5, 0)), 1e-4f));
  // Nothing reaches the scene graph before the lift.
  EXPECT_TRUE(elements_->Take().empty());
  EXPECT_THAT(MoveOf(a), MatrixNear(glm::mat4(1.0f), 1e-5f));
  Up(1, {25, 20});
  // One entry naming both elements shows that the commit is a single change rather than one for
  // each element.
  EXPECT_THAT(elements_->Take(), ElementsAre("mutated a b (origin 1)"));
  const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(10, 5, 0));
  EXPECT_THAT(MoveOf(a), MatrixNear(moved, 1e-4f));
  EXPECT_THAT(MoveOf(b), MatrixNear(moved, 1e-4f));
  // Still selected, ready for the next gesture from where it ended.
  EXPECT_FALSE(tool_->manipulating());
  EXPECT_EQ(tool_->manipulation(), glm::mat4(1.0f));
  EXPECT_EQ(VisibilityOf(a), kDrawnByManipulation);
  // The second drag adds 10 upwards to the committed (10, 5), giving (10, 15). Had the transform
  // not been reset after the first commit, the first move would be applied twice.
  Drag(1, {25, 20}, {25, 30});
  EXPECT_THAT(MoveOf(a),
              MatrixNear(glm::translate(glm::mat4(1.0f), glm::vec3(10, 15, 0)), 1e-4f));
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ElementManipulationToolTest, TwoFingersRotateOnlyWithTheRotationFlag) {
  // Each pass uses its own element, so MoveOf starts from an untouched transform.
  for (bool rotation : {false, true}) {
    SCOPED_TRACE(rotation ? "rotation enabled" : "rotation disabled");
    flags_->SetFlag(settings::Flag::RotationEnabled, rotation);
    const ElementId a = Add(rotation ? "a1" : "a0", rect::FromCorners({10, 22}, {54, 42}));
    tool_->SelectElements(camera_, {a});
    // A quarter turn counter-clockwise about the centre, the fingers 40 apart.
    Send(1, input::TDown | input::InContact, {12, 32});
    Send(2, input::TDown | input::InContact, {52, 32});
    // The angle grows by an eighth of pi to reach a quarter turn. After finger 1 alone has moved,
    // the distance is 2 * 20 * cos(pi / 16), about 39.2, and finger 2 brings it back to 40. The
    // small scale changes have to cancel out over the gesture.
    for (int i = 1; i <= 4; ++i) TwoFingers(input::InContact, {32, 32}, 20, i * kPi / 8);
    Up(1, {32, 12});
    Up(2, {32, 52});
    const glm::mat4 m = MoveOf(a);
    // Read from right to left: the centre (32, 32) goes to the origin, the turn is made there, and
    // the centre goes back. Without rotation the fingers end with the same centre and distance
    // they began with, so the expected result is no change at all.
    const glm::mat4 expected =
        rotation ? glm::translate(glm::mat4(1.0f), glm::vec3(32, 32, 0)) *
                       glm::rotate(glm::mat4(1.0f), kPi / 2, glm::vec3(0, 0, 1)) *
                       glm::translate(glm::mat4(1.0f), glm::vec3(-32, -32, 0))
                 : glm::mat4(1.0f);
    // The tolerance is wider than for a plain drag because the result is a product of many small
    // steps, each rounded.
    EXPECT_THAT(m, MatrixNear(expected, 2e-3f));
    EXPECT_EQ(elements_->Take().size(), 1u);
    tool_->ClearSelection();
  }
}

TEST_F(ElementManipulationToolTest, TwoFingersSpreadingScaleTheSelectionAboutTheirCentre) {
  const ElementId a = Add("a", rect::FromCorners({20, 20}, {44, 44}));
  tool_->SelectElements(camera_, {a});
  // From 32 to 64 pixels apart.
  Send(1, input::TDown | input::InContact, {16, 32});
  Send(2, input::TDown | input::InContact, {48, 32});
  // The radius runs through 20, 24, 28 and 32, so the distance doubles from 32 to 64.
  for (int i = 1; i <= 4; ++i) TwoFingers(input::InContact, {32, 32}, 16 + 4.0f * i, 0);
  Up(1, {0, 32});
  Up(2, {64, 32});
  const rect bounds = graph_->BoundsOf(std::vector<ElementId>{a});
  // The square reaches 12 from its centre at 32; doubled, that is 24, which gives 8 and 56.
  EXPECT_NEAR(bounds.Left(), 8, 1e-3f);
  EXPECT_NEAR(bounds.Bottom(), 8, 1e-3f);
  EXPECT_NEAR(bounds.Right(), 56, 1e-3f);
  EXPECT_NEAR(bounds.Top(), 56, 1e-3f);
}

TEST_F(ElementManipulationToolTest, ATapCallsOnTapBeforeOnCancel) {
  const ElementId a = Add("a", rect::FromCorners({10, 10}, {30, 30}));
  tool_->SelectElements(camera_, {a});
  Down(1, {20, 20});
  Up(1, {20, 20});
  // The order matters to an owner that drops its own selection on cancel, as the pusher tool does:
  // its tap callback still has to find the element.
  EXPECT_THAT(calls_, ElementsAre("tap", "cancel"));
  EXPECT_EQ(VisibilityOf(a), kVisibleToAll);
  EXPECT_TRUE(tool_->elements().empty());
  EXPECT_TRUE(elements_->Take().empty());
}

TEST_F(ElementManipulationToolTest, ATouchAwayFromTheSelectionOrARightButtonCancels) {
  struct Row {
    const char* name;
    glm::vec2 at;
    uint32_t extra;
  };
  // The second row touches inside the bounds, so there only the button can be the reason for the
  // cancel.
  const Row rows[] = {{"away", {60, 60}, 0}, {"right button", {20, 20}, input::Right}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    calls_.clear();
    const ElementId a = Add(std::string("a ") + row.name, rect::FromCorners({10, 10}, {30, 30}));
    tool_->SelectElements(camera_, {a});
    Send(1, input::TDown | input::InContact | row.extra, row.at);
    EXPECT_THAT(calls_, ElementsAre("cancel"));
    EXPECT_EQ(VisibilityOf(a), kVisibleToAll);
    Up(1, row.at, input::kTouchInputType);
  }
  // Just beyond the bounds, within one and a half hit radii, still starts.
  calls_.clear();
  const ElementId b = Add("b", rect::FromCorners({10, 10}, {30, 30}));
  tool_->SelectElements(camera_, {b});
  // The touch is 4 to the right of the edge at 30.
  Down(1, {34, 20});
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(tool_->manipulating());
}

TEST_F(ElementManipulationToolTest, DisablingOrACancelInTheMiddleOfADragCommitsIt) {
  struct Row {
    const char* name;
    bool disable;
  };
  for (const Row& row : {Row{"disable", true}, Row{"cancel sample", false}}) {
    SCOPED_TRACE(row.name);
    // The first row leaves the tool disabled, so it is enabled again for the next one.
    tool_->Enable(true);
    const std::string uuid = std::string("a ") + row.name;
    const ElementId a = Add(uuid, rect::FromCorners({10, 10}, {30, 30}));
    tool_->SelectElements(camera_, {a});
    // The finger is still down, so the move of 10 is uncommitted when the row ends the gesture.
    Drag(1, {20, 20}, {30, 20}, 4, false);
    if (row.disable) {
      tool_->Enable(false);
    } else {
      Send(1, input::TUp | input::Cancel, {30, 20});
    }
    // A cancel sample does not undo the drag: what the user has seen so far is kept, just as when
    // the tool is disabled.
    EXPECT_THAT(elements_->Take(), ElementsAre("mutated " + uuid + " (origin 1)"));
    EXPECT_THAT(MoveOf(a),
                MatrixNear(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)), 1e-4f));
    if (row.disable) {
      EXPECT_EQ(VisibilityOf(a), kVisibleToAll);
    }
    tool_->ClearSelection();
  }
}

TEST_F(ElementManipulationToolTest, NoMoveWritesNothing) {
  struct Row {
    const char* name;
    bool drag_first;
  };
  for (const Row& row : {Row{"disabled after a committed drag", true},
                         Row{"a press held without moving", false}}) {
    SCOPED_TRACE(row.name);
    tool_->Enable(true);
    const std::string uuid = std::string("a ") + row.name;
    const ElementId a = Add(uuid, rect::FromCorners({10, 10}, {30, 30}));
    tool_->SelectElements(camera_, {a});
    if (row.drag_first) {
      // This drag ends with a lift, which commits the move and sets the transform back to
      // identity. The disabling below then has nothing left to write.
      Drag(1, {20, 20}, {30, 20});
      EXPECT_THAT(elements_->Take(), ElementsAre("mutated " + uuid + " (origin 1)"));
    } else {
      // Held too long to be a tap.
      Down(1, {20, 20});
      // Ten samples 0.1 s apart hold the finger for a second at the same point.
      for (int i = 0; i < 10; ++i) Send(1, input::InContact, {20, 20}, input::kTouchInputType, 0.1);
      Up(1, {20, 20});
      EXPECT_TRUE(calls_.empty());
    }
    tool_->Enable(false);
    EXPECT_TRUE(elements_->Take().empty());
    EXPECT_EQ(VisibilityOf(a), kVisibleToAll);
  }
}

TEST_F(ElementManipulationToolTest, RemovedElementsLeaveTheSelection) {
  const ElementId a = Add("a", rect::FromCorners({10, 10}, {20, 20}));
  const ElementId b = Add("b", rect::FromCorners({25, 10}, {35, 20}));
  const ElementId c = Add("c", rect::FromCorners({40, 10}, {50, 20}));
  tool_->SelectElements(camera_, {a, b, c});
  // Again without a lift, so the removal arrives while a move of 10 is pending.
  Drag(1, {15, 15}, {15, 25}, 4, false);
  graph_->RemoveElements(std::vector<ElementId>{b}, SourceDetails::FromHost(1));
  EXPECT_THAT(tool_->elements(), ElementsAre(a, c));
  // The move not yet committed is dropped.
  EXPECT_EQ(tool_->manipulation(), glm::mat4(1.0f));
  EXPECT_TRUE(calls_.empty());
  graph_->RemoveElements(std::vector<ElementId>{a, c}, SourceDetails::FromHost(1));
  // Removing part of the selection called nothing; the single cancel comes only when the last
  // elements go.
  EXPECT_THAT(calls_, ElementsAre("cancel"));
  EXPECT_TRUE(tool_->elements().empty());
}

TEST_F(ElementManipulationToolTest, AnOutsideMoveRereadsTheSelection) {
  const ElementId a = Add("a", rect::FromCorners({10, 10}, {20, 20}));
  tool_->SelectElements(camera_, {a});
  graph_->TransformElements(std::vector<ElementId>{a},
                            std::vector<glm::mat4>{glm::translate(glm::mat4(1.0f), {30, 0, 0})},
                            SourceDetails::FromHost(1));
  // The selection now lies at 40..50: a touch there starts a gesture.
  Down(1, {45, 15});
  EXPECT_TRUE(tool_->manipulating());
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ElementManipulationToolTest, ASelectionOffScreenOrEmptyIsCancelledAtOnce) {
  const ElementId far = Add("far", rect::FromCorners({200, 200}, {210, 210}));
  tool_->SelectElements(camera_, {far});
  tool_->SelectElements(camera_, {});
  // Each call reports its own cancel, including the one with an empty list.
  EXPECT_THAT(calls_, ElementsAre("cancel", "cancel"));
  EXPECT_EQ(VisibilityOf(far), kVisibleToAll);
}

TEST_F(ElementManipulationToolTest, ASlowSelectionDrawIsOnlyWarnedAbout) {
  quillora::testing::ReportCapture capture;
  const ElementId a = Add("a", rect::FromCorners({10, 10}, {20, 20}));
  clock_->tick = 1.0;  // every reading a second later: the two seconds run out
  tool_->SelectElements(camera_, {a});
  const std::vector<std::string> lines = capture.TakeTexts();
  // Running out of time costs no more than a warning: the element stays selected and hidden from
  // the scene, as the checks below show.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "time expired while attempting to select elements"),
            lines.end());
  EXPECT_THAT(tool_->elements(), ElementsAre(a));
  EXPECT_EQ(VisibilityOf(a), kDrawnByManipulation);
}

TEST(ManipulationMatrixTest, ScalesLeavingFloatPrecisionAreDropped) {
  const rect normal = rect::FromCorners({0, 0}, {100, 100});
  // About 0.0001 wide at 100, where neighbouring floats are roughly 0.0000076 apart, so only about
  // a dozen steps lie between its edges.
  const rect tiny = rect::FromCorners({100, 100}, {100.0001f, 100.0001f});
  const rect huge = rect::FromCorners({0, 0}, {1e7f, 1e7f});
  struct Row {
    const char* name;
    rect smallest, largest;
    float scale;
    bool scaled;
  };
  // A limit blocks only the direction that would not help: a selection with too small an element
  // may still grow, and one with too large an element may still shrink. A scale of exactly 1 does
  // not count as growing, so the fourth row is dropped as well.
  const Row rows[] = {
      {"both fine", normal, normal, 0.5f, true},
      {"smallest out, shrinking", tiny, normal, 0.5f, false},
      {"smallest out, growing", tiny, normal, 2.0f, true},
      {"smallest out, scale 1", tiny, normal, 1.0f, false},
      {"largest out, growing", normal, huge, 2.0f, false},
      {"largest out, shrinking", normal, huge, 0.5f, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TransformStep step;
    step.scale = row.scale;
    step.rotation = 0.5f;
    step.translation = {3, 4};
    rect smallest = row.smallest, largest = row.largest;
    const glm::mat4 m = ManipulationMatrix(step, &smallest, &largest, true);
    const glm::mat4 t = glm::translate(glm::mat4(1.0f), glm::vec3(3, 4, 0));
    if (row.scaled) {
      EXPECT_NE(m, t);
      // The length of the first column is the scale whatever the rotation: for 0.5 and 0.5 radians
      // the entries are about 0.439 and 0.240, whose hypotenuse is 0.5.
      EXPECT_NEAR(std::hypot(m[0][0], m[0][1]), row.scale, 1e-5f);
    } else {
      EXPECT_EQ(m, t);  // the rotation goes with the scale
    }
    // The bounds come back moved but not scaled, even in the rows where the matrix scales. The
    // comparison can be exact because 10000003 and 10000004 still fit a float.
    EXPECT_EQ(largest, row.largest.Translate({3, 4}));
  }
}

TEST_F(ElementManipulationToolTest, TheSelectionIsDrawnMovedOverADimmedScene) {
  const ElementId a = Add("a", rect::FromCorners({8, 8}, {24, 24}));
  tool_->SelectElements(camera_, {a});
  // The square moves by 20, from 8..24 to 28..44, and the finger stays down.
  Drag(1, {16, 16}, {36, 16}, 4, false);
  tool_->Update(camera_, time_);
  // The off-screen drawing leaves its own framebuffer bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, kSize, kSize);
  Clear();
  tool_->Draw(camera_, time_);
  // The overlay colour 0.9 times its alpha 0.5 gives 0.45, drawn over a cleared, transparent
  // buffer.
  const glm::vec4 overlay(0.45f, 0.45f, 0.45f, 0.5f);
  // The middle of the moved square shows the element's own red, undimmed. The next check reads its
  // old place, where only the overlay may remain.
  EXPECT_THAT(Pixel(36, 16), ColorNear(glm::vec4(1, 0, 0, 1), 0.02f));
  EXPECT_THAT(Pixel(12, 16), ColorNear(overlay, 0.02f));
  EXPECT_THAT(Pixel(55, 55), ColorNear(overlay, 0.02f));
  EXPECT_THAT(Pixel(27, 16), ColorNear(overlay, 0.02f));
  // Disabled, the tool draws nothing.
  tool_->Enable(false);
  Clear();
  tool_->Draw(camera_, time_);
  EXPECT_THAT(Pixel(36, 16), ColorNear(glm::vec4(0), 0.0f));
}

TEST_F(ElementManipulationToolTest, TheDimmingFollowsTheView) {
  const ElementId a = Add("a", rect::FromCorners({8, 8}, {24, 24}));
  tool_->SelectElements(camera_, {a});
  const rect view = camera_.VisibleWorldRect();
  const glm::vec4 overlay(0.45f, 0.45f, 0.45f, 0.5f);
  // The first pass keeps the view the overlay was built for and the second moves it. An overlay
  // left at the old view would miss the far corners. The moved view also no longer contains the
  // selection, so the overlay must follow even when there is no part of the image to redraw.
  for (const glm::vec2 shift : {glm::vec2(0), glm::vec2(40, 40)}) {
    SCOPED_TRACE(shift.x);
    camera_.SetWorldWindow(view.Translate(shift));
    tool_->Update(camera_, time_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kSize, kSize);
    Clear();
    tool_->Draw(camera_, time_);
    EXPECT_THAT(Pixel(1, 1), ColorNear(overlay, 0.02f));
    EXPECT_THAT(Pixel(kSize - 2, kSize - 2), ColorNear(overlay, 0.02f));
    EXPECT_THAT(Pixel(1, kSize - 2), ColorNear(overlay, 0.02f));
  }
}

}  // namespace
}  // namespace tools
}  // namespace quillora
