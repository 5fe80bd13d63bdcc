/*
 * Measures each sample against the state left by the one before it. OnInput clears the step,
 * stores or removes the finger, then saves the centroid and separation as the next reference. At
 * most two fingers are tracked and define the transform; further ones wait in samples_ and take
 * over when a tracked one lifts. GetTransform hands out the step of the latest sample only, so it
 * has to be read after each OnInput.
 */
#include "engine/realtime/gestures/transform_detector.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace quillora {

using input::InputData;

namespace {

bool IsFinite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool IsFinite(const TransformStep& s) {
  return std::isfinite(s.scale) && std::isfinite(s.rotation) && IsFinite(s.pivot) &&
         IsFinite(s.translation);
}

}  // namespace

bool TransformDetector::OnInput(const InputData& sample, const Camera& camera) {
  // A lift, or a sample while inactive, leaves this identity step.
  step_ = TransformStep();
  if (sample.Get(input::InContact)) {
    UpdateWith(sample, camera);
  } else {
    RemoveFinger(sample.id);
  }
  // The reference for the next sample; after a finger was replaced this is
  // what keeps the transform from jumping.
  if (!tracked_.empty()) {
    prev_centroid_ = Centroid();
    if (tracked_.size() == 2) prev_separation_ = Separation();
  }
  return active_;
}

void TransformDetector::UpdateWith(const InputData& sample, const Camera& camera) {
  if (samples_.empty()) gesture_start_ = sample.time;
  samples_[sample.id] = sample;

  if (tracked_.size() < 2 && tracked_.count(sample.id) == 0) {
    tracked_.insert(sample.id);
    // A finger joining shifts the centroid, so the references are retaken here; otherwise its
    // arrival would count as movement.
    prev_centroid_ = Centroid();
    if (tracked_.size() == 2) prev_separation_ = Separation();
    // The window runs from the first finger's down: a second one at 0.2 s activates, one at 0.31 s
    // does not.
    if ((allow_single_pointer_ || tracked_.size() == 2) &&
        sample.time - gesture_start_ < kActivationWindowS) {
      active_ = true;
    }
  }
  if (!active_) return;

  const glm::vec2 centroid = Centroid();
  step_.translation = camera.ConvertPosition(centroid - prev_centroid_, CoordType::ScreenDistance,
                                             CoordType::WorldDistance);
  step_.pivot = camera.ConvertPosition(centroid, CoordType::ScreenPosition,
                                       CoordType::WorldPosition);
  if (samples_.size() > 1) {
    const glm::vec2 p = prev_separation_;
    const glm::vec2 s = Separation();
    const float lp = glm::length(p);
    const float ls = glm::length(s);
    if (lp > kMinSeparationPx && ls > kMinSeparationPx) {
      step_.scale = ls / lp;
      // Rounding can push the quotient just past 1, where acos gives NaN.
      const float cosine = std::clamp(glm::dot(p, s) / (lp * ls), -1.0f, 1.0f);
      const float angle = std::acos(cosine);
      // acos has no sign, so the cross product supplies it: from (100, 0) to (0, 100) it is 10000,
      // giving plus half pi.
      step_.rotation = p.x * s.y - p.y * s.x > 0 ? angle : -angle;
    }
  }
}

void TransformDetector::RemoveFinger(uint32_t id) {
  samples_.erase(id);
  if (tracked_.erase(id) != 0) {
    // Promotes the waiting finger with the smallest id, as samples_ is ordered by id.
    for (const auto& entry : samples_) {
      if (tracked_.count(entry.first) == 0) {
        tracked_.insert(entry.first);
        break;
      }
    }
  }
  if (tracked_.empty()) Reset();
}

glm::vec2 TransformDetector::Centroid() const {
  glm::vec2 sum(0.0f);
  for (const uint32_t id : tracked_) sum += samples_.at(id).screenPos;
  // Needs at least one tracked finger, or it divides by zero.
  return sum / static_cast<float>(tracked_.size());
}

glm::vec2 TransformDetector::Separation() const {
  return samples_.at(*tracked_.rbegin()).screenPos - samples_.at(*tracked_.begin()).screenPos;
}

bool TransformDetector::GetTransform(TransformStep* step) const {
  // When this returns false, *step is left untouched.
  if (!active_ || (step_.scale == 0.0f && step_.rotation == 0.0f)) return false;
  // Fingers far enough apart overflow the float lengths; such a step is none.
  if (!IsFinite(step_)) return false;
  *step = step_;
  return true;
}

void TransformDetector::Reset() {
  active_ = false;
  gesture_start_ = 0.0;
  step_ = TransformStep();
  tracked_.clear();
  samples_.clear();
  prev_centroid_ = glm::vec2(0.0f);
  prev_separation_ = glm::vec2(0.0f);
}

}  // namespace quillora
