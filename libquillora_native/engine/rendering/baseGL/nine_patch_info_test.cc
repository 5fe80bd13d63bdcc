#include "engine/rendering/baseGL/nine_patch_info.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::ReportCapture;
using testing::VectorClientBitmap;

constexpr uint32_t kBlack = 0x000000ffu;
constexpr uint32_t kClear = 0xffffff00u;

using Run = std::pair<int, int>;

// A w x h RGBA image whose guide runs [s, e) on the left, top, right and
// bottom edges are opaque black; `marker` replaces black where given.
VectorClientBitmap Guides(int w, int h, Run left, Run top, Run right, Run bottom,
                          uint32_t marker = kBlack) {
  std::vector<uint32_t> px(w * h, kClear);
  for (int y = left.first; y < left.second; ++y) px[y * w] = marker;
  for (int x = top.first; x < top.second; ++x) px[x] = marker;
  for (int y = right.first; y < right.second; ++y) px[y * w + w - 1] = marker;
  for (int x = bottom.first; x < bottom.second; ++x) px[(h - 1) * w + x] = marker;
  return VectorClientBitmap::Rgba(w, h, px);
}

TEST(NinePatchTest, BreaksOfAValidImage) {
  ReportCapture capture;
  NinePatchInfo info;
  NinePatchInfo::FromImage(info, Guides(10, 20, {5, 9}, {3, 5}, {4, 16}, {2, 8}));
  ASSERT_TRUE(info.valid);
  EXPECT_TRUE(capture.TakeLines().empty());
  EXPECT_EQ(info.width, 10);
  EXPECT_EQ(info.height, 20);
  const glm::vec4 top(0.15f, 0.35f, 0.55f, 0.85f);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(info.top_breaks[i], top[i]) << i;
  EXPECT_FLOAT_EQ(info.left_breaks[1], 5.5f / 20);
  EXPECT_FLOAT_EQ(info.left_breaks[2], 9.5f / 20);
  EXPECT_FLOAT_EQ(info.right_breaks[2], 16.5f / 20);
  EXPECT_FLOAT_EQ(info.bottom_breaks[1], 2.5f / 10);
  // The stretch band's texture rect goes onto its pixel rect.
  const glm::vec4 uv_corner = info.uv_to_pixel * glm::vec4(top[1], info.left_breaks[1], 0, 1);
  EXPECT_NEAR(uv_corner.x, 3, 1e-4);
  EXPECT_NEAR(uv_corner.y, 5, 1e-4);
}

TEST(NinePatchTest, InvalidGuides) {
  const VectorClientBitmap touching_end = Guides(10, 10, {2, 5}, {3, 10}, {2, 5}, {2, 5});
  const VectorClientBitmap no_marker = Guides(10, 10, {2, 5}, {3, 5}, {0, 0}, {2, 5});
  const VectorClientBitmap translucent = Guides(10, 10, {2, 5}, {3, 5}, {2, 5}, {2, 5}, 0x000000feu);
  for (const VectorClientBitmap* bitmap : {&touching_end, &no_marker, &translucent}) {
    ReportCapture capture;
    NinePatchInfo info;
    NinePatchInfo::FromImage(info, *bitmap);
    EXPECT_FALSE(info.valid);
    const auto lines = capture.TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, ReportCapture::kError);
    EXPECT_EQ(lines[0].text, "could not interpret (" + bitmap->ToString() + ") as a nine patch!");
  }
}

TEST(NinePatchTest, UnreadableBitmaps) {
  ReportCapture capture;
  NinePatchInfo info;
  info.valid = true;
  NinePatchInfo::FromImage(info, VectorClientBitmap(0, 4, BITMAP_FORMAT_RGBA_8888, {}));
  EXPECT_FALSE(info.valid);
  EXPECT_EQ(capture.TakeLines().size(), 1u);
  NinePatchInfo::FromImage(info, VectorClientBitmap(4, 4, BITMAP_FORMAT_RGBA_8888, {}));
  EXPECT_FALSE(info.valid);
  EXPECT_EQ(capture.TakeLines().size(), 1u);
  // Too few bytes for the description: the scan stops at the data's end.
  NinePatchInfo::FromImage(info, VectorClientBitmap(4, 4, BITMAP_FORMAT_RGBA_8888,
                                                     std::vector<uint8_t>(4 * 4 * 4 - 1, 0)));
  EXPECT_FALSE(info.valid);
}

