/*
 * Checks the export from its size arithmetic up to finished pixels, and at the end the renderer of
 * single elements. The exporter tests compare pixels with fixed values, a reused exporter with a
 * fresh one, and partial drawing with a whole-image export put together here step by step. An
 * export that drew the whole image would pass a pixel comparison too, so some tests also ask
 * ExportDrawRegion and ExportBlitBoxes which path the same camera and elements lead to. Reused
 * exporters carry state from one step to the next, so the order of the cases in those tables
 * matters.
 */
#include "engine/rendering/export/image_exporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/rendering/compositing/render_target.h"
#include "engine/rendering/compositing/single_partition_renderer.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/rendering/compositing/testing/scene_render_fixture.h"
#include "engine/rendering/renderers/background_renderer.h"
#include "engine/rendering/renderers/element_renderer.h"
#include "engine/scene/graph/spatial_query.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {
namespace {

using testing::ReportCapture;

// The shorter side is truncated, not rounded: bounds of 3 by 1 at 1000 give 1000 * (1 / 3) =
// 333.3, so 333. Bounds of 100000 by 1 give 0.01, which truncates to 0 and is then raised to 1.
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
    // On false the function returns before it writes either output, so the sizes mean something
    // only for the accepted bounds.
    if (c.ok) {
      EXPECT_EQ(w, c.width) << c.bounds.ToString();
      EXPECT_EQ(h, c.height) << c.bounds.ToString();
    }
  }
}

// Fixture for whole exports. It adds the clock the exports share and a counter for uuids; the
// scene and the GL resources come from the base fixture.
class ImageExporterTest : public testing::SceneRenderTest {
 protected:
  // Goes through the static Render, which makes an exporter for the one call. The result therefore
  // depends on no earlier export's targets, which makes it the reference that reused exporters are
  // held to.
  ExportedImage Export(uint32_t max_px, const rect& bounds, bool background = false) {
    ExportedImage out;
    ImageExporter::Render(max_px, bounds, 0, resources_, nullptr, clock_, *graph_, background,
                          &out);
    return out;
  }
  // The pixel `col` from the left and `row` from the top.
  static std::vector<uint8_t> At(const ExportedImage& image, uint32_t col, uint32_t row) {
    // Four bytes a pixel, rows stored from the top: column 10 of row 60 in an image 64 wide starts
    // at byte (60 * 64 + 10) * 4 = 15400. There is no range check, so tests assert the image's
    // size first where an export might have come back empty.
    const size_t i = (size_t(row) * image.widthPx + col) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
  }
  // World units 0 to 100 on the pixels of a 100 x 100 image.
  static void ShowHundredPixels(Camera* camera) {
    // One world unit is one pixel here, so the quads and boxes in the tables below can be compared
    // number by number.
    camera->SetScreenDim({100, 100});
    camera->SetWorldWindow(rect::FromCorners({0, 0}, {100, 100}));
  }
  // Opaque red quads over `rects`, each with a uuid of its own.
  std::vector<ElementId> RedQuads(const std::vector<rect>& rects) {
    std::vector<ElementId> ids;
    // The counter runs on across calls, so quads of a later case never repeat the uuid of an
    // earlier one, even after those were removed.
    for (const rect& r : rects) ids.push_back(Quad("q" + std::to_string(quads_++), r, {1, 0, 0, 1}));
    return ids;
  }

  // An export by `reused`, checked to be a fresh export's image.
  ExportedImage ExportAgainAndFresh(ImageExporter* reused, uint32_t max_px, const rect& bounds,
                                    bool background) {
    ExportedImage again;
    // `again` starts without a buffer, so what carries over between calls is the exporter's render
    // targets and remembered page colour, not the pixel memory.
    reused->Export(max_px, bounds, 0, resources_, nullptr, clock_, *graph_, background, &again);
    const ExportedImage fresh = Export(max_px, bounds, background);
    EXPECT_EQ(again.widthPx, fresh.widthPx);
    EXPECT_EQ(again.heightPx, fresh.heightPx);
    EXPECT_EQ(again.fingerprint, fresh.fingerprint);
    EXPECT_TRUE(again.pixels == fresh.pixels);
    return again;
  }

  // One clock for the whole test: Export rebuilds its partition renderer and target when it is
  // given another clock object, so a new clock for each call would leave nothing to reuse.
  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>();
  int quads_ = 0;
};

