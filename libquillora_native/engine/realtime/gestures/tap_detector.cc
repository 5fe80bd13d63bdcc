/*
 * Runs a small state machine for each input id, from Idle through Down to Tap, or through Held to
 * LongPress, with Cancelled as the way out. Update works on a copy of the id's record, reports a
 * changed state to the callback, then stores the copy or drops it.
 */
#include "engine/realtime/gestures/tap_detector.h"

#include <glm/geometric.hpp>

namespace quillora {

using input::InputData;

bool IsFinal(TapState state) {
  return state == TapState::Cancelled || state == TapState::Tap || state == TapState::LongPress;
}

TapRecord TapDetector::Update(const InputData& sample) {
  const auto it = records_.find(sample.id);
  TapRecord record = it == records_.end() ? TapRecord() : it->second;
  const TapState previous = record.state;

  record.last = sample;
  if (sample.Get(input::TUp)) record.up = sample;
  if (sample.Get(input::TDown)) record.down = sample;
  if (sample.Get(input::Cancel)) record.state = TapState::Cancelled;

  // Measured straight from the down point, not along the path.
  bool moved = glm::distance(sample.cmPos, record.down.cmPos) > kMaxMoveCm;
  const double dt = sample.TimeDelta();
  // Samples without elapsed time skip the speed test, which would divide by zero.
  if (dt > 0) {
    const glm::vec2 speed = sample.CmDelta() / static_cast<float>(dt);
    moved = moved || glm::length(speed) > kMaxSpeedCmPerS;
  }

  switch (record.state) {
    case TapState::Down:
      if (moved) {
        record.state = TapState::Cancelled;
      } else if (sample.Get(input::TUp)) {
        // The up is tested before the time: a lift that is the first sample
        // past the hold time is still a tap.
        record.state = TapState::Tap;
      } else if (sample.time - record.down.time > kHoldTimeS) {
        record.state = TapState::Held;
      }
      break;
    case TapState::Held:
      if (moved) {
        record.state = TapState::Cancelled;
      } else if (sample.Get(input::TUp)) {
        record.state = TapState::LongPress;
      }
      break;
    case TapState::Idle:
      if (sample.Get(input::TDown)) record.state = TapState::Down;
      break;
    default:
      break;
  }

  if (record.state != previous && callback_) callback_(record);
  // After a final state the id starts again at Idle, and later moves of the same contact stay
  // there until a new down.
  if (IsFinal(record.state)) {
    records_.erase(sample.id);
  } else {
    records_[sample.id] = record;
  }
  return record;
}

}  // namespace quillora
