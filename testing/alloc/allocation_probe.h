// Counts the heap allocations a test makes while a probe is alive, through the
// address sanitizer's allocation hooks: the bytes still live, their peak and
// the largest single block. Without the sanitizer the hooks do not exist and
// Available() is false; tests then skip their allocation checks.
//
//   AllocationProbe probe;
//   DecodeHostileInput(...);
//   EXPECT_LT(probe.peak_bytes(), 64u << 20);
//
// One probe at a time; allocations from every thread are counted.
#ifndef ORV_TESTING_ALLOC_ALLOCATION_PROBE_H_
#define ORV_TESTING_ALLOC_ALLOCATION_PROBE_H_

#include <cstddef>
#include <cstdint>

namespace orv_testing {

class AllocationProbe {
 public:
  static bool Available();

  AllocationProbe();
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  // Bytes allocated and not yet freed since the probe started (blocks freed
  // that were allocated before it count against this, so it can go negative).
  int64_t live_bytes() const;
  // The highest value live_bytes() reached.
  int64_t peak_bytes() const;
  size_t largest_block() const;
  uint64_t allocation_count() const;
};

}  // namespace orv_testing

#endif  // ORV_TESTING_ALLOC_ALLOCATION_PROBE_H_
