/*
 * Drives a PusherTool with made-up touches on a small GL screen and checks what it grabs, what it
 * reports to the host and what it commits to the scene graph. Down, Move and Up go through a real
 * input dispatch, which offers them to the tool and to a second handler that notes the ids
 * reaching it. Frame runs one frame, whose end triggers the position update for a held element.
 * The host's event list is emptied by each take, so an expectation covers just the events since
 * the previous one.
 */
#include "engine/realtime/pusher/pusher_tool.h"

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
using quillora::testing::ColorNear;

// The two differ only in the last two flags: the third makes an element grabbable under
// allow_pushable_a, the fourth under allow_pushable_b.
const ElementAttributes kPushableA(true, true, true, false);
const ElementAttributes kPushableB(true, true, false, true);

class PusherToolTest : public quillora::testing::ToolWorldTest {
 protected:
  void SetUp() override {
    ToolWorldTest::SetUp();
    tool_ = std::make_unique<PusherTool>(dispatch_, graph_, flags_, host_, frame_state_,
                                         resources_);
    // Stands behind the tool and captures what it gets, so an id in below_seen_ means that the
    // tool let that sample pass.
    below_ = std::make_unique<quillora::testing::ForwardingHandler>(
        input::kPanHandlerPriority, dispatch_, [this](input::InputData& d, const Camera&) {
          below_seen_.push_back(d.id);
          return input::Capture;
        });
  }
  void TearDown() override {
    // The tool shares the graph and the GL resources, so it is released before the base class
    // tears that world down.
    below_.reset();
    tool_.reset();
    ToolWorldTest::TearDown();
  }
  // Moving the vector out empties the host's list, so the next call starts afresh.
  std::vector<proto::ToolEvent> TakeToolEvents() { return std::move(host_->events); }
  // The points of every position update since the last call; -1 for any
  // other event.
  std::vector<int> TakeUpdateSizes(const std::string& uuid) {
    std::vector<int> sizes;
    for (const proto::ToolEvent& e : TakeToolEvents()) {
      // An update for a different uuid counts as a stray event too, so a plain list of sizes also
      // proves that nothing else was sent.
      if (!e.has_pusher_position_update() || e.pusher_position_update().uuid() != uuid) {
        sizes.push_back(-1);
      } else {
        sizes.push_back(e.pusher_position_update().positions_size());
      }
    }
    return sizes;
  }

  std::unique_ptr<PusherTool> tool_;
  std::unique_ptr<quillora::testing::ForwardingHandler> below_;
  std::vector<uint32_t> below_seen_;
};

TEST_F(PusherToolTest, AHeldElementIsReportedEveryFrameUntilTheRelease) {
  const ElementId a = Quad("a", rect::FromCorners({10, 10}, {30, 30}), kPushableA);
  Down(1, {20, 20});
  EXPECT_TRUE(tool_->manipulator().IsEnabled());
  EXPECT_EQ(graph_->VisibilityOf(a), kDrawnByManipulation);
  Frame();
  Frame();
  EXPECT_THAT(TakeUpdateSizes("a"), ElementsAre(1, 1));
  // This finger lands outside the quad, which ends at 30, yet it is reported: while an element is
  // held, the update carries every finger the tool has.
  Down(2, {40, 40});
  Move(1, {30, 20});  // far enough not to be a tap
  Frame();
  const std::vector<proto::ToolEvent> events = TakeToolEvents();
  ASSERT_EQ(events.size(), 1u);
  const proto::PusherPositionUpdate& update = events[0].pusher_position_update();
  ASSERT_EQ(update.positions_size(), 2);
  // Screen positions; the hash map gives no order.
  const float xs[] = {update.positions(0).x(), update.positions(1).x()};
  EXPECT_THAT(xs, ::testing::UnorderedElementsAre(30.0f, 40.0f));
  Up(2, {40, 40});
  Up(1, {30, 20});
  Frame();
  // The release and the frame after it yield a single update without points, which tells the host
  // that the push is over.
  EXPECT_THAT(TakeUpdateSizes("a"), ElementsAre(0));
  EXPECT_FALSE(tool_->manipulator().IsEnabled());
  EXPECT_EQ(graph_->VisibilityOf(a), kVisibleToAll);
  // The push was committed as an ordinary move of the element.
  const std::vector<std::string> changes = elements_->Take();
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front(), "mutated a (origin 1)");
  EXPECT_TRUE(below_seen_.empty());
}

TEST_F(PusherToolTest, AnElementThatMayNotBeGrabbedPassesTheStreamOn) {
  Quad("plain", rect::FromCorners({10, 10}, {30, 30}));
  Down(1, {20, 20});
  EXPECT_FALSE(tool_->manipulator().IsEnabled());
  Move(1, {22, 20});
  Frame();
  EXPECT_TRUE(TakeToolEvents().empty());
  // Both the down and the move arrive below: passing on the down gives up the moves that follow as
  // well.
  EXPECT_EQ(below_seen_.size(), 2u);
}

