// What the scene renderers need of the input dispatch: whether a finger or
// pen is down. The engine's input dispatch offers it; tests use a fake.
#ifndef ENGINE_RENDERING_COMPOSITING_INPUT_CONTACT_H_
#define ENGINE_RENDERING_COMPOSITING_INPUT_CONTACT_H_

#include <cstddef>

namespace quillora {

class IInputContact {
 public:
  virtual ~IInputContact() = default;
  // Input streams now in contact with the screen.
  virtual size_t active_stream_count() const = 0;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_INPUT_CONTACT_H_
