// The overlays' CPU per frame (labels, rails and arrows over a 5 × 5 grid)
// against the photo's own Update of the same frame, on a surfaceless GL
// context.
#include <memory>

#include "benchmark/benchmark.h"
#include "gl/egl_test_context.h"
#include "photo_grid.h"
#include "render/photo/core/lru_tile_cache.h"
#include "render/photo/overlay/overlay_renderer.h"
#include "render/photo/pano/photo.h"
#include "render/photo/pano/testing_services.h"

namespace vzd_photo {
namespace {

// One frame's camera and options with labels, rails and arrows on.
struct Frame {
  Frame() {
    ok = gl.Create(256, 256);
    context = std::make_unique<carmo_shared_glsl::GlContext>();
    LoadGrid(overlays.store());
    overlays.OnSurfaceCreated(context.get());
    options.set_rail_alpha(1);
    options.set_rail_width(0.5f);
    options.set_nav_arrow_alpha(1);
  }
  orv_testing::EglTestContext gl;
  bool ok = false;
  std::unique_ptr<carmo_shared_glsl::GlContext> context;
  api::PlatformContext platform;
  overlay::OverlayRenderer overlays{true, &platform, std::make_unique<GridProvider>()};
  math::CameraView camera{overlay::CameraAt(Grid()[12], 30, 80, 60, 256)};
  api::RenderOptions options;
};

void BM_OverlayFrame(benchmark::State& state) {
  Frame f;
  if (!f.ok) state.SkipWithError("no GL context");
  for (auto _ : state) {
    f.overlays.Render(f.camera, f.options);
    glFinish();
  }
}
BENCHMARK(BM_OverlayFrame);

// The photo's Update for the same frame camera (ready photo, cached tiles).
void BM_PhotoUpdate(benchmark::State& state) {
  Frame f;
  if (!f.ok) state.SkipWithError("no GL context");
  core::LruTileCache cache(50);
  pano::KeepingScheduler scheduler;
  pano::SolidTileService tiles([](int, int, int) { return pano::SolidTileService::Colour{9, 9, 9, 255}; });
  api::Photo message = overlay::PhotoAt(Grid()[12]);
  message.mutable_image_size()->set_width(8192);
  message.mutable_image_size()->set_height(4096);
  core::Photo photo(message, &cache);
  photo.Prepare(&tiles, &scheduler);
  photo.Prepare(&tiles, &scheduler);
  scheduler.RunAll();
  const math::Pose& pose = photo.metadata()->pose();
  const math::LocalView view(f.camera, pose);
  const math::CameraView at = math::CameraAt(pose.position, f.camera.camera());
  const math::LocalView photo_view(at, pose);
  if (!photo.IsReady()) state.SkipWithError("photo not ready");
  for (auto _ : state) {
    photo.Update(view, photo_view, &tiles, &scheduler, 1.0);
    scheduler.RunAll();
  }
}
BENCHMARK(BM_PhotoUpdate);

}  // namespace
}  // namespace vzd_photo
