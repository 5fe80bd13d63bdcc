// A front image that is shown and a back image that is being drawn, for the
// incremental scene renderers.
#ifndef ENGINE_RENDERING_COMPOSITING_DOUBLE_BUFFER_H_
#define ENGINE_RENDERING_COMPOSITING_DOUBLE_BUFFER_H_

#include <memory>

#include "engine/rendering/compositing/render_target.h"
#include "engine/util/time/wall_clock.h"

namespace quillora {

class DoubleBuffer {
 public:
  // The back is multisampled when the process decided so, with samples a
  // shader can read when `readable_back_samples` and the context can.
  DoubleBuffer(std::shared_ptr<WallClockInterface> clock,
               std::shared_ptr<GLResourceManager> resources, bool readable_back_samples = false);

  void Resize(glm::ivec2 size);
  void BindBack() { back_.Bind(); }
  void ClearBack(const Camera& camera) { back_.ClearTransparent(camera); }
  void ClearBackWith(const Camera& camera, const std::function<void()>& clear) {
    back_.ClearWith(camera, clear);
  }
  // The back image and its camera become the front's.
  void Resolve() { back_.BlitTo(&front_); }
  void BlitFrontToWindow(const Camera& camera, const BlitEffect& effect) {
    front_.BlitAll(camera, effect);
  }
  void BlitFrontTransformed(const Camera& camera, const BlitEffect& effect, const rect& dest,
                            const glm::mat4& transform,
                            const std::vector<PixelBox>* scissors = nullptr) {
    front_.Blit(camera, effect, dest, transform, scissors);
  }
  rect BackWindow() const { return back_.WorldWindow(); }
  rect FrontWindow() const { return front_.WorldWindow(); }
  // The share of the back window that the front window covers, in [0, 1].
  float Overlap() const;

  RenderTarget& front() { return front_; }
  const RenderTarget& front() const { return front_; }
  RenderTarget& back() { return back_; }
  const RenderTarget& back() const { return back_; }

 private:
  std::shared_ptr<WallClockInterface> clock_;
  RenderTarget front_;
  RenderTarget back_;
};

// Area of a and b's intersection over b's area, clamped to [0, 1]; 0 when b
// has no area.
float OverlapOf(const rect& a, const rect& b);

}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_DOUBLE_BUFFER_H_
