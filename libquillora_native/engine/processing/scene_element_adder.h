// Background conversion of one element: Execute converts and serialises it
// on the worker, OnPostExecute adds it to the scene on the GL thread unless
// its id was removed meanwhile. A failed conversion adds nothing and drops
// the element's placeholder.
#ifndef ENGINE_PROCESSING_SCENE_ELEMENT_ADDER_H_
#define ENGINE_PROCESSING_SCENE_ELEMENT_ADDER_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/processing/element_converters/element_converter.h"
#include "engine/processing/runner/task.h"
#include "engine/processing/stroke_scene.h"
#include "engine/rendering/drawable/mesh_scene_drawable.h"
#include "engine/scene/data/common/serialized_element.h"

namespace quillora {

class SceneElementAdder : public StrokeSceneListener, public Task {
 public:
  // Pairs a new id with `uuid`; a uuid that has one already makes an adder
  // that does nothing. `below` is the element to go under (the invalid id:
  // on top).
  SceneElementAdder(std::unique_ptr<IElementConverter> converter,
                    const std::shared_ptr<IStrokeScene>& scene, const SourceDetails& source,
                    const std::string& uuid, ElementId below);

  void Execute() override;
  void OnPostExecute() override;

  void OnElementAdded(ElementId) override {}
  void OnElementsRemoved(const std::vector<ElementId>& ids) override;

  // Dropped when the conversion fails.
  void set_placeholder(std::weak_ptr<MeshSceneDrawable> placeholder) {
    placeholder_ = std::move(placeholder);
  }
  ElementId element_id() const { return element_id_; }
  bool cancelled() const { return cancelled_; }

 private:
  std::unique_ptr<IElementConverter> converter_;
  std::weak_ptr<IStrokeScene> scene_;
  std::unique_ptr<ProcessedLine> processed_element_;
  ElementId element_id_;
  ElementId below_id_;
  std::unique_ptr<SerializedElement> serialized_line_;
  bool cancelled_ = false;
  std::weak_ptr<MeshSceneDrawable> placeholder_;
};

// Lets the host learn when everything queued before it has reached the scene.
class SequencePointTask : public Task {
 public:
  SequencePointTask(int32_t sequence_id, const std::shared_ptr<IFrameStateAccess>& frame_state)
      : sequence_id_(sequence_id), frame_state_(frame_state) {}

  void Execute() override {}
  void OnPostExecute() override;

 private:
  int32_t sequence_id_;
  std::weak_ptr<IFrameStateAccess> frame_state_;
};

}  // namespace quillora

#endif  // ENGINE_PROCESSING_SCENE_ELEMENT_ADDER_H_
