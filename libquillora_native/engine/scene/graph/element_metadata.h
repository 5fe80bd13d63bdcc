// What the scene keeps per element besides its geometry, as one snapshot, and
// the record of one change to it.
#ifndef ENGINE_SCENE_GRAPH_ELEMENT_METADATA_H_
#define ENGINE_SCENE_GRAPH_ELEMENT_METADATA_H_

#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/types/element_attributes.h"
#include "engine/scene/types/element_id.h"

namespace quillora {

// Who may see an element: 0 nobody, 4 every query, any other value only
// queries of that value. Placeholders hide their element with 1; the
// renderers look with 3.
using ElementVisibility = uint32_t;
constexpr ElementVisibility kVisibleToAll = 4;
constexpr ElementVisibility kHiddenByPlaceholder = 1;

// Both non-zero and equal, or either one 4.
constexpr bool VisibilityMatches(ElementVisibility a, ElementVisibility b) {
  return a != 0 && b != 0 && (a == b || a == kVisibleToAll || b == kVisibleToAll);
}

enum class ElementMutationType : int32_t { Transform = 0, Visibility = 1, Color = 2, SpatialIndex = 3 };

struct ElementMetadata {
  ElementId id;
  std::string uuid;
  glm::mat4 transform{1.0f};
  ElementVisibility visibility = kVisibleToAll;
  ElementAttributes attributes;
  glm::vec4 color_multiplier{1.0f};
  glm::vec4 color_addend{0.0f};
};

struct ElementMutationData {
  ElementMutationType type;
  ElementMetadata before;
  ElementMetadata after;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_GRAPH_ELEMENT_METADATA_H_
