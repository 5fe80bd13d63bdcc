/*
 * Turns touch samples into scene graph queries and keeps the elements they return. RectSelector
 * gathers samples into a rectangle and queries once, when the last finger lifts or the tap
 * detector reports a tap; its result stays until the next contact, a cancel or Reset.
 * PusherSelector queries at once on each down it accepts, and remembers a first touch that missed
 * so that a second finger can span a segment from it.
 */
#include "engine/realtime/gestures/selectors.h"

#include "engine/scene/graph/spatial_query.h"
#include "engine/util/globals/constants.h"

namespace quillora {

using input::InputData;

namespace {

constexpr float kFillAlpha = 0.3f;

// The result holds for the camera passed in, so the radii are converted anew for each query.
float CmToWorld(float cm, const Camera& camera) {
  return camera.ConvertDistance(cm, CoordType::CentimeterDistance, CoordType::WorldDistance);
}

}  // namespace

RectSelector::RectSelector(std::shared_ptr<GLResourceManager> resources,
                           std::shared_ptr<SceneGraph> graph, glm::vec4 color, bool select_on_tap)
    : Selector(std::move(graph)), renderer_(std::move(resources)), select_on_tap_(select_on_tap) {
  shape_.SetColor(glm::vec4(color.r, color.g, color.b, color.a * kFillAlpha));
  shape_.SetBorderColor(color);
  shape_.SetVisible(false);
}

void RectSelector::Draw(const Camera& camera, double draw_time) {
  shape_.Draw(renderer_, camera, draw_time);
}

int32_t RectSelector::OnInput(const InputData& sample, const Camera& camera) {
  if (sample.Get(input::Cancel)) {
    Reset();
    return input::Refuse;
  }
  // A further finger does not reshape the rectangle, but one left alone on the screen does, even
  // if it is not the primary.
  if (sample.Get(input::InContact) && (sample.Get(input::Primary) || sample.activeCount == 1)) {
    if (!dragging_) {
      drag_start_ = sample.worldPos;
      selected_.clear();
      shape_.SetVisible(true);
      dragging_ = true;
    }
    const float w = camera.ConvertDistance(1, CoordType::DpDistance, CoordType::WorldDistance);
    shape_.FitToRect(rect::FromCorners(drag_start_, sample.worldPos), glm::vec2(w, w), true);
  }
  // The detector follows the fingers that the rectangle ignores too, so a tap can end the
  // selection while other fingers are down.
  const TapRecord tap = taps_.Update(sample);
  const bool tapped = tap.state == TapState::Tap;
  if ((dragging_ && sample.activeCount == 0) || tapped) {
    Select(sample.type, rect::FromCorners(drag_start_, sample.worldPos), camera,
           select_on_tap_ && tapped);
  }
  return input::Capture;
}

void RectSelector::Select(input::InputType type, const rect& area, const Camera& camera,
                          bool single) {
  // Clears the old result first, so a query that finds nothing leaves the selection empty.
  Reset();
  const float r = CmToWorld(HitTestRadiusCm(static_cast<int32_t>(type)), camera);
  SpatialQuery query = RectQuery(area, r);
  query.predicate = predicate_;
  if (single) {
    ElementId top;
    if (graph_->TopElementIntersecting(query, &top)) selected_.push_back(top);
    return;
  }
  selected_ = graph_->ElementsIntersecting(query);
}

// drag_start_ can keep its old value, because the next contact sets it again once dragging_ is
// false.
void RectSelector::Reset() {
  selected_.clear();
  shape_.SetVisible(false);
  dragging_ = false;
}

int32_t PusherSelector::OnInput(const InputData& sample, const Camera& camera) {
  if (sample.Get(input::Cancel)) {
    Reset();
    return input::Refuse;
  }
  // Moves, ups and downs of a third finger pass and leave the selection as it is, even while an
  // element is selected.
  if (!sample.Get(input::TDown) || sample.activeCount > 2) return input::Pass;
  const int32_t type = static_cast<int32_t>(sample.type);
  const bool one = sample.activeCount <= 1;
  SpatialQuery query =
      one ? PointQuery(sample.worldPos, CmToWorld(HitTestRadiusCm(type), camera))
          : SegmentQuery(first_touch_, sample.worldPos,
                         CmToWorld(SegmentHitTestRadiusCm(type), camera));
  query.predicate = predicate_;
  ElementId top;
  if (graph_->TopElementIntersecting(query, &top)) {
    selected_id_ = top;
    has_selection_ = true;
  } else {
    Reset();
    // Must follow Reset, which zeroes first_touch_; the other way round the second finger's
    // segment would start at the origin.
    if (one) first_touch_ = sample.worldPos;
  }
  return has_selection_ ? input::Capture : input::Pass;
}

std::vector<ElementId> PusherSelector::GetSelection() const {
  if (!has_selection_) return {};
  return {selected_id_};
}

void PusherSelector::Reset() {
  has_selection_ = false;
  selected_id_ = kInvalidElementId;
  first_touch_ = glm::vec2(0.0f);
}

}  // namespace quillora
