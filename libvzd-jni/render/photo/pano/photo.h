// A panorama known to the renderer: its immutable metadata plus the drawing
// state (preview tile, mesh manager, the patches visible this frame). All
// operations run on the GL thread.
#ifndef VZD_RENDER_PHOTO_PANO_PHOTO_H_
#define VZD_RENDER_PHOTO_PANO_PHOTO_H_

#include <memory>
#include <vector>

#include "render/photo/api/services.h"
#include "render/photo/core/tile_cache.h"
#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/math/camera.h"
#include "render/photo/pano/mesh_manager.h"
#include "render/photo/pano/metadata.h"
#include "render/photo/pano/tile.h"

namespace vzd_photo {
namespace pano {

// The pyramid level that matches the screen for `camera`; 0 for a zero field
// of view or screen height.
int32_t ZoomLevel(const Projection& projection, const TilePyramid& pyramid,
                  const carmo_shared::geom::Camera& camera, double lod);

}  // namespace pano

namespace core {

class Photo {
 public:
  // The tile cache must outlive the photo.
  Photo(const api::Photo& photo, TileCache* tile_cache,
        const pano::Clock* clock = pano::Clock::Monotonic());
  Photo(const Photo&) = delete;
  Photo& operator=(const Photo&) = delete;
  // Removes this photo's tiles from the cache.
  virtual ~Photo();

  // Realises or requests the preview tile; makes the mesh manager and asks for
  // its coarsest generated level.
  void Prepare(api::TileService* tile_service, api::SchedulingService* scheduling_service);
  bool IsReady();
  bool IsFailed() const;
  void ReleaseTexture();
  void ReleaseMeshBuffers();
  // Chooses this frame's patches and their tiles. `view` is the frame camera
  // in the photo's frame, `photo_view` the same camera moved to the photo.
  // The tile service may be null (cached tiles only).
  void Update(const math::LocalView& view, const math::LocalView& photo_view,
              api::TileService* tile_service, api::SchedulingService* scheduling_service,
              double lod);
  // Draws the visible patches; true while any still fades.
  bool Draw(const math::LocalView& view, vzd_photo_glsl::MeshShader* shader);

  const std::shared_ptr<const pano::Metadata>& metadata() const { return metadata_; }
  const std::shared_ptr<pano::MeshManager>& mesh_manager() const { return mesh_manager_; }
  const std::vector<pano::MeshPatch*>& visible_patches() const { return visible_; }
  pano::Tile* preview_tile() { return &preview_tile_; }

 private:
  void CollectVisible(const math::LocalView& view, int32_t level,
                      api::SchedulingService* scheduling_service);
  void RequestTiles(const math::LocalView& view, int32_t level, api::TileService* tile_service);
  pano::Tile* TileAt(const pano::TileCoord& coord);
  static void Request(pano::Tile* tile, api::TileService* tile_service);

  std::shared_ptr<const pano::Metadata> metadata_;
  pano::Tile preview_tile_;
  TileCache* tile_cache_;
  std::vector<pano::MeshPatch*> visible_;
  std::shared_ptr<pano::MeshManager> mesh_manager_;
  const pano::Clock* clock_;
};

}  // namespace core
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_PANO_PHOTO_H_
