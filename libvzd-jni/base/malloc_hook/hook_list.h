// The lists behind MallocHook: a count of used slots and seven slots of
// hook pointers, all read and written atomically so that the memory-mapping
// path can invoke them without a lock.
#ifndef VZD_BASE_MALLOC_HOOK_HOOK_LIST_H_
#define VZD_BASE_MALLOC_HOOK_HOOK_LIST_H_

#include <stdint.h>

#include <atomic>

#include "base/spinlock.h"

namespace base {
namespace internal {

constexpr int kHookListMaxValues = 7;

// Serialises the changes of every hook list. A spin lock, never a mutex:
// the hooks run inside the memory-mapping path.
extern AdaptiveSpinLock hook_list_lock;

// An aggregate, so that process-wide lists are constant-initialised and
// usable before any static initialiser has run.
template <typename T>
struct HookList {
  std::atomic<intptr_t> priv_end;
  std::atomic<T> priv_data[kHookListMaxValues];

  bool empty() const { return priv_end.load(std::memory_order_acquire) == 0; }

  // Copies up to `n` non-null hooks below the count, in slot order, to
  // `output`; returns how many.
  int Traverse(T* output, int n) const {
    intptr_t end = priv_end.load(std::memory_order_acquire);
    if (end > kHookListMaxValues) end = kHookListMaxValues;
    int copied = 0;
    for (intptr_t i = 0; i < end && copied < n; ++i) {
      T hook = priv_data[i].load(std::memory_order_acquire);
      if (hook != nullptr) output[copied++] = hook;
    }
    return copied;
  }

  // Clears the first slot below the count that holds `hook`. Freeing the
  // last used slot moves the count down past every trailing free slot.
  bool Remove(T hook) {
    if (hook == nullptr) return false;
    SpinLockHolder holder(&hook_list_lock);
    intptr_t end = priv_end.load(std::memory_order_relaxed);
    intptr_t i = 0;
    while (i < end && priv_data[i].load(std::memory_order_relaxed) != hook) ++i;
    if (i == end) return false;
    priv_data[i].store(nullptr, std::memory_order_release);
    if (i + 1 == end) {
      while (end > 0 && priv_data[end - 1].load(std::memory_order_relaxed) == nullptr) --end;
      priv_end.store(end, std::memory_order_release);
    }
    return true;
  }
};

}  // namespace internal
}  // namespace base

#endif  // VZD_BASE_MALLOC_HOOK_HOOK_LIST_H_
