// Erases whole elements: a tap removes the topmost element under the finger,
// a stroke every element its path crosses. Elements hit during a stroke are
// hidden at once and removed together at the up; a cancel or a tool switch
// shows them again. In stylus mode it reacts only to the stylus eraser end
// and lets all other input pass.
#ifndef ENGINE_REALTIME_MAGIC_ERASER_MAGIC_ERASER_H_
#define ENGINE_REALTIME_MAGIC_ERASER_MAGIC_ERASER_H_

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "engine/input/input_dispatch.h"
#include "engine/realtime/gestures/tap_detector.h"
#include "engine/realtime/tool.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/service/service_definition.h"
#include "engine/settings/flags.h"

namespace quillora {

class MagicEraser : public Tool {
 public:
  // Visibility of the elements a stroke has hidden until its up.
  static constexpr ElementVisibility kHidden = 0;

  MagicEraser(std::shared_ptr<input::InputDispatch> dispatch, std::shared_ptr<SceneGraph> graph,
              bool stylus_mode);

  void Draw(const Camera& /*camera*/, double /*frame_time*/) override {}
  // Either way, the elements hidden by a stroke in progress come back.
  void Enable(bool enabled) override;
  int32_t OnInput(input::InputData& data, const Camera& camera) override;

  const std::unordered_set<ElementId>& pending() const { return pending_; }

 private:
  // What the sample erases: the top element under a tap, else whatever the
  // sample's last segment crosses; never an element that is not erasable.
  std::vector<ElementId> Hits(const input::InputData& data, TapState tap,
                              const Camera& camera) const;
  void Restore();
  void Commit();

  std::unordered_set<ElementId> pending_;
  std::shared_ptr<SceneGraph> graph_;
  TapDetector taps_;
  bool stylus_mode_;
};

// Arms a magic eraser of its own for the stylus eraser end, while the engine
// flag that switches the tools off is clear.
class MagicEraserStylusHandler : public settings::FlagListener {
 public:
  MagicEraserStylusHandler(std::shared_ptr<settings::Flags> flags,
                           std::shared_ptr<input::InputDispatch> dispatch,
                           std::shared_ptr<SceneGraph> graph);
  // The eraser leaves the input dispatch before the handler leaves the flags.
  ~MagicEraserStylusHandler() override;

  void OnFlagChanged(settings::Flag flag, bool value) override;

  MagicEraser& eraser() { return *eraser_; }

 private:
  std::unique_ptr<MagicEraser> eraser_;
};

using MagicEraserStylusHandlerServiceDefinition =
    InterfaceServiceDefinition<MagicEraserStylusHandler, MagicEraserStylusHandler, settings::Flags,
                               input::InputDispatch, SceneGraph>;

}  // namespace quillora

#endif  // ENGINE_REALTIME_MAGIC_ERASER_MAGIC_ERASER_H_
