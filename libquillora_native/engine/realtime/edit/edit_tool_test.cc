/*
 * Runs the edit tool on a real scene graph with simulated drags and taps. The tests compare three
 * things: the selection states sent to the host, the elements held by the manipulation tool and
 * the state of the graph. TakeStates empties the host's event list, so each call covers just the
 * time since the one before. A tap means two things here: it picks an element while selecting, and
 * it lets go of a live selection.
 */
#include "engine/realtime/edit/edit_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/realtime/testing/tool_world_fixture.h"

namespace quillora {
namespace tools {
namespace {

using ::testing::ElementsAre;

class EditToolTest : public quillora::testing::ToolWorldTest {
 protected:
  void SetUp() override {
    ToolWorldTest::SetUp();
    scene_renderer_ = MakeSceneRenderer();
    tool_ = std::make_unique<EditTool>(dispatch_, graph_, flags_, resources_, host_, frame_state_,
                                       scene_renderer_, clock_);
  }
  void TearDown() override {
    // The tool shares the scene renderer, so it is released first, and both go before the base
    // fixture's parts.
    tool_.reset();
    scene_renderer_.reset();
    ToolWorldTest::TearDown();
  }
  // The selection states told to the host since the last call.
  std::vector<bool> TakeStates() {
    std::vector<bool> states;
    for (const proto::ToolEvent& e : host_->events) {
      // Tool events of other kinds are passed over, but cleared with the rest.
      if (e.has_selection_state()) states.push_back(e.selection_state().is_live());
    }
    host_->events.clear();
    return states;
  }

