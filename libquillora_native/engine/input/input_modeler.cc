/*
 * Turns raw samples into a queue of modelled points. AddInput queues each sample and passes the
 * due ones to Process, which walks from the previously processed sample to the new one and updates
 * the tip at every step; the points wait until popped. Prediction runs the same Process on a copy
 * of the tip. A stroke should open with a TDown, since that is what starts the tip.
 */
#include "engine/input/input_modeler.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/util/dbg/log.h"

namespace quillora {
namespace input {
namespace {

float Clamp01(float t) { return std::min(std::max(t, 0.0f), 1.0f); }

}  // namespace

std::string InputModelParams::ToString() const {
  return StringPrintf(
      "nInterpolationPts=%d, maxSampleHz=%.2f, speedMod: %.2f, maxPointsAfterUp: %d",
      nInterpolationPts, maxSampleHz, speedMod, maxPointsAfterUp);
}

PhysicsInputModeler::PhysicsInputModeler() { Reset(Camera(), InputModelParams()); }

void PhysicsInputModeler::Reset(const Camera& camera, const InputModelParams& params) {
  camera_.CopyFrom(camera);
  params_ = params;
  modeled_.clear();
  raw_.clear();
  tip_.Init({params.modelEnabled, params.drag, params.mass});
  last_input_.time = 0;
}

void PhysicsInputModeler::SetTipParams(const TipDynamicsBlock& block, float world_size) {
  tip_.set_block(block);
  tip_.set_world_size(world_size);
}

// Call only when HasModeledInput is true; the queue must not be empty.
ModeledInput PhysicsInputModeler::PopModeledInput() {
  const ModeledInput front = modeled_.front();
  modeled_.pop_front();
  return front;
}

std::string PhysicsInputModeler::ToString() const {
  return StringPrintf("input model params:(%s)", params_.ToString().c_str());
}

template <class Out>
size_t PhysicsInputModeler::Process(const InputData& s, const InputData& last, TipDynamics& tip,
                                    Out& out) const {
  if (s.Get(TDown)) tip.Start(s);
  tip.TipFor(s);
  // A zero or negative count would never advance the interpolation.
  const float step = 1.0f / static_cast<float>(std::max(params_.nInterpolationPts, 1));
  const bool up = s.Get(TUp);
  glm::vec2 direction(0);
  float t = 0;
  int32_t k = 0;
  size_t made = 0;
  while (true) {
    // A down, or a disabled model, goes straight to the sample itself. Otherwise t starts at 0,
    // and with 3 points a move is aimed at 0, 1/3 and 2/3 of the way; its end is where the next
    // sample starts.
    if (!params_.modelEnabled || s.Get(TDown)) t = 1;
    const float u = Clamp01(t);
    const glm::vec2 p = last.worldPos + (s.worldPos - last.worldPos) * u;
    const glm::vec2 p_screen =
        camera_.ConvertPosition(p, CoordType::WorldPosition, CoordType::ScreenPosition);
    const double time = last.time + (s.time - last.time) * u;
    const ModelledTip q = tip.Update(p, camera_, time);
    const glm::vec2 q_screen =
        camera_.ConvertPosition(q.position, CoordType::WorldPosition, CoordType::ScreenPosition);
    out.push_back({q.position, time, q.radius, q.radius_y, q.pressure, q.tilt, q.orientation});
    ++made;
    t = Clamp01(t + step);
    if (!up) {
      if (t < 1) continue;
      break;
    }
    // After an up the loop goes on past t = 1, where the target rests on the up position while the
    // slowed tip catches up.
    tip.Scale(params_.speedMod);
    if (k == 0) direction = s.screenPos - s.lastScreenPos;
    ++k;
    // Checked after a point is made, so a bound of 20 allows 21 points.
    if (k > params_.maxPointsAfterUp) break;
    if (glm::distance(q_screen, s.screenPos) < 1.0f || !params_.modelEnabled) break;
    if (glm::dot(q_screen - p_screen, direction) > 0) break;
  }
  return made;
}

void PhysicsInputModeler::AddInput(const InputData& data) {
  raw_.push_back(data);
  QN_LOG(kLogCategoryInput, "model got input t=%s", StringPrintf("%.2g", data.time).c_str());
  const double interval = 1.0 / params_.maxSampleHz;
  while (!raw_.empty()) {
    const InputData s = raw_.front();
    // Downs and ups are never held back by the rate limit, so strokes keep their ends.
    if (s.time - last_input_.time >= interval || s.Get(TDown) || s.Get(TUp) ||
        !params_.modelEnabled) {
      const size_t made = Process(s, last_input_, tip_, modeled_);
      QN_LOG(kLogCategoryInput, "add input generated %lu inputs", static_cast<unsigned long>(made));
      // An early sample waits while it is the newest. Once another follows it is dropped: at 80 Hz
      // the interval is 12.5 ms, so a sample 5 ms after the last gives way to one at 20 ms.
      last_input_ = s;
      raw_.pop_front();
    } else if (raw_.size() == 1) {
      QN_LOG(kLogCategoryInput, "skipping geninput, sampling params not met 2");
      break;
    } else {
      QN_LOG(kLogCategoryInput, "skipping geninput, sampling params not met. t=%s",
             StringPrintf("%.2g", s.time).c_str());
      raw_.pop_front();
    }
  }
}

std::vector<ModeledInput> PhysicsInputModeler::PredictModeledInputs(int n) const {
  const InputData& base = raw_.empty() ? last_input_ : raw_.front();
  const double interval = 1.0 / params_.maxSampleHz;
  TipDynamics tip = tip_;
  if (last_input_.type == kTouchInputType) {
    tip.set_drag(static_cast<float>(static_cast<double>(tip.drag()) * 0.7));
  } else {
    tip.set_drag(tip.drag() * 0.5f);
    tip.Scale(params_.speedMod);
    tip.Scale(params_.speedMod);
  }
  std::vector<ModeledInput> result;
  InputData previous = last_input_;
  for (int i = 1; i <= n; ++i) {
    // Position and flags stay those of the base sample and time alone advances, so the predicted
    // motion comes from the tip's own momentum and spring.
    InputData predicted = base;
    predicted.time = last_input_.time + interval * i;
    tip.Scale(params_.speedMod);
    Process(predicted, previous, tip, result);
    previous = predicted;
  }
  return result;
}

}  // namespace input
}  // namespace quillora
