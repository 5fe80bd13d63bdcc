// What element animations need of the scene: finding an element by uuid,
// reading and setting its colour and transform, and its world bounds. The
// scene graph offers these under the same signatures; tests use a fake.
#ifndef ENGINE_UTIL_ANIMATION_ELEMENT_ANIMATION_SCENE_H_
#define ENGINE_UTIL_ANIMATION_ELEMENT_ANIMATION_SCENE_H_

#include <string>
#include <vector>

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
  virtual ElementId ElementIdFromUUID(const std::string& uuid) const = 0;
  // In the scene now; a miss is logged when `log` is set.
  virtual bool HasElement(ElementId id, bool log) const = 0;
  // The colour the element is drawn in, premultiplied.
  virtual glm::vec4 EffectiveColor(ElementId id) const = 0;
  virtual void SetColor(ElementId id, glm::vec4 color, const SourceDetails& source) = 0;
  // The following need elements in the scene.
  virtual glm::mat4 ElementTransform(ElementId id) const = 0;
  // The world bounds of the elements under their transforms.
  virtual rect BoundsOf(const std::vector<ElementId>& ids) const = 0;
  virtual void TransformElement(ElementId id, const glm::mat4& transform,
                                const SourceDetails& source) = 0;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_ANIMATION_ELEMENT_ANIMATION_SCENE_H_
