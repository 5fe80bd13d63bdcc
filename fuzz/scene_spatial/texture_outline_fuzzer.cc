// Alpha-outline indices of arbitrary small images. Every pixel with any
// opacity that is not on the image's border must be hit at its centre (the
// mask grows by a pixel and the simplification moves outlines by at most
// one; at the border the image clips the growth), and nothing outside the
// image may be hit.
//
// Input: width byte, height byte (each taken modulo 32, plus 1), then four
// bytes r, g, b, a per pixel, row by row; missing pixels are transparent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/geometry/spatial/texture_outline.h"
#include "engine/util/dbg/testing/quiet_engine.h"

using quillora::testing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::testing::QuietEngine();
  if (size < 2) return 0;
  quillora::TexturePixels image;
  image.width = data[0] % 32 + 1;
  image.height = data[1] % 32 + 1;
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  image.pixels.assign(count, 0u);
  const size_t given = std::min(count, (size - 2) / 4);
  if (given > 0) std::memcpy(image.pixels.data(), data + 2, given * 4);

  const auto index = quillora::spatial::BuildTextureOutlineIndex(image);
  quillora::testing::ForgetLogs();
  const glm::mat4 to_packed = glm::scale(
      glm::mat4(1.0f), glm::vec3(4095.0f / image.width, 4095.0f / image.height, 1.0f));
  for (int32_t row = 1; row + 1 < image.height; ++row) {
    for (int32_t x = 1; x + 1 < image.width; ++x) {
      const uint32_t word = image.pixels[static_cast<size_t>(x + row * image.width)];
      uint8_t bytes[4];
      std::memcpy(bytes, &word, 4);
      if (bytes[3] == 0) continue;
      const glm::vec2 centre(x + 0.5f, image.height - row - 0.5f);
      Check(index->Intersects(quillora::rect::CreateAtPoint(centre, 0.01f, 0.01f), to_packed));
    }
  }
  const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  Check(!index->Intersects(quillora::rect::FromCorners({w + 0.5f, 0}, {w + 3, h}), to_packed));
  Check(!index->Intersects(quillora::rect::FromCorners({0, -3}, {w, -0.5f}), to_packed));
  return 0;
}
