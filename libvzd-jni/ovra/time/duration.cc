/*
 * Does saturating arithmetic on durations held as whole seconds rounded down plus a non-negative
 * tick count, so -0.25 s is -1 second and 3,000,000,000 ticks. The unit constructors split a count
 * into these parts and pass through Normalized when ticks may be negative. Addition and
 * subtraction carry or borrow between the parts, while division tries two 64-bit shortcuts before
 * turning to 128-bit magnitudes. The Unix microsecond conversions are built on these operations.
 */
#include "ovra/time/duration.h"

#include <math.h>

#include "base/int128.h"

namespace ovra {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kTicks = Duration::kTicksPerSecond;

// From seconds and a tick count that may be negative (at most one second's
// worth), borrowing a second for negative ticks.
Duration Normalized(int64_t seconds, int64_t ticks) {
  if (ticks < 0) {
    ticks += kTicks;
    // The smallest seconds value has nothing left to borrow from; decrementing it would overflow.
    if (seconds == kMin) return Duration::NegativeInfinite();
    --seconds;
  }
  return Duration::FromParts(seconds, static_cast<uint32_t>(ticks));
}

Duration FromSubsecondCount(int64_t count, int64_t per_second, int64_t ticks_per_unit) {
  // Division truncates toward zero, so both parts carry the count's sign. For -1,500,000
  // microseconds they are -1 s and -2,000,000,000 ticks, which Normalized turns into -2 s and
  // 2,000,000,000 ticks.
  return Normalized(count / per_second, (count % per_second) * ticks_per_unit);
}

Duration FromScaledSeconds(int64_t count, int64_t factor, int64_t max_count, int64_t min_count) {
  // max_count is the first count whose product overflows, while min_count is the last one that
  // still fits; hence >= here and < below.
  if (count >= max_count) return Duration::Infinite();
  if (count < min_count) return Duration::NegativeInfinite();
  return Duration::FromParts(count * factor, 0);
}

Uint128 AbsTicks(Duration d) {
  // |seconds * 4e9 + ticks| without overflow.
  if (d.seconds() >= 0) {
    return Uint128(static_cast<uint64_t>(d.seconds())) * Uint128(static_cast<uint64_t>(kTicks)) +
           Uint128(d.ticks());
  }
  // Negating as unsigned gives 2^63 for the smallest seconds value, which a signed negation could
  // not hold.
  const uint64_t magnitude = 0u - static_cast<uint64_t>(d.seconds());
  // Ticks count upward from the rounded-down second, so they reduce the magnitude: -2 s and
  // 2,000,000,000 ticks is 8e9 - 2e9 = 6e9 ticks, or 1.5 s.
  return Uint128(magnitude) * Uint128(static_cast<uint64_t>(kTicks)) - Uint128(d.ticks());
}

Duration FromAbsTicks(Uint128 ticks, bool negative) {
  Uint128 seconds, rest;
  Uint128::DivMod(ticks, Uint128(static_cast<uint64_t>(kTicks)), &seconds, &rest);
  // Remainders are below the numerator, so seconds fits.
  Duration d = Duration::FromParts(static_cast<int64_t>(seconds.lo()), static_cast<uint32_t>(rest.lo()));
  return negative ? -d : d;
}

}  // namespace

bool operator<(Duration a, Duration b) {
  if (a == b) return false;
  // Negative infinity shares its seconds with the lowest finite values but has a larger tick
  // field, so comparing fields would sort it after them. Positive infinity is largest in both
  // fields and needs no such case.
  if (a == Duration::NegativeInfinite()) return true;
  if (b == Duration::NegativeInfinite()) return false;
  if (a.seconds_ != b.seconds_) return a.seconds_ < b.seconds_;
  return a.ticks_ < b.ticks_;
}

