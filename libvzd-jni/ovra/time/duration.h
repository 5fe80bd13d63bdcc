// ovra::Duration: seconds and quarter-nanosecond ticks, with positive and
// negative infinity; all arithmetic saturates to the infinities instead of
// overflowing. ovra::Time is a Duration since 1970-01-01 00:00:00 UTC.
#ifndef VZD_OVRA_TIME_DURATION_H_
#define VZD_OVRA_TIME_DURATION_H_

#include <stdint.h>

#include <limits>

namespace ovra {

class Duration {
 public:
  static constexpr uint32_t kTicksPerSecond = 4000000000u;
  static constexpr uint32_t kInfiniteTicks = 0xFFFFFFFFu;

  constexpr Duration() : seconds_(0), ticks_(0) {}
  // `ticks` must lie in 0 to 3,999,999,999, or be kInfiniteTicks with the
  // extreme seconds.
  static constexpr Duration FromParts(int64_t seconds, uint32_t ticks) { return Duration(seconds, ticks); }
  static constexpr Duration Infinite() {
    return Duration(std::numeric_limits<int64_t>::max(), kInfiniteTicks);
  }
  static constexpr Duration NegativeInfinite() {
    return Duration(std::numeric_limits<int64_t>::min(), kInfiniteTicks);
  }

  constexpr int64_t seconds() const { return seconds_; }
  constexpr uint32_t ticks() const { return ticks_; }
  constexpr bool is_infinite() const { return ticks_ == kInfiniteTicks; }
  constexpr bool is_negative() const { return seconds_ < 0; }

  Duration& operator-=(Duration d);
  Duration& operator+=(Duration d);
  Duration& operator*=(double r);
  Duration operator-() const;

  friend constexpr bool operator==(Duration a, Duration b) {
    return a.seconds_ == b.seconds_ && a.ticks_ == b.ticks_;
  }
  friend constexpr bool operator!=(Duration a, Duration b) { return !(a == b); }
  friend bool operator<(Duration a, Duration b);
  friend bool operator>(Duration a, Duration b) { return b < a; }
  friend bool operator<=(Duration a, Duration b) { return !(b < a); }
  friend bool operator>=(Duration a, Duration b) { return !(a < b); }

 private:
  constexpr Duration(int64_t seconds, uint32_t ticks) : seconds_(seconds), ticks_(ticks) {}

  int64_t seconds_;
  uint32_t ticks_;
};

inline Duration operator-(Duration a, Duration b) { return a -= b; }
inline Duration operator+(Duration a, Duration b) { return a += b; }
inline Duration operator*(Duration a, double r) { return a *= r; }

Duration DurationFromNanos(int64_t count);
Duration DurationFromMicros(int64_t count);
Duration DurationFromMillis(int64_t count);
Duration DurationFromSeconds(int64_t count);
Duration DurationFromMinutes(int64_t count);
Duration DurationFromHours(int64_t count);

// Unit codes of DurationFromCount.
enum DurationUnit {
  kNanoseconds = 0,
  kMicroseconds = 1,
  kMilliseconds = 2,
  kSeconds = 3,
  kMinutes = 4,
  kHours = 5,
  kInfiniteUnit = 6,  // the infinity of the count's sign
};
// Sets *result from a count of a unit; an unknown unit leaves it untouched.
void DurationFromCount(int64_t count, int unit, Duration* result);

// numerator / denominator truncated toward zero, with the remainder. With
// `saturate`, a quotient beyond 64 bits becomes the limit of its sign. An
// infinite numerator or zero denominator gives the limit of the result's sign
// and an infinite remainder.
int64_t DivideDurations(bool saturate, Duration numerator, Duration denominator,
                        Duration* remainder);
// The quotient taken toward negative infinity.
int64_t FloorDivideDurations(Duration numerator, Duration denominator);

class Time {
 public:
  constexpr Time() = default;
  static constexpr Time FromSinceEpoch(Duration d) { return Time(d); }
  constexpr Duration since_epoch() const { return since_epoch_; }

  friend constexpr bool operator==(Time a, Time b) { return a.since_epoch_ == b.since_epoch_; }
  friend constexpr bool operator!=(Time a, Time b) { return !(a == b); }
  friend bool operator<(Time a, Time b) { return a.since_epoch_ < b.since_epoch_; }
  friend Duration operator-(Time a, Time b) { return a.since_epoch_ - b.since_epoch_; }
  friend Time operator+(Time t, Duration d) { return Time(t.since_epoch_ + d); }
  friend Time operator-(Time t, Duration d) { return Time(t.since_epoch_ - d); }

 private:
  constexpr explicit Time(Duration d) : since_epoch_(d) {}
  Duration since_epoch_;
};

Time TimeFromUnixMicros(int64_t count);
int64_t TimeToUnixMicros(Time t);

}  // namespace ovra

#endif  // VZD_OVRA_TIME_DURATION_H_
