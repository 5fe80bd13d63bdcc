// The nine-patch guide parser and layout over host images of every readable
// format and any size up to 64 x 64: the parser stays inside the image's
// bytes and finds the runs the guides hold, and the layout places the
// corners, at their pixel size times the scale, so that the content band
// lines up with the page rect, with the edges between them.
//
// Random pixels rarely make guide lines, so the input draws them over its
// raw pixels. Input (a 22-byte header, then the raw pixels):
//   0      format selector
//   1, 2   width and height, each modulo 65
//   3      bit i: no run drawn on edge i (the parser's edge order: left, top,
//          right, bottom); bit 4 + i: the rest of edge i is left to the raw
//          pixels, but for the pixel that ends the run. 0xff is the raw image.
//   4..15  per edge: run start (modulo the edge's length), run length (the
//          run ends before the edge's last pixel), how it ends: low bits pick
//          the non-marker pixel after it and the rest of the edge, bit 7
//          lets it reach the edge's last pixel instead
//   16, 17 scale x and y, in 1/32
//   18..21 page rect: left and bottom, (byte - 128) * 4; width and height,
//          byte * 2
//   22..   the pixel bytes, zero-padded to the image's size (a host image
//          always holds width x height texels), drawn over as above
// Where every edge is drawn in full (bits 4-7 clear) the image's validity
// and breaks are known from what was drawn, and are checked.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/rendering/baseGL/nine_patch_info.h"
#include "engine/util/dbg/testing/quiet_engine.h"
#include "orvane/log_capture.h"

namespace {

using quillora::rect;
using quillora::testing::Check;
using Run = std::pair<int64_t, int64_t>;

constexpr size_t kHeader = 22;

// A readable format with the most level each channel can hold; 0 for a
// channel the format does not have (colour then reads as black, alpha as
// opaque).
struct Format {
  quillora::ImageFormat format;
  int r, g, b, a;
};

const Format kFormats[] = {
    {quillora::BITMAP_FORMAT_RGBA_8888, 255, 255, 255, 255},
    {quillora::BITMAP_FORMAT_RGB_565, 31, 63, 31, 0},
    {quillora::BITMAP_FORMAT_RGBA_4444, 15, 15, 15, 15},
    {quillora::BITMAP_FORMAT_A_8, 0, 0, 0, 255},
    {quillora::BITMAP_FORMAT_RGB_888, 255, 255, 255, 0},
    {quillora::BITMAP_FORMAT_BGRA_8888, 255, 255, 255, 255}};

struct Levels {
  int r, g, b, a;
};

// The texel bytes of the given channel levels.
void Encode(const Format& f, Levels v, uint8_t* out) {
  switch (f.format) {
    case quillora::BITMAP_FORMAT_RGBA_8888:
      out[0] = v.r, out[1] = v.g, out[2] = v.b, out[3] = v.a;
      break;
    case quillora::BITMAP_FORMAT_RGB_565:
      out[0] = (v.r << 3) | (v.g >> 3), out[1] = ((v.g & 7) << 5) | v.b;
      break;
    case quillora::BITMAP_FORMAT_RGBA_4444:
      out[0] = (v.r << 4) | v.g, out[1] = (v.b << 4) | v.a;
      break;
    case quillora::BITMAP_FORMAT_A_8:
      out[0] = v.a;
      break;
    case quillora::BITMAP_FORMAT_RGB_888:
      out[0] = v.r, out[1] = v.g, out[2] = v.b;
      break;
    default:  // BGRA_8888
      out[0] = v.b, out[1] = v.g, out[2] = v.r, out[3] = v.a;
      break;
  }
}

// Pixels just off the marker (one channel one level away) and far from it,
// from the channels the format has, so that none of them is a marker.
std::vector<Levels> NonMarkers(const Format& f) {
  std::vector<Levels> out;
  if (f.r > 0) {
    out.insert(out.end(), {{1, 0, 0, f.a}, {0, 1, 0, f.a}, {0, 0, 1, f.a}, {f.r, f.g, f.b, f.a}});
  }
  if (f.a > 0) out.insert(out.end(), {{0, 0, 0, f.a - 1}, {0, 0, 0, 0}});
  return out;
}

// Pixel index of position i along edge e of a w x h image.
size_t EdgePixel(int e, int64_t i, int64_t w, int64_t h) {
  switch (e) {
    case 0: return size_t(i * w);
    case 1: return size_t(i);
    case 2: return size_t(i * w + w - 1);
    default: return size_t((h - 1) * w + i);
  }
}

bool Finite(const glm::vec4& v) {
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(v[i]) || v[i] < 0.0f || v[i] > 1.0f) return false;
  }
  return true;
}

