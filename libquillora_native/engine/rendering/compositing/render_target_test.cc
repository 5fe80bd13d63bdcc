// Runs in three processes (see CMakeLists.txt), because the multisampling
// decision is made once per process: the default context (multisampling on),
// a platform that asks for none, and an ES 2.0 context.
#include "engine/rendering/compositing/render_target.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/rendering/compositing/double_buffer.h"
#include "engine/rendering/compositing/msaa.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/time/wall_clock.h"

namespace quillora {
namespace {

using testing::ColorNear;
using testing::ReportCapture;

std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : fallback;
}
std::string PlatformId() { return Env("QN_TEST_PLATFORM_ID", "Orvane/19"); }
bool ExpectMsaa() { return Env("QN_TEST_EXPECT_MSAA", "0") == "1"; }

class RenderTargetTest : public testing::RenderTest {
 protected:
  // The multisampling decision is forced here, before a test body builds a target, so every test
  // runs on the decision for PlatformId(), whichever test the process runs first.
  void SetUp() override {
    RenderTest::SetUp();
    resources_->platform_id = PlatformId();
    // Deciding leaves no GL error behind, also where ES 2.0 refuses the
    // version query.
    msaa::IsMSAASupported(resources_->platform_id);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  std::vector<uint8_t> Capture(RenderTarget* target) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(target->GetPixels(&bytes));
    return bytes;
  }
  // Blits go into whichever framebuffer is bound, and a target's Bind leaves its own framebuffer
  // and viewport in force, so both are put back before anything is drawn to the screen.
  void BindScreen() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kSize, kSize);
  }
  // A right triangle over the lower-right half of the screen.
  Mesh Triangle(glm::vec4 color) {
    // The slanted edge lies on the diagonal x = y: pixels with x > y are covered and those with x
    // < y are not, which the pixel loops below rely on.
    Mesh m;
    m.verts.resize(3);
    m.verts[0].position = {0, 0};
    m.verts[1].position = {kSize, 0};
    m.verts[2].position = {kSize, kSize};
    for (vertex& v : m.verts) v.color = color;
    m.idx = {0, 1, 2};
    m.GenVBO(GL_STATIC_DRAW);
    return m;
  }
};

TEST_F(RenderTargetTest, DecisionIsKeptAndFollowsThePlatform) {
  EXPECT_EQ(msaa::IsMSAASupported(PlatformId()), ExpectMsaa());
  // SetUp has already decided for this process's platform, so an id that names another platform
  // gets the same answer: the argument counts only on the first call.
  EXPECT_EQ(msaa::IsMSAASupported("Pirna/NoMSAA"), ExpectMsaa());
  EXPECT_EQ(msaa::IsMSAASupported("Orvane/19"), ExpectMsaa());
  // Mesa offers "rgb8_rgba8" in every context.
  EXPECT_EQ(msaa::ColorFormat(), GLenum(GL_RGBA8));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTargetTest, TwoByTwoCaptureIsBottomRowFirst) {
  RenderTarget target(resources_, false);
  target.GenBuffers({2, 2});
  target.Clear(camera_, {0, 0, 1, 1});
  // Clear leaves the target bound, so these plain GL calls paint into it. The scissor box covers
  // only the row y = 0, which turns red while y = 1 stays blue; the first 8 captured bytes are the
  // two red pixels.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 2, 1);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  const std::vector<uint8_t> bytes = Capture(&target);
  const std::vector<uint8_t> want = {255, 0, 0, 255, 255, 0, 0, 255,
                                     0,   0, 255, 255, 0, 0, 255, 255};
  EXPECT_EQ(bytes, want);
  EXPECT_EQ(target.Describe().rfind("rendertarget ", 0), 0u);
  EXPECT_NE(target.Describe().find("size:(2, 2), msaa:false"), std::string::npos);
}

