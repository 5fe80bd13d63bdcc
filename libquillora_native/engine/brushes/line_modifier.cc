/*
 * Gives each live-line vertex its colour, jitter and animation data, and rebuilds a short tap as a
 * dot. UpdateFromInput feeds the shared state: it stores the camera, radius, smoothed speed and
 * travelled distance, which the airbrush and gradient colouring and FinishLine read later, so it
 * has to run before them. The factory chooses the subclass and its mesh parameters, then attaches
 * the brush and any animation the brush brings. Colours stay straight in the modifier and are
 * premultiplied when written to a vertex.
 */
#include "engine/brushes/line_modifier.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/brushes/tip_size.h"
#include "engine/colors/colors.h"
#include "engine/util/globals/random_engine.h"
#include "engine/util/math/piecewise_linear_function.h"

namespace quillora {
namespace {

float Clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

// Projects p onto the segment and clamps the projection to its ends. For a = (0,0), b = (2,0), p =
// (5,4), t is 10 / 4 = 2.5, clamped to 1, so the result is the distance to b, 5. A zero-length
// segment takes t = 0, which avoids dividing by zero and measures to a.
float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 == 0 ? 0 : Clamp01(glm::dot(p - a, ab) / len2);
  return glm::distance(p, a + ab * t);
}

// An empty line yields 0, the same as lying on it; AirbrushModifier puts a point in its spine
// before calling.
float DistanceToPolyline(glm::vec2 p, const std::vector<glm::vec2>& line) {
  if (line.empty()) return 0;
  if (line.size() == 1) return glm::distance(p, line[0]);
  float d = DistanceToSegment(p, line[0], line[1]);
  for (size_t i = 2; i < line.size(); ++i) {
    d = std::min(d, DistanceToSegment(p, line[i - 1], line[i]));
  }
  return d;
}

}  // namespace

// The cast drops the fraction: with the default limits a radius of 60 gives 20 + 55 x 0.25 =
// 33.75, so 33.
int32_t ModifierParams::TipPointsForRadius(float radius) const {
  return static_cast<int32_t>(min_tip_points +
                              (max_tip_points - min_tip_points) * Clamp01((radius - 30) / 120));
}

LinearPathAnimation::LinearPathAnimation(glm::vec4 final_color, glm::vec4 start_color,
                                         double color_seconds, float dilation,
                                         double dilation_seconds)
    : final_color_(ToPremultiplied(final_color)),
      start_color_(ToPremultiplied(start_color)),
      color_seconds_(color_seconds),
      dilation_(dilation),
      dilation_seconds_(dilation_seconds) {}

void LinearPathAnimation::Apply(vertex* v, const vertex& centre, const std::vector<vertex>&,
                                float, double seconds) {
  // A duration of 0 switches this half off and leaves the vertex's colour fields as they were; the
  // dilation below is switched separately.
  if (color_seconds_ != 0) {
    v->color_from = start_color_;
    v->color_timings = glm::vec2(static_cast<float>(seconds),
                                 static_cast<float>(seconds + color_seconds_));
    // Replaces the colour an earlier ModifyVertex wrote.
    v->color = final_color_;
  }
  if (dilation_seconds_ != 0) {
    v->position_timings = glm::vec2(static_cast<float>(seconds),
                                    static_cast<float>(seconds + dilation_seconds_));
    // Scales the offset from the centre, not the position itself: centre x 4, vertex x 14 and
    // dilation 1.05 start the vertex at 14.5.
    v->position_from = centre.position + (v->position - centre.position) * dilation_;
  }
}

LineModifier::LineModifier(const ModifierParams& params, glm::vec4 color)
    : params_(params), color_(color) {}

// Speed and last position can stay stale here, because a last_time_ of 0 makes the next
// UpdateFromInput overwrite both without using them.
void LineModifier::Reset() {
  last_time_ = 0;
  distance_ = 0;
  jitter_distance_ = 0;
}

void LineModifier::ModifyVertex(vertex* v, const vertex&, const std::vector<vertex>&, float,
                                float) {
  v->color = ToPremultiplied(color_);
}

void LineModifier::UpdateFromInput(glm::vec2 position, const Camera& camera, float radius,
                                   double time) {
  radius_ = radius;
  // Vertex colouring and FinishLine are handed no camera, so they convert units with this copy.
  camera_.CopyFrom(camera);
  const float d = glm::distance(position, last_position_);
  // The first sample has no predecessor in this stroke, so d is ignored: speed starts at a fixed
  // 10 and no distance is added.
  if (last_time_ == 0) {
    speed_ = 10;
  } else {
    const double dt = time - last_time_;
    // Two samples with the same time reuse the old speed, which the smoothing then leaves
    // unchanged; their distance still counts.
    const float v = dt != 0 ? camera.ConvertDistance(static_cast<float>(d / dt),
                                                     CoordType::ScreenDistance,
                                                     CoordType::CentimeterDistance)
                            : speed_;
    // Speed rises faster than it drops. From 10 towards 110 one sample gives 9.3 + 7.7 = 17; from
    // 110 towards 10 it gives 106.7 + 0.3 = 107.
    const float h = v > speed_ ? 0.93f : 0.97f;
    speed_ = speed_ * h + v * (1 - h);
    distance_ +=
        camera.ConvertDistance(d, CoordType::ScreenDistance, CoordType::CentimeterDistance);
  }
  last_position_ = position;
  last_time_ = time;
}

