#include "engine/rendering/export/image_exporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/rendering/compositing/testing/scene_render_fixture.h"
#include "engine/rendering/renderers/element_renderer.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {
namespace {

using testing::ReportCapture;

TEST(ExportImageSizeTest, LongerSideGetsTheMaximum) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    rect bounds;
    uint32_t max_px;
    bool ok;
    uint32_t width, height;
  } cases[] = {
      {rect::FromCorners({0, 0}, {200, 100}), 1000, true, 1000, 500},
      {rect::FromCorners({0, 0}, {100, 200}), 1000, true, 500, 1000},
      {rect::FromCorners({-5, -5}, {5, 5}), 1000, true, 1000, 1000},
      {rect::FromCorners({0, 0}, {3, 1}), 1000, true, 1000, 333},
      // A side that computes to no pixel keeps one.
      {rect::FromCorners({0, 0}, {100000, 1}), 1000, true, 1000, 1},
      {rect::FromCorners({0, 0}, {0, 10}), 1000, false, 0, 0},
      {rect::FromCorners({0, 0}, {10, 0}), 1000, false, 0, 0},
      {rect::FromCorners({0, 0}, {inf, 10}), 1000, false, 0, 0},
      {rect::FromCorners({0, 0}, {nan, 10}), 1000, false, 0, 0},
  };
  for (const auto& c : cases) {
    uint32_t w = 0, h = 0;
    EXPECT_EQ(ExportImageSize(c.max_px, c.bounds, &w, &h), c.ok) << c.bounds.ToString();
    if (c.ok) {
      EXPECT_EQ(w, c.width) << c.bounds.ToString();
      EXPECT_EQ(h, c.height) << c.bounds.ToString();
    }
  }
}

class ImageExporterTest : public testing::SceneRenderTest {
 protected:
  ExportedImage Export(uint32_t max_px, const rect& bounds, bool background = false) {
    ExportedImage out;
    ImageExporter::Render(max_px, bounds, 0, resources_, nullptr, clock_, *graph_, background,
                          &out);
    return out;
  }
  // The pixel `col` from the left and `row` from the top.
  static std::vector<uint8_t> At(const ExportedImage& image, uint32_t col, uint32_t row) {
    const size_t i = (size_t(row) * image.widthPx + col) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
  }

  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>();
};