TEST_F(PusherToolTest, TheParamsChooseWhatMayBeGrabbed) {
  struct Row {
    const char* name;
    bool allow_a, allow_b;
    bool grabs_a, grabs_b;
  };
  const Row rows[] = {
      {"neither", false, false, false, false},
      {"a", true, false, true, false},
      {"b", false, true, false, true},
      {"both", true, true, true, true},
  };
  const ElementId a = Quad("a", rect::FromCorners({5, 5}, {25, 25}), kPushableA);
  const ElementId b = Quad("b", rect::FromCorners({35, 35}, {55, 55}), kPushableB);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    proto::PusherToolParams params;
    if (row.allow_a) params.set_allow_pushable_a(true);
    if (row.allow_b) params.set_allow_pushable_b(true);
    tool_->SetPusherToolParams(params);
    // The targets' centres are (15, 15) and (45, 45), and the quads do not overlap, so each down
    // can hit only the element under test.
    for (const auto& target : {std::make_pair(a, row.grabs_a), std::make_pair(b, row.grabs_b)}) {
      const glm::vec2 at = graph_->BoundsOf(std::vector<ElementId>{target.first}).Center();
      Down(1, at);
      EXPECT_EQ(tool_->manipulator().IsEnabled(), target.second) << target.first.ToString();
      // Cancel ends the try without leaving an element held for the next one. A plain up at the
      // same spot would count as a tap and send a query record.
      Send(1, input::TUp | input::Cancel, at);
    }
  }
}

TEST_F(PusherToolTest, ASecondFingerGrabsTheElementBetweenTheFingers) {
  Quad("between", rect::FromCorners({28, 10}, {36, 50}), kPushableA);
  Down(1, {10, 30});
  EXPECT_FALSE(tool_->manipulator().IsEnabled());
  // The fingers at x 10 and 54 both miss the quad, which spans 28 to 36, but their midpoint (32,
  // 30) lies inside it.
  Down(2, {54, 30});
  EXPECT_TRUE(tool_->manipulator().IsEnabled());
  Frame();
  EXPECT_THAT(TakeUpdateSizes("between"), ElementsAre(1));
  // The first finger went to the handler below.
  EXPECT_THAT(below_seen_, ElementsAre(1u));
}

TEST_F(PusherToolTest, ATapReportsTheElementsQueryRecord) {
  Quad("a", rect::FromCorners({10, 10}, {30, 30}), kPushableA);
  Down(1, {20, 20});
  Up(1, {20, 20});
  std::vector<proto::ToolEvent> events = TakeToolEvents();
  // No frame has run, so these events come from the touches alone. This check only guards the
  // index below; the exact count follows later.
  ASSERT_GE(events.size(), 1u);
  ASSERT_TRUE(events[0].has_element_query_data());
  const proto::ElementQueryData& query = events[0].element_query_data();
  ASSERT_EQ(query.items_size(), 1);
  EXPECT_EQ(query.items(0).uuid(), "a");
  EXPECT_FLOAT_EQ(query.items(0).world_bounds().xlow(), 10.0f);
  EXPECT_FLOAT_EQ(query.items(0).world_bounds().yhigh(), 30.0f);
  EXPECT_FALSE(query.items(0).has_texture_uri());
  // Then the push ends: one update without points.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].pusher_position_update().positions_size(), 0);
  EXPECT_FALSE(tool_->manipulator().IsEnabled());
}

TEST_F(PusherToolTest, DisablingLetsGoAndStopsTheReports) {
  Quad("a", rect::FromCorners({10, 10}, {30, 30}), kPushableA);
  Down(1, {20, 20});
  // Disabling in mid-push sends the closing update at once, without waiting for a frame.
  tool_->Enable(false);
  EXPECT_THAT(TakeUpdateSizes("a"), ElementsAre(0));
  Frame();
  EXPECT_TRUE(TakeToolEvents().empty());
  EXPECT_FALSE(tool_->manipulator().IsEnabled());
}

TEST_F(PusherToolTest, TheHeldElementIsDrawnWhereTheFingerTookIt) {
  const ElementId a = Quad("a", rect::FromCorners({8, 8}, {24, 24}), kPushableA);
  // The drag goes 20 to the right in four steps of 5 and leaves the finger down, so the quad's x
  // range of 8 to 24 becomes 28 to 44 while it is still held.
  Drag(1, {16, 16}, {36, 16}, 4, false);
  EXPECT_EQ(graph_->VisibilityOf(a), kDrawnByManipulation);
  Clear();
  tool_->DrawOverlay(camera_, time_);
  // x 40 is inside the moved quad and x 12 only inside the old place. The screen was cleared
  // first, so what shows comes from the overlay.
  EXPECT_THAT(Pixel(40, 16), ColorNear(glm::vec4(1, 0, 0, 1), 0.01f));
  EXPECT_THAT(Pixel(12, 16), ColorNear(glm::vec4(0), 0.0f));
}

}  // namespace
}  // namespace tools
}  // namespace quillora
