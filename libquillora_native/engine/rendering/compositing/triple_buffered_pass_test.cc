// The triple-buffered renderer's pass finds what the view shows through the
// scene's bounds index. Its list, its order and its pixels must be what a walk
// of the whole z-order, testing every element against the view, gives; and a
// change in the middle of a pass must restart it exactly when it touches an
// element below the draw position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/rendering/compositing/msaa.h"
#include "engine/rendering/compositing/testing/triple_buffered_fixture.h"
#include "engine/rendering/compositing/triple_buffered_renderer.h"
#include "engine/rendering/renderers/element_renderer.h"

namespace quillora {
namespace {

glm::mat4 Translation(float x, float y) {
  return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, 0));
}

class TripleBufferedPassTest : public testing::TripleBufferedRenderTest {
 protected:
  void Settle() {
    for (int i = 0; i < 100 && !Idle(); ++i) Frame();
    ASSERT_TRUE(Idle());
  }
  bool Idle() const {
    return renderer_->front_valid() && renderer_->back_started() &&
           renderer_->new_elements().empty() &&
           renderer_->cursor() == renderer_->back_list().size();
  }

  // What the view shows, from every element of the z-order tested in turn.
  std::vector<ElementId> FullWalk() {
    SpatialQuery query = VisibleRegionQuery(camera_);
    query.visibility_filter = 3;
    std::vector<ElementId> shown;
    for (const ElementId id : graph_->element_index().GetOrderedIds()) {
      if (graph_->ElementIntersects(id, query)) shown.push_back(id);
    }
    return shown;
  }

  // The full walk's elements drawn straight to the screen.
  std::vector<uint8_t> FullWalkPixels() {
    ElementRenderer elements(resources_);
    BindScreen();
    Clear();
    {
      const ElementRenderer::Run run(elements);
      for (const ElementId id : FullWalk()) elements.Draw(id, *graph_, camera_, 0, glm::mat4(1.0f));
    }
    return gl_.ReadPixels();
  }

};

// A scene of 440 translucent quads: every eleventh one near the view (some
// across its edges), the rest far to its right, so that what the view shows
// is well under a quarter of the scene and comes from the bounds index. Some
// far ones are moved into the view by transforms, some near ones out of it,
// one is turned across the view's corner and one is hidden.
class RemovalTest : public TripleBufferedPassTest,
                    public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    TripleBufferedPassTest::SetUp();
    uint32_t state = 777;
    const auto next = [&state](int n) {
      state = state * 1664525u + 1013904223u;
      return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < 440; ++i) {
      const bool near = i % 11 == 0;
      const float x = static_cast<float>(near ? next(76) - 6 : 300 + next(400));
      const float y = static_cast<float>(near ? next(76) - 6 : next(400));
      const float w = static_cast<float>(2 + next(12)), h = static_cast<float>(2 + next(12));
      const float a = static_cast<float>(2 + next(8)) / 10.0f;
      const glm::vec4 color(a * next(2), a * next(3) / 2.0f, a, a);
      ids_.push_back(Quad("e" + std::to_string(i), rect::FromCorners({x, y}, {x + w, y + h}),
                          color));
    }
    std::vector<ElementId> moved;
    std::vector<glm::mat4> moves;
    for (int i = 5; i < 440; i += 53) {  // far ones into the view
      moved.push_back(ids_[i]);
      moves.push_back(Translation(-300.0f - 40.0f * static_cast<float>(i % 2), 0));
    }
    moved.push_back(ids_[22]);  // a near one out of it
    moves.push_back(Translation(500, 0));
    moved.push_back(ids_[33]);  // a near one turned across a corner
    moves.push_back(glm::rotate(Translation(60, 60), 0.7f, glm::vec3(0, 0, 1)));
    graph_->TransformElements(moved, moves, SourceDetails::FromEngine());
    const ElementId hidden[] = {ids_[44]};
    graph_->SetElementVisibility(hidden, 0);
  }

  std::vector<ElementId> ids_;  // bottom first
};

