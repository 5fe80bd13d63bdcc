#include "engine/rendering/export/image_exporter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "engine/camera/drawable_range.h"
#include "engine/rendering/compositing/render_target.h"
#include "engine/rendering/compositing/single_partition_renderer.h"
#include "engine/rendering/renderers/background_renderer.h"
#include "engine/scene/graph/spatial_query.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {
namespace {

constexpr uint32_t kMaxExportPx = 4096;
constexpr int kRegionPadPx = 2;

// `box` grown by `px` on every side, held inside an image of `size`.
PixelBox Grown(const PixelBox& box, int px, glm::ivec2 size) {
  if (box.width == 0 || box.height == 0) return box;
  const int left = std::max(box.x - px, 0), bottom = std::max(box.y - px, 0);
  const int right = std::min(box.x + box.width + px, size.x);
  const int top = std::min(box.y + box.height + px, size.y);
  return {left, bottom, right - left, top - bottom};
}

// Limits drawing to a box while it lives; does nothing without one.
class ScissorTo {
 public:
  explicit ScissorTo(const std::optional<PixelBox>& box) : on_(box.has_value()) {
    if (!on_) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(box->x, box->y, box->width, box->height);
  }
  ~ScissorTo() {
    if (on_) glDisable(GL_SCISSOR_TEST);
  }
  ScissorTo(const ScissorTo&) = delete;
  ScissorTo& operator=(const ScissorTo&) = delete;

 private:
  bool on_;
};

// The pixels of world bounds seen through `camera`: whole pixels outward,
// padded, then held inside an image of `size` (which also keeps every value
// an int holds); an empty box when nothing is left. Nullopt when the bounds
// are not a number.
std::optional<PixelBox> PaddedScreenBox(const rect& world, const Camera& camera, glm::ivec2 size) {
  const rect screen =
      camera.ConvertRect(world, CoordType::WorldPosition, CoordType::ScreenPosition);
  const auto span = [](float low, float high, int extent, int* from, int* length) {
    if (!(low <= high)) return false;
    const float lo = std::clamp(std::floor(low) - kRegionPadPx, 0.0f, static_cast<float>(extent));
    const float hi = std::clamp(std::ceil(high) + kRegionPadPx, 0.0f, static_cast<float>(extent));
    *from = static_cast<int>(lo);
    *length = static_cast<int>(hi) - *from;
    return true;
  };
  PixelBox box;
  if (!span(screen.Left(), screen.Right(), size.x, &box.x, &box.width) ||
      !span(screen.Bottom(), screen.Top(), size.y, &box.y, &box.height)) {
    return std::nullopt;
  }
  if (box.width == 0 || box.height == 0) return PixelBox{};
  return box;
}

// What one more box costs, counted in pixels drawn: a draw call's work in
// the driver for the blit through boxes, its two triangles' for the passes
// that draw every box in one call. On a 4096-pixel export with a thousand
// small strokes, prices from 1024 to 16384 chose boxes that blitted alike,
// and 256 to 4096 boxes that composed alike.
constexpr int64_t kPixelsPerBox = 4096;
constexpr int kBlitCellsPx[] = {16, 32, 64, 128};

// The one line of an export that gives the empty image.
void RefuseExport(const rect& bounds, uint32_t max_px) {
  QN_LOG(kLogCategoryError, "Cannot export an image of bounds %s at %u pixels",
         bounds.ToString().c_str(), max_px);
}

}  // namespace

std::optional<PixelBox> ExportDrawRegion(const SceneGraph& graph,
                                         const std::vector<ElementId>& ids,
                                         const Camera& camera, glm::ivec2 size) {
  if (ids.empty()) return PixelBox{};
  // Not a number gives the whole image.
  const std::optional<PixelBox> box = PaddedScreenBox(graph.BoundsOf(ids), camera, size);
  if (!box.has_value()) return std::nullopt;
  if (int64_t{box->width} * box->height * 4 > int64_t{size.x} * size.y * 3) return std::nullopt;
  return box;
}

