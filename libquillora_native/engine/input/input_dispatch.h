// Routes every input sample to the registered handlers by priority, after
// repairing streams that break the down/move/up rules. One record per stream
// (a pointer, finger or pen, named by its id). GL thread only; handlers are
// made and destroyed outside Dispatch.
#ifndef ENGINE_INPUT_INPUT_DISPATCH_H_
#define ENGINE_INPUT_INPUT_DISPATCH_H_

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/input/input_data.h"
#include "engine/input/input_handler.h"
#include "engine/service/service_definition.h"

namespace quillora {

class Camera;

namespace settings {
class Flags;
}

namespace input {

// Repairs `data` in place against the stream's previous accepted sample
// (null for a new stream), logging each rule that fired; false rejects it.
bool CorrectInput(InputData& data, const InputData* last);

// The rule for one flag that must hold for a whole stream: a bit that
// appears midstream is cleared, one that vanishes is set again.
void KeepFlagConsistent(Flag flag, const char* name, InputData& data, const InputData& last);

class InputDispatch {
 public:
  explicit InputDispatch(std::shared_ptr<settings::Flags> flags);
  InputDispatch(const InputDispatch&) = delete;
  InputDispatch& operator=(const InputDispatch&) = delete;

  // The handler's id, never 0. The handler is not owned.
  uint32_t RegisterHandler(IInputHandler* handler);
  // Id 0 does nothing; an unknown id only logs.
  void UnregisterHandler(uint32_t id);

  void Dispatch(const Camera& camera, InputData data);
  // Ends every active stream with a cancel sample.
  void DispatchPending(const Camera& camera);

  size_t active_stream_count() const { return active_streams_.size(); }
  bool has_active_stream(uint32_t id) const { return active_streams_.count(id) != 0; }

 private:
  void SortHandlers();
  void RefuseHandler(IInputHandler* handler);
  void RemoveCapturesOf(IInputHandler* handler);

  std::unordered_map<uint32_t, IInputHandler*> captures_;
  std::unordered_map<uint32_t, IInputHandler*> handlers_;
  std::vector<IInputHandler*> sorted_handlers_;
  std::unordered_map<uint32_t, InputData> active_streams_;
  std::unordered_set<IInputHandler*> refused_;
  std::shared_ptr<settings::Flags> flags_;
  uint32_t next_handler_id_ = 1;
  bool stylus_seen_ = false;
};

// The dispatch service, made from the engine flags.
using InputDispatchServiceDefinition =
    InterfaceServiceDefinition<InputDispatch, InputDispatch, settings::Flags>;

}  // namespace input
}  // namespace quillora

#endif  // ENGINE_INPUT_INPUT_DISPATCH_H_