TEST_P(RemovalTest, PassAfterTheRemovalIsTheFullWalk) {
  Settle();
  const std::vector<ElementId> before = FullWalk();
  ASSERT_GT(before.size(), 30u);
  ASSERT_LT(before.size(), ids_.size() / 4);  // the bounds index answers
  ASSERT_EQ(renderer_->back_list(), before);
  const std::string where = GetParam();
  ElementId gone = kInvalidElementId;
  if (where == "bottom") {
    gone = before.front();
  } else if (where == "middle") {
    gone = before[before.size() / 2];
  } else if (where == "top") {
    gone = before.back();
  } else if (where == "undo of an add") {
    gone = Quad("added", rect::FromCorners({20, 20}, {40, 40}), glm::vec4(0, 0, 0.5f, 0.5f));
    Settle();
    ASSERT_EQ(renderer_->back_list().back(), gone);
  } else if (where == "moved, then middle") {
    // One far element moved into the view and one near element out of it
    // since the last pass.
    const ElementId moved[] = {ids_[100], before[3]};
    const glm::mat4 moves[] = {Translation(-330, 0), Translation(0, 400)};
    graph_->TransformElements(moved, moves, SourceDetails::FromEngine());
    Settle();
    gone = before[before.size() / 2];
  }
  const ElementId ids[] = {gone};
  graph_->RemoveElements(ids, SourceDetails::FromEngine());
  EXPECT_FALSE(renderer_->back_started());
  Frame();
  ASSERT_TRUE(Idle());
  const std::vector<ElementId> walk = FullWalk();
  EXPECT_EQ(renderer_->back_list(), walk);
  EXPECT_EQ(renderer_->last_step_draws(), walk.size());
  for (size_t i = 0; i < walk.size(); ++i) EXPECT_EQ(renderer_->BackZOf(walk[i]), i);
  if (msaa::IsMSAASupported("test")) return;  // a multisampled back blends its own way
  BindScreen();
  Clear();
  renderer_->Draw(camera_, 0);
  const std::vector<uint8_t> frame = gl_.ReadPixels();
  ASSERT_NE(frame, std::vector<uint8_t>(frame.size(), 0));  // the view shows something
  EXPECT_EQ(frame, FullWalkPixels());
}

INSTANTIATE_TEST_SUITE_P(Where, RemovalTest,
                         ::testing::Values("bottom", "middle", "top", "undo of an add",
                                           "moved, then middle"));

// An element moved while a pass is under way restarts it when it lay below
// the next element to draw in the order the pass began with. Here the element
// is new and out of the pass's view (the camera moved after it was added), so
// the pass does not hold it; it is moved into that view. When the next
// element has left the scene meanwhile (it was new as well, so its removal
// did not restart the pass), the nearest one above it that is still there
// places the element.
struct MidPassCase {
  const char* name;
  int below;           // the speck it is added beneath; -1: on top
  bool after_restart;  // added once the pass has begun
  bool restarts;
  bool next_removed = false;
};

class MidPassMoveTest : public TripleBufferedPassTest,
                        public ::testing::WithParamInterface<MidPassCase> {};

