/*
 * Shows a mesh in place of a scene element until the element itself can be drawn. Create gives the
 * scene a share in the object and registers it for events and updates; the constructor hides the
 * element and the destructor shows it again. Updates and additions both lead to the same check of
 * time and presence, which ends in Remove. The scene is held weakly, so the two do not keep each
 * other alive.
 */
#include "engine/rendering/drawable/mesh_scene_drawable.h"

#include <algorithm>
#include <utility>

#include "engine/util/dbg/log.h"

namespace quillora {

std::shared_ptr<MeshSceneDrawable> MeshSceneDrawable::Create(
    ElementId id, const Mesh& mesh, const std::shared_ptr<SceneGraph>& scene,
    std::shared_ptr<GLResourceManager> resources, std::shared_ptr<FrameState> frame_state) {
  QN_LOG(kLogCategoryRendering, "scene drawable constructed to render id %s",
         id.ToString().c_str());
  std::shared_ptr<MeshSceneDrawable> drawable(
      new MeshSceneDrawable(id, mesh, scene, std::move(resources), std::move(frame_state)));
  scene->AddDrawable(drawable);
  scene->RegisterListener(drawable.get());
  scene->RegisterUpdateListener(drawable.get());
  return drawable;
}

MeshSceneDrawable::MeshSceneDrawable(ElementId id, const Mesh& mesh,
                                     std::weak_ptr<SceneGraph> scene,
                                     std::shared_ptr<GLResourceManager> resources,
                                     std::shared_ptr<FrameState> frame_state)
    : scene_(std::move(scene)),
      frame_state_(std::move(frame_state)),
      id_(id),
      mesh_(mesh),
      renderer_(std::move(resources)) {
  QN_LOG(kLogCategoryRendering, "creating scene drawable %s, setting to invisible",
         id.ToString().c_str());
  mesh_.GenVBO(GL_STATIC_DRAW);
  if (mesh_.shader_hint.animation_start.has_value()) {
    animation_lock_ = frame_state_->AcquireFramerateLock(kAnimationFramerate, "SceneDrawable animation");
    // The latest end among all timings decides: with a start of 2.0 and ends of 0.25, 0.5 and
    // 0.75, removal is due at 2.75. Without animation the time stays 0.
    float end = 0;
    for (const vertex& v : mesh_.verts) {
      end = std::max({end, v.position_timings.y, v.color_timings.y, v.reserved_timings.y});
    }
    removal_time_ = *mesh_.shader_hint.animation_start + end;
    QN_LOG(kLogCategoryRendering,
           "drawable %s is animated, setting target removal at %.2f seconds from now",
           id.ToString().c_str(), removal_time_ - frame_state_->GetFrameTime());
  }
  // The id is hidden before its element exists, so the element enters the scene already hidden.
  if (auto scene_now = scene_.lock()) {
    const ElementId ids[] = {id_};
    scene_now->SetElementVisibility(ids, kHiddenByPlaceholder);
  }
}

MeshSceneDrawable::~MeshSceneDrawable() {
  QN_LOG(kLogCategoryRendering, "scene drawable %s removed. Resetting visiblity.",
         id_.ToString().c_str());
  if (auto scene = scene_.lock()) {
    const ElementId ids[] = {id_};
    scene->SetElementVisibility(ids, kVisibleToAll);
  }
}

void MeshSceneDrawable::Draw(const Camera& camera, double frame_time) {
  renderer_.Draw(camera, mesh_, frame_time);
}

void MeshSceneDrawable::Update(const Camera&) {
  if (frame_state_->GetFrameTime() < removal_time_) return;
  // The animation is over even if the element is still missing, so waiting on needs no more
  // frames.
  animation_lock_.reset();
  const auto scene = scene_.lock();
  if (scene != nullptr && scene->HasElement(id_, false)) Remove();
}

// Update ignores its camera, so a default one will do.
void MeshSceneDrawable::OnElementAdded(SceneGraph*, ElementId) { Update(Camera()); }

void MeshSceneDrawable::OnElementsRemoved(SceneGraph*, const std::vector<ElementId>& ids) {
  if (std::find(ids.begin(), ids.end(), id_) != ids.end()) Remove();
}

void MeshSceneDrawable::Remove() {
  QN_LOG(kLogCategoryRendering, "removing scene drawable id %s", id_.ToString().c_str());
  const auto scene = scene_.lock();
  if (scene == nullptr) {
    QN_LOG(kLogCategoryWarning, "Remove after scenegraph cleaned up");
    return;
  }
  // When the scene held the last reference, the destructor runs inside this call and shows the
  // element.
  scene->RemoveDrawable(this);
}

}  // namespace quillora