TEST_F(ImageExporterTest, TopRowFirstAndPremultiplied) {
  // Half-transparent red over the top-left quarter of the bounds.
  Quad("a", rect::FromCorners({0, 16}, {16, 32}), {0.5f, 0, 0, 0.5f});
  // 64 pixels over 64 units put one unit on each pixel. World y grows upward while rows count from
  // the top, so the quad at y 16 to 32 lands in rows 0 to 15.
  const ExportedImage image = Export(64, rect::FromCorners({0, 0}, {64, 32}));
  ASSERT_EQ(image.widthPx, 64u);
  ASSERT_EQ(image.heightPx, 32u);
  ASSERT_EQ(image.pixels.size(), 64u * 32 * 4);
  const std::vector<uint8_t> red = At(image, 0, 0);
  // Half of 255 is 127.5, which may be stored as 127 or 128. Red equals alpha because the colour
  // is premultiplied; an unpremultiplied image would hold 255 here.
  EXPECT_NEAR(red[0], 128, 1);
  EXPECT_EQ(red[1], 0);
  EXPECT_NEAR(red[3], 128, 1);
  // The last pixel inside the quad, then its first neighbours to the right and below. An image
  // with its rows the wrong way up would have red at row 16 instead.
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
  // Two pixels down from the top of an 8-pixel image is still inside both quads' height, so only
  // the visibility tells these two pixels apart.
  EXPECT_EQ(At(image, 2, 2), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(At(image, 10, 2), (std::vector<uint8_t>{0, 0, 0, 0}));
  // Built by hand from the same two inputs Export uses for each visible element, its uuid and its
  // transform.
  Fingerprinter only_shown;
  only_shown.AddElement("shown", graph_->GetElementMetadata(shown).transform);
  EXPECT_EQ(image.fingerprint, only_shown.GetFingerprint().first);
  // The counterpart: were the hidden element counted, the export would give this value.
  Fingerprinter both;
  both.AddElement("shown", graph_->GetElementMetadata(shown).transform);
  both.AddElement("hidden", graph_->GetElementMetadata(hidden).transform);
  EXPECT_NE(image.fingerprint, both.GetFingerprint().first);
}

TEST_F(ImageExporterTest, EmptySceneStillGivesAnImage) {
  // An aspect ratio of 10 / 20 = 0.5 gives the width 20 * 0.5 = 10. With no elements the partition
  // is complete after its first Update, so an empty scene is an ordinary export and not a refused
  // one.
  const ExportedImage clear = Export(20, rect::FromCorners({0, 0}, {10, 20}));
  EXPECT_EQ(clear.widthPx, 10u);
  EXPECT_EQ(clear.heightPx, 20u);
  ASSERT_EQ(clear.pixels.size(), 10u * 20 * 4);
  for (const uint8_t b : clear.pixels) ASSERT_EQ(b, 0);
  // No element was added on either side, so both are the fingerprint of an empty drawing.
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
  // Zero bytes, not the page colour: a page whose image has not arrived yet does not fall back to
  // the plain colour.
  ExportedImage waiting = Export(16, page, true);
  ASSERT_EQ(waiting.pixels.size(), 16u * 16 * 4);
  for (const uint8_t b : waiting.pixels) ASSERT_EQ(b, 0);
  // A green image over the bottom-left quarter of the page.
  TextureParams nearest;
  nearest.min_mapping = nearest.mag_mapping = 0;
  // The texels are written as R, G, B, A from the high byte down, so 0x00FF00FF is the opaque
  // green expected below.
  textures.AddImage("bg", testing::VectorClientBitmap::Rgba(2, 2, std::vector<uint32_t>(4, 0x00FF00FFu)),
                    nearest);
  const ExportedImage image = Export(16, page, true);
  // World 0 to 8 in both directions covers columns 0 to 7 and rows 8 to 15. This pixel lies well
  // inside, and (7, 8) is the image's top right corner pixel.
  EXPECT_EQ(At(image, 2, 13), (std::vector<uint8_t>{0, 255, 0, 255}));  // bottom-left
  EXPECT_EQ(At(image, 7, 8), (std::vector<uint8_t>{0, 255, 0, 255}));
  resources_->background_state->ClearImage(textures);
}

TEST_F(ImageExporterTest, OversizedRequestIsClampedWithAWarning) {
  ReportCapture capture;
  // The limit is the smaller of the context's texture size and 4096, so this needs a context that
  // allows at least 4096. The aspect ratio of 2048 gives a height of 4096 / 2048 = 2 and keeps the
  // read-back at 32 KiB.
  const ExportedImage image = Export(8000, rect::FromCorners({0, 0}, {4096, 2}));
  EXPECT_EQ(image.widthPx, 4096u);
  EXPECT_EQ(image.heightPx, 2u);
  EXPECT_EQ(image.pixels.size(), 4096u * 2 * 4);
  // Exactly one: the line Export logs about the size it creates is not expected among those taken.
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
    return ExportAgainAndFresh(&reused, max_px, bounds, background);
  };
  const rect all = rect::FromCorners({0, 0}, {64, 64});
  const ElementId red = Quad("a", rect::FromCorners({0, 0}, {40, 40}), {1, 0, 0, 1});
  const ExportedImage first = export_both(64, all, true);
  // Row 60 of 64 is world y 3 to 4, inside the red quad.
  EXPECT_EQ(At(first, 10, 60), std::vector<uint8_t>({255, 0, 0, 255}));

  graph_->RemoveElements(std::vector<ElementId>{red}, SourceDetails::FromEngine());
  const ElementId blue = Quad("b", rect::FromCorners({30, 30}, {60, 60}), {0, 0, 0.5f, 0.5f});
  // Leaving out the background also makes the exporter forget the page colour its target held, so
  // the target is cleared to transparent before drawing.
  const ExportedImage second = export_both(64, all, false);
  EXPECT_EQ(At(second, 10, 60), std::vector<uint8_t>({0, 0, 0, 0}));  // the red is gone
  EXPECT_NE(first.pixels, second.pixels);

  // Bounds of 64 by 32 at 32 pixels give a 32 by 16 image, so the targets are resized here and
  // again for the next export.
  export_both(32, rect::FromCorners({20, 20}, {84, 52}), false);  // another size
  // The scene has not changed since `second`, so a trip through another size must lead back to the
  // same bytes.
  const ExportedImage back = export_both(64, all, false);
  EXPECT_EQ(back.pixels, second.pixels);

  // Small quads apart in a part of the image, drawn onto it through boxes
  // held to that part, after an export of the same size coloured all of it.
  graph_->RemoveElements(std::vector<ElementId>{blue}, SourceDetails::FromEngine());
  // Reaches one unit past the bounds on each side, so that no pixel of the target is left without
  // green. Anything the next export fails to draw again would show it.
  const ElementId green = Quad("c", rect::FromCorners({-1, -1}, {65, 65}), {0, 0.5f, 0, 0.5f});
  export_both(256, all, true);
  graph_->RemoveElements(std::vector<ElementId>{green}, SourceDetails::FromEngine());
  for (const glm::vec2 corner : {glm::vec2(3.3f, 3.2f), glm::vec2(3.4f, 40.1f),
                                 glm::vec2(40.2f, 3.3f)}) {
    // The uuid comes from the corner's y, which differs in the three corners; two corners with the
    // same y would collide.
    Quad("s" + std::to_string(corner.y), rect::FromCorners(corner, corner + glm::vec2(1.2f)),
         {0.6f, 0, 0, 0.6f});
  }
  export_both(256, all, true);
  // The same camera, elements and size as the last export, to show that it did draw through boxes.
  // At 4 pixels a unit the region is about 157 by 158 pixels, which costs some 24800 + 4096 to
  // draw whole. Three boxes of at most 16 by 16 pixels cost about 13000, so boxes win.
  Camera camera;
  camera.SetScreenDim({256, 256});
  camera.SetWorldWindow(all);
  const std::vector<ElementId> ids = graph_->ElementsIntersecting(VisibleRegionQuery(camera));
  const std::optional<PixelBox> region = ExportDrawRegion(*graph_, ids, camera, {256, 256});
  ASSERT_TRUE(region.has_value());
  EXPECT_TRUE(ExportBlitBoxes(*graph_, ids, camera, {256, 256}, *region).has_value());
}

