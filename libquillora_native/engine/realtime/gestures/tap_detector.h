// Follows every input stream from touch-down to touch-up and tells whether
// it was a tap, a long press, or moved too far or too fast to be either.
// Tools and selectors own one each and feed it from their OnInput.
#ifndef ENGINE_REALTIME_GESTURES_TAP_DETECTOR_H_
#define ENGINE_REALTIME_GESTURES_TAP_DETECTOR_H_

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "engine/input/input_data.h"

namespace quillora {

enum class TapState : int32_t {
  Idle = 0,       // no touch seen on the stream
  Down = 1,       // touched, not moved, not yet held
  Held = 2,       // touched longer than the hold time without moving
  Cancelled = 3,  // moved too far or too fast, or cancelled (final)
  Tap = 4,        // lifted from Down (final)
  LongPress = 5,  // lifted from Held (final)
};

// Cancelled, Tap and LongPress end the stream's record.
bool IsFinal(TapState state);

struct TapRecord {
  TapState state = TapState::Idle;
  input::InputData down;
  input::InputData up;
  input::InputData last;
};

class TapDetector {
 public:
  static constexpr float kMaxMoveCm = 0.7f;
  static constexpr float kMaxSpeedCmPerS = 10.0f;
  // The single-precision 0.3 widened, as the hold time is compared in double.
  static constexpr double kHoldTimeS = static_cast<double>(0.3f);

  // Called with the record whenever a sample changes a stream's state.
  void SetStateChangeCallback(std::function<void(const TapRecord&)> callback) {
    callback_ = std::move(callback);
  }

  // The stream's record after `sample`. A record that reached a final state
  // is forgotten, so the stream's next down starts afresh.
  TapRecord Update(const input::InputData& sample);
  // Forgets every stream.
  void Reset() { records_.clear(); }

  size_t tracked_count() const { return records_.size(); }

 private:
  std::function<void(const TapRecord&)> callback_;
  std::unordered_map<uint32_t, TapRecord> records_;
};

}  // namespace quillora

#endif  // ENGINE_REALTIME_GESTURES_TAP_DETECTOR_H_
