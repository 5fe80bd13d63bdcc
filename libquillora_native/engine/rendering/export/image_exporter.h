// Renders a world rectangle of the scene off screen, synchronously, into an
// RGBA image of bounded size, with the fingerprint of the scene's elements.
#ifndef ENGINE_RENDERING_EXPORT_IMAGE_EXPORTER_H_
#define ENGINE_RENDERING_EXPORT_IMAGE_EXPORTER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/rendering/compositing/render_target.h"
#include "engine/rendering/compositing/single_partition_renderer.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/types/rect.h"
#include "engine/util/time/wall_clock.h"

namespace quillora {

struct ExportedImage {
  uint32_t widthPx = 0;
  uint32_t heightPx = 0;
  std::vector<uint8_t> pixels;  // R G B A, premultiplied, top row first
  uint64_t fingerprint = 0;
};

// The image size for `bounds`: the longer side gets `max_px`, the other its
// share truncated, at least 1. False for bounds of no or non-finite area.
bool ExportImageSize(uint32_t max_px, const rect& bounds, uint32_t* width, uint32_t* height);

// A box of pixels in GL window coordinates, from the bottom left.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelBox& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// The pixels of an image of `size` seen through `camera` that the elements
// `ids` can colour, padded by two pixels against rounding and held inside
// the image; none for no elements. Nullopt when that is most of the image,
// where a scissored pass over it costs more than a full one.
std::optional<PixelBox> ExportDrawRegion(const SceneGraph& graph,
                                         const std::vector<ElementId>& ids,
                                         const Camera& camera, glm::ivec2 size);

class ImageExporter {
 public:
  // Blocks until every element in view is drawn. Bounds of no or non-finite
  // area give an empty image. Makes its render targets for this call only.
  static void Render(uint32_t max_px, const rect& bounds, FrameTimeS time,
                     std::shared_ptr<GLResourceManager> resources,
                     std::shared_ptr<PageBounds> page_bounds,
                     std::shared_ptr<WallClockInterface> clock, SceneGraph& graph,
                     bool draw_background, ExportedImage* out);

  // The same, drawing into the render targets of this exporter's last
  // export, made again only for another size, clock or resource manager:
  // a 4096-pixel export otherwise spends most of its time allocating and
  // zero-filling them. Every pixel of the image is drawn anew; what is left
  // in the targets outside `ExportDrawRegion` is never read. `out`'s pixel
  // buffer is reused when it already has this export's size (a caller that
  // exports again keeps its `ExportedImage`); any other is dropped. GL
  // thread; the targets live until the exporter goes.
  void Export(uint32_t max_px, const rect& bounds, FrameTimeS time,
              std::shared_ptr<GLResourceManager> resources,
              std::shared_ptr<PageBounds> page_bounds,
              std::shared_ptr<WallClockInterface> clock, SceneGraph& graph, bool draw_background,
              ExportedImage* out);

 private:
  std::shared_ptr<GLResourceManager> resources_;
  std::shared_ptr<WallClockInterface> clock_;
  std::unique_ptr<SinglePartitionRenderer> partition_;
  std::unique_ptr<RenderTarget> target_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_EXPORT_IMAGE_EXPORTER_H_
