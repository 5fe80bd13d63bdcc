// Nine-patches from arbitrary chunks, guide borders and sizes: creation stays
// inside its inputs, and a created nine-patch renders exactly the size it
// reports, from its own pixels only.
//
// Input: width, height, step, requested width / 2, requested height / 2,
// flags (bit 0 guides, bit 1 keep a short pixel list), chunk length, the
// chunk, then one byte per pixel (0 is opaque black).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "map/internal/store/resource/api/ninepatch.h"

using util_graphics_ninepatch::Ninepatch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  const int32_t width = data[0] % 64;
  const int32_t height = data[1] % 64;
  const int32_t step = data[2] % 16;
  const int32_t request_w = data[3] * 2;
  const int32_t request_h = data[4] * 2;
  const bool guides = (data[5] & 1) != 0;
  const bool short_pixels = (data[5] & 2) != 0;
  size_t at = 7;
  const size_t chunk_size = guides ? 0 : std::min<size_t>(data[6], size - at);
  const std::vector<uint8_t> chunk(data + at, data + at + chunk_size);
  at += chunk_size;
  std::vector<uint32_t> pixels;
  for (; at < size; ++at) pixels.push_back(data[at] == 0 ? 0xff000000u : 0x01010101u * data[at]);
  const size_t needed = static_cast<size_t>(width) * height;
  if (!short_pixels && pixels.size() < needed) pixels.resize(needed, 0x80808080u);

  std::unique_ptr<Ninepatch> n =
      guides ? Ninepatch::CreateFromGuides(pixels.data(), pixels.size(), width, height, step)
             : Ninepatch::CreateFromChunk(pixels.data(), pixels.size(), width, height,
                                          chunk.data(), chunk.size(), step);
  if (n == nullptr) return 0;
  if (!n->valid() || pixels.size() < needed) abort();

  const util_graphics_ninepatch::StretchedSize size_of = n->StretchedDimensions(request_w, request_h);
  std::vector<uint32_t> out;
  int64_t w = 0, h = 0;
  if (n->Render(request_w, request_h, &out, &w, &h)) {
    if (w != size_of.width || h != size_of.height) abort();
    if (out.size() != static_cast<size_t>(w * h)) abort();
    const std::set<uint32_t> own(pixels.begin(), pixels.end());
    for (size_t i = 0; i < out.size(); i += 1 + out.size() / 64) {
      if (own.count(out[i]) == 0) abort();
    }
  }
  int32_t region[4];
  n->ContentRegionInts(request_w, request_h, region);
  return 0;
}
