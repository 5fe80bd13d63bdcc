/*
 * Keeps a crop rectangle inside outer bounds and lets one finger or pen change it. Enable sets up
 * both rectangles and points the page and the camera at the croppable area. OnInput then turns
 * contact samples into a CropDrag: StartDrag picks the grip and fixes the limits, and UpdateDrag
 * derives the rectangle from the drag's starting state. DrawOverlay paints whatever crop_rect_
 * holds at that moment, with a grid whose alpha is animated by the start and end of drags. The
 * page bounds stay untouched until Commit writes the rectangle to them.
 */
#include "engine/realtime/edit/crop_tool.h"

#include <algorithm>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/util/animation/animation_curve.h"
#include "engine/util/animation/interpolator.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace tools {
namespace {

using input::InputData;

constexpr float kFrameWidthCm = 0.03f;
constexpr float kGripThicknessCm = 0.087f;
constexpr float kGripLengthCm = 0.3f;

// Projects p onto the line through a and b and holds the foot t within 0 to 1, so beyond an end
// the distance is that to the end point. A segment of length 0 takes t = 0, which avoids a
// division by zero and gives the plain distance to a; the corner grips depend on this.
float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float length2 = glm::dot(ab, ab);
  const float t = length2 > 0 ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
  return glm::distance(p, a + t * ab);
}

// Defined for lo above hi as well, where std::clamp is not: the upper limit wins, so Clamp(5, 10,
// 8) gives 8.
float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

// The renderer is built from the member resources_, because the parameter of that name has already
// been moved from. This relies on resources_ being declared before renderer_. Input registration
// comes last, once the shapes have their colours.
CropTool::CropTool(std::shared_ptr<input::InputDispatch> dispatch,
                   std::shared_ptr<CameraController> camera_controller,
                   std::shared_ptr<const Camera> camera, std::shared_ptr<PageBounds> page,
                   std::shared_ptr<GLResourceManager> resources,
                   std::shared_ptr<AnimationController> animations)
    : Tool(input::kCropToolPriority),
      camera_controller_(std::move(camera_controller)),
      camera_(std::move(camera)),
      page_(std::move(page)),
      resources_(std::move(resources)),
      renderer_(resources_),
      grid_alpha_(0.0f, std::move(animations)) {
  handles_.SetColor(glm::vec4(1));
  frame_.SetBorderColor(glm::vec4(1));
  frame_.SetColor(glm::vec4(0));
  shade_.SetColor(glm::vec4(0, 0, 0, 0.7f));
  RegisterForInput(std::move(dispatch));
}

// Switching off does not commit. The rectangle is left in crop_rect_, but the next switching on
// overwrites it with the page rectangle.
void CropTool::Enable(bool enabled) {
  Tool::Enable(enabled);
  if (!enabled) {
    page_->SetCropRect(rect());
    if (page_->bounds().Area() != 0 || page_->crop_rect().Area() != 0) {
      camera_controller_->AnimateTo(page_->EffectivePageRect(), kViewAnimationS);
    }
    return;
  }
  // The page rectangle is read before SetCropRect changes the page below. It serves as the outer
  // bounds too, unless a background image with an area replaces them.
  crop_rect_ = outer_bounds_ = page_->EffectivePageRect();
  BackgroundImage* image = nullptr;
  if (resources_->background_state->GetImage(&image)) {
    if (image->bounds.Area() > 0) {
      outer_bounds_ = image->bounds;
    } else {
      QN_LOG(kLogCategoryError, "unexpected background image without first instance world coords");
    }
  }
  // If either rectangle has no area, as with a page without bounds, both become what the camera
  // sees, so that there is something to drag.
  if (crop_rect_.Area() == 0 || outer_bounds_.Area() == 0) {
    crop_rect_ = outer_bounds_ = camera_->VisibleWorldRect();
  }
  // While cropping, the page shown is the whole croppable area.
  page_->SetCropRect(outer_bounds_);
  // Five percent larger leaves a margin round the area: bounds 64 wide are shown in a view 67.2
  // wide, 1.6 free on each side.
  camera_controller_->AnimateTo(outer_bounds_.ScaledAboutCenter(1.05f), kViewAnimationS);
}

// Takes the rectangle as the last input sample left it, even in the middle of a drag.
void CropTool::Commit() { page_->SetBounds(crop_rect_, SourceDetails::FromEngine()); }

void CropTool::FadeGridTo(float alpha) {
  grid_alpha_.AnimateTo(std::make_unique<LinearAnimationCurve>(),
                        std::make_unique<Interpolator<float>>(), alpha, kGridFadeS);
}

