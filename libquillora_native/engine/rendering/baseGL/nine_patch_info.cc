/*
 * Reads the guide frame of a bitmap into texture coordinates and builds a three by three grid of
 * patches from them. FromImage resets the info, has FindGuideRun scan the four edges in turn, and
 * converts the runs with Breaks; valid is set last, so a failure at any step leaves it false.
 * NinePatchLayout copies the info and cuts texture rects from the top and left breaks, content
 * rects from the bottom and right ones. PatchRects then places the corner patches first, because
 * the edge patches span the gaps between them.
 */
#include "engine/rendering/baseGL/nine_patch_info.h"

#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

// The pixel data a bitmap of its description holds: width x height texels,
// tightly packed.
uint64_t ImageBytes(const ClientBitmap& bitmap) {
  // Widening before the multiplication keeps the whole product in 64 bits.
  return static_cast<uint64_t>(bitmap.width()) * bitmap.height() *
         bytesPerTexelForFormat(static_cast<ImageFormat>(bitmap.format()));
}

// Adds half a pixel so each break falls on a pixel centre. For n = 10 and the run [3, 5) the
// result is 0.15, 0.35, 0.55, 0.85.
glm::vec4 Breaks(std::pair<int64_t, int64_t> run, int64_t n) {
  if (n == 0) return glm::vec4(0.0f);
  const double d = static_cast<double>(n);
  return {static_cast<float>(1.5 / d), static_cast<float>((run.first + 0.5) / d),
          static_cast<float>((run.second + 0.5) / d), static_cast<float>((d - 1.5) / d)};
}

void LogNotANinePatch(const ClientBitmap& bitmap) {
  QN_LOG(kLogCategoryError, "could not interpret (%s) as a nine patch!", bitmap.ToString().c_str());
}

}  // namespace

bool FindGuideRun(NinePatchInfo& info, const ClientBitmap& bitmap, NinePatchEdge edge,
                  std::pair<int64_t, int64_t>* out) {
  // Set on every call, because FromImage later divides the runs by these sizes.
  info.width = static_cast<int32_t>(bitmap.width());
  info.height = static_cast<int32_t>(bitmap.height());
  *out = {0, 0};
  const auto format = static_cast<ImageFormat>(bitmap.format());
  const uint64_t texel_bytes = bytesPerTexelForFormat(format);
  const uint64_t data_bytes = ImageBytes(bitmap);
  const uint8_t* data = bitmap.ImageByteData();
  const bool along_row = edge == NinePatchEdge::kTop || edge == NinePatchEdge::kBottom;
  const uint64_t n = along_row ? bitmap.width() : bitmap.height();
  int64_t start = -1, end = -1;
  for (uint64_t i = 0; i < n && end < 0; ++i) {
    uint64_t x = i, y = i;
    if (edge == NinePatchEdge::kLeft) x = 0;
    if (edge == NinePatchEdge::kRight) x = bitmap.width() - 1;
    if (edge == NinePatchEdge::kTop) y = 0;
    if (edge == NinePatchEdge::kBottom) y = bitmap.height() - 1;
    const uint64_t offset = (y * bitmap.width() + x) * texel_bytes;
    // Checked per texel, so a buffer shorter than its description ends the scan before anything
    // past its end is read.
    if (data == nullptr || offset + texel_bytes > data_bytes) return false;
    uint32_t rgba = 0;
    if (!ExpandToRGBA8888(format, data + offset, data + data_bytes, &rgba)) {
      QN_LOG(kLogCategoryError, "could not interpret png data. (bad format?)");
      return false;
    }
    const float r = static_cast<float>(rgba >> 24) / 255.0f;
    const float g = static_cast<float>((rgba >> 16) & 0xff) / 255.0f;
    const float b = static_cast<float>((rgba >> 8) & 0xff) / 255.0f;
    const float a = static_cast<float>(rgba & 0xff) / 255.0f;
    // Exact comparison works here: 0 / 255 and 255 / 255 are exact in float, while an alpha of 254
    // already fails.
    const bool marker = r == 0.0f && g == 0.0f && b == 0.0f && a == 1.0f;
    if (start < 0 && marker) start = static_cast<int64_t>(i);
    // The first non-marker after the run becomes its exclusive end and stops the loop, so later
    // runs are not looked at. A run up to the last pixel leaves end at -1 and fails below.
    if (start >= 0 && !marker) end = static_cast<int64_t>(i);
  }
  if (start >= 0 && end >= 0) {
    *out = {start, end};
    return true;
  }
  LogNotANinePatch(bitmap);
  return false;
}

