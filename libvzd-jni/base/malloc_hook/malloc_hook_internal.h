// The process-wide hook lists and the bounds of the hook entries' section,
// for the hook code and its tests.
#ifndef VZD_BASE_MALLOC_HOOK_MALLOC_HOOK_INTERNAL_H_
#define VZD_BASE_MALLOC_HOOK_MALLOC_HOOK_INTERNAL_H_

#include "base/malloc_hook/hook_list.h"
#include "base/malloc_hook/malloc_hook.h"

namespace base {
namespace internal {

extern HookList<MallocHook::NewHook> new_hooks_;
extern HookList<MallocHook::PreMmapHook> premmap_hooks_;
extern HookList<MallocHook::MmapReplacement> mmap_replacement_;
extern HookList<MallocHook::MmapHook> mmap_hooks_;
extern HookList<MallocHook::MunmapHook> munmap_hooks_;
extern HookList<MallocHook::MunmapReplacement> munmap_replacement_;
extern HookList<MallocHook::MremapHook> mremap_hooks_;
extern HookList<MallocHook::PreSbrkHook> presbrk_hooks_;

// The hooks the lists hold at load; the first of them to run removes all
// three.
void InitialNewHook(const void* pointer, size_t size);
void InitialPreMMapHook(const void* start, size_t size, int protection, int flags, int fd,
                        off_t offset);
void InitialPreSbrkHook(ptrdiff_t increment);

// Whether `pc` lies in the section "malloc_hook" of the hook entries, so
// that a stack walker can tell their frames.
bool InHookEntries(const void* pc);

}  // namespace internal
}  // namespace base

#endif  // VZD_BASE_MALLOC_HOOK_MALLOC_HOOK_INTERNAL_H_
