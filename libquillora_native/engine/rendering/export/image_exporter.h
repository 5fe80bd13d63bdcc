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
#include "engine/rendering/export/sample_compositor.h"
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

// The pixels of an image of `size` seen through `camera` that the elements
// `ids` can colour, padded by two pixels against rounding and held inside
// the image; none for no elements. Nullopt when that is most of the image,
// where a scissored pass over it costs more than a full one.
std::optional<PixelBox> ExportDrawRegion(const SceneGraph& graph,
                                         const std::vector<ElementId>& ids,
                                         const Camera& camera, glm::ivec2 size);

// Disjoint boxes inside `within` that hold every pixel of it the elements
// `ids` can colour: each element's padded box (as ExportDrawRegion gives
// for it alone) marks the squares of `cell` pixels it meets, a row's
// consecutive marked squares make one box, joined with a box of the same
// columns in the row below. Rows of boxes go bottom first. Nullopt when an
// element's bounds are not a number.
std::optional<std::vector<PixelBox>> ExportDrawCells(const SceneGraph& graph,
                                                     const std::vector<ElementId>& ids,
                                                     const Camera& camera, glm::ivec2 size,
                                                     const PixelBox& within, int cell);

// The boxes the partition is drawn over the target through: of the cell
// sizes tried, the one for which pixels covered plus a fixed price per box
// (a draw call) are least, when that is below drawing all of `within`
// once. Nullopt: draw `within` whole.
std::optional<std::vector<PixelBox>> ExportBlitBoxes(const SceneGraph& graph,
                                                     const std::vector<ElementId>& ids,
                                                     const Camera& camera, glm::ivec2 size,
                                                     const PixelBox& within);

class ImageExporter {
 public:
  // Blocks until every element in view is drawn. Bounds of no or non-finite
  // area, or that no image draws (IsDrawableWorldRect for kImageViewPx), give
  // an empty image and one log line. Makes its render targets for this call
  // only.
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
  // Where it can, the partition's samples are composed onto the target
  // directly instead of resolved into an image that is then drawn.
  SampleCompositor compositor_;
  std::unique_ptr<SinglePartitionRenderer> partition_;
  std::unique_ptr<RenderTarget> target_;
  // The plain page colour the target holds from the last export everywhere
  // but inside `page_dirty_` (its pixels), which the compositor's swatch
  // holds too; none when not known.
  std::optional<glm::vec4> page_colour_;
  std::vector<PixelBox> page_dirty_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_EXPORT_IMAGE_EXPORTER_H_
