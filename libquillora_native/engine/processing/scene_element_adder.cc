#include "engine/processing/scene_element_adder.h"

#include <algorithm>
#include <utility>

#include "engine/scene/data/common/stroke.h"
#include "engine/util/dbg/log.h"
#include "engine/util/globals/constants.h"

namespace quillora {

SceneElementAdder::SceneElementAdder(std::unique_ptr<IElementConverter> converter,
                                     const std::shared_ptr<SceneGraph>& scene,
                                     const SourceDetails& source, const std::string& uuid,
                                     ElementId below)
    : converter_(std::move(converter)),
      scene_(scene),
      element_id_(kInvalidElementId),
      below_id_(below) {
  QN_LOG(kLogCategoryTasksAndTools, "polyprocessor ctor");
  if (!scene->GetNextPolyId(uuid, &element_id_)) {
    cancelled_ = true;
    return;
  }
  serialized_line_ = std::make_unique<SerializedElement>(
      uuid, element_id_, source, scene->element_notifier().CallbackFlagsFor(source));
  scene->RegisterListener(this);
}

void SceneElementAdder::Execute() {
  if (serialized_line_ == nullptr) return;
  processed_element_ = converter_->CreateProcessedElement(element_id_);
  if (processed_element_ == nullptr) return;
  bool stroke_ok = true;
  BuildElementBundle(serialized_line_.get(), *processed_element_,
                     [&stroke_ok](const std::string& uuid, const ProcessedLine& line,
                                  const CallbackFlags& flags, proto::Element* element) {
                       const Stroke stroke = Stroke::CreateFromProcessedLine(uuid, line, flags);
                       stroke.CopyToElement(element);
                       stroke_ok = stroke.ok();
                     });
  // A stroke whose blob could not be saved would be stored unreadable.
  if (!stroke_ok) processed_element_.reset();
}

void SceneElementAdder::OnPostExecute() {
  if (cancelled_) return;
  if (processed_element_ == nullptr) {
    QN_LOG(kLogCategoryError, "Encountered null line: ignoring");
    if (auto placeholder = placeholder_.lock()) placeholder->Discard();
    return;
  }
  const auto scene = scene_.lock();
  if (scene == nullptr) return;
  scene->AddStroke(std::move(processed_element_), std::move(serialized_line_), below_id_);
}

void SceneElementAdder::OnElementsRemoved(SceneGraph* /*graph*/,
                                          const std::vector<ElementId>& ids) {
  if (std::find(ids.begin(), ids.end(), element_id_) == ids.end()) return;
  cancelled_ = true;
  if (const auto scene = scene_.lock()) scene->UnregisterListener(this);
}

void SequencePointTask::OnPostExecute() {
  if (const auto frame_state = frame_state_.lock()) frame_state->AddReachedSequencePoint(sequence_id_);
}

}  // namespace quillora