Duration& Duration::operator-=(Duration d) {
  if (is_infinite()) return *this;
  if (d.is_infinite()) {
    *this = d.is_negative() ? Infinite() : NegativeInfinite();
    return *this;
  }
  int64_t seconds;
  // Subtracting a non-negative value can overflow only downward and a negative one only upward, so
  // the sign of d picks the infinity.
  if (__builtin_sub_overflow(seconds_, d.seconds_, &seconds)) {
    *this = d.seconds_ >= 0 ? NegativeInfinite() : Infinite();
    return *this;
  }
  if (ticks_ >= d.ticks_) {
    ticks_ -= d.ticks_;
  } else {
    // Borrows one second: 1 s minus 1 tick becomes 0 s and 3,999,999,999 ticks. The sum stays
    // below a full second because ticks_ is less than d.ticks_.
    ticks_ += kTicksPerSecond - d.ticks_;
    if (__builtin_sub_overflow(seconds, int64_t{1}, &seconds)) {
      *this = NegativeInfinite();
      return *this;
    }
  }
  seconds_ = seconds;
  return *this;
}

Duration& Duration::operator+=(Duration d) {
  if (is_infinite()) return *this;
  if (d.is_infinite()) {
    *this = d;
    return *this;
  }
  int64_t seconds;
  if (__builtin_add_overflow(seconds_, d.seconds_, &seconds)) {
    *this = d.seconds_ >= 0 ? Infinite() : NegativeInfinite();
    return *this;
  }
  // Compares with the room left in the second because two tick counts can add up to nearly 8e9,
  // more than 32 bits hold.
  if (ticks_ >= kTicksPerSecond - d.ticks_) {
    ticks_ -= kTicksPerSecond - d.ticks_;
    if (__builtin_add_overflow(seconds, int64_t{1}, &seconds)) {
      *this = Infinite();
      return *this;
    }
  } else {
    ticks_ += d.ticks_;
  }
  seconds_ = seconds;
  return *this;
}

Duration Duration::operator-() const { return Duration() - *this; }

Duration& Duration::operator*=(double r) {
  if (is_infinite() || isinf(r)) {
    *this = ((r < 0) == (seconds_ < 0)) ? Infinite() : NegativeInfinite();
    return *this;
  }
  double whole;
  // The fraction of a second lost from the seconds product is carried into the ticks. For 3 s
  // times -0.5, whole is -1 and the fraction -0.5 becomes -2,000,000,000 ticks, normalized to -2 s
  // and 2,000,000,000 ticks.
  const double fraction = modf(static_cast<double>(seconds_) * r, &whole);
  double whole2;
  const double fraction2 = modf(static_cast<double>(ticks_) * r / kTicksPerSecond + fraction, &whole2);
  const double t = round(fraction2 * kTicksPerSecond);  // halves away from zero
  // Rounding can bring t up to a full second; that second is added here, and fmod below removes it
  // from the ticks.
  const double seconds = whole + whole2 + trunc(t / kTicksPerSecond);
  // This is 2^63. Converting a double this large to int64_t is undefined, so the range is tested
  // before the cast.
  if (seconds >= 9223372036854775808.0) {
    *this = Infinite();
    return *this;
  }
  if (seconds <= -9223372036854775808.0) {
    *this = NegativeInfinite();
    return *this;
  }
  *this = Normalized(static_cast<int64_t>(seconds), static_cast<int64_t>(fmod(t, kTicksPerSecond)));
  return *this;
}

Duration DurationFromNanos(int64_t count) { return FromSubsecondCount(count, 1000000000, 4); }
Duration DurationFromMicros(int64_t count) { return FromSubsecondCount(count, 1000000, 4000); }
Duration DurationFromMillis(int64_t count) { return FromSubsecondCount(count, 1000, 4000000); }
Duration DurationFromSeconds(int64_t count) { return Duration::FromParts(count, 0); }
Duration DurationFromMinutes(int64_t count) {
  return FromScaledSeconds(count, 60, 153722867280912931LL, -153722867280912930LL);
}
Duration DurationFromHours(int64_t count) {
  return FromScaledSeconds(count, 3600, 2562047788015216LL, -2562047788015215LL);
}

void DurationFromCount(int64_t count, int unit, Duration* result) {
  switch (unit) {
    case kNanoseconds: *result = DurationFromNanos(count); break;
    case kMicroseconds: *result = DurationFromMicros(count); break;
    case kMilliseconds: *result = DurationFromMillis(count); break;
    case kSeconds: *result = DurationFromSeconds(count); break;
    case kMinutes: *result = DurationFromMinutes(count); break;
    case kHours: *result = DurationFromHours(count); break;
    case kInfiniteUnit:
      *result = count >= 0 ? Duration::Infinite() : Duration::NegativeInfinite();
      break;
    default: break;
  }
}