  std::shared_ptr<SceneGraphRenderer> scene_renderer_;
  std::unique_ptr<EditTool> tool_;
};

TEST_F(EditToolTest, SelectingThenTappingTellsTheHostTrueThenFalse) {
  tool_->Enable(true);
  const ElementId a = Quad("a", rect::FromCorners({10, 10}, {20, 20}));
  const ElementId b = Quad("b", rect::FromCorners({25, 25}, {35, 35}));
  const ElementId out = Quad("out", rect::FromCorners({50, 50}, {60, 60}));
  // The rectangle from 5 to 40 covers a and b; the third quad starts at 50 and keeps its normal
  // visibility.
  Drag(1, {5, 5}, {40, 40});
  EXPECT_THAT(TakeStates(), ElementsAre(true));
  EXPECT_TRUE(tool_->IsSelectionLive());
  EXPECT_THAT(tool_->manipulation().elements(), ElementsAre(a, b));
  EXPECT_EQ(graph_->VisibilityOf(a), kDrawnByManipulation);
  EXPECT_EQ(graph_->VisibilityOf(out), kVisibleToAll);
  // A tap inside the selection ends it, and the element becomes visible to all again.
  Down(1, {15, 15});
  Up(1, {15, 15});
  EXPECT_THAT(TakeStates(), ElementsAre(false));
  EXPECT_FALSE(tool_->IsSelectionLive());
  EXPECT_EQ(graph_->VisibilityOf(a), kVisibleToAll);
  // Back to selecting: a tap selects the top element under it.
  Down(1, {30, 30});
  Up(1, {30, 30});
  EXPECT_THAT(TakeStates(), ElementsAre(true));
  EXPECT_THAT(tool_->manipulation().elements(), ElementsAre(b));
}

TEST_F(EditToolTest, OnlySelectableElementsAreSelected) {
  tool_->Enable(true);
  const ElementAttributes fixed(false, true, false, false);
  Quad("fixed", rect::FromCorners({10, 10}, {20, 20}), fixed);
  Drag(1, {5, 5}, {25, 25});
  // The rectangle caught nothing selectable, so the list was empty, the tool went back to
  // selecting and no state was sent.
  EXPECT_TRUE(TakeStates().empty());
  EXPECT_FALSE(tool_->IsSelectionLive());
  const ElementId free = Quad("free", rect::FromCorners({30, 10}, {40, 20}));
  // Covers both quads, yet only the selectable one arrives.
  Drag(1, {5, 5}, {45, 25});
  EXPECT_THAT(TakeStates(), ElementsAre(true));
  EXPECT_THAT(tool_->manipulation().elements(), ElementsAre(free));
}

// A rectangle selects bottom first and a tap takes the top element, in a
// scene with elements removed from the middle of the z-order and others
// added beneath elements already there. A row of others lies apart, so that
// the queries find the few they touch without a walk of the whole scene.
TEST_F(EditToolTest, SelectionFollowsTheZOrderAfterRemovalsAndAddsBelow) {
  tool_->Enable(true);
  for (int i = 0; i < 40; ++i) {
    // The row lies between y 44 and 45, far above the rectangle dragged later, which ends at 22.
    const float x = 2.0f + 1.5f * static_cast<float>(i);
    Quad("apart" + std::to_string(i), rect::FromCorners({x, 44}, {x + 1, 45}));
  }
  std::vector<ElementId> q;
  for (int i = 0; i < 6; ++i) {
    // Six quads, 6 wide and 9 apart, from q0 at 4 to 10 up to q5 at 49 to 55.
    const float x = 4.0f + 9.0f * static_cast<float>(i);
    q.push_back(Quad("q" + std::to_string(i), rect::FromCorners({x, 10}, {x + 6, 16})));
  }
  graph_->RemoveElements(std::vector<ElementId>{q[1], q[4]}, SourceDetails::FromEngine());
  // Over q2 but at the bottom; over q3 and under q5.
  const ElementId under =
      quillora::testing::AddQuad(graph_.get(), "under", rect::FromCorners({22, 12}, {28, 21}), q[0]);
  const ElementId over =
      quillora::testing::AddQuad(graph_.get(), "over", rect::FromCorners({31, 12}, {37, 18}), q[5]);
  // Touches all that is left of the quads, so the result is the whole z-order from the bottom:
  // under was put beneath q0, and over beneath q5 but above q3.
  Drag(1, {2, 6}, {60, 22});
  EXPECT_THAT(tool_->manipulation().elements(), ElementsAre(under, q[0], q[2], q[3], over, q[5]));
  Down(1, {25, 13});
  Up(1, {25, 13});  // lets the selection go
  EXPECT_THAT(TakeStates(), ElementsAre(true, false));
  // At (34, 13) over covers q3, and at (25, 13) q2 covers under. At y 19.5 the point is above q2,
  // which ends at 16, so under is reached. Only q5 lies at (52, 13).
  const struct {
    glm::vec2 at;
    ElementId top;
  } taps[] = {{{34, 13}, over}, {{25, 13}, q[2]}, {{25, 19.5f}, under}, {{52, 13}, q[5]}};
  for (const auto& tap : taps) {
    Down(1, tap.at);
    Up(1, tap.at);
    EXPECT_THAT(tool_->manipulation().elements(), ElementsAre(tap.top)) << tap.at.x << "," << tap.at.y;
    // The second tap lets the selection go, so the next point is tapped while selecting again.
    Down(1, tap.at);
    Up(1, tap.at);
  }
}

TEST_F(EditToolTest, DisablingWithALiveSelectionSaysFalseTwice) {
  tool_->Enable(true);
  const ElementId a = Quad("a", rect::FromCorners({10, 10}, {20, 20}));
  Drag(1, {5, 5}, {25, 25});
  EXPECT_THAT(TakeStates(), ElementsAre(true));
  tool_->Enable(false);
  // The first false, sent while switching off.
  EXPECT_THAT(TakeStates(), ElementsAre(false));
  EXPECT_FALSE(tool_->IsEnabled());
  EXPECT_EQ(graph_->VisibilityOf(a), kVisibleToAll);
  // Nothing takes input while disabled.
  Drag(1, {5, 5}, {25, 25});
  EXPECT_TRUE(TakeStates().empty());
  tool_->Enable(true);
  // The second false: the flag for a live selection was kept while the tool was off and is cleared
  // only now. The next round of off and on is therefore silent.
  EXPECT_THAT(TakeStates(), ElementsAre(false));
  tool_->Enable(false);
  tool_->Enable(true);
  EXPECT_TRUE(TakeStates().empty());
}

TEST_F(EditToolTest, AMoveOfTheSelectionIsCommittedAndKeepsItSelected) {
  tool_->Enable(true);
  const ElementId a = Quad("a", rect::FromCorners({10, 10}, {20, 20}));
  Drag(1, {5, 5}, {25, 25});
  // Discards the state sent by the selection, and the next line the element events so far, so that
  // the checks see the move alone.
  TakeStates();
  elements_->Take();
  Drag(1, {15, 15}, {35, 15});
  // One event for the whole drag, not one for each sample.
  EXPECT_THAT(elements_->Take(), ElementsAre("mutated a (origin 1)"));
  EXPECT_TRUE(tool_->IsSelectionLive());
  const rect moved = graph_->BoundsOf(std::vector<ElementId>{a});
  // The drag starts inside the quad and goes 20 to the right, taking its left side from 10 to 30.
  EXPECT_NEAR(moved.Left(), 30, 1e-3f);
  // The selection stayed live throughout, so the host has nothing new to hear.
  EXPECT_TRUE(TakeStates().empty());
}

}  // namespace
}  // namespace tools
}  // namespace quillora
