/*
 * Places three small elements at known positions, sends touches through a forwarding handler to
 * one selector, and compares the selected ids with the geometry. The handler records each result
 * the selector returns, so tests can check both what was selected and whether the input was
 * captured, passed or refused. Each test has to call Use or UseRect before its first touch.
 */
#include "engine/realtime/gestures/selectors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/realtime/testing/tool_fixture.h"

namespace quillora {
namespace {

using input::InputData;

// A at the bottom, B beside it, C overlapping A's top-right corner, on top.
class SelectorTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    a_ = AddElement("a", rect::FromCorners({10, 10}, {20, 20}));
    b_ = AddElement("b", rect::FromCorners({30, 10}, {40, 20}));
    c_ = AddElement("c", rect::FromCorners({15, 15}, {25, 25}));
  }
  // The handler goes first because its callback calls into selector_.
  void TearDown() override {
    handler_.reset();
    selector_.reset();
    ToolTest::TearDown();
  }
  void Use(std::unique_ptr<Selector> selector) {
    selector_ = std::move(selector);
    handler_ = std::make_unique<testing::ForwardingHandler>(
        0, dispatch_, [this](InputData& d, const Camera& c) {
          results_.push_back(selector_->OnInput(d, c));
          return results_.back();
        });
  }
  void UseRect(bool select_on_tap) {
    Use(std::make_unique<RectSelector>(resources_, graph_, glm::vec4(1, 0, 0, 1), select_on_tap));
  }
  std::vector<ElementId> Selection() { return selector_->GetSelection(); }

  ElementId a_, b_, c_;
  std::unique_ptr<Selector> selector_;
  std::unique_ptr<testing::ForwardingHandler> handler_;
  std::vector<int32_t> results_;
};

TEST_F(SelectorTest, RectangleDragSelectsBottomFirstAndShowsTheRectangleMeanwhile) {
  UseRect(false);
  // The drag stays open, so the rectangle is still visible and nothing has been queried yet.
  Drag(1, {5, 5}, {42, 22}, 4, false);
  auto* rect_selector = static_cast<RectSelector*>(selector_.get());
  EXPECT_TRUE(rect_selector->dragging());
  EXPECT_FALSE(selector_->HasSelection());
  Clear();
  selector_->Draw(camera_, time_);
  // The fill is the colour at 0.3 of its alpha, the border the colour.
  const glm::vec4 fill = Pixel(30, 30 - 10);
  EXPECT_NEAR(fill.r, 0.3f, 0.02f);
  EXPECT_NEAR(fill.a, 0.3f, 0.02f);
  EXPECT_THAT(Pixel(5, 12), testing::ColorNear(glm::vec4(1, 0, 0, 1), 0.02f));
  EXPECT_THAT(Pixel(50, 12), testing::ColorNear(glm::vec4(0), 0.01f));

  Up(1, {42, 22});
  // C reaches up to y = 25, past the rectangle's 22, so touching an element is enough to select
  // it.
  EXPECT_EQ(Selection(), (std::vector<ElementId>{a_, b_, c_}));
  EXPECT_FALSE(rect_selector->dragging());
  Clear();
  selector_->Draw(camera_, time_);
  EXPECT_THAT(Pixel(30, 20), testing::ColorNear(glm::vec4(0), 0.01f));
  for (const int32_t r : results_) EXPECT_EQ(r, input::Capture);
}

TEST_F(SelectorTest, ADragOverEmptySpaceSelectsNothing) {
  UseRect(false);
  // The highest element ends at y = 25, so 15 units remain for the hit radius that widens the
  // rectangle.
  Drag(1, {5, 40}, {60, 60});
  EXPECT_FALSE(selector_->HasSelection());
  EXPECT_TRUE(Selection().empty());
}

TEST_F(SelectorTest, ATapSelectsTheTopElementOnlyWithSelectOnTap) {
  for (const bool on_tap : {true, false}) {
    SCOPED_TRACE(on_tap);
    UseRect(on_tap);
    // (17, 17) lies in both A and C. The rectangle has no size there, and the query's radius gives
    // it its reach.
    Down(1, {17, 17});
    Up(1, {17, 17});
    EXPECT_EQ(Selection(), (on_tap ? std::vector<ElementId>{c_} : std::vector<ElementId>{a_, c_}));
  }
}

TEST_F(SelectorTest, ThePredicateAndACancelNarrowTheSelection) {
  UseRect(false);
  selector_->set_predicate([this](const ElementId& id) { return id != c_; });
  Drag(1, {5, 5}, {42, 22});
  EXPECT_EQ(Selection(), (std::vector<ElementId>{a_, b_}));

  Drag(2, {5, 5}, {42, 22}, 4, false);
  dispatch_->DispatchPending(camera_);
  // RectSelector refuses only a cancel, so this result shows that one arrived.
  EXPECT_EQ(results_.back(), input::Refuse);
  EXPECT_FALSE(selector_->HasSelection());
  EXPECT_FALSE(static_cast<RectSelector*>(selector_.get())->dragging());
}

TEST_F(SelectorTest, PusherSelectsUnderOneFingerOrBetweenTwo) {
  Use(std::make_unique<PusherSelector>(graph_));
  Down(1, {17, 17});
  EXPECT_EQ(results_.back(), input::Capture);
  EXPECT_EQ(Selection(), std::vector<ElementId>{c_});
  Up(1, {17, 17});
  // Needed because lifting the finger does not clear a pusher's selection.
  selector_->Reset();
  EXPECT_FALSE(selector_->HasSelection());

  // Neither finger touches D; the segment between them does.
  const ElementId d = AddElement("d", rect::FromCorners({40, 40}, {44, 44}));
  // D spans x 40 to 44 at this height, 10 units from this finger and 16 from the next. The miss
  // stores the point where the segment starts.
  Down(2, {30, 42});
  EXPECT_EQ(results_.back(), input::Pass);
  EXPECT_FALSE(selector_->HasSelection());
  Down(3, {60, 42});
  EXPECT_EQ(results_.back(), input::Capture);
  EXPECT_EQ(Selection(), std::vector<ElementId>{d});
  Up(2, {30, 42});
  Up(3, {60, 42});

  // A miss passes and clears; moves are not looked at.
  Down(4, {58, 5});
  EXPECT_EQ(results_.back(), input::Pass);
  EXPECT_TRUE(Selection().empty());
  // A and C lie under the new position, so only the ignored move keeps the selection empty.
  Move(4, {17, 17});
  EXPECT_EQ(results_.back(), input::Pass);
  EXPECT_TRUE(Selection().empty());
}

}  // namespace
}  // namespace quillora