// Exports of one size over a plain page, each a fresh export's image: the
// page the last one left is coloured again where that one drew, after the
// strokes moved, another size, the page colour changed, an export under a caller's
// scissor (outside which a target holds what it held before, so that one
// is not compared), a page with an image and one without the page.
TEST_F(ImageExporterTest, APageLeftByTheLastExportIsColouredAgainWhereItWasDrawnOn) {
  TextureManager& textures = *resources_->texture_manager;
  TextureParams nearest;
  nearest.min_mapping = nearest.mag_mapping = 0;
  textures.AddImage("bg", testing::VectorClientBitmap::Rgba(2, 2, std::vector<uint32_t>(4, 0x00FF0080u)),
                    nearest);
  const rect all = rect::FromCorners({0, 0}, {64, 64});
  // Kept for the last step, which puts it back after another step has changed the colour in the
  // shared background state.
  const glm::vec4 page = resources_->background_state->GetColor();
  std::vector<ElementId> shown;
  // Replaces what the step before showed. A step that does not call it exports the same quads
  // again.
  const auto show = [&](std::vector<rect> quads, glm::vec4 color) {
    graph_->RemoveElements(shown, SourceDetails::FromEngine());
    shown.clear();
    for (const rect& r : quads) shown.push_back(Quad("k" + std::to_string(quads_++), r, color));
  };
  // Each step builds on the scene, the page and the GL state the earlier ones left, so none can be
  // moved or dropped alone. The exporter remembers a page colour only after an export over a plain
  // page, without a caller's scissor, that composed samples directly.
  const struct {
    const char* name;
    std::function<void()> change;
    bool background = true;
    bool compared = true;
    // The step at 200 pixels replaces the target's buffers, and with them goes the remembered
    // colour: nothing in the new buffers holds it yet.
    uint32_t max_px = 256;
  } steps[] = {
      {"small quads apart",
       [&] {
         show({rect::FromCorners({3.3f, 3.2f}, {5.1f, 5.3f}), rect::FromCorners({40.2f, 9.1f}, {42.4f, 11.3f})},
              {0.6f, 0, 0, 0.6f});
       }},
      {"the same again", [] {}},
      {"moved elsewhere",
       [&] { show({rect::FromCorners({20.1f, 50.2f}, {23.3f, 52.4f})}, {0, 0.3f, 0.3f, 0.5f}); }},
      {"another size", [] {}, true, true, 200},
      {"the first size again", [] {}},
      {"another page colour",
       [&] { resources_->background_state->SetColor(textures, {0.2f, 0.6f, 0.9f, 1}); }},
      {"a scissor set by the caller",
       [&] {
         show({rect::FromCorners({1.1f, 1.2f}, {60.2f, 3.4f})}, {0, 0, 0.4f, 0.4f});
         // Stays enabled until the next step turns it off. An export under it forgets the
         // remembered colour, so the export after it paints the whole page and not only the pixels
         // last drawn on.
         glEnable(GL_SCISSOR_TEST);
         glScissor(0, 0, 100, 90);
       },
       true, false},
      {"no scissor again", [] { glDisable(GL_SCISSOR_TEST); }},
      {"a page image",
       [&] {
         // With an image the page is no longer a single colour, so this export and the first one
         // after it cannot rely on what the target holds.
         resources_->background_state->SetImage(textures, TextureInfo("bg"),
                                                rect::FromCorners({10, 10}, {50, 30}));
       }},
      {"no page image again", [&] { resources_->background_state->ClearImage(textures); }},
      {"without the page", [] {}, false},
      {"with it again", [&] { show({}, {}); }},
      {"the page colour back", [&] { resources_->background_state->SetColor(textures, page); }},
  };
  ImageExporter reused;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Before both exports, so that the reused and the fresh exporter see the same scene and page.
    step.change();
    if (step.compared) {
      ExportAgainAndFresh(&reused, step.max_px, all, step.background);
    } else {
      // The scissored export still runs, because its effect on the exporter's state is what the
      // next, compared step depends on.
      ExportedImage image;
      reused.Export(step.max_px, all, 0, resources_, nullptr, clock_, *graph_, step.background,
                    &image);
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ImageExporterTest, DrawRegionHoldsTheElementsPaddedInsideTheImage) {
  // Worked for the second case: x from 10.5 to 30.5 goes outward to 10 and 31, padded to 8 and 33,
  // so 25 wide; y from 20.25 to 40 becomes 18 to 42, so 24 high. For the last, 0 to 90 padded and
  // cut is 92 by 92 = 8464 pixels, more than three quarters of 10000, and gives nullopt. The two
  // quads apart join to 77 by 77 = 5929 and stay a region.
  const struct {
    const char* name;
    std::vector<rect> quads;
    std::optional<PixelBox> region;
  } cases[] = {
      {"no element", {}, PixelBox{}},
      {"whole pixels outward, then two more",
       {rect::FromCorners({10.5f, 20.25f}, {30.5f, 40})}, PixelBox{8, 18, 25, 24}},
      {"cut at the bottom left", {rect::FromCorners({-10, -10}, {5, 5})}, PixelBox{0, 0, 7, 7}},
      {"cut at the top right", {rect::FromCorners({95, 95}, {120, 130})}, PixelBox{93, 93, 7, 7}},
      {"two apart, joined",
       {rect::FromCorners({10.5f, 10.5f}, {12.5f, 12.5f}),
        rect::FromCorners({80.5f, 80.5f}, {82.5f, 82.5f})},
       PixelBox{8, 8, 77, 77}},
      {"most of the image", {rect::FromCorners({0, 0}, {90, 90})}, std::nullopt},
  };
  Camera camera;
  ShowHundredPixels(&camera);
  for (const auto& c : cases) {
    const std::vector<ElementId> ids = RedQuads(c.quads);
    const std::optional<PixelBox> region = ExportDrawRegion(*graph_, ids, camera, {100, 100});
    // Presence comes first because the two special answers are opposites: nullopt means the whole
    // image, an empty box means no pixel at all.
    ASSERT_EQ(region.has_value(), c.region.has_value()) << c.name;
    if (region.has_value()) {
      EXPECT_TRUE(*region == *c.region) << c.name << ": " << region->x << ", " << region->y
                                        << ", " << region->width << " x " << region->height;
    }
    graph_->RemoveElements(ids, SourceDetails::FromEngine());
  }
}

// As text, one comparison covers the number, the order and the values of the boxes, and a failure
// prints both lists.
std::string BoxesText(const std::vector<PixelBox>& boxes) {
  std::string text;
  for (const PixelBox& b : boxes) {
    text += "{" + std::to_string(b.x) + "," + std::to_string(b.y) + "," + std::to_string(b.width) +
            "," + std::to_string(b.height) + "} ";
  }
  return text;
}

TEST_F(ImageExporterTest, DrawCellsAreTheMarkedSquaresInRunsJoinedUpwards) {
  // Corners off whole pixels: a pixel's edge can come out either side of
  // its world coordinate.
  const PixelBox image{0, 0, 100, 100};
  // Worked for the two rows: x 8.5 to 20.5 is padded to 6 to 23 and meets columns 0 to 2, y 8.5 to
  // 10.5 to 6 to 13 and rows 0 and 1; both rows have the same run, so one box of 30 by 20 comes
  // out. Inside the holder at (5, 5), the quad starts 33 pixels in, in cell 3, so the box begins
  // at 5 + 30 = 35. With cells of 30, the fourth column starts at 90 and is cut to 10.
  const struct {
    const char* name;
    std::vector<rect> quads;
    PixelBox within;
    int cell;
    std::vector<PixelBox> boxes;
  } cases[] = {
      {"no element", {}, image, 10, {}},
      {"padded inside one cell", {rect::FromCorners({12.5f, 12.5f}, {15, 15})}, image, 10,
       {{10, 10, 10, 10}}},
      {"two rows of the same run are one box", {rect::FromCorners({8.5f, 8.5f}, {20.5f, 10.5f})}, image, 10,
       {{0, 0, 30, 20}}},
      {"apart in a row",
       {rect::FromCorners({12.5f, 12.5f}, {13.5f, 13.5f}),
        rect::FromCorners({52.5f, 12.5f}, {53.5f, 13.5f})}, image, 10,
       {{10, 10, 10, 10}, {50, 10, 10, 10}}},
      {"runs that differ stay apart",
       {rect::FromCorners({12.5f, 12.5f}, {33.5f, 14.5f}),
        rect::FromCorners({12.5f, 22.5f}, {14.5f, 33.5f})}, image, 10,
       {{10, 10, 30, 10}, {10, 20, 10, 20}}},
      {"cells from the bottom left of what holds them, cut by it",
       {rect::FromCorners({40.5f, 40.5f}, {59.5f, 59.5f})}, PixelBox{5, 5, 50, 50}, 10, {{35, 35, 20, 20}}},
      {"outside what holds them", {rect::FromCorners({70, 70}, {80, 80})}, PixelBox{5, 5, 50, 50},
       10, {}},
      {"cut by the image", {rect::FromCorners({-10, -10}, {5, 5})}, image, 10, {{0, 0, 10, 10}}},
      {"a last cell cut short", {rect::FromCorners({95.5f, 95.5f}, {98.5f, 98.5f})}, image, 30,
       {{90, 90, 10, 10}}},
      {"pixel cells", {rect::FromCorners({3.5f, 4.5f}, {5.5f, 5.5f})}, image, 1, {{1, 2, 7, 6}}},
  };
  Camera camera;
  ShowHundredPixels(&camera);
  for (const auto& c : cases) {
    const std::vector<ElementId> ids = RedQuads(c.quads);
    const std::optional<std::vector<PixelBox>> boxes =
        ExportDrawCells(*graph_, ids, camera, {100, 100}, c.within, c.cell);
    // Only bounds that are not a number give nullopt. A case without elements gives a list with no
    // boxes.
    ASSERT_TRUE(boxes.has_value()) << c.name;
    EXPECT_EQ(BoxesText(*boxes), BoxesText(c.boxes)) << c.name;
    graph_->RemoveElements(ids, SourceDetails::FromEngine());
  }
}

// Over random scenes, boxes and cell sizes: the boxes lie inside what holds
// them, never overlap (a pixel blended twice would change), and hold every
// pixel there of each element's own padded box.
TEST_F(ImageExporterTest, DrawCellsHoldEveryPixelOfTheElementsOnce) {
  constexpr int kSide = 64;
  Camera camera;
  camera.SetScreenDim({kSide, kSide});
  camera.SetWorldWindow(rect::FromCorners({0, 0}, {kSide, kSide}));
  // A fixed seed, so a failing scene number can be run again in the same build. The distribution's
  // algorithm is left to the standard library, so another one may make other scenes.
  std::mt19937 random(7);
  const auto uniform = [&](float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  };
  int n = 0;
  for (int scene = 0; scene < 60; ++scene) {
    std::vector<ElementId> ids;
    // 0 to 6 quads, so every seventh scene, starting with the first, is empty.
    const int count = scene % 7;
    for (int i = 0; i < count; ++i) {
      // Corners start up to 8 units outside the left and bottom edges, and sizes of up to 14 can
      // carry a quad past the right and top ones, so clipping is met on each side.
      const glm::vec2 corner(uniform(-8, kSide), uniform(-8, kSide));
      ids.push_back(Quad("r" + std::to_string(n++),
                         rect::FromCorners(corner, corner + glm::vec2(uniform(0, 14), uniform(0, 14))),
                         {1, 0, 0, 1}));
    }
    // The offset is at most 19 and the size at least 1 and at most what is left, so the holder
    // never reaches past the image: with x = 19 the width is 1 to 45.
    const int x = static_cast<int>(random() % 20), y = static_cast<int>(random() % 20);
    const PixelBox within{x, y, static_cast<int>(random() % (kSide - x)) + 1,
                          static_cast<int>(random() % (kSide - y)) + 1};
    // Cells of 1 follow the padded boxes exactly, 3 leaves a cut last cell for many holders, and
    // 80 is larger than the image, so a single cell covers the whole holder.
    for (const int cell : {1, 3, 8, 16, 80}) {
      SCOPED_TRACE("scene " + std::to_string(scene) + ", cell " + std::to_string(cell));
      const std::optional<std::vector<PixelBox>> boxes =
          ExportDrawCells(*graph_, ids, camera, {kSide, kSide}, within, cell);
      ASSERT_TRUE(boxes.has_value());
      // Counts how many boxes hold each pixel of the image; the checks above keep the indices in
      // range.
      std::vector<int> covered(kSide * kSide, 0);
      for (const PixelBox& b : *boxes) {
        ASSERT_GT(b.width, 0);
        ASSERT_GT(b.height, 0);
        ASSERT_GE(b.x, within.x);
        ASSERT_GE(b.y, within.y);
        ASSERT_LE(b.x + b.width, within.x + within.width);
        ASSERT_LE(b.y + b.height, within.y + within.height);
        for (int py = b.y; py < b.y + b.height; ++py) {
          for (int px = b.x; px < b.x + b.width; ++px) ++covered[py * kSide + px];
        }
      }
      // Over the whole image and before the elements are looked at. More than the elements' pixels
      // may be covered, since a cell is taken whole, but no pixel twice.
      for (const int c : covered) ASSERT_LE(c, 1) << BoxesText(*boxes);
      for (const ElementId id : ids) {
        // Never nullopt here: a quad of up to 14 units grows to at most 20 by 20 = 400 pixels with
        // rounding and padding, far below three quarters of 64 * 64, which is 3072.
        const std::optional<PixelBox> own = ExportDrawRegion(*graph_, {id}, camera, {kSide, kSide});
        ASSERT_TRUE(own.has_value());
        for (int py = std::max(own->y, within.y);
             py < std::min(own->y + own->height, within.y + within.height); ++py) {
          for (int px = std::max(own->x, within.x);
               px < std::min(own->x + own->width, within.x + within.width); ++px) {
            // Exactly one: 0 would lose part of an element.
            ASSERT_EQ(covered[py * kSide + px], 1) << px << ", " << py << ": " << BoxesText(*boxes);
          }
        }
      }
    }
    graph_->RemoveElements(ids, SourceDetails::FromEngine());
  }
}

// The export step by step over the whole image, with nothing kept: a new
// partition renderer and target, the target cleared, the background, the
// partition drawn over it, read back.
ExportedImage WholeImageExport(uint32_t max_px, const rect& bounds, bool background,
                               const std::shared_ptr<GLResourceManager>& resources,
                               const std::shared_ptr<WallClockInterface>& clock,
                               SceneGraph& graph) {
  // The size is taken as asked, without Export's limit on max_px or its check of the drawable
  // range, so callers must pass bounds and sizes that Export would draw unchanged.
  ExportedImage out;
  EXPECT_TRUE(ExportImageSize(max_px, bounds, &out.widthPx, &out.heightPx));
  const glm::ivec2 size(out.widthPx, out.heightPx);
  Camera camera;
  camera.SetScreenDim(size);
  camera.SetWorldWindow(bounds);
  SinglePartitionRenderer partition(clock, resources);
  PartitionData data;
  data.id = 1;
  data.ids = graph.ElementsIntersecting(VisibleRegionQuery(camera));
  partition.SetData(std::move(data));
  partition.Resize(size);
  // Has no bound of its own, unlike Export's loop, which stops after one Update per element and
  // one more. It ends only for a view the partition can complete.
  while (partition.GetState() != SinglePartitionRenderer::kComplete) {
    partition.Update(Timer(clock, 1.0), camera, graph, 0);
  }
  RenderTarget target(resources, false);
  // After the partition is drawn and before anything goes onto the target: GL reads rows from the
  // bottom up, so the target has to be drawn upside down for the top row to come first.
  camera.FlipY();
  target.GenBuffers(size);
  target.Clear(camera, glm::vec4(0.0f));
  if (background) BackgroundRenderer(resources, nullptr).Draw(camera, 0);
  // No boxes and no scissor, so the partition is blended over each pixel of the target, also where
  // it is transparent.
  partition.DrawPartition(camera, graph, BlitFilter{0});
  target.GetPixels(&out.pixels);
  return out;
}

// Exports that draw only where the elements are give the whole image's
// pixels: antialiased edges of turned, half-transparent quads at the border
// of the drawn part, quads cut by the image's edge, a background image
// under them, a scene filling most of the image, an empty one. One exporter
// and one image go through every case, so what an earlier, larger export
// left in the render targets and the buffer must not show.
TEST_F(ImageExporterTest, DrawingOnlyWhereElementsAreChangesNoPixel) {
  TextureManager& textures = *resources_->texture_manager;
  TextureParams nearest;
  nearest.min_mapping = nearest.mag_mapping = 0;
  // Four different texels with different alphas, so an image that is flipped, shifted or blended
  // twice changes the pixels.
  textures.AddImage("bg",
                    testing::VectorClientBitmap::Rgba(2, 2, {0x00FF00FFu, 0x0000FF80u,
                                                             0xFF000040u, 0xFFFFFFFFu}),
                    nearest);
  std::vector<ElementId> added;
  // Turns a quad about its own centre. The matrices apply from right to left: the element's own
  // transform, the move of the centre to the origin, the turn, the move back. The id is remembered
  // in `added`, for the case that clears the scene.
  const auto turned = [&](const std::string& uuid, const rect& r, float degrees, glm::vec4 color) {
    const ElementId id = Quad(uuid, r, color);
    added.push_back(id);
    const glm::vec3 centre(r.Center(), 0);
    graph_->TransformElement(id,
                             glm::translate(glm::mat4(1.0f), centre) *
                                 glm::rotate(glm::mat4(1.0f), glm::radians(degrees), {0, 0, 1}) *
                                 glm::translate(glm::mat4(1.0f), -centre) *
                                 graph_->GetElementMetadata(id).transform,
                             SourceDetails::FromEngine());
    return id;
  };
  // Quads pile up from case to case until one with `removed_after` empties the scene. The cases
  // with an empty `scene` draw what is already there, so the order is part of the test.
  const struct {
    const char* name;
    std::function<void()> scene;
    rect bounds;
    bool background_image;
    // Whether ExportDrawRegion gives a region. The empty scene at the end counts as true: its
    // region is a box without pixels.
    bool drawn_in_part;  // the partition is drawn in a part of the image only
    bool removed_after;
    // Independent of `drawn_in_part`: five small quads near the corners and the centre span most
    // of the image, so there is no region, yet one box each costs 5 * 4096 plus a few thousand
    // pixels against 65536 + 4096 for drawing everything.
    bool through_boxes = false;  // at 256 px, drawn onto the target through boxes
  } cases[] = {
      {"a full scene first",
       [&] { turned("full", rect::FromCorners({-5, -5}, {105, 105}), 0, {0.2f, 0.4f, 0, 0.6f}); },
       rect::FromCorners({0, 0}, {100, 100}), false, false, true},
      {"turned quads in a corner",
       [&] {
         turned("t1", rect::FromCorners({10.3f, 60.1f}, {25.7f, 70.45f}), 30, {0.5f, 0, 0, 0.5f});
         turned("t2", rect::FromCorners({18.2f, 64.9f}, {30.1f, 80.3f}), -17, {0, 0.3f, 0.3f, 0.6f});
       },
       rect::FromCorners({0, 0}, {100, 100}), false, true, false},
      {"the same over a background image", [] {}, rect::FromCorners({0, 0}, {100, 100}), true, true,
       false},
      {"cut by the left and top edges",
       [&] { turned("t3", rect::FromCorners({-6.5f, 88.2f}, {12.1f, 109.3f}), 45, {0, 0, 0.9f, 0.9f}); },
       rect::FromCorners({0, 0}, {100, 100}), false, true, false},
      {"a wide export", [] {}, rect::FromCorners({-20, 50}, {140, 120}), true, true, true},
      {"most of the image",
       [&] { turned("big", rect::FromCorners({3, 2}, {96.6f, 97.3f}), 3, {0.1f, 0.1f, 0.1f, 0.3f}); },
       rect::FromCorners({0, 0}, {100, 100}), false, false, true},
      {"small quads apart over the whole image",
       [&] {
         turned("s1", rect::FromCorners({5.2f, 5.1f}, {9.3f, 9.6f}), 20, {0.5f, 0, 0, 0.5f});
         turned("s2", rect::FromCorners({88.4f, 6}, {93.1f, 10.2f}), -35, {0, 0.4f, 0, 0.7f});
         turned("s3", rect::FromCorners({6.1f, 90.3f}, {10.2f, 95}), 50, {0, 0, 0.6f, 0.6f});
         turned("s4", rect::FromCorners({90.2f, 88.1f}, {95.4f, 94.2f}), 10, {0.3f, 0.3f, 0, 0.4f});
         turned("s5", rect::FromCorners({47.3f, 48.2f}, {53.1f, 51.3f}), 0, {0.2f, 0, 0.2f, 0.3f});
       },
       rect::FromCorners({0, 0}, {100, 100}), false, false, true, true},
      {"small quads apart in a part, over a background image",
       [&] {
         turned("p1", rect::FromCorners({5.3f, 5.2f}, {8.1f, 8.7f}), 15, {0.5f, 0, 0, 0.5f});
         turned("p2", rect::FromCorners({5.6f, 70.1f}, {9.2f, 73.4f}), -25, {0, 0.4f, 0, 0.7f});
         turned("p3", rect::FromCorners({60.1f, 5.4f}, {63.2f, 9.3f}), 40, {0, 0, 0.6f, 0.6f});
       },
       rect::FromCorners({0, 0}, {100, 100}), true, true, true, true},
      {"overlapping half-transparent quads over the whole image",
       [&] {
         std::mt19937 random(11);
         const auto uniform = [&](float low, float high) {
           return std::uniform_real_distribution<float>(low, high)(random);
         };
         for (int i = 0; i < 80; ++i) {
           const glm::vec2 corner(uniform(-5, 98), uniform(-5, 98));
           const float alpha = uniform(0.2f, 0.8f);
           // Each channel is alpha times a factor of at most 1, which keeps the colour
           // premultiplied: alpha 0.5 and factor 0.6 give 0.3.
           turned("o" + std::to_string(i),
                  rect::FromCorners(corner, corner + glm::vec2(uniform(1, 9), uniform(1, 9))),
                  uniform(0, 180), {alpha * uniform(0, 1), alpha * uniform(0, 1), alpha * uniform(0, 1), alpha});
         }
       },
       rect::FromCorners({0, 0}, {100, 100}), true, false, true},
      {"nothing", [] {}, rect::FromCorners({0, 0}, {100, 100}), true, true, false},
  };
  ImageExporter reused;
  ExportedImage image;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.scene();
    if (c.background_image) {
      resources_->background_state->SetImage(textures, TextureInfo("bg"),
                                             rect::FromCorners({20, 55}, {60, 95}));
    }
    // The sizes go down and up, also from one case to the next, where 1024 is followed by 256. 97
    // pixels over 100 units put the pixel edges off the whole world coordinates.
    for (const uint32_t max_px : {256u, 97u, 1024u}) {
      // With the background, for the first turn of the loop below. The second turn exports again
      // at the same size, so it reuses the pixel buffer and follows directly on an export that
      // coloured the page.
      reused.Export(max_px, c.bounds, 0, resources_, nullptr, clock_, *graph_, true, &image);
      for (const bool background : {true, false}) {
        if (!background) {
          reused.Export(max_px, c.bounds, 0, resources_, nullptr, clock_, *graph_, false, &image);
        }
        const ExportedImage whole =
            WholeImageExport(max_px, c.bounds, background, resources_, clock_, *graph_);
        // Asserted before the loop, which indexes both buffers by the length of one.
        ASSERT_EQ(image.widthPx, whole.widthPx);
        ASSERT_EQ(image.heightPx, whole.heightPx);
        ASSERT_EQ(image.pixels.size(), whole.pixels.size());
        size_t differing = 0;
        // Exact equality, with no tolerance: leaving out pixels that the elements cannot reach
        // must not change even a rounding. The sum reports how many bytes differ instead of
        // stopping at the first.
        for (size_t i = 0; i < whole.pixels.size(); ++i) differing += image.pixels[i] != whole.pixels[i];
        EXPECT_EQ(differing, 0u) << max_px << " px, background " << background;
      }
      const glm::ivec2 size(image.widthPx, image.heightPx);
      Camera camera;
      camera.SetScreenDim(size);
      camera.SetWorldWindow(c.bounds);
      // Repeats the choice Export made for this camera and size. Without it the comparison above
      // would also pass if the whole image had been drawn in a case meant for a part.
      const std::optional<PixelBox> region = ExportDrawRegion(
          *graph_, graph_->ElementsIntersecting(VisibleRegionQuery(camera)), camera, size);
      EXPECT_EQ(region.has_value(), c.drawn_in_part) << max_px << " px";
      // Checked at one size only, since pixels grow with the image while the price of a box stays
      // the same, so the choice can differ at 97 or 1024.
      if (max_px == 256 && c.through_boxes) {
        EXPECT_TRUE(ExportBlitBoxes(*graph_, graph_->ElementsIntersecting(VisibleRegionQuery(camera)),
                                    camera, size, region.value_or(PixelBox{0, 0, size.x, size.y}))
                        .has_value());
      }
    }
    if (c.background_image) resources_->background_state->ClearImage(textures);
    // Takes away the quads of the earlier cases that were kept, not just this one's.
    if (c.removed_after) {
      graph_->RemoveElements(added, SourceDetails::FromEngine());
      added.clear();
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ImageExporterTest, BoundsWithoutAreaGiveAnEmptyImage) {
  ReportCapture capture;
  Quad("a", rect::FromCorners({0, 0}, {8, 8}), {0, 0, 1, 1});
  // No width, then an infinite one; neither has an area to derive a size from.
  for (const rect& bounds :
       {rect::FromCorners({0, 0}, {0, 8}),
        rect::FromCorners({0, 0}, {std::numeric_limits<float>::infinity(), 8})}) {
    const ExportedImage image = Export(100, bounds);
    EXPECT_EQ(image.widthPx, 0u);
    EXPECT_TRUE(image.pixels.empty());
    // Taken inside the loop, so each bounds has to log its own single line.
    const auto lines = capture.TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, ReportCapture::kError);
  }
  // A refusal is an error line for the log and does not count as a failed expectation.
  EXPECT_EQ(capture.TakeReports(), 0);
}

// Bounds of area that no float view resolves end with the same refusal, at
// once, for a scene with and without elements.
TEST_F(ImageExporterTest, BoundsBeyondTheDrawableRangeGiveAnEmptyImage) {
  ReportCapture capture;
  // ExportImageSize alone would accept these: sides and area are finite and above zero, even 2e37
  // by 1. In the fourth, floats near 1e30 lie about 7.6e22 apart, so the width of 1e23 is a single
  // step between neighbouring values.
  const rect beyond[] = {
      rect::FromPoints(0, 0, 1e22f, 1),
      rect::FromPoints(0, 0, 1e30f, 1),
      rect::FromPoints(0, 0, 1, 1e24f),
      rect::FromPoints(1e30f, 0, 1e30f + 1e23f, 1),
      rect::FromPoints(-1e37f, 0, 1e37f, 1),
  };
  // The empty scene goes first, because the quad added for the second round stays in the graph.
  for (const bool with_element : {false, true}) {
    if (with_element) Quad("a", rect::FromCorners({0, 0}, {8, 8}), {0, 0, 1, 1});
    for (const rect& bounds : beyond) {
      SCOPED_TRACE(bounds.ToString());
      const ExportedImage image = Export(100, bounds);
      EXPECT_EQ(image.widthPx, 0u);
      EXPECT_EQ(image.heightPx, 0u);
      EXPECT_TRUE(image.pixels.empty());
      const auto lines = capture.TakeLines();
      ASSERT_EQ(lines.size(), 1u);
      // Found at position 0, so the line begins with this text; the rest names the bounds and
      // differs from case to case.
      EXPECT_EQ(lines[0].text.rfind("Cannot export an image of bounds", 0), 0u) << lines[0].text;
    }
  }
  EXPECT_EQ(capture.TakeReports(), 0);
}

// Draws single elements straight to the fixture's screen, without an exporter.
class ElementRendererTest : public testing::SceneRenderTest {};

TEST_F(ElementRendererTest, DrawsWithTheExtraTransformLast) {
  const ElementId a = Quad("a", rect::FromCorners({0, 0}, {8, 8}), {1, 0, 0, 1});
  ElementRenderer element_renderer(resources_);
  BindScreen();
  // The quad at 0 to 8 is moved by 20 after its own transform and ends up at 20 to 28, so (3, 3)
  // stays empty and (23, 3) is red.
  EXPECT_TRUE(element_renderer.Draw(a, *graph_, camera_, 0,
                                    glm::translate(glm::mat4(1.0f), glm::vec3(20, 0, 0))));
  EXPECT_THAT(Pixel(3, 3), testing::ColorNear(glm::vec4(0), 0.0f));
  EXPECT_THAT(Pixel(23, 3), testing::ColorNear(glm::vec4(1, 0, 0, 1), 0.0f));
  // The stored element keeps its own place.
  Clear();
  // The same element with an identity transform is back at 0 to 8, so the earlier move belonged to
  // that one call.
  EXPECT_TRUE(element_renderer.Draw(a, *graph_, camera_, 0, glm::mat4(1.0f)));
  EXPECT_THAT(Pixel(3, 3), testing::ColorNear(glm::vec4(1, 0, 0, 1), 0.0f));
  // An id the scene does not hold.
  ReportCapture capture;
  // Answered with false, and the process goes on, unlike the kind of id in the next test.
  EXPECT_FALSE(element_renderer.Draw(ElementId(4 * 99 + 1), *graph_, camera_, 0,
                                     glm::mat4(1.0f)));
}

TEST_F(ElementRendererTest, OnlyPolyIdsAreDrawable) {
  ElementRenderer element_renderer(resources_);
  // The statement runs in a child process, so the replaced exit hook and the exit do not touch
  // this one. The message is a regular expression matched against the child's error output, which
  // is why the parentheses are escaped.
  EXPECT_EXIT(
      {
        SetExitHook([] {});
        element_renderer.Draw(ElementId(4 * 3 + 2), *graph_, camera_, 0, glm::mat4(1.0f));
      },
      ::testing::ExitedWithCode(1), "Can't handle elements this type! \\(3\\)");
}

}  // namespace
}  // namespace quillora
