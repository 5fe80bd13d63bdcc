// The nine-patch guide parser over host images of every readable format and
// any size up to 64 x 64: it stays inside the image's bytes, and what it
// accepts gives finite breaks and a layout of nine rects.
//
// Input: format selector, width, height, then the pixel bytes (zero-padded
// to the image's size, as a host image always holds width x height texels).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/rendering/baseGL/nine_patch_info.h"
#include "engine/util/dbg/testing/quiet_engine.h"

namespace {

const quillora::ImageFormat kFormats[] = {
    quillora::BITMAP_FORMAT_RGBA_8888, quillora::BITMAP_FORMAT_RGB_565,
    quillora::BITMAP_FORMAT_RGBA_4444, quillora::BITMAP_FORMAT_A_8,
    quillora::BITMAP_FORMAT_RGB_888,   quillora::BITMAP_FORMAT_BGRA_8888};

bool Finite(const glm::vec4& v) {
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(v[i]) || v[i] < 0.0f || v[i] > 1.0f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::testing::QuietEngine();
  if (size < 3) return 0;
  const quillora::ImageFormat format = kFormats[data[0] % 6];
  const uint32_t width = data[1] % 65;
  const uint32_t height = data[2] % 65;
  const size_t bytes = size_t{width} * height * quillora::bytesPerTexelForFormat(format);
  std::vector<uint8_t> pixels(data + 3, data + size);
  pixels.resize(bytes, 0);
  const quillora::testing::VectorClientBitmap bitmap(width, height, format, pixels);
  quillora::NinePatchInfo info;
  quillora::NinePatchInfo::FromImage(info, bitmap);
  if (info.valid) {
    if (!Finite(info.top_breaks) || !Finite(info.left_breaks) || !Finite(info.bottom_breaks) ||
        !Finite(info.right_breaks)) {
      std::abort();
    }
    const quillora::NinePatchLayout layout(info);
    const auto rects = layout.PatchRects(quillora::rect::FromCorners({0, 0}, {100, 100}), {1, 1});
    if (rects.size() != 9 || !(rects[4] == quillora::rect())) std::abort();
  }
  quillora::testing::ForgetLogs();
  return 0;
}
