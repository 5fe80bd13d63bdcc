// A time budget on a clock, and a pausable stopwatch.
#ifndef ENGINE_UTIL_TIME_TIMER_H_
#define ENGINE_UTIL_TIME_TIMER_H_

#include <memory>
#include <utility>

#include "engine/util/time/wall_clock.h"

namespace quillora {

// Nothing fires when the budget runs out; callers have to poll TimeRemaining.
class Timer {
 public:
  // The budget starts now.
  Timer(std::shared_ptr<WallClockInterface> clock, double budget_s)
      : clock_(std::move(clock)), budget_(budget_s), start_(clock_->CurrentTime()) {}
  // start + budget - now; negative once the budget is spent.
  double TimeRemaining() const { return start_ + budget_ - clock_->CurrentTime(); }
  double budget() const { return budget_; }

 private:
  // Declared before start_, whose initializer reads the clock through this member because the
  // parameter has been moved from.
  std::shared_ptr<WallClockInterface> clock_;
  double budget_;
  double start_;
};

// Sums finished runs and adds the current one: running from 10 to 13 and again from 20, it reads 4
// at 21.
class Stopwatch {
 public:
  Stopwatch(std::shared_ptr<WallClockInterface> clock, bool running)
      : clock_(std::move(clock)), running_(running), start_(clock_->CurrentTime()) {}
  void Resume() {
    // Restarting a running watch would lose the time since start_.
    if (running_) return;
    running_ = true;
    start_ = clock_->CurrentTime();
  }
  void Pause() {
    if (!running_) return;
    running_ = false;
    accumulated_ += clock_->CurrentTime() - start_;
  }
  double Elapsed() const {
    return accumulated_ + (running_ ? clock_->CurrentTime() - start_ : 0.0);
  }
  void Reset() {
    // The old start_ may stay, as Resume sets it before it is read again.
    running_ = false;
    accumulated_ = 0;
  }

 private:
  std::shared_ptr<WallClockInterface> clock_;
  bool running_;
  double accumulated_ = 0;
  double start_;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_TIME_TIMER_H_
