/*
 * Runs the eraser against a scene graph and an input dispatch, and reads the outcome in three
 * ways: the visibility of an element, whether it is still in the scene, and the log of element
 * events. The first fixture uses the eraser as an ordinary tool. The second uses it through the
 * stylus handler, with a capturing tool beneath it that records the flags of what the eraser lets
 * through. Hidden and removed are checked apart, because a stroke hides at once but removes only
 * at the up.
 */
#include "engine/realtime/magic_eraser/magic_eraser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/realtime/testing/tool_world_fixture.h"

namespace quillora {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr input::InputType kStylus = 3;

class MagicEraserTest : public testing::ToolWorldTest {
 protected:
  void SetUp() override {
    ToolWorldTest::SetUp();
    eraser_ = std::make_unique<MagicEraser>(dispatch_, graph_, false);
  }
  // The eraser was built on dispatch_ and graph_, so it goes before the base fixture takes its
  // world down.
  void TearDown() override {
    eraser_.reset();
    ToolWorldTest::TearDown();
  }
  ElementVisibility VisibilityOf(ElementId id) { return graph_->VisibilityOf(id); }
  // A fast stroke along y = 25 from x = 0 to 60.
  void StrokeAcross(bool up = true) { Drag(1, {0, 25}, {60, 25}, 4, up); }

