// The base of everything that takes input samples: tools, the pan handler,
// the camera controller and the framerate limiter. A handler registers with
// the dispatch once, from its constructor, and leaves it when destroyed.
#ifndef ENGINE_INPUT_INPUT_HANDLER_H_
#define ENGINE_INPUT_INPUT_HANDLER_H_

#include <cstdint>
#include <memory>

#include "engine/input/input_data.h"

namespace quillora {

class Camera;

namespace input {

class InputDispatch;

// What a handler answers to a sample. Any other value counts as Pass.
enum InputResult : int32_t {
  Pass = 0,     // the next handler may see the sample
  Capture = 1,  // this handler owns the stream from now on
  Refuse = 2,   // this handler sees nothing more until every stream has ended
};

// Handler priorities: the highest-priority handler that captures a stream
// keeps it.
constexpr int32_t kCameraControllerPriority = 5;
constexpr int32_t kFramerateLimiterPriority = 5;
constexpr int32_t kCropToolPriority = 4;
constexpr int32_t kStylusMagicEraserPriority = 3;
constexpr int32_t kPusherToolPriority = 2;
constexpr int32_t kElementManipulationToolPriority = 2;
constexpr int32_t kPanHandlerPriority = 1;
constexpr int32_t kDefaultToolPriority = 0;

class IInputHandler {
 public:
  virtual ~IInputHandler() = default;
  virtual int32_t OnInput(InputData& data, const Camera& camera) = 0;
  virtual bool RefusesInput() const = 0;
  virtual int32_t Priority() const = 0;
};

class InputHandler : public IInputHandler {
 public:
  explicit InputHandler(int32_t priority) : priority_(priority) {}
  InputHandler(const InputHandler&) = delete;
  InputHandler& operator=(const InputHandler&) = delete;
  // Unregisters when registered.
  ~InputHandler() override;

  // Registers with `dispatch` and keeps it; call once.
  void RegisterForInput(std::shared_ptr<InputDispatch> dispatch);

  bool RefusesInput() const override { return refuses_input_; }
  int32_t Priority() const override { return priority_; }
  void SetRefusesInput(bool refuses) { refuses_input_ = refuses; }
  bool registered() const { return registered_; }
  uint32_t handler_id() const { return handler_id_; }

 private:
  std::shared_ptr<InputDispatch> dispatch_;
  bool registered_ = false;
  uint32_t handler_id_ = 0;
  bool refuses_input_ = false;
  const int32_t priority_;
};

}  // namespace input
}  // namespace quillora

#endif  // ENGINE_INPUT_INPUT_HANDLER_H_
