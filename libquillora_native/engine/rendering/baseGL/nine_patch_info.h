// Nine-patch images: a bitmap with a one-pixel guide frame whose opaque black
// runs mark the stretch band (top and left edges) and the content band
// (bottom and right edges). The guides are parsed when such a texture loads;
// the layout places the nine patches around a page rect.
#ifndef ENGINE_RENDERING_BASEGL_NINE_PATCH_INFO_H_
#define ENGINE_RENDERING_BASEGL_NINE_PATCH_INFO_H_

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/public/types/client_bitmap.h"
#include "engine/scene/types/rect.h"

namespace quillora {

struct NinePatchInfo {
  // Resets `info`, then parses the four guides of `bitmap` into it; invalid
  // (with an ERROR line) when the bitmap cannot be read or a guide is bad.
  static void FromImage(NinePatchInfo& info, const ClientBitmap& bitmap);

  bool valid = false;
  int32_t width = 0;
  int32_t height = 0;
  // Texture coordinates: outer pixel centre, run start, run end, outer pixel
  // centre.
  glm::vec4 top_breaks{0.0f};     // u
  glm::vec4 left_breaks{0.0f};    // v
  glm::vec4 bottom_breaks{0.0f};  // u
  glm::vec4 right_breaks{0.0f};   // v
  glm::mat4 uv_to_pixel{1.0f};    // the stretch band's texture rect onto its pixel rect
};

enum class NinePatchEdge { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

// The first run of marker pixels (exactly opaque black) along `edge`, as
// [start, end). False, with an ERROR line, when there is none or it reaches
// the edge's last pixel.
bool FindGuideRun(NinePatchInfo& info, const ClientBitmap& bitmap, NinePatchEdge edge,
                  std::pair<int64_t, int64_t>* out);

struct NinePatchLayout {
  explicit NinePatchLayout(const NinePatchInfo& info);

  // Row j (0 top), column k (0 left).
  const rect& GetUVRect(int j, int k) const { return uv_rects[j][k]; }
  // Patch (j, k) placed against `corner` of the page rect at `scale` per
  // texture unit.
  rect PatchRect(int j, int k, glm::vec2 corner, glm::vec2 scale) const;
  // The nine destination rects around `dest`, row-major from the top left;
  // the centre one is the zero rect.
  std::vector<rect> PatchRects(const rect& dest, glm::vec2 scale) const;

  NinePatchInfo info;
  rect uv_rects[3][3];
  rect content_rects[3][3];
  glm::vec2 anchors[3][3];
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_BASEGL_NINE_PATCH_INFO_H_