// The emptiness test must come first, since the last condition reads the first line. When any
// condition holds, the lines are left untouched.
bool LineModifier::FinishLine(std::vector<FatLine>* lines) {
  if (lines->empty() || !brush_.dot_on_tap || distance_ >= 0.08f || (*lines)[0].pts().empty()) {
    return false;
  }
  lines->erase(lines->begin() + 1, lines->end());
  FatLine& line = (*lines)[0];
  // Copied by value, because Clear follows and a reference into the points could not be relied on
  // after it.
  const FatLinePoint first = line.pts().front();
  line.Clear();
  const float aspect = brush_.tip.tip_aspect;
  // The two radii b / aspect and b always average the scaled brush size: for a size s and aspect 3
  // they are 0.5 s and 1.5 s, for aspect 1 both are s.
  const float b = brush_.WorldSize(camera_) * brush_.tip.size_scale * 2 * aspect / (aspect + 1);
  const SizePair world = ExpSize(SizeRange(b / aspect, b), brush_.tip.speed_scale,
                                 brush_.tip.speed_offset, 30);
  const float r = camera_.ConvertDistance(world.x, CoordType::WorldDistance,
                                          CoordType::ScreenDistance);
  const float r_y = camera_.ConvertDistance(world.y, CoordType::WorldDistance,
                                            CoordType::ScreenDistance);
  // The parameters are mutable, so the count could be negative; without the floor of 0 the
  // unsigned cast would wrap it to a huge number.
  line.set_n_tip_points(static_cast<uint32_t>(std::max(params_.TipPointsForRadius(r), 0)));
  line.set_radius(r, r_y);
  // The same point goes in twice with its original time, so the dot is a line of two coincident
  // points.
  line.Extrude(first.v, first.time, false, true);
  line.Extrude(first.v, first.time, true, true);
  line.BuildEndCap();
  return true;
}

void LineModifier::ApplyAnimation(vertex* v, const vertex& centre, const std::vector<vertex>& side,
                                  float radius, double seconds_since_start) {
  if (animation_ != nullptr) animation_->Apply(v, centre, side, radius, seconds_since_start);
}

HighlighterModifier::HighlighterModifier(const ModifierParams& params, glm::vec4 color)
    : LineModifier(params, color) {
  // Overrides the alpha of the given colour, and must happen before the start colour is derived
  // from it.
  color_.a = 0.2f;
  glm::vec4 hsv = RGBtoHSV(ToPremultiplied(color_));
  hsv.y *= 1.3f;
  glm::vec4 start = HSVtoRGB(hsv);
  // LinearPathAnimation premultiplies what it is given, so the alpha is divided out first: a
  // brightest channel of 0.2 at alpha 0.2 becomes 1 again. Skipping this would apply alpha twice.
  start = glm::vec4(glm::vec3(start) / start.a, start.a);
  animation_ = std::make_unique<LinearPathAnimation>(color_, start, 0.35, 1.05f, 0.3);
}

AirbrushModifier::AirbrushModifier(const ModifierParams& params, glm::vec4 color)
    : LineModifier(params, color) {}

void AirbrushModifier::Reset() {
  LineModifier::Reset();
  spine_.clear();
  // Until the first input replaces it with 10, this speed is above the 65 at which ModifyVertex
  // reaches alpha 0.
  speed_ = 70;
}

void AirbrushModifier::ModifyVertex(vertex* v, const vertex& centre, const std::vector<vertex>&,
                                    float, float) {
  // Centres closer than one pixel to the newest are skipped, so vertices sharing a centre don't
  // push older points out. The spine therefore has at least one point when the distance is
  // measured below.
  if (spine_.empty() || glm::distance(centre.position, spine_.back()) >= 1.0f) {
    spine_.push_back(centre.position);
    if (spine_.size() > 5) spine_.erase(spine_.begin());
  }
  const float t = 0.1f * camera_.ConvertDistance(radius_, CoordType::ScreenDistance,
                                                 CoordType::CentimeterDistance);
  const float moved = std::fabs(distance_ - jitter_distance_);
  // Jitter comes in batches. With t = 0.1 cm and the last jitter at 2.0 cm, vertices at 2.05 stay
  // put; the first at 2.15 is jittered and moves the mark there, so others at 2.15 see 0 and are
  // jittered too.
  if (moved == 0 || moved > t) {
    const float f = static_cast<float>(RandomUniform(0.95, 1.05));
    v->position = centre.position + (v->position - centre.position) * f;
    jitter_distance_ = distance_;
  }
  // A smoothstep over speed: at 32.5 cm/s s is 0.5 and the curve gives 0.5, so a colour alpha of
  // 0.8 yields 0.64 x 0.5 = 0.32.
  const float s = Clamp01((65 - speed_) / 65);
  const float a = color_.a;
  float alpha = a * a * s * s * (3 - 2 * s);
  // Measured after the jitter, so the alpha fits the position that is stored.
  const float d = DistanceToPolyline(v->position, spine_);
  const float falloff = radius_ == 0 ? 0 : d / radius_;
  // Beyond the radius the product turns negative and is clamped to transparent; a radius of 0
  // skips the falloff.
  alpha = Clamp01((1 - falloff) * alpha);
  v->color = ToPremultiplied(glm::vec4(glm::vec3(color_), alpha));
}

