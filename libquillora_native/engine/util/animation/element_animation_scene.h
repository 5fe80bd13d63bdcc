// What element animations need of the scene: finding an element by uuid,
// reading and setting its colour and transform, and its world bounds. The
// scene graph offers these; tests use a fake.
#ifndef ENGINE_UTIL_ANIMATION_ELEMENT_ANIMATION_SCENE_H_
#define ENGINE_UTIL_ANIMATION_ELEMENT_ANIMATION_SCENE_H_

#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/types/element_id.h"
#include "engine/scene/types/rect.h"
#include "engine/scene/types/source_details.h"

namespace quillora {

class ElementAnimationScene {
 public:
  virtual ~ElementAnimationScene() = default;

  // The invalid id (0) for a uuid without an element, with a warning.
  virtual ElementId ElementIdFromUUID(const std::string& uuid) = 0;
  // In the scene now; nothing is logged either way.
  virtual bool HasElement(ElementId id) = 0;
  // The colour the element is drawn in, premultiplied.
  virtual glm::vec4 EffectiveColor(ElementId id) = 0;
  virtual void SetColor(ElementId id, glm::vec4 color, const SourceDetails& source) = 0;
  // The following need an element in the scene.
  virtual glm::mat4 ElementTransform(ElementId id) = 0;
  virtual rect ElementWorldBounds(ElementId id) = 0;
  virtual void TransformElement(ElementId id, const glm::mat4& transform,
                                const SourceDetails& source) = 0;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_ANIMATION_ELEMENT_ANIMATION_SCENE_H_
