// Background conversion of one element: Execute converts and serialises it
// on the worker, OnPostExecute adds it to the scene on the GL thread unless
// its id was removed meanwhile. A failed conversion adds nothing and drops
// the element's placeholder. Until then the adder waits for its own id's
// removal alone: an open queues one adder per element, and none of them
// hears of the others' additions.
#ifndef ENGINE_PROCESSING_SCENE_ELEMENT_ADDER_H_
#define ENGINE_PROCESSING_SCENE_ELEMENT_ADDER_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/processing/element_converters/element_converter.h"
#include "engine/processing/runner/task.h"
#include "engine/rendering/drawable/mesh_scene_drawable.h"
#include "engine/scene/data/common/serialized_element.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/graph/scene_graph.h"

namespace quillora {

class SceneElementAdder : public PendingElementListener, public Task {
 public:
  // Pairs a new id with `uuid`; a uuid that has one already makes an adder
  // that does nothing. `below` is the element to go under (the invalid id:
  // on top).
  SceneElementAdder(std::unique_ptr<IElementConverter> converter,
                    const std::shared_ptr<SceneGraph>& scene, const SourceDetails& source,
                    const std::string& uuid, ElementId below);
  ~SceneElementAdder() override;

  void Execute() override;
  void OnPostExecute() override;

  void OnPendingElementRemoved(SceneGraph* graph, ElementId id) override;

  // Dropped when the conversion fails.
  void set_placeholder(std::weak_ptr<MeshSceneDrawable> placeholder) {
    placeholder_ = std::move(placeholder);
  }
  ElementId element_id() const { return element_id_; }
  bool cancelled() const { return cancelled_; }

 private:
  // Leaves the scene graph's table of awaited removals.
  void StopWaiting();

  std::unique_ptr<IElementConverter> converter_;
  std::weak_ptr<SceneGraph> scene_;
  std::unique_ptr<ProcessedLine> processed_element_;
  ElementId element_id_;
  ElementId below_id_;
  std::unique_ptr<SerializedElement> serialized_line_;
  bool cancelled_ = false;
  bool waiting_ = false;  // for the removal of element_id_
  std::weak_ptr<MeshSceneDrawable> placeholder_;
};

// Lets the host learn when everything queued before it has reached the scene.
class SequencePointTask : public Task {
 public:
  SequencePointTask(int32_t sequence_id, const std::shared_ptr<FrameState>& frame_state)
      : sequence_id_(sequence_id), frame_state_(frame_state) {}

  void Execute() override {}
  void OnPostExecute() override;

 private:
  int32_t sequence_id_;
  std::weak_ptr<FrameState> frame_state_;
};

}  // namespace quillora

#endif  // ENGINE_PROCESSING_SCENE_ELEMENT_ADDER_H_
