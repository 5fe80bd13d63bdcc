/*
 * Runs a QueryTool on the fixture's dispatch, scene and recording host, and checks what reaches
 * the host and the screen. Two tests finish a drag and read the single event it produces. The
 * third leaves the drag open, so that drawing and disabling can be seen in the middle of it.
 */
#include "engine/realtime/controller/query_tool.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/realtime/testing/tool_fixture.h"

namespace quillora {
namespace {

class QueryToolTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    tool_ = std::make_unique<QueryTool>(dispatch_, resources_, host_, graph_);
  }
  void TearDown() override {
    // The tool holds the fixture's shared objects, so it is released before the base class tears
    // them down.
    tool_.reset();
    ToolTest::TearDown();
  }
  static glm::vec2 PointOf(const proto::Point& p) { return {p.x(), p.y()}; }

  std::unique_ptr<QueryTool> tool_;
};

TEST_F(QueryToolTest, ADragReportsTheElementsWithTheUpInField2AndTheDownInField3) {
  AddElement("low", rect::FromCorners({10, 10}, {20, 20}));
  AddElement("high", rect::FromCorners({30, 30}, {40, 44}));
  AddElement("outside", rect::FromCorners({55, 55}, {60, 60}));
  // The dragged rectangle spans x 5 to 45 and y 5 to 48. It holds "low" and "high" entirely, while
  // "outside" starts at 55 on both axes.
  Drag(1, {5, 5}, {45, 48});
  ASSERT_EQ(host_->events.size(), 1u);
  const proto::ToolEvent& event = host_->events[0];
  EXPECT_FALSE(event.has_pusher_position_update());
  EXPECT_FALSE(event.has_selection_state());
  ASSERT_TRUE(event.has_element_query_data());
  const proto::ElementQueryData& query = event.element_query_data();
  ASSERT_EQ(query.items_size(), 2);
  EXPECT_EQ(query.items(0).uuid(), "low");
  EXPECT_EQ(query.items(1).uuid(), "high");
  // This element is 10 wide and 14 high, so bounds with swapped axes would fail.
  const proto::Rect& bounds = query.items(1).world_bounds();
  EXPECT_FLOAT_EQ(bounds.xlow(), 30);
  EXPECT_FLOAT_EQ(bounds.xhigh(), 40);
  EXPECT_FLOAT_EQ(bounds.ylow(), 30);
  EXPECT_FLOAT_EQ(bounds.yhigh(), 44);
  EXPECT_FALSE(query.items(0).has_texture_uri());
  EXPECT_EQ(PointOf(query.end_position()), glm::vec2(45, 48));
  EXPECT_EQ(PointOf(query.start_position()), glm::vec2(5, 5));
}

TEST_F(QueryToolTest, AQueryOverNothingStillSendsBothPoints) {
  AddElement("a", rect::FromCorners({10, 10}, {20, 20}));
  Drag(1, {40, 40}, {60, 60});
  ASSERT_EQ(host_->events.size(), 1u);
  const proto::ElementQueryData& query = host_->events[0].element_query_data();
  // No items is still a report: the event goes out with its two points.
  EXPECT_EQ(query.items_size(), 0);
  EXPECT_EQ(PointOf(query.end_position()), glm::vec2(60, 60));
  EXPECT_EQ(PointOf(query.start_position()), glm::vec2(40, 40));
}

TEST_F(QueryToolTest, TheRectangleIsDrawnWhileDraggingAndDisablingDropsIt) {
  Drag(1, {5, 5}, {50, 50}, 4, false);
  Clear();
  tool_->Draw(camera_, time_);
  // The fill: grey at 0.3 of the colour's alpha 0.2.
  const glm::vec4 inside = Pixel(30, 30);
  EXPECT_NEAR(inside.a, 0.06f, 0.01f);
  // This point lies beyond the drag's corner at (50, 50), so nothing is painted there.
  EXPECT_THAT(Pixel(58, 58), testing::ColorNear(glm::vec4(0), 0.001f));

  tool_->Enable(false);
  EXPECT_TRUE(tool_->RefusesInput());
  EXPECT_FALSE(tool_->selector().dragging());
  Clear();
  tool_->Draw(camera_, time_);
  // The same pixel was filled before. Draw does not check whether the tool is enabled, so it is
  // the selector's reset that leaves it blank.
  EXPECT_THAT(Pixel(30, 30), testing::ColorNear(glm::vec4(0), 0.001f));
  tool_->Enable(true);
  EXPECT_FALSE(tool_->RefusesInput());
}

}  // namespace
}  // namespace quillora