int32_t CropTool::OnInput(InputData& data, const Camera& camera) {
  if (data.Get(input::Cancel)) return input::Refuse;
  // The primary pointer keeps its drag when others join; a pointer that is not primary can drag
  // only while it is alone.
  if (data.Get(input::InContact) && (data.Get(input::Primary) || data.activeCount == 1)) {
    if (drag_ != nullptr) {
      UpdateDrag(data);
    } else {
      // Runs for each contact sample as long as no drag exists, so a finger that lands on empty
      // space and slides onto a grip begins its drag there. The sample is captured whether or not
      // a drag came of it.
      StartDrag(data, camera);
      if (drag_ != nullptr) FadeGridTo(kGridAlpha);
    }
    return input::Capture;
  }
  // Lifted, or a further finger while others touch: the drag ends.
  if (drag_ != nullptr) {
    // The rectangle stays where the drag left it. If the primary finger is still down, its next
    // sample starts a new drag from there.
    drag_.reset();
    FadeGridTo(0.0f);
  }
  return input::Capture;
}

// Works in screen space, because the grip reach is a physical length and the minimum size is in
// pixels; both would otherwise vary with the zoom. A point neither near a grip nor inside the
// rectangle leaves drag_ null, which OnInput reads as no drag.
void CropTool::StartDrag(const InputData& data, const Camera& camera) {
  const float tolerance = camera.ConvertDistance(
      data.type == input::kTouchInputType ? kFingerToleranceCm : kToleranceCm,
      CoordType::CentimeterDistance, CoordType::ScreenDistance);
  const rect sc = camera.ConvertRect(crop_rect_, CoordType::WorldPosition, CoordType::ScreenPosition);
  const rect so =
      camera.ConvertRect(outer_bounds_, CoordType::WorldPosition, CoordType::ScreenPosition);
  const glm::vec2 p = data.screenPos;
  struct Grip {
    int32_t edges;
    rect::Side side;  // a corner is a side of length 0
  };
  // The first grip within reach wins, so corners must precede sides. A corner is an end point of
  // its two sides, so whatever is near the corner is at least as near to them, and with the sides
  // first a corner could never be picked.
  const Grip grips[] = {
      {Top | Left, {sc.LeftTop(), sc.LeftTop()}},
      {Top | Right, {sc.RightTop(), sc.RightTop()}},
      {Bottom | Left, {sc.LeftBottom(), sc.LeftBottom()}},
      {Bottom | Right, {sc.RightBottom(), sc.RightBottom()}},
      {Top, sc.TopSide()},
      {Right, sc.RightSide()},
      {Left, sc.LeftSide()},
      {Bottom, sc.BottomSide()},
  };
  int32_t edges = 0;
  for (const Grip& grip : grips) {
    if (DistanceToSegment(p, grip.side.first, grip.side.second) < tolerance) {
      edges = grip.edges;
      break;
    }
  }
  rect limits;
  if (edges != 0) {
    // Axes that are not dragged keep the extent of the crop rectangle; UpdateDrag does not read
    // them.
    limits = sc;
    if (edges & Top) {
      limits.smaller.y = sc.Bottom() + kMinSizePx;
      limits.larger.y = so.Top();
    } else if (edges & Bottom) {
      limits.larger.y = sc.Top() - kMinSizePx;
      limits.smaller.y = so.Bottom();
    }
    // For a crop from 8 to 56 within bounds from 0 to 64, at one pixel per unit, the left edge may
    // go from 0 to 56 - 40 = 16.
    if (edges & Left) {
      limits.larger.x = sc.Right() - kMinSizePx;
      limits.smaller.x = so.Left();
    } else if (edges & Right) {
      limits.smaller.x = sc.Left() + kMinSizePx;
      limits.larger.x = so.Right();
    }
  } else if (sc.Contains(p)) {
    limits = so;  // the whole rectangle moves inside the outer bounds
  } else {
    return;
  }
  drag_ = std::make_unique<CropDrag>();
  drag_->edges = edges;
  // Converted once, so the 40 pixels are measured at the zoom of the drag's start, and UpdateDrag
  // needs no camera.
  drag_->limits = camera.ConvertRect(limits, CoordType::ScreenPosition, CoordType::WorldPosition);
  drag_->start = data.worldPos;
  drag_->start_rect = crop_rect_;
}

