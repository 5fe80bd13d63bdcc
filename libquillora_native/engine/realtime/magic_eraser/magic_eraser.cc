/*
 * Turns input samples into hidden and then removed scene elements. OnInput filters the samples,
 * lets the tap detector tell a tap from a stroke, asks Hits what was touched and collects the ids
 * in pending_. That set is what ties the steps together: its elements are hidden but still in the
 * graph, and they leave it through Commit, which removes them, or Restore, which shows them again.
 * The stylus handler owns one such eraser and switches it with an engine flag.
 */
#include "engine/realtime/magic_eraser/magic_eraser.h"

#include <algorithm>
#include <utility>

namespace quillora {

using input::InputData;

MagicEraser::MagicEraser(std::shared_ptr<input::InputDispatch> dispatch,
                         std::shared_ptr<SceneGraph> graph, bool stylus_mode)
    : Tool(stylus_mode ? input::kStylusMagicEraserPriority : input::kDefaultToolPriority),
      graph_(std::move(graph)),
      stylus_mode_(stylus_mode) {
  RegisterForInput(std::move(dispatch));
}

void MagicEraser::Enable(bool enabled) {
  Tool::Enable(enabled);
  Restore();
}

void MagicEraser::Restore() {
  graph_->SetElementVisibility(pending_, kVisibleToAll);
  pending_.clear();
}

void MagicEraser::Commit() {
  // One call with the whole set, so a stroke over many elements is a single removal for the graph.
  graph_->RemoveElements(pending_, SourceDetails::FromEngine());
  pending_.clear();
}

int32_t MagicEraser::OnInput(InputData& data, const Camera& camera) {
  // In stylus mode whatever is not the eraser end goes on to the other
  // handlers; as a tool, only the stream that went down first erases.
  const int32_t not_ours = stylus_mode_ ? input::Pass : input::Refuse;
  // Tested ahead of the Eraser and Primary filters, so a cancel brings the hidden elements back
  // whichever stream it arrives on.
  if (data.Get(input::Cancel)) {
    Restore();
    return not_ours;
  }
  if (stylus_mode_ && !data.Get(input::Eraser)) return input::Pass;
  if (!data.Get(input::Primary)) return not_ours;
  const TapState tap = taps_.Update(data).state;
  // Not yet a tap nor a stroke: nothing is erased.
  if (tap == TapState::Down) return input::Capture;
  const std::vector<ElementId> hits = Hits(data, tap, camera);
  graph_->SetElementVisibility(hits, kHidden);
  pending_.insert(hits.begin(), hits.end());
  // Comes after the hits were added, so what the up itself touches is removed too. A tap has its
  // element hidden and removed within this one call.
  if (data.Get(input::TUp)) Commit();
  return input::Capture;
}

std::vector<ElementId> MagicEraser::Hits(const InputData& data, TapState tap,
                                         const Camera& camera) const {
  std::vector<ElementId> hits;
  if (tap == TapState::Tap) {
    // The radius is set in centimetres and converted with the camera, so the touch covers the same
    // physical size at each zoom level.
    const float r = camera.ConvertDistance(HitTestRadiusCm(static_cast<int32_t>(data.type)),
                                           CoordType::CentimeterDistance,
                                           CoordType::WorldDistance);
    // Only the topmost element is asked for. If the filter below drops it as not erasable, the
    // list stays empty and the element underneath is not tried.
    ElementId top;
    if (graph_->TopElementIntersecting(PointQuery(data.worldPos, r), &top)) hits.push_back(top);
  } else if (data.lastWorldPos != data.worldPos) {
    const float r = camera.ConvertDistance(
        SegmentHitTestRadiusCm(static_cast<int32_t>(data.type)), CoordType::CentimeterDistance,
        CoordType::WorldDistance);
    hits = graph_->ElementsIntersecting(SegmentQuery(data.lastWorldPos, data.worldPos, r));
  }
  hits.erase(std::remove_if(hits.begin(), hits.end(),
                            [this](ElementId id) {
                              return !graph_->GetElementMetadata(id).attributes.erasable;
                            }),
             hits.end());
  return hits;
}

MagicEraserStylusHandler::MagicEraserStylusHandler(std::shared_ptr<settings::Flags> flags,
                                                   std::shared_ptr<input::InputDispatch> dispatch,
                                                   std::shared_ptr<SceneGraph> graph)
    : eraser_(std::make_unique<MagicEraser>(std::move(dispatch), std::move(graph), true)) {
  flags->RegisterListener(this);
}

MagicEraserStylusHandler::~MagicEraserStylusHandler() { eraser_.reset(); }

void MagicEraserStylusHandler::OnFlagChanged(settings::Flag flag, bool value) {
  // A set flag disarms the eraser. Enable also restores, so a flag that changes in mid-stroke
  // brings the hidden elements back.
  if (flag == settings::Flag::ReadOnlyMode) eraser_->Enable(!value);
}

}  // namespace quillora