TEST_P(MidPassMoveTest, RestartsOnlyBelowTheDrawPosition) {
  const MidPassCase& c = GetParam();
  Quad("here", rect::FromCorners({0, 0}, {4, 4}), glm::vec4(1, 0, 0, 1));
  std::vector<ElementId> specks;
  for (int i = 0; i < 30; ++i) {
    const float x = 100.0f + static_cast<float>(2 * i);
    specks.push_back(Quad("s" + std::to_string(i), rect::FromCorners({x, 10}, {x + 0.001f, 10.001f}),
                          glm::vec4(0, 0, 1, 1)));
  }
  Settle();
  Camera there;
  there.SetScreenDim({kSize, kSize});
  there.SetWorldWindow(rect::FromCorners({100, 0}, {100 + kSize, kSize}));
  // In both views, next to draw after the restart, and then removed.
  ElementId next = kInvalidElementId;
  if (c.next_removed) {
    next = Quad("next", rect::FromCorners({30, 30}, {130, 34}), glm::vec4(1, 1, 0, 1), specks[16]);
  }
  // Before the restart in the old view, after it in the new one.
  const float left = c.after_restart ? 120.0f : 20.0f;
  const auto add = [&] {
    const ElementId below = c.below < 0 ? kInvalidElementId : specks[c.below];
    return Quad("x", rect::FromCorners({left, 20}, {left + 4, 24}), glm::vec4(0, 1, 0, 1), below);
  };
  ElementId x = kInvalidElementId;
  if (!c.after_restart) x = add();
  // The last frame's camera is the new one, so that a step short of time
  // draws with it unchanged.
  PassFrame(there);
  renderer_->Invalidate();
  renderer_->Update(Timer(clock_, -1.0), there, 0);
  ASSERT_TRUE(renderer_->back_started());
  ASSERT_EQ(renderer_->cursor(), 16u);
  std::vector<ElementId> pass = specks;
  if (c.next_removed) {
    pass.insert(pass.begin() + 16, next);
    ASSERT_EQ(renderer_->back_list(), pass);
    const ElementId gone[] = {next};
    graph_->RemoveElements(gone, SourceDetails::FromEngine());
    ASSERT_TRUE(renderer_->back_started());
  }
  ASSERT_EQ(renderer_->back_list(), pass);
  if (c.after_restart) {
    x = add();
    ASSERT_EQ(renderer_->back_started(), c.below < 0);  // below the top restarts at once
    if (c.below >= 0) return;
  }
  ASSERT_EQ(renderer_->new_elements().count(x), 1u);
  const ElementId ids[] = {x};
  const glm::mat4 moves[] = {Translation(c.after_restart ? 2.0f : 100.0f, 0)};
  graph_->TransformElements(ids, moves, SourceDetails::FromEngine());
  EXPECT_EQ(renderer_->back_started(), !c.restarts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidPassMoveTest,
    ::testing::Values(MidPassCase{"below_the_bottom", 0, false, true},
                      MidPassCase{"below_a_drawn_one", 5, false, true},
                      MidPassCase{"below_the_next_one", 16, false, true},
                      MidPassCase{"below_an_undrawn_one", 20, false, false},
                      MidPassCase{"on_top", -1, false, false},
                      MidPassCase{"on_top_after_the_restart", -1, true, false},
                      MidPassCase{"below_after_the_restart", 5, true, true},
                      MidPassCase{"next_gone_below_a_drawn_one", 5, false, true, true},
                      MidPassCase{"next_gone_below_an_undrawn_one", 20, false, false, true},
                      MidPassCase{"next_gone_on_top", -1, false, false, true}),
    [](const ::testing::TestParamInfo<MidPassCase>& info) { return std::string(info.param.name); });

// After a removal the z table is stale; an addition still restarts the pass
// exactly when it goes below the last composited element.
TEST_F(TripleBufferedPassTest, AdditionAfterARemovalRestartsOnlyBelowTheTop) {
  const ElementId a = Quad("a", rect::FromCorners({0, 0}, {8, 8}), glm::vec4(1, 0, 0, 1));
  const ElementId b = Quad("b", rect::FromCorners({8, 0}, {16, 8}), glm::vec4(1, 0, 0, 1));
  const ElementId c = Quad("c", rect::FromCorners({16, 0}, {24, 8}), glm::vec4(1, 0, 0, 1));
  Settle();
  const ElementId gone[] = {b};
  graph_->RemoveElements(gone, SourceDetails::FromEngine());
  Settle();
  ASSERT_EQ(renderer_->back_list(), (std::vector<ElementId>{a, c}));
  const uint32_t rebuilds = graph_->element_index().z_rebuilds();
  Quad("top", rect::FromCorners({0, 8}, {8, 16}), glm::vec4(0, 0, 1, 1));
  EXPECT_TRUE(renderer_->back_started());
  Settle();
  Quad("under", rect::FromCorners({0, 8}, {8, 16}), glm::vec4(0, 0, 1, 1), c);
  EXPECT_FALSE(renderer_->back_started());
  EXPECT_EQ(graph_->element_index().z_rebuilds(), rebuilds);  // no walk of the scene
}

}  // namespace
}  // namespace quillora