void NinePatchInfo::FromImage(NinePatchInfo& info, const ClientBitmap& bitmap) {
  // Clears a valid flag left from an earlier parse before any early return.
  info = NinePatchInfo();
  if (bitmap.width() == 0 || bitmap.height() == 0) {
    LogNotANinePatch(bitmap);
    return;
  }
  // A format without a texel size ends the process here.
  bytesPerTexelForFormat(static_cast<ImageFormat>(bitmap.format()));
  if (bitmap.ImageByteData() == nullptr) {
    LogNotANinePatch(bitmap);
    return;
  }
  std::pair<int64_t, int64_t> l, t, r, b;
  // Short-circuits at the first bad edge, so later edges add no further error lines.
  if (!FindGuideRun(info, bitmap, NinePatchEdge::kLeft, &l) ||
      !FindGuideRun(info, bitmap, NinePatchEdge::kTop, &t) ||
      !FindGuideRun(info, bitmap, NinePatchEdge::kRight, &r) ||
      !FindGuideRun(info, bitmap, NinePatchEdge::kBottom, &b)) {
    return;
  }
  info.left_breaks = Breaks(l, info.height);
  info.top_breaks = Breaks(t, info.width);
  info.right_breaks = Breaks(r, info.height);
  info.bottom_breaks = Breaks(b, info.width);
  const rect uv = rect::FromCorners({info.top_breaks[1], info.left_breaks[1]},
                                    {info.top_breaks[2], info.left_breaks[2]});
  const rect pixels = rect::FromCorners({float(t.first), float(l.first)},
                                        {float(t.second), float(l.second)});
  // The scale on the diagonal comes out as the image size: a top run [3, 5) in a width of 10 maps
  // 0.35..0.55 onto 3..5, a factor of 10. PatchRects relies on this.
  info.uv_to_pixel = RectToRectTransform(uv, pixels, false);
  info.valid = true;
}

NinePatchLayout::NinePatchLayout(const NinePatchInfo& i) : info(i) {
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < 3; ++k) {
      uv_rects[j][k] = rect::FromCorners({info.top_breaks[k], info.left_breaks[j]},
                                         {info.top_breaks[k + 1], info.left_breaks[j + 1]});
      content_rects[j][k] =
          rect::FromCorners({info.bottom_breaks[k], info.right_breaks[j]},
                            {info.bottom_breaks[k + 1], info.right_breaks[j + 1]});
      // Points outwards from the centre patch, with y up: the top left gets (-1, 1), the bottom
      // right (1, -1).
      anchors[j][k] = {float(k - 1), float(1 - j)};
    }
  }
}

rect NinePatchLayout::PatchRect(int j, int k, glm::vec2 corner, glm::vec2 scale) const {
  const rect& uv = uv_rects[j][k];
  const rect& content = content_rects[j][k];
  const glm::vec2 anchor = anchors[j][k];
  // The rect starts centred on the corner; moving it by half its size along the anchor puts it
  // wholly outside the page.
  rect r = rect::CreateAtPoint(corner, uv.Dim() * scale);
  r = r.Translate({anchor.x * r.Width() / 2, anchor.y * r.Height() / 2});
  // Shifts by the difference between stretch and content margins. With a texture width of 5/20, a
  // content width of 7/20 and a scale of 40, the top left patch moves 2/20 * 40 = 4 units further
  // left.
  return r.Translate({-anchor.x * (uv.Width() - content.Width()) * scale.x,
                      -anchor.y * (uv.Height() - content.Height()) * scale.y});
}

std::vector<rect> NinePatchLayout::PatchRects(const rect& dest, glm::vec2 scale) const {
  // Converts a scale per image pixel into one per texture unit, as PatchRect multiplies it by
  // texture sizes.
  const glm::vec2 s(scale.x * info.uv_to_pixel[0][0], scale.y * info.uv_to_pixel[1][1]);
  const rect top_left = PatchRect(0, 0, dest.LeftTop(), s);
  const rect top_right = PatchRect(0, 2, dest.RightTop(), s);
  const rect bottom_left = PatchRect(2, 0, dest.LeftBottom(), s);
  const rect bottom_right = PatchRect(2, 2, dest.RightBottom(), s);
  const rect top = rect::FromCorners(top_left.RightBottom(), top_right.LeftTop());
  const rect bottom = rect::FromCorners(bottom_left.RightBottom(), bottom_right.LeftTop());
  const rect left = rect::FromCorners(bottom_left.LeftTop(), top_left.RightBottom());
  const rect right = rect::FromCorners(bottom_right.LeftTop(), top_right.RightBottom());
  return {top_left, top, top_right, left, rect(), right, bottom_left, bottom, bottom_right};
}

}  // namespace quillora