namespace {

// Each element's padded screen box (as ExportDrawRegion gives for it
// alone); nullopt when one's bounds are not a number.
std::optional<std::vector<PixelBox>> ElementBoxes(const SceneGraph& graph,
                                                  const std::vector<ElementId>& ids,
                                                  const Camera& camera, glm::ivec2 size) {
  std::vector<PixelBox> boxes;
  boxes.reserve(ids.size());
  const ElementTransforms& transforms = graph.transforms();
  for (const ElementId id : ids) {
    if (!transforms.Has(id)) continue;  // as the elements' joined bounds
    const std::optional<PixelBox> box =
        PaddedScreenBox(graph.BoundsOf(id, transforms.Get(id)), camera, size);
    if (!box.has_value()) return std::nullopt;
    boxes.push_back(*box);
  }
  return boxes;
}

// ExportDrawCells over the elements' padded boxes.
std::vector<PixelBox> CellsOf(const std::vector<PixelBox>& element_boxes, const PixelBox& within,
                              int cell) {
  std::vector<PixelBox> boxes;
  if (within.width <= 0 || within.height <= 0 || cell <= 0) return boxes;
  // Cells count from `within`'s bottom left.
  const int columns = (within.width + cell - 1) / cell, rows = (within.height + cell - 1) / cell;
  std::vector<uint8_t> marked(size_t{1} * columns * rows, 0);
  for (const PixelBox& box : element_boxes) {
    const int left = std::max(box.x, within.x) - within.x;
    const int bottom = std::max(box.y, within.y) - within.y;
    const int right = std::min(box.x + box.width, within.x + within.width) - within.x;
    const int top = std::min(box.y + box.height, within.y + within.height) - within.y;
    if (left >= right || bottom >= top) continue;
    for (int row = bottom / cell; row <= (top - 1) / cell; ++row) {
      std::fill_n(marked.begin() + size_t{1} * row * columns + left / cell,
                  (right - 1) / cell - left / cell + 1, uint8_t{1});
    }
  }
  // Runs of a row, in cells; a run equal to one of the row below grows that
  // box instead of starting one.
  struct Open {
    int from, to;  // columns
    size_t box;
  };
  std::vector<Open> below, here;
  for (int row = 0; row < rows; ++row) {
    here.clear();
    size_t next_below = 0;
    for (int column = 0; column < columns;) {
      if (marked[size_t{1} * row * columns + column] == 0) {
        ++column;
        continue;
      }
      int end = column;
      while (end < columns && marked[size_t{1} * row * columns + end] != 0) ++end;
      while (next_below < below.size() && below[next_below].from < column) ++next_below;
      const int y = within.y + row * cell;
      const int height = std::min(cell, within.y + within.height - y);
      if (next_below < below.size() && below[next_below].from == column &&
          below[next_below].to == end) {
        boxes[below[next_below].box].height += height;
        here.push_back({column, end, below[next_below].box});
      } else {
        const int x = within.x + column * cell;
        boxes.push_back({x, y, std::min(end * cell, within.width) - column * cell, height});
        here.push_back({column, end, boxes.size() - 1});
      }
      column = end;
    }
    below.swap(here);
  }
  return boxes;
}

}  // namespace

std::optional<std::vector<PixelBox>> ExportDrawCells(const SceneGraph& graph,
                                                     const std::vector<ElementId>& ids,
                                                     const Camera& camera, glm::ivec2 size,
                                                     const PixelBox& within, int cell) {
  std::optional<std::vector<PixelBox>> element_boxes = ElementBoxes(graph, ids, camera, size);
  if (!element_boxes.has_value()) return std::nullopt;
  return CellsOf(*element_boxes, within, cell);
}

std::optional<std::vector<PixelBox>> ExportBlitBoxes(const SceneGraph& graph,
                                                     const std::vector<ElementId>& ids,
                                                     const Camera& camera, glm::ivec2 size,
                                                     const PixelBox& within) {
  const std::optional<std::vector<PixelBox>> element_boxes = ElementBoxes(graph, ids, camera, size);
  if (!element_boxes.has_value()) return std::nullopt;
  std::optional<std::vector<PixelBox>> best;
  int64_t best_cost = int64_t{within.width} * within.height + kPixelsPerBox;
  for (const int cell : kBlitCellsPx) {
    std::vector<PixelBox> boxes = CellsOf(*element_boxes, within, cell);
    int64_t cost = 0;
    for (const PixelBox& box : boxes) cost += int64_t{box.width} * box.height + kPixelsPerBox;
    if (cost < best_cost) {
      best_cost = cost;
      best = std::move(boxes);
    }
  }
  return best;
}