TEST_F(RenderTargetTest, StorageIsRemadeOnlyForANewSize) {
  RenderTarget target(resources_, false);
  target.GenBuffers({4, 4});
  target.Clear(camera_, {0, 1, 0, 1});
  const GLuint fbo = target.fbo();
  target.GenBuffers({4, 4});
  // An equal name alone would prove little, since GL may hand out a deleted name again; the green
  // image that is read back settles it.
  EXPECT_EQ(target.fbo(), fbo);
  // The image survives: nothing was remade.
  const std::vector<uint8_t> kept = Capture(&target);
  ASSERT_EQ(kept.size(), 64u);
  EXPECT_EQ(kept[1], 255);
  // 8 x 2 has as many pixels as 4 x 4, so storage compared by area instead of by both sides would
  // fail here.
  target.GenBuffers({8, 2});
  EXPECT_EQ(target.GetSize(), glm::ivec2(8, 2));
  EXPECT_EQ(target.buffer_size(), glm::ivec2(8, 2));
  EXPECT_EQ(glIsFramebuffer(target.fbo()), GL_TRUE);
  EXPECT_EQ(Capture(&target).size(), 64u);
  target.DeleteBuffers();
  EXPECT_EQ(target.fbo(), 0u);
  EXPECT_EQ(target.GetSize(), glm::ivec2(0, 0));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTargetTest, BlitOfATargetNeverSizedOrNeverClearedIsRefused) {
  // Two refusals, one report each: the first target has no storage, the second has storage but no
  // camera, as it was never cleared.
  ReportCapture capture;
  RenderTarget unsized(resources_, false);
  unsized.BlitAll(camera_, BlitFilter{0});
  RenderTarget uncleared(resources_, false);
  uncleared.GenBuffers({kSize, kSize});
  BindScreen();
  uncleared.BlitAll(camera_, BlitFilter{0});
  const auto lines = capture.TakeLines();
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) {
    EXPECT_EQ(line.priority, ReportCapture::kError);
    EXPECT_EQ(line.text, "Tried to Blit invalid rendertarget");
  }
  // The screen is untouched.
  EXPECT_THAT(Pixel(10, 10), ColorNear(glm::vec4(0), 0.0f));
}

TEST_F(RenderTargetTest, FourBlitEffectsInPixels) {
  RenderTarget target(resources_, false);
  target.GenBuffers({kSize, kSize});
  target.Clear(camera_, {0.2f, 0.4f, 0.6f, 1.0f});
  // The clear colour is exact in 8 bits: 0.2, 0.4 and 0.6 are 51, 102 and 153 out of 255, so
  // storing it adds no rounding.
  const glm::vec4 image(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1);
  // The weights give 0.3 * 0.2 + 0.6 * 0.4 + 0.1 * 0.6 = 0.36, and the curve t * t * (3 - 2t)
  // darkens that to about 0.295.
  const float bw = glm::dot(glm::vec3(image), glm::vec3(0.3f, 0.6f, 0.1f));
  const float bw_smooth = bw * bw * (3 - 2 * bw);
  const struct {
    const char* what;
    BlitEffect effect;
    glm::vec4 want;
  } cases[] = {
      {"plain", BlitFilter{0}, image},
      {"black and white", BlitFilter{1}, {bw_smooth, bw_smooth, bw_smooth, 1}},
      {"tint", BlitColorTint{{1, 0.5f, 0.25f, 1}}, image * glm::vec4(1, 0.5f, 0.25f, 1)},
      {"mask to colour", BlitMaskToBackground{false, {1, 0, 0, 1}}, {1, 0, 0, 1}},
      {"mask to background", BlitMaskToBackground{true, {1, 0, 0, 1}},
       resources_->background_state->GetColor()},
      {"still motion blur", BlitMotionBlur{glm::mat4(1.0f)}, image},
  };
  // The screen is cleared before each effect, so no case can pass on the pixels of the one before.
  // Two opposite corners and an inner point show that the image fills the window.
  for (const auto& c : cases) {
    BindScreen();
    Clear();
    target.BlitAll(camera_, c.effect);
    for (const glm::ivec2 p : {glm::ivec2(0, 0), glm::ivec2(31, 40), glm::ivec2(63, 63)}) {
      EXPECT_THAT(Pixel(p.x, p.y), ColorNear(c.want, 1.5f / 255)) << c.what << " at " << p.x;
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTargetTest, ImageLandsOnItsWorldWindowThroughALaterCamera) {
  RenderTarget target(resources_, false);
  target.GenBuffers({kSize, kSize});
  target.Clear(camera_, {0, 0, 0, 0});
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 16, kSize);  // world x 0..16 red
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // The later view starts 8 units further left at the same scale, so world x = 0 falls on pixel 8
  // and the red strip on pixels 8 to 23. Pixel 7 is outside the image and pixel 24 is in its
  // transparent part.
  Camera moved;
  moved.SetScreenDim({kSize, kSize});
  moved.SetWorldWindow(rect::FromCorners({-8, 0}, {kSize - 8, kSize}));
  BindScreen();
  target.BlitAll(moved, BlitFilter{0});
  EXPECT_THAT(Pixel(7, 5), ColorNear(glm::vec4(0), 0.0f));
  EXPECT_THAT(Pixel(8, 5), ColorNear(glm::vec4(1, 0, 0, 1), 0.0f));
  EXPECT_THAT(Pixel(23, 5), ColorNear(glm::vec4(1, 0, 0, 1), 0.0f));
  EXPECT_THAT(Pixel(24, 5), ColorNear(glm::vec4(0), 0.0f));
}

// Drawn into the back, resolved and shown: exact pixels without
// multisampling, exact interiors and blended edges with it, and never a
// blank screen.
TEST_F(RenderTargetTest, ResolvedBackShowsTheDrawing) {
  DoubleBuffer buffers(std::make_shared<WallClock>(), resources_);
  EXPECT_EQ(buffers.back().msaa(), ExpectMsaa());
  EXPECT_FALSE(buffers.front().msaa());
  buffers.Resize({kSize, kSize});
  buffers.ClearBack(camera_);
  buffers.BindBack();
  renderer_->Draw(camera_, Triangle({1, 1, 1, 1}), 0);
  buffers.Resolve();
  EXPECT_EQ(buffers.FrontWindow(), camera_.VisibleWorldRect());
  EXPECT_EQ(buffers.Overlap(), 1.0f);
  BindScreen();
  buffers.BlitFrontToWindow(camera_, BlitFilter{0});
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const std::vector<glm::vec4> px = Pixels();
  int partial = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float a = px[y * kSize + x].a;
      // Pixels within one step of the diagonal are left out of both checks, since they may be
      // partly covered.
      if (x > y + 1) {
        EXPECT_EQ(a, 1.0f) << x << ", " << y;
      }
      if (x + 1 < y) {
        EXPECT_EQ(a, 0.0f) << x << ", " << y;
      }
      if (a > 0 && a < 1) ++partial;
    }
  }
  // The edge crosses about kSize pixels, so with several samples each, more than half are expected
  // to be blended; with a single sample a pixel is either in or out.
  if (ExpectMsaa()) {
    EXPECT_GT(partial, kSize / 2);
  } else {
    EXPECT_EQ(partial, 0);
  }
}

