// A scene for tests of placeholders and adders: elements are ids with their
// uuids, visibilities, added strokes and the drawables list, and the events
// are sent the way the scene graph sends them.
#ifndef ENGINE_PROCESSING_TESTING_FAKE_STROKE_SCENE_H_
#define ENGINE_PROCESSING_TESTING_FAKE_STROKE_SCENE_H_

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/processing/stroke_scene.h"
#include "engine/scene/types/element_identity.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace testing {

// Three records are kept apart: identity_ pairs uuids with ids, in_scene_ holds the ids of added
// strokes, and visibility_ the last value set. An id can therefore have a uuid and a visibility
// before it is in the scene.
class FakeStrokeScene : public IStrokeScene {
 public:
  struct Added {
    std::unique_ptr<ProcessedLine> element;
    std::unique_ptr<SerializedElement> serialized;
    ElementId below;
  };

  // Counts from 1 without padding, so the first uuid ends in "-1" and the tenth in "-10".
  std::string GenerateUuid() override { return "00000000-0000-0000-0000-" + std::to_string(++uuids_); }
  bool GetNextPolyId(const std::string& uuid, ElementId* id) override {
    return identity_.GetNextPolyId(uuid, id);
  }
  ElementId ElementIdFromUUID(const std::string& uuid) const override {
    return identity_.ElementIdFromUUID(uuid);
  }
  CallbackFlags CallbackFlagsFor(const SourceDetails&) const override { return callback_flags; }
  // Pairing an id with a uuid is not enough: this turns true only after AddStroke, and false again
  // after Remove.
  bool HasElement(ElementId id, bool) const override { return in_scene_.count(id) != 0; }
  void SetElementVisibility(const std::vector<ElementId>& ids, uint32_t visibility) override {
    for (ElementId id : ids) {
      if (!identity_.HasUUID(id, true)) continue;
      visibility_[id] = visibility;
      // Repeats are recorded too: an id listed twice in one call gives two entries here but one in
      // visibility_.
      visibility_changes.emplace_back(id, visibility);
    }
  }
  void AddStroke(std::unique_ptr<ProcessedLine> element,
                 std::unique_ptr<SerializedElement> serialized, ElementId below) override {
    // Read the id first, because the move below leaves `element` null.
    const ElementId id = element->id;
    in_scene_.insert(id);
    added.push_back({std::move(element), std::move(serialized), below});
    // Sent last, so a listener that asks HasElement or looks at `added` already finds the new
    // stroke.
    listeners_->Send(&StrokeSceneListener::OnElementAdded, id);
  }
  void AddDrawable(std::shared_ptr<IDrawable> drawable) override {
    drawables.push_back(std::move(drawable));
  }
  void RemoveDrawable(const IDrawable* drawable) override {
    const auto found = std::find_if(drawables.begin(), drawables.end(),
                                    [drawable](const auto& d) { return d.get() == drawable; });
    // A drawable that is not listed is ignored, so removing one twice is harmless.
    if (found == drawables.end()) return;
    // The list may hold the last reference: release it after the erase.
    std::shared_ptr<IDrawable> keep = std::move(*found);
    drawables.erase(found);
    // If this was the last reference, the drawable's destructor runs here, when the list is whole
    // again and can be changed from inside it.
    keep.reset();
  }
  std::shared_ptr<EventDispatch<StrokeSceneListener>> listeners() override { return listeners_; }
  std::shared_ptr<EventDispatch<StrokeSceneListener>> update_listeners() override {
    return update_listeners_;
  }

  // Test drive.
  void Remove(const std::vector<ElementId>& ids) {
    for (ElementId id : ids) in_scene_.erase(id);
    listeners_->Send(&StrokeSceneListener::OnElementsRemoved, ids);
  }
  // Reaches those joined to update_listeners() alone; joining listeners() brings no frame updates.
  void Update(const Camera& camera) { update_listeners_->Send(&StrokeSceneListener::Update, camera); }
  uint32_t VisibilityOf(ElementId id) const {
    const auto found = visibility_.find(id);
    // An id whose visibility was never set counts as kVisibilityAll, that is 4.
    return found == visibility_.end() ? kVisibilityAll : found->second;
  }

  CallbackFlags callback_flags{true, false, true};
  std::vector<Added> added;
  std::vector<std::shared_ptr<IDrawable>> drawables;
  // The history in call order: hiding an id with 1 and then showing it with 4 leaves two entries
  // here, while VisibilityOf answers 4.
  std::vector<std::pair<ElementId, uint32_t>> visibility_changes;

 private:
  int uuids_ = 0;
  ElementIdentity identity_;
  std::set<ElementId> in_scene_;
  std::map<ElementId, uint32_t> visibility_;
  std::shared_ptr<EventDispatch<StrokeSceneListener>> listeners_ =
      std::make_shared<EventDispatch<StrokeSceneListener>>();
  std::shared_ptr<EventDispatch<StrokeSceneListener>> update_listeners_ =
      std::make_shared<EventDispatch<StrokeSceneListener>>();
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_PROCESSING_TESTING_FAKE_STROKE_SCENE_H_
