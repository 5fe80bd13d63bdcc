/*
 * Simulates a pen tip that is pulled towards each target and works out its two radii from speed,
 * pressure, tilt or direction, as the size mode says. Start resets the motion and clears the
 * recorded samples, TipFor records samples, and Update advances the tip and looks up the
 * attributes at its position, so they are needed in that order.
 */
#include "engine/brushes/tip_dynamics.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/util/dbg/log.h"

namespace quillora {

void TipDynamics::Init(const ModelParams& params) {
  *this = TipDynamics();
  block_ = TipDynamicsBlock();
  world_size_ = 0.3f;
  model_enabled_ = params.model_enabled;
  drag_ = params.drag;
  mass_ = params.mass;
  // Comes last because the starting radii are derived from the size and block set above.
  Start(input::InputData());
}

SizeRange TipDynamics::TipRange() const {
  // The two radii always average the scaled size: 0.3 with scale 1 and aspect 2 gives 0.2 and 0.4.
  const float b = world_size_ * block_.size_scale * 2 * block_.tip_aspect / (block_.tip_aspect + 1);
  return {b / block_.tip_aspect, b};
}

void TipDynamics::Start(const input::InputData& first) {
  last_time_ = first.time;
  position_ = first.worldPos;
  velocity_ = glm::vec2(0);
  speed_ = 0;
  const SizeRange range = TipRange();
  SizePair size;
  switch (block_.size_mode) {
    case 3:
      size = PressureSize(range, first.pressure);
      break;
    case 4:
      size = AngleSize(range, first.tilt);
      break;
    default:
      // Speed and direction modes also begin here, with the narrower radius, as there is no motion
      // yet.
      size = ConstantSize(range.x);
  }
  radius_ = size.x;
  radius_y_ = size.y;
  attribute_path_.Clear();
}

void TipDynamics::TipFor(const input::InputData& sample) { attribute_path_.Add(sample); }

ModelledTip TipDynamics::Update(glm::vec2 target, const Camera& camera, double time) {
  // Velocity carries over between calls and is not scaled by time. From rest at 0 with target 8,
  // mass 2 and drag 0.5, the position goes to 4, then 8, then overshoots to 10. The mass must not
  // be 0.
  velocity_ += (target - position_) / mass_;
  position_ += velocity_;
  velocity_ *= 1 - drag_;

  // This is how far the tip still lags behind the target, not the distance between two inputs.
  const float d = glm::length(target - position_);
  const float step = camera.ConvertDistance(d, CoordType::WorldDistance, CoordType::ScreenDistance);

  double dt = time - last_time_;
  // A repeated or earlier time keeps the previous speed.
  if (dt > 0) {
    speed_ = camera.ConvertDistance(static_cast<float>(d / dt), CoordType::WorldDistance,
                                    CoordType::CentimeterDistance);
  }
  if (dt < 0) dt = 0;
  if (dt != 0) {
    const glm::vec2 world_v = (target - position_) / static_cast<float>(dt);
    const glm::vec2 v(
        camera.ConvertDistance(world_v.x, CoordType::WorldDistance, CoordType::CentimeterDistance),
        camera.ConvertDistance(world_v.y, CoordType::WorldDistance, CoordType::CentimeterDistance));
    const float v_length = glm::length(v), velocity_length = glm::length(velocity_);
    // Keeps near-zero lengths out of the division for the cosine.
    if (velocity_length > 0.001f && v_length > 0.001f) {
      const float c = glm::dot(v, velocity_) / (v_length * velocity_length);
      // Speed counts less when the motion and the remaining lag diverge: a cosine of 1 keeps it
      // all, 0.825 gives f = 0.5 and keeps an eighth, 0.65 gives 0.
      const float f = (c - 0.65f) / 0.35f;
      speed_ *= f * f * f;
    }
  }
  last_time_ = time;

  // With the model off the simulation has still run, since the size modes use its speed and
  // velocity.
  const glm::vec2 p = model_enabled_ ? position_ : target;
  const InputAttributes attributes = attribute_path_.Lookup(p);
  const SizeRange range = TipRange();
  // Modes without a case below keep the radii that Start or the last Update left.
  SizePair size(radius_, radius_y_);
  switch (block_.size_mode) {
    case 2:
      size = SpeedSize(range, camera, radius_, block_.speed_scale, block_.speed_offset, speed_, step);
      break;
    case 3:
      size = PressureSize(range, attributes.x);
      break;
    case 4:
      size = AngleSize(range, attributes.y);
      break;
    case 5:
      size = DirectionSize(range, std::atan2(velocity_.y, velocity_.x), attributes.z);
      break;
    default:
      break;
  }
  radius_ = size.x;
  radius_y_ = size.y;
  QN_LOG(kLogCategoryInput, "radius: %f, pressure: %f", radius_, attributes.x);
  return {p, radius_, radius_y_, attributes.x, attributes.y, attributes.z};
}

void TipDynamics::Scale(float factor) {
  speed_ *= factor;
  velocity_ *= factor;
}

}  // namespace quillora
