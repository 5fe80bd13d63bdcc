/*
 * Tallies heap activity in process-wide atomics fed by the sanitizer's malloc and free hooks.
 * Constructing a probe makes sure installation has been tried, zeroes the counters and opens the
 * g_active gate; destroying it closes the gate but leaves the hooks in place. The counters belong
 * to no single probe, so their values stay until the next one is constructed.
 */
#include "alloc/allocation_probe.h"

#include <atomic>

extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t),
    void (*free_hook)(const volatile void*)) __attribute__((weak));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));

namespace orv_testing {
namespace {

std::atomic<bool> g_active{false};
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};
std::atomic<size_t> g_largest{0};
std::atomic<uint64_t> g_count{0};

void OnMalloc(const volatile void*, size_t size) {
  if (!g_active.load(std::memory_order_relaxed)) return;
  g_count.fetch_add(1, std::memory_order_relaxed);
  const int64_t live = g_live.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
  int64_t peak = g_peak.load();
  // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
  // value: with live 100 and peak raised to 120, nothing is written.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  size_t largest = g_largest.load();
  while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
  }
}

void OnFree(const volatile void* p) {
  if (!g_active.load(std::memory_order_relaxed) || p == nullptr) return;
  g_live.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(p)));
}

}  // namespace

bool AllocationProbe::Available() {
  // An undefined weak symbol has a null address, so both are tested before the call; the static
  // limits installation to one attempt.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                __sanitizer_get_allocated_size != nullptr &&
                                __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
  return installed;
}

AllocationProbe::AllocationProbe() {
  Available();
  g_live = 0;
  g_peak = 0;
  g_largest = 0;
  g_count = 0;
  g_active = true;
}

AllocationProbe::~AllocationProbe() { g_active = false; }

int64_t AllocationProbe::live_bytes() const { return g_live.load(); }
int64_t AllocationProbe::peak_bytes() const { return g_peak.load(); }
size_t AllocationProbe::largest_block() const { return g_largest.load(); }
uint64_t AllocationProbe::allocation_count() const { return g_count.load(); }

}  // namespace orv_testing