int64_t DivideDurations(bool saturate, Duration n, Duration d, Duration* rem) {
  const bool n_negative = n.is_negative();
  if (!n.is_infinite() && !n_negative && d.seconds() == 0) {
    // Common units, when the quotient surely fits.
    static const struct {
      uint32_t ticks;
      int64_t per_second;
      int64_t max_seconds;
    } kUnits[] = {{4, 1000000000, 9223372032LL},
                  {400, 10000000, 922337203285LL},
                  {4000, 1000000, 9223372032854LL},
                  {4000000, 1000, 9223372032854775LL}};
    for (const auto& u : kUnits) {
      if (d.ticks() == u.ticks && n.seconds() <= u.max_seconds) {
        *rem = Duration::FromParts(0, n.ticks() % u.ticks);
        return n.seconds() * u.per_second + n.ticks() / u.ticks;
      }
    }
  }
  if (!n.is_infinite() && !d.is_infinite() && d.ticks() == 0 && d.seconds() >= 1) {
    if (!n_negative) {
      *rem = Duration::FromParts(n.seconds() % d.seconds(), n.ticks());
      return n.seconds() / d.seconds();
    }
    // Seconds are rounded down, so a negative value with ticks lies one second nearer zero when
    // truncated. For -1.5 s by 1 s this turns -2 into -1, leaving -1 s and 2,000,000,000 ticks, or
    // -0.5 s.
    const int64_t toward_zero = n.seconds() + (n.ticks() != 0 ? 1 : 0);
    const int64_t q = toward_zero / d.seconds();
    *rem = Duration::FromParts(n.seconds() - q * d.seconds(), n.ticks());
    return q;
  }
  const bool d_negative = d.is_negative();
  if (n.is_infinite() || d == Duration()) {
    *rem = n_negative ? Duration::NegativeInfinite() : Duration::Infinite();
    return n_negative == d_negative ? kMax : kMin;
  }
  if (d.is_infinite()) {
    *rem = n;
    return 0;
  }
  // Divides magnitudes and restores signs afterwards: the remainder follows the numerator, and the
  // quotient is negative when the signs differ. 10 s by -3 s gives -3 and 1 s.
  const Uint128 a = AbsTicks(n);
  const Uint128 b = AbsTicks(d);
  Uint128 q, r;
  Uint128::DivMod(a, b, &q, &r);
  *rem = FromAbsTicks(r, n_negative);
  const bool result_negative = n_negative != d_negative;
  const Uint128 limit(uint64_t{1} << 63);
  // A negative quotient of exactly 2^63 is kMin itself, so clamping it loses nothing. Without
  // saturate, the low 64 bits are kept.
  if (saturate && q >= limit) {
    if (!result_negative) return kMax;
    return kMin;
  }
  const uint64_t magnitude = q.lo();
  return result_negative ? static_cast<int64_t>(0u - magnitude) : static_cast<int64_t>(magnitude);
}

int64_t FloorDivideDurations(Duration n, Duration d) {
  Duration rem;
  const int64_t q = DivideDurations(true, n, d, &rem);
  // A negative remainder means truncation moved the quotient up: -1.5 s by 1 s gives -1 and -0.5
  // s, so the result is -2. The kMin test keeps the decrement from overflowing.
  if (q <= 0 && rem < Duration() && q != kMin) return q - 1;
  return q;
}

Time TimeFromUnixMicros(int64_t count) { return Time::FromSinceEpoch(DurationFromMicros(count)); }

int64_t TimeToUnixMicros(Time t) {
  const Duration d = t.since_epoch();
  // Below 2^43 seconds the product stays under 8.8e18 and fits 64 bits. For non-negative times,
  // dropping the leftover ticks already rounds down.
  if (!d.is_infinite() && d.seconds() >= 0 && d.seconds() <= (int64_t{1} << 43) - 1) {
    return d.seconds() * 1000000 + d.ticks() / 4000;
  }
  return FloorDivideDurations(d, DurationFromMicros(1));
}

}  // namespace ovra