bool ExportImageSize(uint32_t max_px, const rect& bounds, uint32_t* width, uint32_t* height) {
  const float w = bounds.Width(), h = bounds.Height();
  if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0) ||
      !std::isfinite(w * h) || !(w * h > 0)) {
    return false;
  }
  const float a = bounds.AspectRatio();
  if (a > 1) {
    *width = max_px;
    *height = static_cast<uint32_t>(max_px * (1 / a));
  } else {
    *width = static_cast<uint32_t>(max_px * a);
    *height = max_px;
  }
  *width = std::max(*width, 1u);
  *height = std::max(*height, 1u);
  return true;
}

void ImageExporter::Render(uint32_t max_px, const rect& bounds, FrameTimeS time,
                           std::shared_ptr<GLResourceManager> resources,
                           std::shared_ptr<PageBounds> page_bounds,
                           std::shared_ptr<WallClockInterface> clock, SceneGraph& graph,
                           bool draw_background, ExportedImage* out) {
  ImageExporter exporter;
  exporter.Export(max_px, bounds, time, std::move(resources), std::move(page_bounds),
                  std::move(clock), graph, draw_background, out);
}

void ImageExporter::Export(uint32_t max_px, const rect& bounds, FrameTimeS time,
                           std::shared_ptr<GLResourceManager> resources,
                           std::shared_ptr<PageBounds> page_bounds,
                           std::shared_ptr<WallClockInterface> clock, SceneGraph& graph,
                           bool draw_background, ExportedImage* out) {
  // The caller's buffer is read into again when it has this export's size:
  // a fresh one of 64 MiB at 4096 pixels costs several read-backs in page
  // faults and in handing its pages back.
  std::vector<uint8_t> pixels;
  pixels.swap(out->pixels);
  *out = ExportedImage();
  // The fingerprint names the drawing whether or not it can be exported: the
  // host gets it with a refused export too.
  Fingerprinter fingerprinter;
  for (const ElementId id : graph.element_index().GetOrderedIds()) {
    if (graph.MatchesVisibility(id, kVisibleToAll)) {
      const ElementMetadata meta = graph.GetElementMetadata(id);
      fingerprinter.AddElement(meta.uuid, meta.transform);
    }
  }
  out->fingerprint = fingerprinter.GetFingerprint().first;
  uint32_t width = 0, height = 0;
  if (max_px == 0 || !IsDrawableWorldRect(bounds, kImageViewPx) ||
      !ExportImageSize(1, bounds, &width, &height)) {
    RefuseExport(bounds, max_px);
    return;
  }
  GLint max_texture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
  QN_EXPECT(max_texture > 0);
  if (max_texture <= 0) return;
  const uint32_t limit = std::min(static_cast<uint32_t>(max_texture), kMaxExportPx);
  if (limit < max_px) {
    QN_LOG(kLogCategoryWarning, "Requested image size was larger than max texture size");
    max_px = limit;
  }
  ExportImageSize(max_px, bounds, &width, &height);
  out->widthPx = width;
  out->heightPx = height;
  QN_LOG(kLogCategoryExport, "Creating image: widthPx: %u, heightPx: %u, world bounds: %s", width,
         height, bounds.ToString().c_str());

  Camera camera;
  camera.SetScreenDim(glm::vec2(width, height));
  camera.SetWorldWindow(bounds);
  if (partition_ == nullptr || resources_ != resources || clock_ != clock) {
    target_.reset();
    page_colour_.reset();
    partition_ = std::make_unique<SinglePartitionRenderer>(clock, resources, compositor_.Usable());
    target_ = std::make_unique<RenderTarget>(resources, false);
    resources_ = resources;
    clock_ = clock;
  }
  SinglePartitionRenderer* partition = partition_.get();

  PartitionData data;
  data.id = 1;
  data.ids = graph.ElementsIntersecting(VisibleRegionQuery(camera));
  const glm::ivec2 size(width, height);
  // Outside the pixels the elements can reach, the partition's image stays
  // transparent and drawing it over the target changes nothing, so only
  // that region is cleared, resolved and drawn; with a partition image one
  // pixel larger than the part drawn from it, rounding in the flipped blit
  // cannot reach past it. Within that region the partition is drawn onto
  // the target only through boxes around the elements when that is less
  // work. A caller's scissor is kept as it was.
  const bool caller_scissor = glIsEnabled(GL_SCISSOR_TEST);
  const std::optional<PixelBox> region =
      caller_scissor ? std::nullopt : ExportDrawRegion(graph, data.ids, camera, size);
  std::optional<std::vector<PixelBox>> blit_boxes;
  if (!caller_scissor) {
    blit_boxes = ExportBlitBoxes(graph, data.ids, camera, size,
                                 region.value_or(PixelBox{0, 0, size.x, size.y}));
  }
  const size_t partition_ids = data.ids.size();
  partition->SetData(std::move(data));
  partition->Resize(size);
  // Samples composed in a shader are read only inside the boxes, so only
  // they are cleared, in one draw.
  if (partition->unresolved_back() != nullptr && blit_boxes.has_value()) {
    partition->SetBackClear([&] { compositor_.Clear(size, *blit_boxes); });
  }
  {
    const ScissorTo scissor(region.has_value() ? std::optional(Grown(*region, 1, size)) : region);
    // A complete pass takes at most one Update per element and one more:
    // every Update that draws passes at least one element, the one that
    // passes the last resolves, and an empty partition resolves in its
    // first. Only a camera whose window never equals its own copy's (a view
    // the drawable range keeps out) would need more; it is refused.
    const size_t max_updates = partition_ids + 1;
    size_t updates = 0;
    while (partition->GetState() != SinglePartitionRenderer::kComplete &&
           updates < max_updates) {
      partition->Update(Timer(clock, 1.0), camera, graph, time);
      ++updates;
    }
  }
  partition->SetBackClear(nullptr);
  if (partition->GetState() != SinglePartitionRenderer::kComplete) {
    out->widthPx = 0;
    out->heightPx = 0;
    RefuseExport(bounds, max_px);
    return;
  }

  RenderTarget& target = *target_;
  camera.FlipY();
  if (target.buffer_size() != size) page_colour_.reset();
  target.GenBuffers(size);
  // Where the partition is transparent, drawing it changes nothing; the
  // boxes lie inside what was cleared and drawn. Flipped with the image.
  if (blit_boxes.has_value()) {
    for (PixelBox& box : *blit_boxes) box.y = height - box.y - box.height;
  }
  std::optional<PixelBox> flipped = region;
  if (flipped.has_value()) flipped->y = height - region->y - region->height;
  const RenderTarget* samples = partition->unresolved_back();
  std::vector<PixelBox> composed;
  if (blit_boxes.has_value()) {
    composed = std::move(*blit_boxes);
  } else {
    composed.push_back(flipped.value_or(PixelBox{0, 0, size.x, size.y}));
  }
  // A page without an image is drawn as a clear of its own colour, over
  // which a clear to transparent first would be a wasted pass. When the
  // target still holds that colour from the last export everywhere but
  // where it composed, only those pixels get it again.
  BackgroundImage* page_image = nullptr;
  const bool plain_page =
      draw_background &&
      (!resources->background_state->GetImage(&page_image) || page_image == nullptr);
  const glm::vec4 page_colour = resources->background_state->GetColor();
  const bool keeps_page = samples != nullptr && plain_page && !caller_scissor;
  if (keeps_page && page_colour_ == page_colour) {
    target.Bind();
    page_dirty_.insert(page_dirty_.end(), composed.begin(), composed.end());
    compositor_.PaintSwatch(size, page_dirty_);
  } else {
    if (plain_page) {
      target.Bind();
    } else {
      target.Clear(camera, glm::vec4(0.0f));
    }
    if (draw_background) BackgroundRenderer(resources, page_bounds).Draw(camera, time);
  }
  if (samples != nullptr) {
    compositor_.Draw(samples->sample_texture(), samples->samples(), size, composed, true);
  } else if (blit_boxes.has_value()) {
    partition->DrawPartition(camera, graph, BlitFilter{0}, glm::mat4(1.0f), &composed);
  } else {
    const ScissorTo scissor(flipped);
    partition->DrawPartition(camera, graph, BlitFilter{0});
  }
  if (keeps_page) {
    if (page_colour_ != page_colour) {
      compositor_.MakeSwatch([&] { BackgroundRenderer(resources, page_bounds).Draw(camera, time); });
    }
    page_colour_ = page_colour;
    page_dirty_ = std::move(composed);
  } else {
    page_colour_.reset();
  }
  const size_t bytes = size_t{4} * width * height;
  if (pixels.size() != bytes) std::vector<uint8_t>(bytes).swap(pixels);
  target.GetPixels(&pixels);
  out->pixels.swap(pixels);
}

}  // namespace quillora
