/*
 * Turns a finger's horizontal movement into a wipe progress, previews the neighbouring filter
 * under that wipe, and writes the filter to the background image once the wipe has run out.
 * OnInput takes state_ from Idle to Dragging and, on the up, to Applying or Reverting, while
 * progress_ animates towards its target. Update waits for that animation to end and then calls
 * Apply or Reset, so a released swipe finishes only if Update keeps being called. DrawBeforeScene
 * reads the shared wipe state and changes none of it.
 */
#include "engine/realtime/filter_chooser/filter_chooser_tool.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/rendering/shaders/textured_shaders.h"
#include "engine/util/animation/animation_curve.h"
#include "engine/util/animation/interpolator.h"
#include "engine/util/dbg/log.h"

namespace quillora {

using input::InputData;

// resources_ is declared before blitter_, so it already holds the moved pointer when blitter_ is
// built from it.
FilterChooserTool::FilterChooserTool(std::shared_ptr<input::InputDispatch> dispatch,
                                     std::shared_ptr<GLResourceManager> resources,
                                     std::shared_ptr<AnimationController> animations)
    : Tool(input::kDefaultToolPriority),
      resources_(std::move(resources)),
      blitter_(resources_),
      progress_(0.0f, std::move(animations)) {
  RegisterForInput(std::move(dispatch));
}

BackgroundImage* FilterChooserTool::Background() {
  BackgroundImage* image = nullptr;
  return resources_->background_state->GetImage(&image) ? image : nullptr;
}

// The wipe edges and new_filter_ stay as they were, which shows nothing: at progress 0 the two
// edges coincide.
void FilterChooserTool::Reset() {
  state_ = FilterSwipeState::Idle;
  moving_forward_ = true;
  progress_.Set(0.0f);
}

void FilterChooserTool::Apply() {
  if (BackgroundImage* image = Background()) {
    image->SetFilter(new_filter_);
  } else {
    QN_LOG(kLogCategoryError, "No bg to apply filter to");
  }
  // This runs without an image too; otherwise state_ would stay Applying and Update would log
  // again on each call.
  Reset();
}

void FilterChooserTool::AnimateProgressTo(float target) {
  progress_.AnimateTo(std::make_unique<LinearAnimationCurve>(),
                      std::make_unique<Interpolator<float>>(), target, kProgressAnimationS);
}

int32_t FilterChooserTool::OnInput(InputData& data, const Camera& camera) {
  if (data.Get(input::Cancel)) {
    Reset();
    return input::Refuse;
  }
  // Further fingers are held so that they reach nothing else.
  if (!data.Get(input::Primary)) return input::Capture;
  if (state_ == FilterSwipeState::Idle) {
    if (data.Get(input::TDown)) {
      Reset();
      down_x_ = data.screenPos.x;
      return input::Capture;
    }
    if (std::fabs(data.screenPos.x - down_x_) < kSwipeStartPx) return input::Capture;
    // Set before the image is looked up, so a missing image is logged once here and not again on
    // every further move.
    state_ = FilterSwipeState::Dragging;
    BackgroundImage* image = Background();
    if (image == nullptr) {
      QN_LOG(kLogCategoryError, "No bg to apply filter to");
      return input::Capture;
    }
    const bool left = !(data.screenPos.x > down_x_);
    const int filter = static_cast<int>(image->GetFilter());
    new_filter_ =
        static_cast<uint32_t>(left ? PreviousTextureFilter(filter) : NextTextureFilter(filter));
    // A new swipe starts from nothing, not from the last one's fraction.
    progress_.Set(0.0f);
    last_fraction_ = 0;
    const float width = static_cast<float>(camera.ScreenDim().x);
    // Each pair holds the strip's left and right edge. At width 64, a leftward finger at x = 40
    // gives (40 - 64) / (0 - 64) = 0.375, which moves the left edge from 1 to 0.625, again x = 40.
    if (left) {
      wipe_from_ = {1, 1};
      wipe_to_ = {0, 1};
      swipe_start_x_ = width;
      swipe_end_x_ = 0;
    } else {
      wipe_from_ = {0, 0};
      wipe_to_ = {0, 1};
      swipe_start_x_ = 0;
      swipe_end_x_ = width;
    }
  } else if (state_ != FilterSwipeState::Dragging) {
    state_ = FilterSwipeState::Dragging;  // a new touch catches the wipe
  }
  ProgressStep(data);
  return input::Capture;
}

void FilterChooserTool::ProgressStep(const InputData& data) {
  if (data.Get(input::TUp)) {
    state_ = moving_forward_ ? FilterSwipeState::Applying : FilterSwipeState::Reverting;
    AnimateProgressTo(moving_forward_ ? 1.0f : 0.0f);
    return;
  }
  float fraction = 0;
  if (swipe_end_x_ != swipe_start_x_) {
    fraction = (data.screenPos.x - swipe_start_x_) / (swipe_end_x_ - swipe_start_x_);
    if (!(fraction > 0)) fraction = 0;  // no upper bound: the preview clamps
  }
  AnimateProgressTo(fraction);
  // An equal fraction counts as forward, so a move that repeats the last position sets the
  // direction to forward.
  moving_forward_ = !(last_fraction_ > fraction);
  last_fraction_ = fraction;
}

void FilterChooserTool::Update(const Camera& /*camera*/, double /*frame_time*/) {
  if (progress_.IsAnimating()) return;
  if (state_ == FilterSwipeState::Applying) {
    Apply();
  } else if (state_ == FilterSwipeState::Reverting) {
    Reset();
  }
}

void FilterChooserTool::Enable(bool enabled) {
  // Apply ends in Reset, so no wipe is left for a later Update to apply a second time.
  if (!enabled && state_ != FilterSwipeState::Idle) Apply();
  Tool::Enable(enabled);
}

void FilterChooserTool::DrawBeforeScene(const Camera& camera, double /*frame_time*/) {
  BackgroundImage* image = Background();
  if (image == nullptr) return;
  Texture* texture = nullptr;
  if (!resources_->texture_manager->GetTexture(image->TextureHandle(), &texture)) {
    QN_LOG(kLogCategoryError, "Texture unavailable");
    return;
  }
  const float p = std::clamp(progress_.value(), 0.0f, 1.0f);
  const glm::vec2 edges = glm::clamp(wipe_from_ + p * (wipe_to_ - wipe_from_), 0.0f, 1.0f);
  const rect v = camera.VisibleWorldRect();
  const rect strip =
      v.WithXs(v.Left() + edges[0] * v.Width(), v.Left() + edges[1] * v.Width());
  // At progress 0 the strip has no width, so an idle tool stops here.
  if (!(strip.Width() > 0)) return;
  blitter_.Draw(camera, *texture, BlitFilter{static_cast<int>(new_filter_)},
                BlitQuad{strip, glm::mat4(1.0f), image->bounds, true});
}

}  // namespace quillora
