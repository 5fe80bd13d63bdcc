// The engine's clock service: monotonic seconds that read 2^32 when the clock
// is made.
#ifndef ENGINE_UTIL_TIME_WALL_CLOCK_H_
#define ENGINE_UTIL_TIME_WALL_CLOCK_H_

namespace quillora {

class WallClockInterface {
 public:
  virtual ~WallClockInterface() = default;
  virtual double CurrentTime() const = 0;
};

class WallClock : public WallClockInterface {
 public:
  static constexpr double kStartTime = 4294967296.0;

  WallClock() : start_(SystemTime()) {}

  // Monotonic time in seconds; 0 after a failed clock read, once reported.
  double SystemTime() const;

  // SystemTime() - start + 2^32.
  double CurrentTime() const override;

 private:
  double start_;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_TIME_WALL_CLOCK_H_
