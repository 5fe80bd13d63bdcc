#include "engine/rendering/export/image_exporter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <utility>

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

}  // namespace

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
  *out = ExportedImage();
  uint32_t width = 0, height = 0;
  if (max_px == 0 || !ExportImageSize(1, bounds, &width, &height)) {
    QN_LOG(kLogCategoryError, "Cannot export an image of bounds %s at %u pixels",
           bounds.ToString().c_str(), max_px);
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
    partition_ = std::make_unique<SinglePartitionRenderer>(clock, resources);
    target_ = std::make_unique<RenderTarget>(resources, false);
    resources_ = resources;
    clock_ = clock;
  }
  SinglePartitionRenderer* partition = partition_.get();

  Fingerprinter fingerprinter;
  PartitionData data;
  data.id = 1;
  for (const ElementId id : graph.element_index().GetOrderedIds()) {
    if (graph.MatchesVisibility(id, kVisibleToAll)) {
      const ElementMetadata meta = graph.GetElementMetadata(id);
      fingerprinter.AddElement(meta.uuid, meta.transform);
    }
  }
  data.ids = graph.ElementsIntersecting(VisibleRegionQuery(camera));
  out->fingerprint = fingerprinter.GetFingerprint().first;
  partition->SetData(std::move(data));
  partition->Resize(glm::ivec2(width, height));
  while (partition->GetState() != SinglePartitionRenderer::kComplete) {
    partition->Update(Timer(clock, 1.0), camera, graph, time);
  }

  RenderTarget& target = *target_;
  camera.FlipY();
  target.GenBuffers(glm::ivec2(width, height));
  target.Clear(camera, glm::vec4(0.0f));
  if (draw_background) {
    BackgroundRenderer background(resources, std::move(page_bounds));
    background.Draw(camera, time);
  }
  partition->DrawPartition(camera, graph, BlitFilter{0});
  target.GetPixels(&out->pixels);
}

}  // namespace quillora
