#include "base/malloc_hook/malloc_hook.h"

#include <stdarg.h>
#include <sys/cdefs.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "base/logging.h"
#include "base/malloc_hook/malloc_hook_internal.h"
#include "base/run_once.h"

// Bounds of the section the linker makes for the hook entries.
extern "C" char __start_malloc_hook[];
extern "C" char __stop_malloc_hook[];

namespace base {
namespace internal {

AdaptiveSpinLock hook_list_lock;

HookList<MallocHook::NewHook> new_hooks_ = {{1}, {{&InitialNewHook}}};
HookList<MallocHook::PreMmapHook> premmap_hooks_ = {{1}, {{&InitialPreMMapHook}}};
HookList<MallocHook::MmapReplacement> mmap_replacement_ = {};
HookList<MallocHook::MmapHook> mmap_hooks_ = {};
HookList<MallocHook::MunmapHook> munmap_hooks_ = {};
HookList<MallocHook::MunmapReplacement> munmap_replacement_ = {};
HookList<MallocHook::MremapHook> mremap_hooks_ = {};
HookList<MallocHook::PreSbrkHook> presbrk_hooks_ = {{1}, {{&InitialPreSbrkHook}}};

namespace {

OnceWord initial_hooks_once;

// Where the first allocation of the process would set up a heap profiler;
// this library has none.
void FirstAllocationInit() {}

// The checks name the source of the hook machinery as its stack traces do.
constexpr char kSource[] = "base/malloc_hook";

void RemoveInitialHooks() {
  RAW_CHECK_AT(kSource, 101, MallocHook::RemoveNewHook(&InitialNewHook), "");
  RAW_CHECK_AT(kSource, 102, MallocHook::RemovePreMmapHook(&InitialPreMMapHook), "");
  RAW_CHECK_AT(kSource, 103, MallocHook::RemovePreSbrkHook(&InitialPreSbrkHook), "");
  FirstAllocationInit();
}

template <typename T, typename... Args>
void InvokeList(const HookList<T>& list, Args... args) {
  T hooks[kHookListMaxValues];
  int n = list.Traverse(hooks, kHookListMaxValues);
  for (int i = 0; i < n; ++i) hooks[i](args...);
}

// A replacement list runs only its first hook; true when that replaced the
// call.
template <typename T, typename... Args>
bool InvokeReplacement(const HookList<T>& list, Args... args) {
  T hooks[kHookListMaxValues];
  int n = list.Traverse(hooks, kHookListMaxValues);
  return n > 0 && hooks[0](args...);
}

}  // namespace

void InitialNewHook(const void* pointer, size_t size) {
  RunOnce(&initial_hooks_once, &RemoveInitialHooks);
  if (!new_hooks_.empty()) InvokeList(new_hooks_, pointer, size);
}

void InitialPreMMapHook(const void* start, size_t size, int protection, int flags, int fd,
                        off_t offset) {
  RunOnce(&initial_hooks_once, &RemoveInitialHooks);
  if (!premmap_hooks_.empty()) {
    InvokeList(premmap_hooks_, start, size, protection, flags, fd, offset);
  }
}

void InitialPreSbrkHook(ptrdiff_t increment) {
  RunOnce(&initial_hooks_once, &RemoveInitialHooks);
  if (!presbrk_hooks_.empty()) InvokeList(presbrk_hooks_, increment);
}

bool InHookEntries(const void* pc) {
  const char* p = static_cast<const char*>(pc);
  return p >= __start_malloc_hook && p < __stop_malloc_hook;
}

// The bodies of the entries, shared by mmap and mmap64.
static inline __attribute__((always_inline)) void* DoMmap(void* start, size_t size,
                                                          int protection, int flags, int fd,
                                                          off_t offset) {
  if (!premmap_hooks_.empty()) {
    InvokeList(premmap_hooks_, static_cast<const void*>(start), size, protection, flags, fd,
               offset);
  }
  void* result;
  if (mmap_replacement_.empty() ||
      !InvokeReplacement(mmap_replacement_, static_cast<const void*>(start), size, protection,
                         flags, fd, offset, &result)) {
    result = reinterpret_cast<void*>(syscall(SYS_mmap, start, size, protection, flags, fd, offset));
  }
  if (!mmap_hooks_.empty()) {
    InvokeList(mmap_hooks_, static_cast<const void*>(result), static_cast<const void*>(start),
               size, protection, flags, fd, offset);
  }
  return result;
}

}  // namespace internal
}  // namespace base

bool MallocHook::RemoveNewHook(NewHook hook) { return base::internal::new_hooks_.Remove(hook); }

bool MallocHook::RemovePreMmapHook(PreMmapHook hook) {
  return base::internal::premmap_hooks_.Remove(hook);
}

bool MallocHook::RemovePreSbrkHook(PreSbrkHook hook) {
  return base::internal::presbrk_hooks_.Remove(hook);
}

// The library's own entries: hidden, so that only the library's code binds
// to them, and together in one section whose bounds are exported.
#define VZD_HOOK_ENTRY extern "C" __attribute__((visibility("hidden"), section("malloc_hook"), noinline))

VZD_HOOK_ENTRY void* mmap(void* start, size_t size, int protection, int flags, int fd,
                          off_t offset) __THROW {
  return base::internal::DoMmap(start, size, protection, flags, fd, offset);
}

// Identical to mmap; the library itself does not call it.
VZD_HOOK_ENTRY void* mmap64(void* start, size_t size, int protection, int flags, int fd,
                            off64_t offset) __THROW {
  return base::internal::DoMmap(start, size, protection, flags, fd, offset);
}

VZD_HOOK_ENTRY int munmap(void* start, size_t size) __THROW {
  using base::internal::munmap_hooks_;
  using base::internal::munmap_replacement_;
  if (!munmap_hooks_.empty()) {
    base::internal::InvokeList(munmap_hooks_, static_cast<const void*>(start), size);
  }
  int result;
  if (munmap_replacement_.empty() ||
      !base::internal::InvokeReplacement(munmap_replacement_, static_cast<const void*>(start),
                                         size, &result)) {
    result = static_cast<int>(syscall(SYS_munmap, start, size));
  }
  return result;
}

// The new address is read only when MREMAP_FIXED says the caller passed one.
VZD_HOOK_ENTRY void* mremap(void* old_address, size_t old_size, size_t new_size, int flags,
                            ...) __THROW {
  void* new_address = nullptr;
  if ((flags & MREMAP_FIXED) != 0) {
    va_list ap;
    va_start(ap, flags);
    new_address = va_arg(ap, void*);
    va_end(ap);
  }
  void* result = reinterpret_cast<void*>(
      syscall(SYS_mremap, old_address, old_size, new_size, flags, new_address));
  using base::internal::mremap_hooks_;
  if (!mremap_hooks_.empty()) {
    base::internal::InvokeList(mremap_hooks_, static_cast<const void*>(result),
                               static_cast<const void*>(old_address), old_size, new_size, flags,
                               static_cast<const void*>(new_address));
  }
  return result;
}
