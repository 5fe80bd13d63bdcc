// Shows a mesh in place of a scene element that the renderers cannot draw
// yet: the line tool's live mesh while the finished stroke is converted on
// the worker. While it exists the element is hidden (visibility 1), so the
// stroke is never drawn twice; it goes once the element is in the scene and
// any animation of the mesh has ended, or when the element is removed.
// GL thread only.
#ifndef ENGINE_RENDERING_DRAWABLE_MESH_SCENE_DRAWABLE_H_
#define ENGINE_RENDERING_DRAWABLE_MESH_SCENE_DRAWABLE_H_

#include <memory>
#include <vector>

#include "engine/geometry/mesh/mesh.h"
#include "engine/processing/runner/frame_state_access.h"
#include "engine/processing/stroke_scene.h"
#include "engine/rendering/drawable/drawable.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/util/memory/unique_void.h"

namespace quillora {

class MeshSceneDrawable : public StrokeSceneListener, public IDrawable {
 public:
  static constexpr uint32_t kAnimationFramerate = 60;

  // Made, added to the scene's drawables and listening; the scene holds it,
  // so the caller may drop the result.
  static std::shared_ptr<MeshSceneDrawable> Create(ElementId id, const Mesh& mesh,
                                                   const std::shared_ptr<IStrokeScene>& scene,
                                                   std::shared_ptr<GLResourceManager> resources,
                                                   std::shared_ptr<IFrameStateAccess> frame_state);
  // Shows the element again (visibility 4) while the scene exists.
  ~MeshSceneDrawable() override;

  void Draw(const Camera& camera, double frame_time) override;
  // Goes once the removal time has come and the element is in the scene.
  void Update(const Camera& camera) override;
  void OnElementAdded(ElementId id) override;
  void OnElementsRemoved(const std::vector<ElementId>& ids) override;

  // Leaves the scene at once: the element it stood for will never arrive.
  void Discard() { Remove(); }

  double removal_time() const { return removal_time_; }

 private:
  MeshSceneDrawable(ElementId id, const Mesh& mesh, std::weak_ptr<IStrokeScene> scene,
                    std::shared_ptr<GLResourceManager> resources,
                    std::shared_ptr<IFrameStateAccess> frame_state);
  // May destroy this drawable: nothing of it is used afterwards.
  void Remove();

  std::weak_ptr<IStrokeScene> scene_;
  std::shared_ptr<IFrameStateAccess> frame_state_;
  ElementId id_;
  Mesh mesh_;
  MeshRenderer renderer_;
  double removal_time_ = 0;
  util::unique_void_ptr animation_lock_ = util::null_unique_void();
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_DRAWABLE_MESH_SCENE_DRAWABLE_H_