// (1.5 / n, (s + 0.5) / n, (e + 0.5) / n, (n - 1.5) / n) in double, as float.
glm::vec4 ExpectedBreaks(Run run, int64_t n) {
  const double d = double(n);
  return {float(1.5 / d), float((run.first + 0.5) / d), float((run.second + 0.5) / d),
          float((d - 1.5) / d)};
}

// The run [s, e) a break vector of an n-pixel edge stands for.
Run RunOf(const glm::vec4& breaks, int64_t n) {
  return {std::llround(double(breaks[1]) * n - 0.5), std::llround(double(breaks[2]) * n - 0.5)};
}

struct Span {
  double lo, hi;
};

bool Near(float got, double want, double tol) { return std::fabs(double(got) - want) <= tol; }

bool Matches(const rect& r, Span x, Span y, double tol) {
  return Near(r.Left(), std::min(x.lo, x.hi), tol) && Near(r.Right(), std::max(x.lo, x.hi), tol) &&
         Near(r.Bottom(), std::min(y.lo, y.hi), tol) && Near(r.Top(), std::max(y.lo, y.hi), tol);
}

// The nine rects against image pixels: a corner is as wide as its pixels
// inside the guide frame times the scale, and lies so that the content
// band's first pixel falls on the page's left (top) side and the pixel after
// the band on its right (bottom) side; image rows count from the top, the
// page's y upwards.
void CheckLayout(const quillora::NinePatchInfo& info, const rect& page, glm::vec2 scale) {
  const int64_t w = info.width, h = info.height;
  const Run l = RunOf(info.left_breaks, h), t = RunOf(info.top_breaks, w);
  const Run r = RunOf(info.right_breaks, h), b = RunOf(info.bottom_breaks, w);
  const double sx = scale.x, sy = scale.y;
  // Pixel widths of the outer columns (rows) of the stretch and the content
  // bands, between the guide frame and the band.
  const double left = std::fabs(t.first - 1.0), left_content = std::fabs(b.first - 1.0);
  const double right = std::fabs(w - 2.0 - t.second), right_content = std::fabs(w - 2.0 - b.second);
  const double top = std::fabs(l.first - 1.0), top_content = std::fabs(r.first - 1.0);
  const double bottom = std::fabs(h - 2.0 - l.second), bottom_content = std::fabs(h - 2.0 - r.second);
  const double x0 = page.Left() + (left - left_content) * sx;   // right side of the left column
  const double x1 = page.Right() - (right - right_content) * sx;  // left side of the right column
  const double y0 = page.Top() - (top - top_content) * sy;      // bottom of the top row
  const double y1 = page.Bottom() + (bottom - bottom_content) * sy;  // top of the bottom row
  const Span left_x{x0 - left * sx, x0}, middle_x{x0, x1}, right_x{x1, x1 + right * sx};
  const Span top_y{y0, y0 + top * sy}, middle_y{y1, y0}, bottom_y{y1 - bottom * sy, y1};

  const quillora::NinePatchLayout layout(info);
  const std::vector<rect> rects = layout.PatchRects(page, scale);
  Check(rects.size() == 9 && rects[4] == rect());
  const double extent = std::max({std::fabs(page.Left()), std::fabs(page.Right()),
                                  std::fabs(page.Top()), std::fabs(page.Bottom())});
  // Breaks are floats: the scale per texture unit is the image size to
  // about 2^-17 of it.
  const double tol = 1e-5 * (1 + extent) + 2e-5 * 64 * std::max(sx, sy);
  const Span xs[3] = {left_x, middle_x, right_x}, ys[3] = {top_y, middle_y, bottom_y};
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < 3; ++k) {
      if (j == 1 && k == 1) continue;
      Check(Matches(rects[j * 3 + k], xs[k], ys[j], tol));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::testing::QuietEngine();
  if (size < kHeader) return 0;
  const Format& f = kFormats[data[0] % 6];
  const int64_t w = data[1] % 65, h = data[2] % 65;
  const size_t texel = quillora::bytesPerTexelForFormat(f.format);
  const size_t bytes = size_t(w * h) * texel;
  std::vector<uint8_t> pixels(data + kHeader, data + std::min(size, kHeader + bytes));
  pixels.resize(bytes, 0);

  // Whether each pixel is known to be a marker (1) or not (0); -1 where the
  // raw bytes decide.
  std::vector<int8_t> drawn(size_t(w * h), -1);
  const std::vector<Levels> non_markers = NonMarkers(f);
  const Levels marker{0, 0, 0, f.a};
  for (int e = 0; e < 4 && w > 0 && h > 0; ++e) {
    const int64_t n = (e == 1 || e == 3) ? w : h;
    const uint8_t* p = data + 4 + 3 * e;
    const bool run = !((data[3] >> e) & 1), fill = !((data[3] >> (4 + e)) & 1);
    const int64_t start = run ? p[0] % n : n;
    int64_t end = n;
    if (run && start < n - 1 && !(p[2] & 0x80)) end = start + 1 + p[1] % (n - 1 - start);
    const Levels off = non_markers[(p[2] & 0x7f) % non_markers.size()];
    for (int64_t i = 0; i < n; ++i) {
      const bool in_run = i >= start && i < end;
      if (!in_run && !fill && i != end) continue;
      const size_t px = EdgePixel(e, i, w, h);
      Encode(f, in_run ? marker : off, &pixels[px * texel]);
      drawn[px] = in_run;
    }
  }

  const quillora::testing::VectorClientBitmap bitmap(uint32_t(w), uint32_t(h), f.format, pixels);
  quillora::NinePatchInfo info;
  quillora::NinePatchInfo::FromImage(info, bitmap);
  const auto lines = orvane_platform::TakeLogRecords();
  // Valid without a word, or invalid with one ERROR line.
  Check(info.valid ? lines.empty() : lines.size() == 1);

  if ((data[3] >> 4) == 0) {
    // Every edge pixel was drawn: the first run of markers along each edge.
    bool valid = w > 0 && h > 0;
    Run runs[4];
    for (int e = 0; e < 4 && valid; ++e) {
      const int64_t n = (e == 1 || e == 3) ? w : h;
      int64_t s = -1, end = -1;
      for (int64_t i = 0; i < n && end < 0; ++i) {
        const bool m = drawn[EdgePixel(e, i, w, h)] == 1;
        if (s < 0 && m) s = i;
        if (s >= 0 && !m) end = i;
      }
      valid = end >= 0;
      runs[e] = {s, end};
    }
    Check(info.valid == valid);
    if (valid) {
      Check(info.left_breaks == ExpectedBreaks(runs[0], h));
      Check(info.top_breaks == ExpectedBreaks(runs[1], w));
      Check(info.right_breaks == ExpectedBreaks(runs[2], h));
      Check(info.bottom_breaks == ExpectedBreaks(runs[3], w));
    }
  }

  if (info.valid) {
    Check(info.width == w && info.height == h);
    Check(Finite(info.top_breaks) && Finite(info.left_breaks) && Finite(info.bottom_breaks) &&
          Finite(info.right_breaks));
    const glm::vec2 scale(data[16] / 32.0f, data[17] / 32.0f);
    const rect page = rect::FromCorners({(data[18] - 128) * 4.0f, (data[19] - 128) * 4.0f},
                                        {(data[18] - 128) * 4.0f + data[20] * 2.0f,
                                         (data[19] - 128) * 4.0f + data[21] * 2.0f});
    CheckLayout(info, page, scale);
  }
  return 0;
}
