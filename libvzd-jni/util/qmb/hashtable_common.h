// Sizing rules shared by the open-addressing hash tables.
#ifndef VZD_UTIL_QMB_HASHTABLE_COMMON_H_
#define VZD_UTIL_QMB_HASHTABLE_COMMON_H_

#include <stddef.h>

#include <limits>

#include "base/logging.h"

namespace qmb {

// The fewest buckets (a power of two, at least 4) that hold `elements`
// under `enlarge_factor` and are at least `wanted`.
inline size_t MinBuckets(size_t elements, size_t wanted, float enlarge_factor) {
  constexpr size_t kInitial = 4;
  size_t size = kInitial;
  while (size < wanted || elements >= static_cast<size_t>(size * enlarge_factor)) {
    if (size * 2 < size) {
      LOG(FATAL) << "min_buckets: doubling of " << size << " overflows size_type. "
                 << " initial=" << kInitial << " num_elts=" << elements
                 << " enlarge=" << enlarge_factor;
    }
    size *= 2;
  }
  return size;
}

}  // namespace qmb

#endif  // VZD_UTIL_QMB_HASHTABLE_COMMON_H_
