// Whole frames of a mixed scene, pinned by checksums of their read-back
// taken when every element was drawn with its own program set-up, lookups
// and exact visibility test: the batched draw path must give the same pixels.
// The scene has every packed format the strokes use, erasers, overlapping
// translucent quads, rotated elements, colour overrides, a hidden element and
// elements partly or wholly outside the view.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/rendering/compositing/direct_renderer.h"
#include "engine/rendering/compositing/msaa.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/compositing/testing/scene_render_fixture.h"
#include "engine/rendering/compositing/triple_buffered_renderer.h"

namespace quillora {
namespace {

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (const uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

class FramePixelsTest : public testing::SceneRenderTest {
 protected:
  void SetUp() override {
    SceneRenderTest::SetUp();
    uint32_t state = 12345;
    const auto next = [&state](int n) {
      state = state * 1664525u + 1013904223u;
      return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
    };
    std::vector<ElementId> ids;
    for (int i = 0; i < 300; ++i) {
      const float x = static_cast<float>(next(90) - 13), y = static_cast<float>(next(90) - 13);
      const float w = static_cast<float>(1 + next(20)), h = static_cast<float>(1 + next(20));
      const rect r = rect::FromCorners({x, y}, {x + w, y + h});
      const float a = static_cast<float>(1 + next(10)) / 10.0f;
      const glm::vec4 color(a * next(2), a * next(3) / 2.0f, a * next(5) / 4.0f, a);
      const std::string uuid = "e" + std::to_string(i);
      std::unique_ptr<OptimizedMesh> mesh;
      switch (i % 10) {
        case 3:
          mesh = testing::FanMesh(r, 1 + next(6), ColoredVertShader);
          break;
        case 7:
          mesh = testing::QuadMesh(r, color, EraseShader);
          break;
        default:
          mesh = testing::QuadMesh(r, color);
          break;
      }
      ids.push_back(testing::AddQuad(graph_.get(), uuid, r, kInvalidElementId,
                                     SourceDetails::FromEngine(), std::move(mesh)));
    }
    std::vector<ElementId> turned;
    std::vector<glm::mat4> turns;
    for (size_t i = 0; i < ids.size(); i += 11) {
      turned.push_back(ids[i]);
      turns.push_back(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(20, 10, 0)),
                                  0.3f + 0.01f * static_cast<float>(i), glm::vec3(0, 0, 1)));
    }
    graph_->TransformElements(turned, turns, SourceDetails::FromEngine());
    for (size_t i = 5; i < ids.size(); i += 13) {
      graph_->SetColor(ids[i], glm::vec4(0, 0.4f, 0, 0.5f), SourceDetails::FromEngine());
    }
    const ElementId hidden[] = {ids[1], ids[2]};
    graph_->SetElementVisibility(hidden, 0);
  }

  SceneRendererDeps Deps() { return {frames_, input_, graph_, clock_, resources_}; }

  // Zoomed out around the view's centre, so that LODs and bounds are
  // chosen for a camera other than one unit per pixel.
  void SetWide(Camera* wide) {
    wide->SetScreenDim({kSize, kSize});
    wide->SetWorldWindow(rect::FromCorners({-20, -30}, {90, 80}));
  }

  uint64_t TripleBufferedFrame(const Camera& camera) {
    TripleBufferedRenderer renderer(Deps());
    renderer.Resize({kSize, kSize});
    for (int i = 0; i < 3; ++i) {
      frames_->FrameStart(0);
      renderer.Update(Timer(clock_, 1e9), camera, 0);
      BindScreen();
      Clear();
      renderer.Draw(camera, 0);
      frames_->FrameEnd(camera);
    }
    EXPECT_TRUE(renderer.front_valid());
    return Fnv1a(gl_.ReadPixels());
  }

  uint64_t DirectFrame(const Camera& camera) {
    DirectRenderer renderer(Deps());
    BindScreen();
    Clear();
    renderer.Draw(camera, 0);
    return Fnv1a(gl_.ReadPixels());
  }

  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>();
};

TEST_F(FramePixelsTest, FramesKeepTheirPixels) {
  Camera wide;
  SetWide(&wide);
  constexpr uint64_t kDirect = 16891137047489742787ull;
  constexpr uint64_t kDirectWide = 3416096072442587692ull;
  const uint64_t tb = TripleBufferedFrame(camera_);
  const uint64_t tb_wide = TripleBufferedFrame(wide);
  // A back buffer without multisampling (ES 2.0 here) shows what the direct
  // frame draws.
  const bool msaa = msaa::IsMSAASupported("test");
  EXPECT_EQ(tb, msaa ? 8376512396399511138ull : kDirect);
  EXPECT_EQ(tb_wide, msaa ? 8890787829770908447ull : kDirectWide);
  EXPECT_EQ(DirectFrame(camera_), kDirect);
  EXPECT_EQ(DirectFrame(wide), kDirectWide);
}

}  // namespace
}  // namespace quillora
