// Small images pinned to geographic points over the panorama, facing the
// screen at a constant pixel size. Images are fetched once per image key from
// Java's icon service and shared by every icon with that key.
#ifndef VZD_RENDER_PHOTO_OVERLAY_ICON_RENDERER_H_
#define VZD_RENDER_PHOTO_OVERLAY_ICON_RENDERER_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/port/mutex.h"
#include "render/photo/api/renderer.h"
#include "render/photo/core/image_request.h"
#include "render/photo/glsl/context.h"
#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/glsl/vertex_buffer.h"
#include "render/photo/math/camera.h"

namespace vzd_photo {
namespace overlay {

// The 64-bit image key of an icon source text.
uint64_t ImageKey(const std::string& source);

class Icon final : public core::ImageRequestFor<api::IconSource> {
 public:
  explicit Icon(const api::IconSource& source) : core::ImageRequestFor<api::IconSource>(source) {}
  ~Icon() override { Detach(); }
};

class IconRendererImpl : public api::IconRenderer {
 public:
  explicit IconRendererImpl(api::IconService* icon_service);
  ~IconRendererImpl() override;

  void onSurfaceCreated() override;
  void render(const carmo_shared::geom::Camera& camera) override;
  api::IconHandle addIcon(const std::string& source, double latitude, double longitude,
                          double altitude) override;
  api::IconHandle addIcon(int64_t source_id, double latitude, double longitude,
                          double altitude) override;
  void updateIcon(const api::IconHandle& handle, const api::IconOptions& options) override;
  void deleteIcon(const api::IconHandle& handle) override;
  void clearIcons() override;
  void clearCache() override;
  api::IconHandle pick(const carmo_shared::geom::Camera& camera, float x, float y) override;

  // For tests: the options behind a handle (a copy) and the image requests.
  bool Options(const api::IconHandle& handle, api::IconOptions* out);
  size_t image_count();
  Icon* image(uint64_t key);

 private:
  api::IconHandle Add(api::IconOptions options);
  void ClearCacheLocked();
  void DrawIcon(const api::IconOptions& options, const Icon& icon, const math::Matrix4& vp,
                int32_t width, int32_t height);

  std::map<uint64_t, std::unique_ptr<Icon>> images_;
  std::unordered_map<uint64_t, std::unique_ptr<api::IconOptions>> icons_;
  std::unique_ptr<carmo_shared_glsl::VertexBuffer<float, 2>> quad_buffer_;
  std::unique_ptr<carmo_shared_glsl::GlContext> context_;
  std::unique_ptr<IconShader> shader_;
  base::Mutex mutex_;
  api::IconService* icon_service_;
};

}  // namespace overlay
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_OVERLAY_ICON_RENDERER_H_
