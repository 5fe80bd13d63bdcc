// A named timing statistic of the frame. Begin and End measure nothing, so
// the running values stay 0; the timers mark where frame phases are timed.
#ifndef ENGINE_SCENE_FRAME_STATE_DEBUG_TIMER_H_
#define ENGINE_SCENE_FRAME_STATE_DEBUG_TIMER_H_

#include <memory>
#include <string>
#include <utility>

#include "engine/util/time/wall_clock.h"

namespace quillora {

class DebugTimer {
 public:
  DebugTimer(std::shared_ptr<WallClockInterface> clock, std::string name)
      : clock_(std::move(clock)), name_(std::move(name)) {}

  void Begin() {}
  void End() {}

  const std::string& name() const { return name_; }
  double last() const { return last_; }
  double mean() const { return mean_; }
  double max() const { return max_; }
  double smoothing() const { return smoothing_; }
  double begin_time() const { return begin_time_; }

 private:
  std::shared_ptr<WallClockInterface> clock_;
  std::string name_;
  double last_ = 0;
  double mean_ = 0;
  double max_ = 0;
  double smoothing_ = 0.9;
  double begin_time_ = 0;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_FRAME_STATE_DEBUG_TIMER_H_
