// What the placeholder drawables and the element adders need of the scene
// graph: ids for new uuids, the visibility of stand-in elements, the list of
// extra drawables, adding the finished element, and the add, remove and
// per-frame events. GL thread only.
#ifndef ENGINE_PROCESSING_STROKE_SCENE_H_
#define ENGINE_PROCESSING_STROKE_SCENE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/rendering/drawable/drawable.h"
#include "engine/scene/data/common/processed_line.h"
#include "engine/scene/data/common/serialized_element.h"
#include "engine/scene/types/callback_flags.h"
#include "engine/scene/types/element_id.h"
#include "engine/scene/types/event_dispatch.h"
#include "engine/scene/types/source_details.h"

namespace quillora {

// Element visibility: 1 hides an element behind its placeholder, 4 matches
// every query.
constexpr uint32_t kVisibilityBehindPlaceholder = 1;
constexpr uint32_t kVisibilityAll = 4;

class StrokeSceneListener : public EventListener<StrokeSceneListener> {
 public:
  virtual void OnElementAdded(ElementId id) = 0;
  virtual void OnElementsRemoved(const std::vector<ElementId>& ids) = 0;
  // Once a frame, for listeners on the update dispatch.
  virtual void Update(const Camera& /*camera*/) {}
};

class IStrokeScene {
 public:
  virtual ~IStrokeScene() = default;

  virtual std::string GenerateUuid() = 0;
  // Sets `id` to the invalid id, then pairs a new poly id with the uuid;
  // false (logged) when the uuid has one already.
  virtual bool GetNextPolyId(const std::string& uuid, ElementId* id) = 0;
  virtual ElementId ElementIdFromUUID(const std::string& uuid) const = 0;
  virtual CallbackFlags CallbackFlagsFor(const SourceDetails& source) const = 0;
  virtual bool HasElement(ElementId id, bool log) const = 0;
  // Engine-internal; ids without a uuid are skipped with a warning.
  virtual void SetElementVisibility(const std::vector<ElementId>& ids, uint32_t visibility) = 0;
  virtual void AddStroke(std::unique_ptr<ProcessedLine> element,
                         std::unique_ptr<SerializedElement> serialized, ElementId below) = 0;

  virtual void AddDrawable(std::shared_ptr<IDrawable> drawable) = 0;
  virtual void RemoveDrawable(const IDrawable* drawable) = 0;

  // Element added and removed events.
  virtual std::shared_ptr<EventDispatch<StrokeSceneListener>> listeners() = 0;
  // The per-frame Update.
  virtual std::shared_ptr<EventDispatch<StrokeSceneListener>> update_listeners() = 0;
};

}  // namespace quillora

#endif  // ENGINE_PROCESSING_STROKE_SCENE_H_
