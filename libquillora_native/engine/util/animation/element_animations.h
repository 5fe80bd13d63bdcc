// The element animations the host asks for in an ElementAnimation command:
// a colour and a scale change of one element, run together, queued behind
// that element's earlier animations. Intermediate values are set as the
// engine's own bookkeeping, which is never reported; the final value is set
// on the engine's behalf, which reaches the host and the document. The
// animations hold the scene weakly: once it is gone they run on and apply
// nothing. They apply nothing either to an element that is not (or no longer)
// in the scene.
#ifndef ENGINE_UTIL_ANIMATION_ELEMENT_ANIMATIONS_H_
#define ENGINE_UTIL_ANIMATION_ELEMENT_ANIMATIONS_H_

#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/types/element_id.h"
#include "engine/util/animation/animation_controller.h"
#include "engine/util/animation/element_animation_scene.h"
#include "engine/util/animation/fixed_interp_animation.h"
#include "proto/animations.sx.h"

namespace quillora {

// The longest element animation. The host's are feedback that a user
// watches (half a second by default); a longer duration is logged and cut to
// this.
constexpr double kMaxElementAnimationS = 60.0;

// A NaN or infinite duration is logged and taken as 0, so that the end value
// applies at once; one beyond kMaxElementAnimationS is logged and cut to it.
std::unique_ptr<FixedInterpAnimation<glm::vec4>> MakeColorElementAnimation(
    ElementId id, const proto::ColorAnimation& message,
    const std::shared_ptr<ElementAnimationScene>& scene);

// Scales about the centre of the element's world bounds, relative to its
// transform now. Null, logged, for a non-finite scale factor or an element
// whose transform cannot be inverted. Durations as for colour.
std::unique_ptr<FixedInterpAnimation<glm::mat4>> MakeScaleElementAnimation(
    ElementId id, const proto::ScaleAnimation& message,
    const std::shared_ptr<ElementAnimationScene>& scene);

// Queues the message's animations and then those of its follow-ups, in
// message order, each under the element its uuid names.
void RunElementAnimation(const proto::ElementAnimation& message,
                         const std::shared_ptr<ElementAnimationScene>& scene,
                         const std::shared_ptr<ElementAnimationController>& controller);

}  // namespace quillora

#endif  // ENGINE_UTIL_ANIMATION_ELEMENT_ANIMATIONS_H_
