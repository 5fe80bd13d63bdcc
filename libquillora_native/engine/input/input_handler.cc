/*
 * Ties registration to the handler's lifetime: the destructor returns the id that RegisterForInput
 * received, and does so before releasing the dispatch.
 */
#include "engine/input/input_handler.h"

#include <utility>

#include "engine/input/input_dispatch.h"

namespace quillora {
namespace input {

InputHandler::~InputHandler() {
  if (registered_ && dispatch_ != nullptr) dispatch_->UnregisterHandler(handler_id_);
  dispatch_.reset();
}

void InputHandler::RegisterForInput(std::shared_ptr<InputDispatch> dispatch) {
  dispatch_ = std::move(dispatch);
  handler_id_ = dispatch_->RegisterHandler(this);
  registered_ = true;
}

}  // namespace input
}  // namespace quillora