// Computes from the starting rectangle and the whole distance moved, not from the previous sample.
// An edge stopped at a limit therefore stays there until the finger is back within it, and a
// rectangle shrunk against the outer bounds regains its size when moved back.
void CropTool::UpdateDrag(const InputData& data) {
  const glm::vec2 d = data.worldPos - drag_->start;
  const rect& limits = drag_->limits;
  const rect& start = drag_->start_rect;
  const int32_t edges = drag_->edges;
  if (edges == 0) {
    // Each edge is held back on its own: pushed against the outer bounds,
    // the rectangle shrinks.
    crop_rect_ = start.Translate(d);
    crop_rect_.smaller = glm::max(crop_rect_.smaller, limits.smaller);
    crop_rect_.larger = glm::min(crop_rect_.larger, limits.larger);
    return;
  }
  if (edges & Top) {
    crop_rect_.larger.y = Clamp(start.Top() + d.y, limits.Bottom(), limits.Top());
  } else if (edges & Bottom) {
    crop_rect_.smaller.y = Clamp(start.Bottom() + d.y, limits.Bottom(), limits.Top());
  }
  // Handled apart from the vertical edges, so a corner takes one branch of each pair and can be
  // stopped in one direction while it still follows the finger in the other.
  if (edges & Left) {
    crop_rect_.smaller.x = Clamp(start.Left() + d.x, limits.Left(), limits.Right());
  } else if (edges & Right) {
    crop_rect_.larger.x = Clamp(start.Right() + d.x, limits.Left(), limits.Right());
  }
}

void CropTool::DrawOverlay(const Camera& camera, double frame_time) {
  // Centimetres become world units anew in each draw, which keeps lines and grips the same
  // physical size at any zoom.
  const auto world = [&camera](float cm) {
    return camera.ConvertDistance(cm, CoordType::CentimeterDistance, CoordType::WorldDistance);
  };
  const rect v = camera.VisibleWorldRect();
  const rect& c = crop_rect_;
  const auto draw = [&](Shape& shape, const rect& r) {
    shape.SetRect(r);
    shape.Draw(renderer_, camera, frame_time);
  };
  // Darkened all round the crop rectangle.
  draw(shade_, rect::FromPoints(v.Left(), c.Top(), v.Right(), v.Top()));
  // The side strips reach only from the bottom to the top of the crop rectangle. The strips above
  // and below have the full width, and an overlap would lay the translucent black twice.
  draw(shade_, rect::FromPoints(v.Left(), c.Bottom(), c.Left(), c.Top()));
  draw(shade_, rect::FromPoints(v.Left(), v.Bottom(), v.Right(), c.Bottom()));
  draw(shade_, rect::FromPoints(c.Right(), c.Bottom(), v.Right(), c.Top()));
  // The frame line just outside the rectangle.
  const float w = world(kFrameWidthCm);
  frame_.FitToRect(c, glm::vec2(w), false);
  frame_.Draw(renderer_, camera, frame_time);
  // Grips outside the rectangle: an L at each corner, a bar mid-edge.
  const float t = world(kGripThicknessCm);
  const float g = world(kGripLengthCm);
  // The grid below leaves its own alpha in this shared shape, so white has to be set again for the
  // grips.
  handles_.SetColor(glm::vec4(1));
  for (const glm::vec2 sign : {glm::vec2(-1, 1), glm::vec2(1, 1), glm::vec2(-1, -1),
                               glm::vec2(1, -1)}) {
    const glm::vec2 corner(sign.x < 0 ? c.Left() : c.Right(), sign.y > 0 ? c.Top() : c.Bottom());
    // The sign points away from the rectangle, (-1, 1) for the top-left corner. The first bar runs
    // g along the horizontal edge; the second starts where the first ends and is g - t long, so
    // the two meet without overlapping and both arms measure g from the outer tip.
    const glm::vec2 outer = corner + sign * t;
    draw(handles_, rect::FromCorners(outer, outer - sign * glm::vec2(g, t)));
    draw(handles_, rect::FromCorners(glm::vec2(outer.x, corner.y),
                                     glm::vec2(corner.x, corner.y - sign.y * (g - t))));
  }
  const glm::vec2 mid = c.Center();
  draw(handles_, rect::FromPoints(mid.x - g, c.Top(), mid.x + g, c.Top() + t));
  draw(handles_, rect::FromPoints(mid.x - g, c.Bottom() - t, mid.x + g, c.Bottom()));
  draw(handles_, rect::FromPoints(c.Left() - t, mid.y - g, c.Left(), mid.y + g));
  draw(handles_, rect::FromPoints(c.Right(), mid.y - g, c.Right() + t, mid.y + g));
  // The thirds grid while a drag is held.
  if (grid_alpha_.value() > 0) {
    handles_.SetColor(glm::vec4(1, 1, 1, grid_alpha_.value()));
    // A crop from 8 to 56 is 48 wide, so its upright lines are centred on 24 and 40.
    for (const float x : {c.Left() + c.Width() / 3, c.Right() - c.Width() / 3}) {
      draw(handles_, rect::FromPoints(x - w / 2, c.Bottom(), x + w / 2, c.Top()));
    }
    for (const float y : {c.Bottom() + c.Height() / 3, c.Top() - c.Height() / 3}) {
      draw(handles_, rect::FromPoints(c.Left(), y - w / 2, c.Right(), y + w / 2));
    }
  }
}

}  // namespace tools
}  // namespace quillora
