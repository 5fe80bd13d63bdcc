// The run-once word: the one synchronisation of every lazily created
// process-wide object in the library.
//
//   static base::OnceWord once;        // zero-initialised: free
//   base::RunOnce(&once, &InitTables);  // InitTables runs exactly once
//
// Waiters poll (retry, yield, then randomised sleeps), so no kernel wake-up
// facility is needed. The function must not run the same word again and must
// not throw.
#ifndef VZD_BASE_RUN_ONCE_H_
#define VZD_BASE_RUN_ONCE_H_

#include <stdint.h>

#include <atomic>

namespace base {

using OnceWord = std::atomic<uint32_t>;

// States of a run-once word; it only moves forward.
constexpr uint32_t kOnceFree = 0;
constexpr uint32_t kOnceRunning = 0x65c2937b;
constexpr uint32_t kOnceWaiters = 0x05a308d2;
constexpr uint32_t kOnceDone = 0x3f2d8ab0;

// The run-once routine: runs `fn` (when not null) or else `fn_with_arg(arg)`
// unless another caller has. Returns once the word reads done.
void RunOnceImpl(OnceWord* word, void (*fn)(), void (*fn_with_arg)(void*), void* arg,
                 int scheduling_mode);

inline void RunOnce(OnceWord* word, void (*fn)()) {
  if (word->load(std::memory_order_acquire) != kOnceDone) {
    RunOnceImpl(word, fn, nullptr, nullptr, 1);
  }
}

inline void RunOnceWithArg(OnceWord* word, void (*fn)(void*), void* arg) {
  if (word->load(std::memory_order_acquire) != kOnceDone) {
    RunOnceImpl(word, nullptr, fn, arg, 1);
  }
}

}  // namespace base

using base::RunOnce;
using base::RunOnceImpl;

#endif  // VZD_BASE_RUN_ONCE_H_
