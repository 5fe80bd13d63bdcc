// The engine's run-time switches. The host sets them with FlagAssignment
// commands (assignFlag); engine components read them, set them directly
// (SetFlag) or watch them as FlagListeners. Every change, even to the value
// a flag already has, reaches the listeners and then the host.
#ifndef ENGINE_SETTINGS_FLAGS_H_
#define ENGINE_SETTINGS_FLAGS_H_

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/public/listeners.h"
#include "engine/scene/types/event_dispatch.h"
#include "engine/service/service_definition.h"
#include "proto/qengine.sx.h"

namespace quillora {
namespace settings {

// Message values (proto::EngineFlag) are always the flag plus 1.
enum class Flag : int32_t {
  ReadOnlyMode = 0,        // no editing tool takes input
  PanZoomEnabled = 1,      // panning and zooming allowed (initially true)
  RotationEnabled = 2,     // element manipulation rotates
  AutoPenMode = 3,         // the first pen input turns PenMode on
  PenMode = 4,             // a finger pans and the pen draws
  SimpleSpatialIndex = 5,  // no mesh or texture hit-test indices for new elements
};

class FlagListener : public EventListener<FlagListener> {
 public:
  virtual void OnFlagChanged(Flag flag, bool value) = 0;
};

// Single-threaded: made, read and set on the thread that drives the engine.
class Flags {
 public:
  explicit Flags(std::shared_ptr<IEngineListener> engine_listener);

  // The stored value; false for a flag never stored.
  bool GetFlag(Flag flag) const;

  // Stores the value, tells every flag listener, then the engine listener.
  // A flag outside the enumeration is stored and told to the flag listeners
  // too; the engine listener then hears message value 0.
  void SetFlag(Flag flag, bool value);

  // The host's entry: message values 1 to 6 set flag value - 1; anything else
  // is logged and changes nothing.
  void assignFlag(const proto::EngineFlag& flag, bool value);

  // Joins `listener` to the flag notifications; null and listeners already
  // joined are ignored. Listeners leave when they are destroyed.
  void RegisterListener(FlagListener* listener);

 private:
  std::unordered_map<Flag, bool> values_;
  std::shared_ptr<EventDispatch<FlagListener>> dispatch_;
  std::shared_ptr<IEngineListener> engine_listener_;
};

// The message value of `flag`; a flag outside the enumeration is logged and
// gives 0 (UNKNOWN_FLAG).
proto::EngineFlag ToProtoFlag(Flag flag);

// The flags service: registered as Flags, made from the engine listener.
using FlagsServiceDefinition = InterfaceServiceDefinition<Flags, Flags, IEngineListener>;

}  // namespace settings
}  // namespace quillora

#endif  // ENGINE_SETTINGS_FLAGS_H_