// The front's last image, opaque everywhere, is gone after a resolve: only
// what the back holds shows, transparent where nothing was drawn.
TEST_F(RenderTargetTest, AResolveLeavesNothingOfTheFrontsLastImage) {
  DoubleBuffer buffers(std::make_shared<WallClock>(), resources_);
  buffers.Resize({kSize, kSize});
  // The front gets an opaque green image with the same window, so a resolve that blended over it
  // instead of replacing it would leave green where the back is transparent.
  buffers.front().Clear(camera_, {0, 1, 0, 1});
  buffers.ClearBack(camera_);
  buffers.BindBack();
  renderer_->Draw(camera_, Triangle({1, 1, 1, 1}), 0);
  buffers.Resolve();
  BindScreen();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  buffers.BlitFrontToWindow(camera_, BlitFilter{0});
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const std::vector<glm::vec4> px = Pixels();
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const glm::vec4 p = px[y * kSize + x];
      ASSERT_EQ(p.g, p.r) << x << ", " << y;  // white or clear, never green
      if (x + 1 < y) ASSERT_EQ(p.a, 0.0f) << x << ", " << y;
    }
  }
  EXPECT_EQ(buffers.FrontWindow(), camera_.VisibleWorldRect());
}

TEST_F(RenderTargetTest, CaptureOfAMultisampledTargetIsRefused) {
  if (!ExpectMsaa()) GTEST_SKIP() << "no multisampling in this process";
  // In ES 3, glReadPixels on a multisampled framebuffer raises GL_INVALID_OPERATION; the missing
  // GL error below shows that the refusal comes before such a call.
  ReportCapture capture;
  RenderTarget target(resources_, true);
  target.GenBuffers({4, 4});
  EXPECT_TRUE(target.msaa());
  std::vector<uint8_t> bytes;
  target.GetPixels(&bytes);
  EXPECT_EQ(capture.TakeReports(), 1);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace quillora
