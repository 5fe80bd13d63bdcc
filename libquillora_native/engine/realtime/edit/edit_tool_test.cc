#include "engine/realtime/edit/edit_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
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
    tool_.reset();
    scene_renderer_.reset();
    ToolWorldTest::TearDown();
  }
  // The selection states told to the host since the last call.
  std::vector<bool> TakeStates() {
    std::vector<bool> states;
    for (const proto::ToolEvent& e : host_->events) {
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
  Drag(1, {5, 5}, {40, 40});
  EXPECT_THAT(TakeStates(), ElementsAre(true));
  EXPECT_TRUE(tool_->IsSelectionLive());
  EXPECT_THAT(tool_->manipulation().elements(), ElementsAre(a, b));
  EXPECT_EQ(graph_->VisibilityOf(a), kDrawnByManipulation);
  EXPECT_EQ(graph_->VisibilityOf(out), kVisibleToAll);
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
  EXPECT_TRUE(TakeStates().empty());
  EXPECT_FALSE(tool_->IsSelectionLive());
  const ElementId free = Quad("free", rect::FromCorners({30, 10}, {40, 20}));
  Drag(1, {5, 5}, {45, 25});
  EXPECT_THAT(TakeStates(), ElementsAre(true));
  EXPECT_THAT(tool_->manipulation().elements(), ElementsAre(free));
}

TEST_F(EditToolTest, DisablingWithALiveSelectionSaysFalseTwice) {
  tool_->Enable(true);
  const ElementId a = Quad("a", rect::FromCorners({10, 10}, {20, 20}));
  Drag(1, {5, 5}, {25, 25});
  EXPECT_THAT(TakeStates(), ElementsAre(true));
  tool_->Enable(false);
  EXPECT_THAT(TakeStates(), ElementsAre(false));
  EXPECT_FALSE(tool_->IsEnabled());
  EXPECT_EQ(graph_->VisibilityOf(a), kVisibleToAll);
  // Nothing takes input while disabled.
  Drag(1, {5, 5}, {25, 25});
  EXPECT_TRUE(TakeStates().empty());
  tool_->Enable(true);
  EXPECT_THAT(TakeStates(), ElementsAre(false));
  tool_->Enable(false);
  tool_->Enable(true);
  EXPECT_TRUE(TakeStates().empty());
}

TEST_F(EditToolTest, AMoveOfTheSelectionIsCommittedAndKeepsItSelected) {
  tool_->Enable(true);
  const ElementId a = Quad("a", rect::FromCorners({10, 10}, {20, 20}));
  Drag(1, {5, 5}, {25, 25});
  TakeStates();
  elements_->Take();
  Drag(1, {15, 15}, {35, 15});
  EXPECT_THAT(elements_->Take(), ElementsAre("mutated a (origin 1)"));
  EXPECT_TRUE(tool_->IsSelectionLive());
  const rect moved = graph_->BoundsOf(std::vector<ElementId>{a});
  EXPECT_NEAR(moved.Left(), 30, 1e-3f);
  EXPECT_TRUE(TakeStates().empty());
}

}  // namespace
}  // namespace tools
}  // namespace quillora
