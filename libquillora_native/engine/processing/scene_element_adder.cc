/*
 * Takes one element from conversion to the scene in three stages that share element_id_,
 * serialized_line_ and processed_element_. The constructor reserves the id and registers for its
 * removal, Execute fills in the results, and OnPostExecute moves them into the scene graph. A
 * removal heard in between sets cancelled_, which OnPostExecute tests before anything else. The
 * scene is held weakly, so an adder can outlive it.
 */
#include "engine/processing/scene_element_adder.h"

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
  // On failure serialized_line_ stays null and waiting_ false, so Execute, OnPostExecute and the
  // destructor all fall through without touching the scene.
  if (!scene->GetNextPolyId(uuid, &element_id_)) {
    cancelled_ = true;
    return;
  }
  serialized_line_ = std::make_unique<SerializedElement>(
      uuid, element_id_, source, scene->element_notifier().CallbackFlagsFor(source));
  scene->WaitForRemoval(element_id_, this);
  waiting_ = true;
}

SceneElementAdder::~SceneElementAdder() { StopWaiting(); }

// The scene graph was given a raw `this`, so both posting and destruction must come through here.
// waiting_ makes the second call do nothing.
void SceneElementAdder::StopWaiting() {
  if (!waiting_) return;
  waiting_ = false;
  if (const auto scene = scene_.lock()) scene->StopWaitingForRemoval(element_id_, this);
}

// Does not test cancelled_: an element removed before this runs is still converted, and
// OnPostExecute then ignores the result.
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
  // From here on the element is in the scene or never will be.
  StopWaiting();
  // Null after a failed conversion and also after Execute reset a stroke that was not ok.
  if (processed_element_ == nullptr) {
    QN_LOG(kLogCategoryError, "Encountered null line: ignoring");
    if (auto placeholder = placeholder_.lock()) placeholder->Discard();
    return;
  }
  const auto scene = scene_.lock();
  if (scene == nullptr) return;
  scene->AddStroke(std::move(processed_element_), std::move(serialized_line_), below_id_);
}

void SceneElementAdder::OnPendingElementRemoved(SceneGraph* /*graph*/, ElementId id) {
  if (id != element_id_) return;
  waiting_ = false;  // the scene graph has forgotten this adder
  cancelled_ = true;
}

void SequencePointTask::OnPostExecute() {
  if (const auto frame_state = frame_state_.lock()) frame_state->AddReachedSequencePoint(sequence_id_);
}

}  // namespace quillora