  std::unique_ptr<MagicEraser> eraser_;
};

TEST_F(MagicEraserTest, ATapRemovesOnlyTheTopElement) {
  const ElementId below = Quad("below", rect::FromCorners({10, 10}, {30, 30}));
  const ElementId top = Quad("top", rect::FromCorners({15, 15}, {35, 35}));
  // (20, 20) lies in both quads, which overlap from 15 to 30, so only the stacking order decides
  // which one goes.
  Down(1, {20, 20});
  EXPECT_EQ(VisibilityOf(top), kVisibleToAll);  // a touch alone erases nothing
  Up(1, {20, 20});
  EXPECT_FALSE(InScene(top));
  EXPECT_TRUE(InScene(below));
  EXPECT_EQ(VisibilityOf(below), kVisibleToAll);
  EXPECT_EQ(elements_->Take(), std::vector<std::string>{"removed top (origin 1)"});
  EXPECT_TRUE(eraser_->pending().empty());
}

TEST_F(MagicEraserTest, ATapOnATopElementThatIsNotErasableRemovesNothing) {
  const ElementId below = Quad("below", rect::FromCorners({10, 10}, {30, 30}));
  const ElementId top = Quad("top", rect::FromCorners({15, 15}, {35, 35}),
                             ElementAttributes(true, false, false, false));
  // The query finds the top quad and the eraser then drops it as not erasable. It must not fall
  // through to the erasable quad below.
  Down(1, {20, 20});
  Up(1, {20, 20});
  EXPECT_TRUE(InScene(top));
  EXPECT_TRUE(InScene(below));
  EXPECT_TRUE(elements_->Take().empty());
}

TEST_F(MagicEraserTest, AStrokeHidesWhatItCrossesAndRemovesItAllAtTheUp) {
  const ElementId a = Quad("a", rect::FromCorners({5, 20}, {15, 30}));
  const ElementId kept = Quad("kept", rect::FromCorners({25, 20}, {35, 30}),
                              ElementAttributes(true, false, false, false));
  const ElementId c = Quad("c", rect::FromCorners({45, 20}, {55, 30}));
  // Under a, crossed too.
  const ElementId under = Quad("under", rect::FromCorners({6, 22}, {14, 28}));
  // Puts the quad beneath a, which covers it completely: 6 to 14 lies within 5 to 15, and 22 to 28
  // within 20 to 30. A stroke, unlike a tap, also takes what is covered.
  graph_->element_index().Remove(under);
  graph_->element_index().AddBelow(under, a);
  const ElementId away = Quad("away", rect::FromCorners({45, 40}, {55, 50}));
  StrokeAcross(false);
  for (ElementId id : {a, c, under}) {
    EXPECT_EQ(VisibilityOf(id), MagicEraser::kHidden) << id.ToString();
    EXPECT_TRUE(InScene(id));
  }
  EXPECT_EQ(VisibilityOf(kept), kVisibleToAll);
  EXPECT_EQ(VisibilityOf(away), kVisibleToAll);
  // Hiding changes visibility only, so no removal is logged while the stroke is in progress.
  EXPECT_TRUE(elements_->Take().empty());
  Up(1, {60, 25});
  const std::vector<std::string> events = elements_->Take();
  ASSERT_EQ(events.size(), 1u);
  // The pending ids sit in an unordered set, so their order in the event is not fixed. The names
  // are therefore looked for one by one, instead of comparing the whole text.
  EXPECT_THAT(events[0], StartsWith("removed "));
  EXPECT_THAT(events[0], HasSubstr(" a "));
  EXPECT_THAT(events[0], HasSubstr(" c "));
  EXPECT_THAT(events[0], HasSubstr(" under "));
  EXPECT_THAT(events[0], HasSubstr("(origin 1)"));
  EXPECT_FALSE(InScene(a));
  EXPECT_FALSE(InScene(c));
  EXPECT_FALSE(InScene(under));
  EXPECT_TRUE(InScene(kept));
  EXPECT_TRUE(InScene(away));
}

TEST_F(MagicEraserTest, NothingIsErasedUntilTheTouchTurnsIntoAStroke) {
  // Crossed only while the touch could still be a tap.
  const ElementId early = Quad("early", rect::FromCorners({10.3f, 38}, {10.8f, 44}));
  // Reached by the first segment of the stroke.
  const ElementId first = Quad("first", rect::FromCorners({11.5f, 38}, {12.5f, 44}));
  Down(1, {10, 41});
  Send(1, input::InContact, {12, 41}, 2, 0.1);  // 0.3 cm at 3 cm/s: still a touch
  EXPECT_EQ(VisibilityOf(early), kVisibleToAll);
  EXPECT_EQ(VisibilityOf(first), kVisibleToAll);
  // The first segment that erases runs from x = 12 to 30. It starts inside `first` but 1.2 units
  // past the end of `early` at 10.8, so `early` survives as long as the hit radius of a segment is
  // smaller than that.
  Send(1, input::InContact, {30, 41}, 2, 0.1);
  EXPECT_EQ(VisibilityOf(first), MagicEraser::kHidden);
  EXPECT_EQ(VisibilityOf(early), kVisibleToAll);
  Up(1, {30, 41});
  EXPECT_FALSE(InScene(first));
  EXPECT_TRUE(InScene(early));
}

TEST_F(MagicEraserTest, ACancelOrAToolSwitchBringsTheHiddenElementsBack) {
  struct Row {
    const char* name;
    bool cancel;
  };
  for (const Row& row : {Row{"cancel", true}, Row{"tool switch", false}}) {
    SCOPED_TRACE(row.name);
    // The element of the first row is restored and stays in the scene, so the row name keeps the
    // two ids apart.
    const ElementId a = Quad(std::string("a ") + row.name, rect::FromCorners({5, 20}, {15, 30}));
    StrokeAcross(false);
    EXPECT_EQ(VisibilityOf(a), MagicEraser::kHidden);
    if (row.cancel) {
      Send(1, input::TUp | input::Cancel, {60, 25});
    } else {
      // Disabling already restores. The up that follows finds the eraser off, commits nothing, and
      // closes the stream before the eraser is enabled again.
      eraser_->Enable(false);
      Up(1, {60, 25});
      eraser_->Enable(true);
    }
    EXPECT_EQ(VisibilityOf(a), kVisibleToAll);
    EXPECT_TRUE(InScene(a));
    EXPECT_TRUE(eraser_->pending().empty());
    EXPECT_TRUE(elements_->Take().empty());
  }
}

TEST_F(MagicEraserTest, ASecondFingerIsRefusedAndErasesNothing) {
  const ElementId c = Quad("c", rect::FromCorners({45, 20}, {55, 30}));
  int seen_below = 0;
  // Sits at a lower priority and only counts, passing on what it gets, so a count above zero means
  // that samples got past the eraser.
  testing::ForwardingHandler below(-1, dispatch_, [&](input::InputData&, const Camera&) {
    ++seen_below;
    return input::Pass;
  });
  // The first finger moves along y = 10 and touches nothing. The second crosses c at y = 25, so c
  // would be hidden if a stream that is not primary could erase.
  Drag(1, {0, 10}, {20, 10}, 2, false);
  Drag(2, {40, 25}, {60, 25}, 2, false);
  EXPECT_EQ(VisibilityOf(c), kVisibleToAll);
  EXPECT_TRUE(eraser_->pending().empty());
  // Refused, the eraser holds no stream any more: the others see them.
  EXPECT_GT(seen_below, 0);
}

class StylusEraserTest : public testing::ToolWorldTest {
 protected:
  void SetUp() override {
    ToolWorldTest::SetUp();
    handler_ = std::make_unique<MagicEraserStylusHandler>(flags_, dispatch_, graph_);
    // What the tools below the stylus eraser see.
    tool_ = std::make_unique<testing::ForwardingHandler>(
        input::kDefaultToolPriority, dispatch_, [this](input::InputData& d, const Camera&) {
          seen_.push_back(d.flags);
          return input::Capture;
        });
  }
  void TearDown() override {
    tool_.reset();
    handler_.reset();
    ToolWorldTest::TearDown();
  }
  // Five samples: the down, three moves 0.1 s apart and the up. `extra` goes into each of them
  // because the eraser tests its flag sample by sample. The move from x = 20 to 40 crosses the
  // quad at 25 to 35 that the tests use.
  void Stroke(input::InputType type, uint32_t extra) {
    Send(1, input::TDown | input::InContact | extra, {0, 25}, type);
    for (float x : {20.0f, 40.0f, 60.0f}) Send(1, input::InContact | extra, {x, 25}, type, 0.1);
    Send(1, input::TUp | extra, {60, 25}, type);
  }

