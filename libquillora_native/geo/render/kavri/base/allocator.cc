/*
 * Hands out malloc-backed memory through one process-lifetime manager. The constructor puts a
 * single MallocAllocator in every default slot, and Allocator::AllocatorForClass() looks a slot up
 * through GetInstance(), so an allocator that does not override it answers with the manager's
 * choice rather than itself.
 */
#include "geo/render/kavri/base/allocator.h"

#include <atomic>
#include <cstdlib>

#include "geo/render/kavri/base/staticdeleter.h"

namespace kavri {
namespace base {
namespace {

std::atomic<AllocationManager*> g_allocation_manager{nullptr};

}  // namespace

const ReferentPtr<Allocator>& Allocator::AllocatorForClass(int allocation_class) {
  return AllocationManager::GetInstance()->GetDefaultAllocator(allocation_class);
}

void* AllocationManager::MallocAllocator::Allocate(size_t size) { return std::malloc(size); }

void AllocationManager::MallocAllocator::Deallocate(void* pointer) { std::free(pointer); }

AllocationManager* AllocationManager::GetInstance() {
  return GetProcessLifetimeObject(&g_allocation_manager, "AllocationManager*",
                                  [] { return new AllocationManager; });
}

AllocationManager::AllocationManager() {
  malloc_allocator_ = new MallocAllocator;
  default_allocators_[2] = malloc_allocator_;
  default_allocators_[1] = malloc_allocator_;
  default_allocators_[0] = malloc_allocator_;
}

AllocationManager::~AllocationManager() {
  // Four pointers share the one allocator, so it is released no earlier than the last of these
  // resets.
  malloc_allocator_.Reset();
  default_allocators_[2].Reset();
  default_allocators_[1].Reset();
  default_allocators_[0].Reset();
}

const ReferentPtr<Allocator>& AllocationManager::GetDefaultAllocator(int allocation_class) const {
  // Values such as -1 or 3 fall back to allocation_class_, which starts at 1.
  if (allocation_class < 0 || allocation_class >= kNumAllocationClasses) {
    allocation_class = allocation_class_;
  }
  return default_allocators_[allocation_class];
}

}  // namespace base
}  // namespace kavri
