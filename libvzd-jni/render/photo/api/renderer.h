// The three native interfaces Java drives on its GL thread: the panorama view,
// an icon overlay and drag navigation between photos.
#ifndef VZD_RENDER_PHOTO_API_RENDERER_H_
#define VZD_RENDER_PHOTO_API_RENDERER_H_

#include <stdint.h>

#include <string>

#include "render/photo/api/image.h"
#include "render/photo/api/services.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"
#include "shared/common/geom/camera.sx.h"

namespace vzd_photo {
namespace api {

// Drag navigation, reached through Renderer::getSwipe. dragStarted returns nothing, while
// dragMoved, dragEnded and dragThrow hand back a PhotoTransition by value, so the caller learns
// what a gesture leads to from the return value. The camera is passed in anew at every step, as
// there is no setter for it.
class Swipe {
 public:
  virtual ~Swipe() = default;
  virtual void dragStarted(bool continuing, const RenderOptions& options,
                           const carmo_shared::geom::Camera& camera, double x, double y) = 0;
  virtual PhotoTransition dragMoved(const carmo_shared::geom::Camera& camera, double x, double y) = 0;
  virtual PhotoTransition dragEnded(const RenderOptions& options,
                                    const carmo_shared::geom::Camera& camera) = 0;
  virtual PhotoTransition dragThrow(const carmo_shared::geom::Camera& camera, double u) = 0;
};

// The panorama view behind an abstract interface: apart from the destructor and the static
// createRenderer, everything is pure virtual. Camera and options come with the calls that use
// them, since the interface has no setter for either.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void onSurfaceCreated() = 0;
  virtual void render(const carmo_shared::geom::Camera& camera, const RenderOptions& options) = 0;
  virtual void setPhotos(const PhotoHandle& first) = 0;
  virtual void setPhotos(const PhotoHandle& first, const PhotoHandle& second) = 0;
  virtual bool setRouteArrow(double a, double b) = 0;
  virtual void clearRouteArrow() = 0;
  virtual void clearCache() = 0;
  virtual void abandonPendingCallbacks() = 0;
  virtual Swipe* getSwipe() = 0;
  virtual ClickResult findClickTarget(const carmo_shared::geom::Camera& camera, int32_t target_mask,
                                      const RenderOptions& options, float x, float y) = 0;
  // Same query with two more results written through out_x and out_y. The pointers sit right after
  // the camera, so the second argument decides which overload is chosen.
  virtual ClickResult findClickTarget(const carmo_shared::geom::Camera& camera, float* out_x,
                                      float* out_y, int32_t target_mask,
                                      const RenderOptions& options, float x, float y) = 0;
  // The outcome arrives through Callback::onComplete as a status and a handle, so the callback
  // must stay valid until then.
  virtual void createPhoto(const Photo& photo, Callback* callback) = 0;
  // The pointer carries no length: the caller supplies room for four doubles.
  virtual bool locateRail(const carmo_shared::geom::Camera& camera, const RenderOptions& options,
                          double* out_four) = 0;
  virtual carmo_shared::geom::Camera computeRelativeOrientation(
      const carmo_shared::geom::Camera& camera, const carmo_shared::geom::Location& location) = 0;

  // Defined with the renderer core.
  static Renderer* createRenderer(PlatformContext* platform_context, bool with_swipe,
                                  int32_t cache_size);
};

// The icon overlay. addIcon returns the handle that updateIcon and deleteIcon take, so a caller
// keeps it for as long as it wants to change or remove that icon.
class IconRenderer {
 public:
  virtual ~IconRenderer() = default;
  virtual void onSurfaceCreated() = 0;
  virtual void render(const carmo_shared::geom::Camera& camera) = 0;
  virtual IconHandle addIcon(const std::string& source, double latitude, double longitude,
                             double altitude) = 0;
  virtual IconHandle addIcon(int64_t source_id, double latitude, double longitude,
                             double altitude) = 0;
  virtual void updateIcon(const IconHandle& handle, const IconOptions& options) = 0;
  virtual void deleteIcon(const IconHandle& handle) = 0;
  virtual void clearIcons() = 0;
  virtual void clearCache() = 0;
  // The answer is a handle by value, of the same type that updateIcon and deleteIcon accept.
  virtual IconHandle pick(const carmo_shared::geom::Camera& camera, float x, float y) = 0;

  // Null when the platform offers no icon service. Defined with the icon
  // renderer.
  static IconRenderer* createRenderer(PlatformContext* platform_context);
};

}  // namespace api
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_API_RENDERER_H_