GradientModifier::GradientModifier(const ModifierParams& params, glm::vec4 color,
                                   std::shared_ptr<const PageBounds> page)
    : LineModifier(params, color), page_(std::move(page)) {
  const glm::vec4 hsv = RGBtoHSV(color_);
  // A greyish or dark colour has no clear hue to vary, so it gets the whole hue circle at full
  // saturation, value and alpha. Others sweep a quarter turn centred on their own hue and keep
  // their alpha.
  if (hsv.y < 0.3f || hsv.z < 0.3f) {
    from_ = glm::vec4(0, 1, 1, 1);
    to_ = glm::vec4(1, 1, 1, 1);
  } else {
    from_ = glm::vec4(hsv.x - 0.125f, hsv.y, hsv.z, hsv.w);
    to_ = glm::vec4(hsv.x + 0.125f, hsv.y, hsv.z, hsv.w);
  }
}

void GradientModifier::ModifyVertex(vertex* v, const vertex&, const std::vector<vertex>&, float,
                                    float) {
  const glm::vec2 p =
      camera_.ConvertPosition(v->position, CoordType::ScreenPosition, CoordType::WorldPosition);
  float t = 0;
  if (page_ != nullptr) {
    // The rectangle is read for each vertex, so a changed page or crop affects vertices coloured
    // afterwards.
    const rect& r = page_->EffectivePageRect();
    // A page without height has no sweep; dividing would make NaN colours.
    if (r.Height() != 0) t = Clamp01((p.y - r.Bottom()) / r.Height());
  }
  glm::vec4 hsv = from_ + (to_ - from_) * t;
  // fmod keeps the sign of its first argument, and from_ can have a hue down to -0.125. Adding a
  // turn first maps -0.075 to 0.925 and leaves 0.175 as it is.
  hsv.x = std::fmod(hsv.x + 1.0f, 1.0f);
  v->color = ToPremultiplied(HSVtoRGB(hsv));
}

float BallpointAlpha(float pressure) {
  // Built on the first call and never deleted, so no destructor runs at exit. A pressure of 0.3
  // lies three quarters between the first two points: 0.2 + 0.5 x 0.75 = 0.575.
  static const PiecewiseLinearFunction* const kCurve = new PiecewiseLinearFunction(
      {{0, 0.2f}, {0.4f, 0.7f}, {0.6f, 0.9f}, {0.9f, 0.9f}, {1.0f, 1.0f}});
  return kCurve->Evaluate(pressure);
}

void BallpointModifier::ModifyVertex(vertex* v, const vertex&, const std::vector<vertex>&, float,
                                     float pressure) {
  // Stored in the modifier, so later vertices without pressure reuse it; Reset does not restore
  // the original alpha.
  if (pressure >= 0) color_.a = BallpointAlpha(pressure);
  v->color = ToPremultiplied(color_);
}

std::unique_ptr<LineModifier> LineModifierFactory::Create(const BrushParams& brush,
                                                          glm::vec4 color) const {
  std::unique_ptr<LineModifier> modifier;
  // The constructors copy these, so each case has to change them before it creates its modifier.
  ModifierParams params;
  switch (brush.modifier_type) {
    case 2:
      modifier = std::make_unique<HighlighterModifier>(params, color);
      break;
    case 4:
      params.points_per_segment = 5;
      params.max_tip_points = 70;
      params.refine = true;
      params.smooth_second_indices = true;
      modifier = std::make_unique<AirbrushModifier>(params, color);
      break;
    case 5:
      modifier = std::make_unique<EraserModifier>(params, color);
      break;
    case 6:
      params.points_per_segment = 10;
      params.refine = true;
      modifier = std::make_unique<GradientModifier>(params, color, page_);
      break;
    case 7:
      modifier = std::make_unique<BallpointModifier>(params, color);
      break;
    default:
      modifier = std::make_unique<LineModifier>(params, color);
  }
  // Runs after construction so that it replaces the animation a highlighter built for itself.
  if (brush.animated) {
    modifier->set_animation(std::make_unique<LinearPathAnimation>(
        color, brush.animation_color, brush.color_seconds, brush.dilation,
        brush.dilation_seconds));
  }
  modifier->set_brush(brush);
  return modifier;
}

}  // namespace quillora
