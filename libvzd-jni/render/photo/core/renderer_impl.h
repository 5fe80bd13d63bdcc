// The panorama view Java drives on its GL thread: up to two photos, the second
// blended over the first, then the overlays. Photos are created through a
// store of pending and created photos; tiles live in an LRU cache.
#ifndef VZD_RENDER_PHOTO_CORE_RENDERER_IMPL_H_
#define VZD_RENDER_PHOTO_CORE_RENDERER_IMPL_H_

#include <stdint.h>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <utility>

#include "render/photo/api/renderer.h"
#include "render/photo/core/lru_tile_cache.h"
#include "render/photo/glsl/context.h"
#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/overlay/overlay_renderer.h"
#include "render/photo/pano/photo.h"

namespace vzd_photo {
namespace core {

// Created photos (LRU of capacity C) and pending creations (at most C).
class PhotoStore {
 public:
  struct Pending {
    std::shared_ptr<Photo> photo;
    api::Callback* callback;
  };

  explicit PhotoStore(size_t capacity) : capacity_(capacity) {}

  // The created photo, made most recent; null when absent.
  std::shared_ptr<Photo> Find(const api::PhotoId& id);
  // Puts the photo at the front, replacing one under the id.
  void Insert(const api::PhotoId& id, std::shared_ptr<Photo> photo);
  void Trim();
  void set_capacity(size_t capacity) { capacity_ = capacity; }
  size_t capacity() const { return capacity_; }
  // Removes every created photo for which `remove` is true.
  void RemoveIf(const std::function<bool(const api::PhotoId&)>& remove);
  template <typename Visit>
  void ForEachCreated(Visit visit) {
    for (auto& entry : list_) visit(entry.second.get());
  }
  size_t created_count() const { return list_.size(); }

  std::map<api::PhotoId, Pending, PhotoIdLess> pending;

 private:
  using Entry = std::pair<api::PhotoId, std::shared_ptr<Photo>>;
  std::list<Entry> list_;
  std::map<api::PhotoId, std::list<Entry>::iterator, PhotoIdLess> index_;
  size_t capacity_;
};

// Hands Java a task whose run only marks it done: while photos still fade,
// Java keeps rendering frames.
class UnpopTask final : public api::Task {
 public:
  UnpopTask() : api::Task(true) {}
  ~UnpopTask() override { Unwrap(); }
  void Run() override { done = true; }

  bool scheduled = false;
  std::atomic<bool> done{false};
};

class NullTileService : public api::TileService {
 public:
  void Request(api::Request<api::Tile, api::Image>*) override {}
  void Cancel(const api::Tile&) override {}
};

class RendererImpl;

class PrimaryPhotoProviderImpl : public swipe::PrimaryPhotoProvider {
 public:
  explicit PrimaryPhotoProviderImpl(RendererImpl* renderer) : renderer_(renderer) {}
  std::shared_ptr<const pano::Metadata> PrimaryPhoto(const api::RenderOptions& options) override;

 private:
  RendererImpl* renderer_;
};

class RendererImpl : public api::Renderer {
 public:
  static constexpr size_t kTileCacheCapacity = 50;

  RendererImpl(api::PlatformContext* platform_context, bool with_swipe, int32_t cache_size);
  ~RendererImpl() override;

  void onSurfaceCreated() override;
  void render(const carmo_shared::geom::Camera& camera, const api::RenderOptions& options) override;
  void setPhotos(const api::PhotoHandle& first) override;
  void setPhotos(const api::PhotoHandle& first, const api::PhotoHandle& second) override;
  bool setRouteArrow(double a, double b) override;
  void clearRouteArrow() override;
  void clearCache() override;
  void abandonPendingCallbacks() override;
  api::Swipe* getSwipe() override;
  api::ClickResult findClickTarget(const carmo_shared::geom::Camera& camera, int32_t target_mask,
                                   const api::RenderOptions& options, float x, float y) override;
  api::ClickResult findClickTarget(const carmo_shared::geom::Camera& camera, float* out_x,
                                   float* out_y, int32_t target_mask,
                                   const api::RenderOptions& options, float x, float y) override;
  // Status 3 also for a photo whose location is out of range
  // (math::LocationInRange) or whose rotation is not finite.
  void createPhoto(const api::Photo& photo, api::Callback* callback) override;
  bool locateRail(const carmo_shared::geom::Camera& camera, const api::RenderOptions& options,
                  double* out_four) override;
  // Finite angles for every camera and location in range
  // (math::CameraInRange, math::LocationInRange), which Java's entry point
  // checks first.
  carmo_shared::geom::Camera computeRelativeOrientation(
      const carmo_shared::geom::Camera& camera,
      const carmo_shared::geom::Location& location) override;

  std::shared_ptr<const pano::Metadata> PrimaryPhoto(const api::RenderOptions& options) const;

  // For tests.
  LruTileCache* tile_cache() { return &tile_cache_; }
  PhotoStore* photo_store() { return &photo_store_; }
  overlay::OverlayRenderer* overlays() { return &overlays_; }
  const std::shared_ptr<Photo>& first_photo() const { return first_; }
  const std::shared_ptr<Photo>& second_photo() const { return second_; }
  const UnpopTask* unpop_task() const { return unpop_task_.get(); }

 private:
  void PumpPendingCreations();
  bool DrawPhoto(Photo* photo, const math::CameraView& camera, float alpha, bool cached_only,
                 double lod);
  api::TileService* tile_service() const;
  api::SchedulingService* scheduling_service() const;

  api::PlatformContext* platform_context_;
  std::unique_ptr<carmo_shared_glsl::GlContext> gl_context_;
  overlay::OverlayRenderer overlays_;
  LruTileCache tile_cache_;
  PhotoStore photo_store_;
  std::shared_ptr<Photo> first_, second_;
  std::unique_ptr<vzd_photo_glsl::MeshShader> mesh_shader_;
  std::unique_ptr<UnpopTask> unpop_task_;
  NullTileService null_tile_service_;
};

}  // namespace core
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_CORE_RENDERER_IMPL_H_
