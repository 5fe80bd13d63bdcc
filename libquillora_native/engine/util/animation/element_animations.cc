#include "engine/util/animation/element_animations.h"

#include <cmath>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/util/dbg/log.h"
#include "engine/util/math/rgba.h"

namespace quillora {
namespace {

// An element's queue and the 60 fps request last as long as its animation,
// so a duration that never ends in practice (1e300 s) is cut where it enters.
double CheckedDuration(double duration) {
  if (!std::isfinite(duration)) {
    QN_LOG(kLogCategoryError, "Non-finite animation duration %f taken as 0", duration);
    return 0.0;
  }
  if (duration > kMaxElementAnimationS) {
    QN_LOG(kLogCategoryError, "Animation duration %g s cut to %g s", duration,
           kMaxElementAnimationS);
    return kMaxElementAnimationS;
  }
  return duration;
}

bool IsFinite(const glm::vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// An animation of one element's value: read at the first step, set at every
// step as internal bookkeeping and, exactly at the target, on the engine's
// behalf when done. The lambdas hold the scene weakly and touch only an
// element in the scene; `absent` stands in for a value that cannot be read.
template <typename T, typename Read, typename Write>
std::unique_ptr<FixedInterpAnimation<T>> ElementValueAnimation(
    ElementId id, double duration, const proto::AnimationCurve& curve, const T& target,
    const T& absent, const std::shared_ptr<ElementAnimationScene>& scene, Read read, Write write) {
  const std::weak_ptr<ElementAnimationScene> weak = scene;
  auto getter = [weak, id, absent, read]() {
    const auto s = weak.lock();
    return s != nullptr && s->HasElement(id, false) ? read(*s, id) : absent;
  };
  auto setter = [weak, id, write](T value) {
    const auto s = weak.lock();
    if (s != nullptr && s->HasElement(id, false))
      write(*s, id, value, SourceDetails::FromEngineInternal());
  };
  auto animation = std::make_unique<FixedInterpAnimation<T>>(
      CheckedDuration(duration), std::move(getter), std::move(setter), target,
      CreateAnimationCurve(curve), std::make_unique<Interpolator<T>>());
  animation->SetOnFinished([weak, id, target, write]() {
    const auto s = weak.lock();
    if (s != nullptr && s->HasElement(id, false))
      write(*s, id, target, SourceDetails::FromEngine());
  });
  return animation;
}

}  // namespace

std::unique_ptr<FixedInterpAnimation<glm::vec4>> MakeColorElementAnimation(
    ElementId id, const proto::ColorAnimation& message,
    const std::shared_ptr<ElementAnimationScene>& scene) {
  return ElementValueAnimation(
      id, message.duration(), message.curve(), PremultipliedRgba(message.rgba()), glm::vec4(0.0f),
      scene, [](ElementAnimationScene& s, ElementId e) { return s.EffectiveColor(e); },
      [](ElementAnimationScene& s, ElementId e, const glm::vec4& color,
         const SourceDetails& source) { s.SetColor(e, color, source); });
}

std::unique_ptr<FixedInterpAnimation<glm::mat4>> MakeScaleElementAnimation(
    ElementId id, const proto::ScaleAnimation& message,
    const std::shared_ptr<ElementAnimationScene>& scene) {
  const float sx = message.scale_x(), sy = message.scale_y();
  if (!std::isfinite(sx) || !std::isfinite(sy)) {
    QN_LOG(kLogCategoryError, "Non-finite animation scale (%f, %f) left out", sx, sy);
    return nullptr;
  }
  // Without an element there is nothing to scale; the animation still runs
  // its time and applies nothing.
  glm::mat4 target(1.0f);
  if (scene != nullptr && scene->HasElement(id, false)) {
    const glm::mat4 m = scene->ElementTransform(id);
    const glm::vec2 c = scene->BoundsOf({id}).Center();
    // A singular transform (an element already scaled to zero) has no
    // centre in element space.
    const bool invertible = glm::determinant(m) != 0.0f;
    const glm::vec4 p =
        invertible ? glm::inverse(m) * glm::vec4(c.x, c.y, 0.0f, 1.0f) : glm::vec4(0.0f);
    if (!invertible || !IsFinite(p)) {
      QN_LOG(kLogCategoryError, "Cannot scale element %s: its transform is not invertible",
             id.ToString().c_str());
      return nullptr;
    }
    target = m * glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, 0.0f)) *
             glm::scale(glm::mat4(1.0f), glm::vec3(sx, sy, 1.0f)) *
             glm::translate(glm::mat4(1.0f), glm::vec3(-p.x, -p.y, 0.0f));
  }
  return ElementValueAnimation(
      id, message.duration(), message.curve(), target, glm::mat4(1.0f), scene,
      [](ElementAnimationScene& s, ElementId e) { return s.ElementTransform(e); },
      [](ElementAnimationScene& s, ElementId e, const glm::mat4& transform,
         const SourceDetails& source) { s.TransformElement(e, transform, source); });
}

void RunElementAnimation(const proto::ElementAnimation& message,
                         const std::shared_ptr<ElementAnimationScene>& scene,
                         const std::shared_ptr<ElementAnimationController>& controller) {
  // Follow-ups one after another rather than by recursion: a chain built in
  // code is not bounded by the parser's nesting limit.
  for (const proto::ElementAnimation* m = &message; m != nullptr;
       m = m->has_next() ? &m->next() : nullptr) {
    auto parallel = std::make_unique<ParallelAnimation>();
    const ElementId id = scene->ElementIdFromUUID(m->uuid());
    if (m->has_color_animation()) {
      parallel->Add(MakeColorElementAnimation(id, m->color_animation(), scene));
    }
    if (m->has_scale_animation()) {
      if (auto scale = MakeScaleElementAnimation(id, m->scale_animation(), scene)) {
        parallel->Add(std::move(scale));
      }
    }
    controller->Enqueue(id, std::move(parallel));
  }
}

}  // namespace quillora
