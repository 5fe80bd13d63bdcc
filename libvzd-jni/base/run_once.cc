/*
 * Runs a function once per word and supplies the polling wait behind it. RunOnceImpl claims a free
 * word by compare-and-swap; a caller that loses goes to SpinWait, which moves the word along a
 * transition table and calls SpinDelay while no entry matches. Losers return when they read the
 * done state, whose release store makes the function's effects visible to them.
 */
#include "base/run_once.h"

#include <errno.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "base/spin_wait.h"

namespace base {
namespace internal {

namespace {

// A failed sysconf returns -1 and counts as no processors, which gives 0: with one processor the
// holder cannot make progress while a waiter spins.
int OnlineProcessorSpinCount() {
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  if (cpus < 0) cpus = 0;
  return cpus > 1 ? 1000 : 0;
}

// Advanced without ordering: any interleaving is an acceptable random source.
std::atomic<uint64_t> delay_rand{0};

}  // namespace

int SpinCount = OnlineProcessorSpinCount();

// The left shift keeps the low 48 bits of the state, and the right shift keeps the top 20 to 24 of
// those. Loops below 8 shift by 44 and stay under 2^20 ns, about 1 ms; loop 8 doubles that; from
// loop 32 on the bound stays at 2^24 ns, about 17 ms.
int64_t SpinDelayNanos(uint64_t generator_state, int loop) {
  const int shift = 44 - std::min(loop, 32) / 8;
  return static_cast<int64_t>((generator_state << 16) >> shift);
}

void SpinDelay(std::atomic<uint32_t>* /*word*/, uint32_t /*value*/, int loop,
               int /*scheduling_mode*/) {
  if (loop == 0) return;
  // nanosleep sets errno when a signal interrupts it.
  const int saved_errno = errno;
  if (loop == 1) {
    sched_yield();
  } else {
    uint64_t state = delay_rand.load(std::memory_order_relaxed) * 0x5DEECE66DULL + 11;
    delay_rand.store(state, std::memory_order_relaxed);
    struct timespec ts;
    ts.tv_sec = 0;
    // Below 2^24, hence within the range under one second that nanosleep accepts.
    ts.tv_nsec = SpinDelayNanos(state, loop);
    nanosleep(&ts, nullptr);
  }
  errno = saved_errno;
}

uint32_t SpinWait(std::atomic<uint32_t>* word, int n, const SpinWaitTransition* transitions,
                  int scheduling_mode) {
  for (int loop = 0;; ++loop) {
    uint32_t value = word->load(std::memory_order_acquire);
    int i = 0;
    while (i < n && transitions[i].from != value) ++i;
    if (i == n) {
      SpinDelay(word, value, loop, scheduling_mode);
      continue;
    }
    if (transitions[i].to != value) {
      // Another thread changed the word in between; read it again and match afresh.
      if (!word->compare_exchange_strong(value, transitions[i].to, std::memory_order_acquire)) {
        continue;
      }
    }
    // This is the value before the move, so a caller can tell which transition it made.
    if (transitions[i].done) return value;
  }
}

}  // namespace internal

void RunOnceImpl(OnceWord* word, void (*fn)(), void (*fn_with_arg)(void*), void* arg,
                 int scheduling_mode) {
  uint32_t expected = kOnceFree;
  bool won;
  // The weak exchange may fail although the word is free; expected then still reads free and the
  // claim is retried.
  do {
    won = word->compare_exchange_weak(expected, kOnceRunning, std::memory_order_acquire);
  } while (!won && expected == kOnceFree);
  if (!won) {
    // A waiter marks a running word once. The waiters state matches no entry, so it then polls
    // until done.
    static const internal::SpinWaitTransition kTransitions[] = {
        {kOnceFree, kOnceRunning, true},
        {kOnceRunning, kOnceWaiters, false},
        {kOnceDone, kOnceDone, true},
    };
    // kOnceFree means that this caller made the move to running and must run the function itself.
    if (internal::SpinWait(word, 3, kTransitions, scheduling_mode) != kOnceFree) return;
  }
  if (fn != nullptr) {
    fn();
  } else {
    fn_with_arg(arg);
  }
  // Waiters poll, so a word that had waiters needs no wake-up here.
  word->exchange(kOnceDone, std::memory_order_release);
}

}  // namespace base