  std::unique_ptr<MagicEraserStylusHandler> handler_;
  std::unique_ptr<testing::ForwardingHandler> tool_;
  std::vector<uint32_t> seen_;
};

TEST_F(StylusEraserTest, OnlyTheEraserEndErases) {
  const ElementId a = Quad("a", rect::FromCorners({25, 20}, {35, 30}));
  EXPECT_EQ(handler_->eraser().Priority(), input::kStylusMagicEraserPriority);
  EXPECT_TRUE(handler_->eraser().IsEnabled());
  Stroke(2, 0);       // a finger
  Stroke(kStylus, 0);  // the stylus tip
  EXPECT_TRUE(InScene(a));
  // Two strokes of five samples each.
  EXPECT_EQ(seen_.size(), 10u);  // every sample passed on
  seen_.clear();
  Stroke(kStylus, input::Eraser);
  EXPECT_FALSE(InScene(a));
  // The eraser captures from the down on, even before it knows whether this is a tap or a stroke,
  // so the tool below sees no part of it.
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(elements_->Take(), std::vector<std::string>{"removed a (origin 1)"});
}

TEST_F(StylusEraserTest, TheToolsOffFlagDisarmsIt) {
  const ElementId a = Quad("a", rect::FromCorners({25, 20}, {35, 30}));
  flags_->SetFlag(settings::Flag::ReadOnlyMode, true);
  EXPECT_FALSE(handler_->eraser().IsEnabled());
  Stroke(kStylus, input::Eraser);
  EXPECT_TRUE(InScene(a));
  // Switched off, the eraser leaves even eraser-end samples to the tool below, all five of them.
  EXPECT_EQ(seen_.size(), 5u);
  flags_->SetFlag(settings::Flag::PanZoomEnabled, true);  // other flags change nothing
  EXPECT_FALSE(handler_->eraser().IsEnabled());
  flags_->SetFlag(settings::Flag::ReadOnlyMode, false);
  EXPECT_TRUE(handler_->eraser().IsEnabled());
  Stroke(kStylus, input::Eraser);
  EXPECT_FALSE(InScene(a));
}

TEST_F(StylusEraserTest, DestroyingTheHandlerTakesTheEraserOutOfTheInput) {
  const ElementId a = Quad("a", rect::FromCorners({25, 20}, {35, 30}));
  handler_.reset();
  flags_->SetFlag(settings::Flag::ReadOnlyMode, false);  // nobody left to hear it
  // With the handler gone its eraser is gone too, so the tool below receives the full stroke
  // although the Eraser flag is set.
  Stroke(kStylus, input::Eraser);
  EXPECT_TRUE(InScene(a));
  EXPECT_EQ(seen_.size(), 5u);
}

}  // namespace
}  // namespace quillora
