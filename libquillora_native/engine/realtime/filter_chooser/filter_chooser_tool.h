// Changes the colour filter of the background image with a horizontal swipe:
// right previews the next filter, left the previous one. The new filter
// wipes across the view behind the finger; on release the wipe runs on and
// the filter is applied, or runs back and nothing changes, following the
// direction of the last movement. Drawn before the scene, so elements stay
// on top.
#ifndef ENGINE_REALTIME_FILTER_CHOOSER_FILTER_CHOOSER_TOOL_H_
#define ENGINE_REALTIME_FILTER_CHOOSER_FILTER_CHOOSER_TOOL_H_

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/input/input_dispatch.h"
#include "engine/realtime/tool.h"
#include "engine/rendering/compositing/texture_blitter.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/util/animation/animated_value.h"

namespace quillora {

enum class FilterSwipeState : int32_t {
  Idle = 0,
  Dragging = 1,
  Applying = 2,   // running to 1, then the filter is applied
  Reverting = 3,  // running to 0, then dropped
};

class FilterChooserTool : public Tool {
 public:
  // Sideways movement (screen pixels) that starts a swipe.
  static constexpr float kSwipeStartPx = 5.0f;
  static constexpr double kProgressAnimationS = 0.05;

  FilterChooserTool(std::shared_ptr<input::InputDispatch> dispatch,
                    std::shared_ptr<GLResourceManager> resources,
                    std::shared_ptr<AnimationController> animations);

  void Draw(const Camera& /*camera*/, double /*frame_time*/) override {}
  void DrawBeforeScene(const Camera& camera, double frame_time) override;
  void Update(const Camera& camera, double frame_time) override;
  // Disabling applies a previewed filter at once.
  void Enable(bool enabled) override;
  int32_t OnInput(input::InputData& data, const Camera& camera) override;

  FilterSwipeState state() const { return state_; }
  uint32_t new_filter() const { return new_filter_; }
  float progress() const { return progress_.value(); }

 private:
  void Reset();
  void Apply();
  void AnimateProgressTo(float target);
  // Follows the finger, or on the up decides between applying and reverting.
  void ProgressStep(const input::InputData& data);
  BackgroundImage* Background();

  FilterSwipeState state_ = FilterSwipeState::Idle;
  std::shared_ptr<GLResourceManager> resources_;
  TextureBlitter blitter_;
  uint32_t new_filter_ = 0;
  float down_x_ = 0;
  glm::vec2 wipe_from_{0.0f};  // wipe edges, fractions of the view width, at progress 0
  glm::vec2 wipe_to_{0.0f};    // and at progress 1
  float swipe_start_x_ = 0;    // finger positions giving progress 0 and 1
  float swipe_end_x_ = 0;
  AnimatedValue<float> progress_;
  bool moving_forward_ = true;
  float last_fraction_ = 0;
};

}  // namespace quillora

#endif  // ENGINE_REALTIME_FILTER_CHOOSER_FILTER_CHOOSER_TOOL_H_
