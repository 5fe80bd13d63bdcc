#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "gl/egl_test_context.h"
#include "render/photo/glsl/context.h"
#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/overlay/overlay_renderer.h"
#include "render/photo/overlay/testing_photos.h"

namespace vzd_photo {
namespace overlay {
namespace {

constexpr int kFrame = 64;
constexpr float kBackground[] = {0.0f, 0.2f, 0.4f};

class OverlayDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.Create(kFrame, kFrame)) << gl_.error();
    context_ = std::make_unique<carmo_shared_glsl::GlContext>();
    shader_ = std::make_unique<vzd_photo_glsl::AntialiasFillShader>(
        context_.get(), vzd_photo_glsl::AntialiasDefine(*context_));
    glViewport(0, 0, kFrame, kFrame);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void TearDown() override {
    shader_.reset();
    context_.reset();
  }
  void Clear() {
    glClearColor(kBackground[0], kBackground[1], kBackground[2], 1);
    glDepthMask(GL_TRUE);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  const uint8_t* Pixel(const std::vector<uint8_t>& p, int x, int y) { return &p[(y * kFrame + x) * 4]; }

  orv_testing::EglTestContext gl_;
  std::unique_ptr<carmo_shared_glsl::GlContext> context_;
  std::unique_ptr<vzd_photo_glsl::AntialiasFillShader> shader_;
};

TEST_F(OverlayDrawTest, CrossingRailsBlendTheFillOnceOverTheBackground) {
  // Looking straight down from the origin; rails 2.45 m below cross there,
  // their nodes (and discs) 6 m away, off screen.
  RailRenderer rails;
  rails.positions = {{-6 * kDegPerMetre, 0, 0}, {6 * kDegPerMetre, 0, 0}, {0, -6 * kDegPerMetre, 0},
                     {0, 6 * kDegPerMetre, 0}};
  rails.edges = {{0, 1}, {2, 3}};
  const math::CameraView camera(CameraAt(Metres("o", 0, 0), 0, 0, 90, kFrame));
  Clear();
  shader_->Use();
  rails.Draw(shader_.get(), camera, 1.0f, 1.0f);
  const std::vector<uint8_t> p = gl_.ReadPixels();
  const double a = 192 / 255.0;
  const double fill[] = {31 / 255.0, 180 / 255.0, 250 / 255.0};
  for (const auto& [x, y] : {std::pair<int, int>{31, 31}, {32, 32}, {31, 32}, {32, 31}}) {
    for (int c = 0; c < 3; ++c) {
      const double once = fill[c] * a + kBackground[c] * (1 - a);
      EXPECT_NEAR(Pixel(p, x, y)[c] / 255.0, once, 2 / 255.0) << x << "," << y << " channel " << c;
    }
  }
  // Along one rail away from the crossing: the same single blend.
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(Pixel(p, 10, 32)[c] / 255.0, fill[c] * a + kBackground[c] * (1 - a), 2 / 255.0);
  }
  // Away from both rails only the background (the shadow lies under the rail).
  EXPECT_NEAR(Pixel(p, 10, 10)[1] / 255.0, kBackground[1], 2 / 255.0);
}

// Answers every text at once with an 8 × 4 image of full fill coverage.
class SolidTextService : public api::TextService {
 public:
  void Request(api::Request<api::Text, api::Image>* r) override {
    ++requests;
    api::RequestContainer<api::Text, api::Image> container(r);
    auto image = std::make_unique<api::Image>();
    image->width = 8;
    image->height = 4;
    image->format = GL_RGBA;
    for (int i = 0; i < 32; ++i) image->pixels.insert(image->pixels.end(), {255, 0, 0, 255});
    container.Complete(std::move(image));
  }
  void Cancel(const api::Text&) override {}
  int requests = 0;
};

class TextPlatform : public api::PlatformContext {
 public:
  api::TextService* getTextService() override { return &texts; }
  SolidTextService texts;
};

TEST_F(OverlayDrawTest, LabelsDrawAtNineTenthsOfTheirAlphaUnlessARouteArrowShows) {
  api::Photo message = PhotoAt(Metres("o", 0, 0));
  auto* label = message.add_road_labels();
  label->set_text("Main");
  label->set_bearing(0);
  std::shared_ptr<const pano::Metadata> photo = std::make_shared<pano::Metadata>(message);
  TextPlatform platform;
  OverlayRenderer overlays(false, &platform, std::make_unique<FixedProvider>(&photo));
  overlays.OnSurfaceCreated(context_.get());
  const math::CameraView camera(CameraAt(Metres("o", 0, 0), 0, 45, 90, kFrame));
  api::RenderOptions options;
  options.set_road_label_alpha(1);
  overlays.Render(camera, options);  // requests; the image arrives at once
  EXPECT_EQ(platform.texts.requests, 1);
  Clear();
  glEnable(GL_BLEND);
  overlays.Render(camera, options);
  const std::vector<uint8_t> p = gl_.ReadPixels();
  int label_pixels = 0, brighter = 0;
  for (size_t i = 0; i < p.size(); i += 4) {
    const double once = 0.9 + kBackground[1] * 0.1;
    if (std::fabs(p[i + 1] / 255.0 - once) <= 2 / 255.0) ++label_pixels;
    if (p[i + 1] / 255.0 > once + 2 / 255.0) ++brighter;
  }
  EXPECT_GT(label_pixels, 20);
  EXPECT_EQ(brighter, 0);

  // With the route arrow on, labels are neither requested nor drawn.
  OverlayRenderer routed(false, &platform, std::make_unique<FixedProvider>(&photo));
  routed.OnSurfaceCreated(context_.get());
  routed.SetRouteArrow(0, 0);
  routed.Render(camera, options);
  routed.Render(camera, options);
  EXPECT_EQ(platform.texts.requests, 1);
  EXPECT_TRUE(routed.road_labels()->requests().empty());
}

TEST_F(OverlayDrawTest, RouteArrowForMinusAIsTheMirrorImage) {

  const pano::Metadata photo(PhotoAt(Metres("o", 0, 0)));
  // Looking 13° down with a narrow field: the band lies 5 to 7 m ahead.
  const math::CameraView camera(CameraAt(Metres("o", 0, 0), 0, 77, 12, kFrame));
  const PhotoFrame frame(photo, camera);
  auto draw = [&](float angle) {
    RouteArrow arrow;
    arrow.SetTurnAngle(angle);
    arrow.SetHeading(0);
    Clear();
    shader_->Use();
    arrow.Draw(shader_.get(), frame.view);
    return gl_.ReadPixels();
  };
  const std::vector<uint8_t> left = draw(0.7f), right = draw(-0.7f);
  int arrow_pixels = 0, mismatches = 0;
  for (int y = 0; y < kFrame; ++y) {
    for (int x = 0; x < kFrame; ++x) {
      const uint8_t* l = Pixel(left, x, y);
      const uint8_t* r = Pixel(right, kFrame - 1 - x, y);
      if (std::abs(l[1] - static_cast<int>(kBackground[1] * 255)) > 8) ++arrow_pixels;
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(l[c] - r[c]));
      if (d > 8) ++mismatches;
    }
  }
  EXPECT_GT(arrow_pixels, 40);
  // Only antialiased edge pixels may differ.
  EXPECT_LE(mismatches, arrow_pixels / 10);
  // The two are not the same picture: the bend shows.
  int differ = 0;
  for (size_t i = 0; i < left.size(); i += 4) differ += std::abs(left[i + 1] - right[i + 1]) > 8;
  EXPECT_GT(differ, 10);
}

}  // namespace
}  // namespace overlay
}  // namespace vzd_photo
