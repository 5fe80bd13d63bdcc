// Polling waits shared by the run-once word and the spin lock.
#ifndef VZD_BASE_SPIN_WAIT_H_
#define VZD_BASE_SPIN_WAIT_H_

#include <stdint.h>

#include <atomic>

namespace base {
namespace internal {

// One allowed move of a waited-on word: from `from` to `to`; `done` ends the
// wait once the move has been made.
struct SpinWaitTransition {
  uint32_t from;
  uint32_t to;
  bool done;
};

// Moves the word along the first transition matching its value, polling with
// SpinDelay while none matches, until a finishing transition was taken.
// Returns the value that ended the wait.
uint32_t SpinWait(std::atomic<uint32_t>* word, int n, const SpinWaitTransition* transitions,
                  int scheduling_mode);

// Delay number `loop` of a poll: nothing, then one yield, then randomised
// sleeps growing with `loop`. Leaves errno unchanged.
void SpinDelay(std::atomic<uint32_t>* word, uint32_t value, int loop, int scheduling_mode);

// The nanoseconds SpinDelay sleeps for `loop` >= 2 given a generator output;
// exposed for tests.
int64_t SpinDelayNanos(uint64_t generator_state, int loop);

// How often a spinning waiter rereads a held lock: 1000 on a machine with more
// than one online processor, else 0.
extern int SpinCount;

}  // namespace internal
}  // namespace base

#endif  // VZD_BASE_SPIN_WAIT_H_
