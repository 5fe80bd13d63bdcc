/*
 * Checks that each rendering strategy creates its renderer, and that DirectRenderer draws the
 * matching elements and drawables and asks for frames on scene changes. The target frame rate
 * shows the pokes: it rises to 30 after a change and is 0 once a frame has passed.
 */
#include "engine/rendering/compositing/direct_renderer.h"

#include <gtest/gtest.h>

#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/compositing/testing/scene_render_fixture.h"
#include "engine/rendering/compositing/triple_buffered_renderer.h"

namespace quillora {
namespace {

using testing::ColorNear;

class DirectRendererTest : public testing::SceneRenderTest {
 protected:
  SceneRendererDeps Deps() {
    return {frames_, input_, graph_,
            std::make_shared<testing::FakeClock>(), resources_};
  }
};

// Counts its calls, since it leaves no pixels to check.
struct CountingDrawable : public IDrawable {
  void Draw(const Camera&, double) override { ++draws; }
  int draws = 0;
};

TEST_F(DirectRendererTest, StrategyPicksTheRenderer) {
  const auto direct = CreateSceneGraphRenderer(RenderingStrategy::Direct, Deps());
  // The factory returns the base type, so the cast reveals which renderer was made.
  EXPECT_NE(dynamic_cast<DirectRenderer*>(direct.get()), nullptr);
  const auto triple = CreateSceneGraphRenderer(RenderingStrategy::TripleBuffered, Deps());
  EXPECT_NE(dynamic_cast<TripleBufferedRenderer*>(triple.get()), nullptr);
}

TEST_F(DirectRendererTest, DrawsWhatMatchesThreeAndTheDrawables) {
  // Created before the quads so that it is already listening when they are added.
  DirectRenderer renderer(Deps());
  const ElementId a = Quad("a", rect::FromCorners({0, 0}, {8, 8}), {1, 0, 0, 1});
  const ElementId b = Quad("b", rect::FromCorners({8, 0}, {16, 8}), {0, 1, 0, 1});
  Quad("c", rect::FromCorners({200, 0}, {208, 8}), {0, 1, 0, 1});  // out of view
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);  // poked
  PassFrame(camera_);
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
  // Takes b out of the drawn set while it stays in the graph.
  graph_->SetElementVisibility(std::vector<ElementId>{b}, 1);
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
  PassFrame(camera_);
  auto drawable = std::make_shared<CountingDrawable>();
  graph_->AddDrawable(drawable);
  renderer.Resize({kSize, kSize});
  EXPECT_EQ(renderer.GetSize(), glm::ivec2(kSize, kSize));
  renderer.Draw(camera_, 0);
  EXPECT_THAT(Pixel(3, 3), ColorNear(glm::vec4(1, 0, 0, 1), 0.0f));
  // Lies inside b, which spans x 8 to 16, and stays clear because b no longer matches the filter.
  EXPECT_THAT(Pixel(11, 3), ColorNear(glm::vec4(0), 0.0f));
  EXPECT_EQ(drawable->draws, 1);
  graph_->RemoveElements(std::vector<ElementId>{a}, SourceDetails::FromEngine());
  // Removal has its own listener callback, which must poke as well.
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
}

}  // namespace
}  // namespace quillora
