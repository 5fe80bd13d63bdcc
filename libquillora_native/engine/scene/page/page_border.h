// The frame drawn around the page: a nine-patch texture chosen by the host,
// its eight outer cells laid around the effective page rectangle at a fixed
// size on screen (one texture pixel covers `scale` screen pixels at any zoom).
// The root renderer asks for the mesh every frame; it is rebuilt only when its
// cells move. Whenever there is nothing to draw the renderer gets a quad over
// the zero rect. GL thread only: both meshes own GL buffers.
#ifndef ENGINE_SCENE_PAGE_PAGE_BORDER_H_
#define ENGINE_SCENE_PAGE_PAGE_BORDER_H_

#include <memory>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/mesh/texture_info.h"
#include "engine/rendering/gl_managers/texture_manager.h"
#include "engine/scene/page/page_bounds.h"

namespace quillora {

class PageBorder {
 public:
  // Disabled, scale 1. Uploads the empty mesh, so needs a current GL context.
  PageBorder();
  PageBorder(PageBorder&&) = default;
  PageBorder& operator=(PageBorder&&) = default;

  // Enables the border with the texture of `texture` at `scale` screen pixels
  // per texture pixel. The caller has range-checked the scale.
  void Set(const TextureInfo& texture, float scale);

  // The mesh to draw this frame, valid until the next call. A missing texture
  // (its load is started) or one without nine-patch data gives the empty mesh.
  const Mesh& GenMesh(TextureManager* textures, const Camera& camera, const PageBounds& page);

  bool enabled() const { return enabled_; }
  float scale() const { return scale_; }

 private:
  bool enabled_ = false;
  float scale_ = 1.0f;
  // Held by pointer so that a move keeps their GL buffers.
  std::unique_ptr<Mesh> empty_mesh_;
  std::unique_ptr<Mesh> border_mesh_;
  // What the border mesh was built from: the nine world cells, then their
  // nine texture rects. Empty until built and after Set.
  std::vector<rect> built_from_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_PAGE_PAGE_BORDER_H_
