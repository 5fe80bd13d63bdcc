// The listener interfaces through which the engine reports to its host. The
// engine's public event fan-out owns their dispatches; the host joins them.
#ifndef ENGINE_PUBLIC_LISTENERS_H_
#define ENGINE_PUBLIC_LISTENERS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/types/event_dispatch.h"
#include "proto/qengine.sx.h"

namespace quillora {

// Engine events. The virtual operations keep this order, after the destructors.
class IEngineListener : public EventListener<IEngineListener> {
 public:
  // An image export finished: `rgba` holds width_px * height_px * 4 bytes in
  // row order; `fingerprint` is the first word of the exported elements'
  // document fingerprint.
  virtual void ImageExportComplete(uint32_t width_px, uint32_t height_px,
                                   const std::vector<uint8_t>& rgba, uint64_t fingerprint) = 0;
  virtual void ToolEvent(const proto::ToolEvent& tool_event) = 0;
  virtual void SequencePointReached(int32_t sequence_point_id) = 0;
  virtual void UndoRedoStateChanged(bool can_undo, bool can_redo) = 0;
  // `flag` is the message value of the flag (1 to 6; 0 for none).
  virtual void FlagChanged(const proto::EngineFlag& flag, bool value) = 0;
  // A slot kept free for a future event; nothing sends it yet.
  virtual void Reserved7(const std::string& reserved) = 0;
};

}  // namespace quillora

#endif  // ENGINE_PUBLIC_LISTENERS_H_
