// Turns the samples of one or two fingers into an incremental similarity
// transform: how far their centre moved, how much their distance changed and
// by what angle the line between them turned since the previous sample. A
// plain object fed from its owner's OnInput (the pan handler, the element
// manipulation tool), not an input handler itself.
#ifndef ENGINE_REALTIME_GESTURES_TRANSFORM_DETECTOR_H_
#define ENGINE_REALTIME_GESTURES_TRANSFORM_DETECTOR_H_

#include <cstdint>
#include <map>
#include <set>

#include <glm/vec2.hpp>

#include "engine/camera/camera.h"
#include "engine/input/input_data.h"

namespace quillora {

// Relative to the previous sample. The identity is scale 1, all else 0.
struct TransformStep {
  float scale = 1.0f;
  float rotation = 0.0f;          // radians, counter-clockwise positive (y up)
  glm::vec2 pivot{0.0f};          // world position scale and rotation are about
  glm::vec2 translation{0.0f};    // world distance
};

class TransformDetector {
 public:
  // A second finger this long after the first never starts a transform.
  static constexpr double kActivationWindowS = static_cast<double>(0.3f);
  // Below this finger separation (pixels) only translation is reported.
  static constexpr float kMinSeparationPx = 30.0f;

  // Returns whether a transform gesture is running.
  bool OnInput(const input::InputData& sample, const Camera& camera);
  // False while inactive, when scale and rotation are both 0, or when the
  // step is not finite; otherwise the step of the last sample.
  bool GetTransform(TransformStep* step) const;
  void Reset();

  // One finger is enough (then only translation occurs).
  void set_allow_single_pointer(bool allow) { allow_single_pointer_ = allow; }
  bool allow_single_pointer() const { return allow_single_pointer_; }
  bool active() const { return active_; }
  size_t tracked_count() const { return tracked_.size(); }

 private:
  void UpdateWith(const input::InputData& sample, const Camera& camera);
  void RemoveFinger(uint32_t id);
  glm::vec2 Centroid() const;
  // The tracked finger with the larger id minus the one with the smaller.
  glm::vec2 Separation() const;

  bool allow_single_pointer_ = false;
  bool active_ = false;
  double gesture_start_ = 0.0;
  TransformStep step_;
  std::set<uint32_t> tracked_;
  std::map<uint32_t, input::InputData> samples_;
  glm::vec2 prev_centroid_{0.0f};
  glm::vec2 prev_separation_{0.0f};
};

}  // namespace quillora

#endif  // ENGINE_REALTIME_GESTURES_TRANSFORM_DETECTOR_H_
