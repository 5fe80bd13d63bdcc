// Engine-wide constants shared by the engine's headers.
#ifndef ENGINE_UTIL_GLOBALS_CONSTANTS_H_
#define ENGINE_UTIL_GLOBALS_CONSTANTS_H_

#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "engine/scene/types/element_id.h"

namespace quillora {

// The uuid text of no element.
inline const std::string kInvalidUuid = "";

// The id of no element: add on top, below nothing.
inline constexpr ElementId kInvalidElementId{0};

// The colour of selection rectangles; the manipulation tool draws it with
// alpha 0.3.
inline const glm::vec4 kSelectionBlue(0.259f, 0.522f, 0.957f, 1.0f);
inline const glm::vec4 kSelectionLightBlue(0.631f, 0.761f, 0.98f, 1.0f);

}  // namespace quillora

#endif  // ENGINE_UTIL_GLOBALS_CONSTANTS_H_