TEST_F(ImageExporterTest, TopRowFirstAndPremultiplied) {
  // Half-transparent red over the top-left quarter of the bounds.
  Quad("a", rect::FromCorners({0, 16}, {16, 32}), {0.5f, 0, 0, 0.5f});
  const ExportedImage image = Export(64, rect::FromCorners({0, 0}, {64, 32}));
  ASSERT_EQ(image.widthPx, 64u);
  ASSERT_EQ(image.heightPx, 32u);
  ASSERT_EQ(image.pixels.size(), 64u * 32 * 4);
  const std::vector<uint8_t> red = At(image, 0, 0);
  EXPECT_NEAR(red[0], 128, 1);
  EXPECT_EQ(red[1], 0);
  EXPECT_NEAR(red[3], 128, 1);
  EXPECT_EQ(At(image, 15, 15), red);
  EXPECT_EQ(At(image, 16, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(At(image, 0, 16), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ImageExporterTest, VisibilityDecidesDrawingAndFingerprint) {
  const ElementId shown = Quad("shown", rect::FromCorners({0, 0}, {8, 8}), {0, 0, 1, 1});
  const ElementId hidden = Quad("hidden", rect::FromCorners({8, 0}, {16, 8}), {0, 1, 0, 1});
  graph_->SetElementVisibility(std::vector<ElementId>{shown}, 1);   // a scene drawable stands in
  graph_->SetElementVisibility(std::vector<ElementId>{hidden}, 0);  // hidden from every renderer
  const ExportedImage image = Export(16, rect::FromCorners({0, 0}, {16, 8}));
  ASSERT_EQ(image.widthPx, 16u);
  EXPECT_EQ(At(image, 2, 2), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(At(image, 10, 2), (std::vector<uint8_t>{0, 0, 0, 0}));
  Fingerprinter only_shown;
  only_shown.AddElement("shown", graph_->GetElementMetadata(shown).transform);
  EXPECT_EQ(image.fingerprint, only_shown.GetFingerprint().first);
  Fingerprinter both;
  both.AddElement("shown", graph_->GetElementMetadata(shown).transform);
  both.AddElement("hidden", graph_->GetElementMetadata(hidden).transform);
  EXPECT_NE(image.fingerprint, both.GetFingerprint().first);
}

TEST_F(ImageExporterTest, EmptySceneStillGivesAnImage) {
  const ExportedImage clear = Export(20, rect::FromCorners({0, 0}, {10, 20}));
  EXPECT_EQ(clear.widthPx, 10u);
  EXPECT_EQ(clear.heightPx, 20u);
  ASSERT_EQ(clear.pixels.size(), 10u * 20 * 4);
  for (const uint8_t b : clear.pixels) ASSERT_EQ(b, 0);
  EXPECT_EQ(clear.fingerprint, Fingerprinter().GetFingerprint().first);
  const ExportedImage page = Export(20, rect::FromCorners({0, 0}, {10, 20}), true);
  ASSERT_EQ(page.pixels.size(), 10u * 20 * 4);
  // The default page colour, 0.98 grey.
  EXPECT_EQ(At(page, 3, 7), (std::vector<uint8_t>{250, 250, 250, 255}));
}

TEST_F(ImageExporterTest, BackgroundImageWaitsForItsTextureThenIsDrawn) {
  TextureManager& textures = *resources_->texture_manager;
  const rect page = rect::FromCorners({0, 0}, {16, 16});
  // Not loaded yet: requested, nothing drawn.
  resources_->background_state->SetImage(textures, TextureInfo("bg"), rect::FromCorners({0, 0}, {8, 8}));
  ExportedImage waiting = Export(16, page, true);
  ASSERT_EQ(waiting.pixels.size(), 16u * 16 * 4);
  for (const uint8_t b : waiting.pixels) ASSERT_EQ(b, 0);
  // A green image over the bottom-left quarter of the page.
  TextureParams nearest;
  nearest.min_mapping = nearest.mag_mapping = 0;
  textures.AddImage("bg", testing::VectorClientBitmap::Rgba(2, 2, std::vector<uint32_t>(4, 0x00FF00FFu)),
                    nearest);
  const ExportedImage image = Export(16, page, true);
  EXPECT_EQ(At(image, 2, 13), (std::vector<uint8_t>{0, 255, 0, 255}));  // bottom-left
  EXPECT_EQ(At(image, 7, 8), (std::vector<uint8_t>{0, 255, 0, 255}));
  resources_->background_state->ClearImage(textures);
}

TEST_F(ImageExporterTest, OversizedRequestIsClampedWithAWarning) {
  ReportCapture capture;
  const ExportedImage image = Export(8000, rect::FromCorners({0, 0}, {4096, 2}));
  EXPECT_EQ(image.widthPx, 4096u);
  EXPECT_EQ(image.heightPx, 2u);
  EXPECT_EQ(image.pixels.size(), 4096u * 2 * 4);
  const auto lines = capture.TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].priority, ReportCapture::kWarning);
  EXPECT_EQ(lines[0].text, "Requested image size was larger than max texture size");
}

// One exporter reused: each export shows the scene as it is then, pixel for
// pixel what a fresh export gives, after the scene, the bounds, the size and
// the background changed in between; nothing of an earlier export stays.
TEST_F(ImageExporterTest, AReusedExporterLeavesNoStalePixels) {
  ImageExporter reused;
  const auto export_both = [&](uint32_t max_px, const rect& bounds, bool background) {
    ExportedImage again;
    reused.Export(max_px, bounds, 0, resources_, nullptr, clock_, *graph_, background, &again);
    const ExportedImage fresh = Export(max_px, bounds, background);
    EXPECT_EQ(again.widthPx, fresh.widthPx);
    EXPECT_EQ(again.heightPx, fresh.heightPx);
    EXPECT_EQ(again.fingerprint, fresh.fingerprint);
    EXPECT_TRUE(again.pixels == fresh.pixels);
    return again;
  };
  const rect all = rect::FromCorners({0, 0}, {64, 64});
  const ElementId red = Quad("a", rect::FromCorners({0, 0}, {40, 40}), {1, 0, 0, 1});
  const ExportedImage first = export_both(64, all, true);
  EXPECT_EQ(At(first, 10, 60), std::vector<uint8_t>({255, 0, 0, 255}));

  graph_->RemoveElements(std::vector<ElementId>{red}, SourceDetails::FromEngine());
  Quad("b", rect::FromCorners({30, 30}, {60, 60}), {0, 0, 0.5f, 0.5f});
  const ExportedImage second = export_both(64, all, false);
  EXPECT_EQ(At(second, 10, 60), std::vector<uint8_t>({0, 0, 0, 0}));  // the red is gone
  EXPECT_NE(first.pixels, second.pixels);

  export_both(32, rect::FromCorners({20, 20}, {84, 52}), false);  // another size
  const ExportedImage back = export_both(64, all, false);
  EXPECT_EQ(back.pixels, second.pixels);
}

TEST_F(ImageExporterTest, BoundsWithoutAreaGiveAnEmptyImage) {
  ReportCapture capture;
  Quad("a", rect::FromCorners({0, 0}, {8, 8}), {0, 0, 1, 1});
  for (const rect& bounds :
       {rect::FromCorners({0, 0}, {0, 8}),
        rect::FromCorners({0, 0}, {std::numeric_limits<float>::infinity(), 8})}) {
    const ExportedImage image = Export(100, bounds);
    EXPECT_EQ(image.widthPx, 0u);
    EXPECT_TRUE(image.pixels.empty());
    const auto lines = capture.TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, ReportCapture::kError);
  }
  EXPECT_EQ(capture.TakeReports(), 0);
}

class ElementRendererTest : public testing::SceneRenderTest {};

TEST_F(ElementRendererTest, DrawsWithTheExtraTransformLast) {
  const ElementId a = Quad("a", rect::FromCorners({0, 0}, {8, 8}), {1, 0, 0, 1});
  ElementRenderer element_renderer(resources_);
  BindScreen();
  EXPECT_TRUE(element_renderer.Draw(a, *graph_, camera_, 0,
                                    glm::translate(glm::mat4(1.0f), glm::vec3(20, 0, 0))));
  EXPECT_THAT(Pixel(3, 3), testing::ColorNear(glm::vec4(0), 0.0f));
  EXPECT_THAT(Pixel(23, 3), testing::ColorNear(glm::vec4(1, 0, 0, 1), 0.0f));
  // The stored element keeps its own place.
  Clear();
  EXPECT_TRUE(element_renderer.Draw(a, *graph_, camera_, 0, glm::mat4(1.0f)));
  EXPECT_THAT(Pixel(3, 3), testing::ColorNear(glm::vec4(1, 0, 0, 1), 0.0f));
  // An id the scene does not hold.
  ReportCapture capture;
  EXPECT_FALSE(element_renderer.Draw(ElementId(4 * 99 + 1), *graph_, camera_, 0,
                                     glm::mat4(1.0f)));
}

TEST_F(ElementRendererTest, OnlyPolyIdsAreDrawable) {
  ElementRenderer element_renderer(resources_);
  EXPECT_EXIT(
      {
        SetExitHook([] {});
        element_renderer.Draw(ElementId(4 * 3 + 2), *graph_, camera_, 0, glm::mat4(1.0f));
      },
      ::testing::ExitedWithCode(1), "Can't handle elements this type! \\(3\\)");
}

}  // namespace
}  // namespace quillora
