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
#include "engine/rendering/drawable/drawable.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/graph/scene_graph.h"

namespace quillora {

class MeshSceneDrawable : public SceneGraphListener, public IDrawable, public UpdateListener {
 public:
  static constexpr uint32_t kAnimationFramerate = 60;

  // Made, added to the scene's drawables and listening to its events and
  // updates; the scene holds it, so the caller may drop the result.
  static std::shared_ptr<MeshSceneDrawable> Create(ElementId id, const Mesh& mesh,
                                                   const std::shared_ptr<SceneGraph>& scene,
                                                   std::shared_ptr<GLResourceManager> resources,
                                                   std::shared_ptr<FrameState> frame_state);
  // Shows the element again (visibility 4) while the scene exists.
  ~MeshSceneDrawable() override;

  void Draw(const Camera& camera, double frame_time) override;
  // Goes once the removal time has come and the element is in the scene.
  void Update(const Camera& camera) override;
  void OnElementAdded(SceneGraph* graph, ElementId id) override;
  void OnElementsRemoved(SceneGraph* graph, const std::vector<ElementId>& ids) override;
  void OnElementsMutated(SceneGraph* /*graph*/,
                         const std::vector<ElementMutationData>& /*mutations*/) override {}

  // Leaves the scene at once: the element it stood for will never arrive.
  void Discard() { Remove(); }

  ElementId id() const { return id_; }
  double removal_time() const { return removal_time_; }

 private:
  MeshSceneDrawable(ElementId id, const Mesh& mesh, std::weak_ptr<SceneGraph> scene,
                    std::shared_ptr<GLResourceManager> resources,
                    std::shared_ptr<FrameState> frame_state);
  // May destroy this drawable: nothing of it is used afterwards.
  void Remove();

  std::weak_ptr<SceneGraph> scene_;
  std::shared_ptr<FrameState> frame_state_;
  ElementId id_;
  Mesh mesh_;
  MeshRenderer renderer_;
  double removal_time_ = 0;
  std::unique_ptr<FramerateLock> animation_lock_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_DRAWABLE_MESH_SCENE_DRAWABLE_H_
