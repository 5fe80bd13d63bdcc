// Range checks for values read from outside data. Each returns whether the
// value lies in its range and logs one WARNING line naming value and bounds
// when it does not. NaN lies in no range.
//
// The overloads differ in their argument types: pass the types below exactly
// (for example InLeftOpenRange(uint64_t{n}, 0u, 10u)), since mixed integer
// arguments would be ambiguous between the first two.
#ifndef ENGINE_UTIL_SECURITY_RANGE_CHECKS_H_
#define ENGINE_UTIL_SECURITY_RANGE_CHECKS_H_

#include <cstdint>

namespace quillora {

// lo < value <= hi; "%lu not in (%u, %u]".
bool InLeftOpenRange(uint64_t value, uint32_t lo, uint32_t hi);
// lo < value <= hi; "%.2f not in (%d, %d]".
bool InLeftOpenRange(float value, int lo, int hi);

namespace range_checks_internal {
// The WARNING lines of two refusals, apart from their checks, which stay
// inline: decoding checks every vertex coordinate and colour with them.
bool RefuseHalfOpen(float value, int lo, float hi);
bool RefuseClosed(float value, int lo, int hi);
}  // namespace range_checks_internal

// lo <= value < hi; "%.2f not in [%d, %.2f)".
inline bool InHalfOpenRange(float value, int lo, float hi) {
  return (static_cast<float>(lo) <= value && value < hi) ||
         range_checks_internal::RefuseHalfOpen(value, lo, hi);
}
// lo <= value < hi; "%d not in [%d, %d)".
bool InHalfOpenRange(int value, int lo, int hi);
// lo <= value <= hi; "%.2f not in [%d, %d]".
inline bool InClosedRange(float value, int lo, int hi) {
  return (static_cast<float>(lo) <= value && value <= static_cast<float>(hi)) ||
         range_checks_internal::RefuseClosed(value, lo, hi);
}
// lo <= value <= hi; "%.2f not in [%d, %.2f]".
bool InClosedRange(float value, int lo, float hi);
// lo <= value <= hi; "%.2f not in [%.2f, %.2f]".
bool InClosedRange(float value, float lo, float hi);
// lo <= value <= hi; "%d not in [%d, %d]".
bool InClosedRange(int value, int lo, int hi);
// lo < value < hi; "%d not in (%d, %d)".
bool InOpenRange(int value, int lo, int hi);

}  // namespace quillora

#endif  // ENGINE_UTIL_SECURITY_RANGE_CHECKS_H_