TEST(NinePatchTest, OtherFormatsAreReadThroughTheirTexels) {
  // A_8: a marker needs exact black, and alpha-only texels are black.
  std::vector<uint8_t> a8(6 * 6, 0);
  for (int i : {2, 3}) a8[i] = a8[i * 6] = a8[i * 6 + 5] = a8[30 + i] = 255;
  NinePatchInfo info;
  NinePatchInfo::FromImage(info, VectorClientBitmap(6, 6, BITMAP_FORMAT_A_8, a8));
  ASSERT_TRUE(info.valid);
  EXPECT_FLOAT_EQ(info.top_breaks[1], 2.5f / 6);
  EXPECT_FLOAT_EQ(info.top_breaks[2], 4.5f / 6);
}

TEST(NinePatchTest, LayoutPlacesTheContentBandOnThePage) {
  NinePatchInfo info;
  // Content band equal to the stretch band on both axes.
  NinePatchInfo::FromImage(info, Guides(20, 20, {6, 14}, {6, 14}, {6, 14}, {6, 14}));
  ASSERT_TRUE(info.valid);
  const NinePatchLayout layout(info);
  EXPECT_EQ(layout.anchors[0][0], glm::vec2(-1, 1));
  EXPECT_EQ(layout.anchors[2][2], glm::vec2(1, -1));
  const rect page = rect::FromCorners({100, 100}, {300, 200});
  const std::vector<rect> rects = layout.PatchRects(page, {1, 1});
  ASSERT_EQ(rects.size(), 9u);
  EXPECT_EQ(rects[4], rect());
  // Top left patch: as large as its texture rect in image pixels (5 x 5,
  // from the pixel centre 1.5 to 6.5), ending on the page's left-top corner.
  EXPECT_NEAR(rects[0].Width(), 5, 1e-3);
  EXPECT_NEAR(rects[0].Height(), 5, 1e-3);
  EXPECT_NEAR(rects[0].Right(), 100, 1e-3);
  EXPECT_NEAR(rects[0].Bottom(), 200, 1e-3);
  EXPECT_NEAR(rects[8].Left(), 300, 1e-3);
  EXPECT_NEAR(rects[8].Top(), 100, 1e-3);
  // The top edge spans between the corners along the page's top.
  EXPECT_NEAR(rects[1].Left(), 100, 1e-3);
  EXPECT_NEAR(rects[1].Right(), 300, 1e-3);
  EXPECT_NEAR(rects[1].Bottom(), 200, 1e-3);
  EXPECT_NEAR(rects[3].Top(), 200, 1e-3);
  EXPECT_NEAR(rects[3].Bottom(), 100, 1e-3);
  EXPECT_EQ(layout.GetUVRect(1, 1), rect::FromCorners({6.5f / 20, 6.5f / 20}, {14.5f / 20, 14.5f / 20}));
}

TEST(NinePatchTest, LayoutShiftsByTheContentBand) {
  NinePatchInfo info;
  // The content band starts 2 pixels further in than the stretch band.
  NinePatchInfo::FromImage(info, Guides(20, 20, {6, 14}, {6, 14}, {8, 12}, {8, 12}));
  const NinePatchLayout layout(info);
  const std::vector<rect> rects = layout.PatchRects(rect::FromCorners({0, 0}, {100, 100}), {2, 2});
  // The top-left corner patch is 10 x 10 at scale 2. The image's content
  // band begins 2 pixels after the corner patch ends, and that point lies on
  // the page's corner: the patch keeps 4 units (2 pixels at scale 2) away.
  EXPECT_NEAR(rects[0].Width(), 10, 1e-3);
  EXPECT_NEAR(rects[0].Right(), -4, 1e-3);
  EXPECT_NEAR(rects[0].Bottom(), 104, 1e-3);
}

}  // namespace
}  // namespace quillora
