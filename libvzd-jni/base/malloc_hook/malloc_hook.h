// Hooks around the library's own mmap, munmap and mremap.
//
// The library defines these three calls (and mmap64) for its own code: they
// are not exported, so the process's other code keeps the platform's. They
// make the system calls directly and run the hooks of MallocHook around
// them. The lists start with three initial hooks that the first mapping
// removes; the library adds none, so from then on the calls are the bare
// system calls.
#ifndef VZD_BASE_MALLOC_HOOK_MALLOC_HOOK_H_
#define VZD_BASE_MALLOC_HOOK_MALLOC_HOOK_H_

#include <stddef.h>
#include <sys/types.h>

class MallocHook {
 public:
  using NewHook = void (*)(const void* pointer, size_t size);
  using PreMmapHook = void (*)(const void* start, size_t size, int protection, int flags, int fd,
                               off_t offset);
  // Returns true when it replaced the call, with its result in *result.
  using MmapReplacement = bool (*)(const void* start, size_t size, int protection, int flags,
                                   int fd, off_t offset, void** result);
  using MmapHook = void (*)(const void* result, const void* start, size_t size, int protection,
                            int flags, int fd, off_t offset);
  using MunmapHook = void (*)(const void* start, size_t size);
  using MunmapReplacement = bool (*)(const void* start, size_t size, int* result);
  using MremapHook = void (*)(const void* result, const void* old_address, size_t old_size,
                              size_t new_size, int flags, const void* new_address);
  using PreSbrkHook = void (*)(ptrdiff_t increment);

  // Each removes `hook` from its list; false when it is null or not there.
  static bool RemoveNewHook(NewHook hook);
  static bool RemovePreMmapHook(PreMmapHook hook);
  static bool RemovePreSbrkHook(PreSbrkHook hook);
};

#endif  // VZD_BASE_MALLOC_HOOK_MALLOC_HOOK_H_
