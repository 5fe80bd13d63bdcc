// Something the scene renderers draw besides the elements (placeholders,
// overlays), kept by the scene graph in the order added.
#ifndef ENGINE_RENDERING_DRAWABLE_DRAWABLE_H_
#define ENGINE_RENDERING_DRAWABLE_DRAWABLE_H_

#include "engine/camera/camera.h"

namespace quillora {

class IDrawable {
 public:
  virtual ~IDrawable() = default;
  // `draw_time` is the frame time in seconds.
  virtual void Draw(const Camera& camera, double draw_time) = 0;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_DRAWABLE_DRAWABLE_H_
