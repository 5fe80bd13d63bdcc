#include "geo/render/kavri/base/allocatable.h"

#include <algorithm>
#include <atomic>

#include "geo/render/kavri/base/staticdeleter.h"
#include "geo/render/kavri/base/threadlocalobject.h"

namespace kavri {
namespace base {
namespace {

std::atomic<ThreadLocalObject<Allocatable::Helper>*> g_helpers{nullptr};

}  // namespace

Allocatable::Helper* Allocatable::GetHelper() {
  ThreadLocalObject<Helper>* helpers =
      GetProcessLifetimeObject(&g_helpers, "ThreadLocalObject<Helper>*",
                               [] { return new ThreadLocalObject<Helper>; });
  return helpers != nullptr ? helpers->Get() : nullptr;
}

void* Allocatable::New(size_t size, const ReferentPtr<Allocator>& allocator) {
  Helper* helper = GetHelper();
  // Without the per-thread records the memory could not find its way back to
  // its allocator, so nothing is handed out.
  if (helper == nullptr) return nullptr;
  Allocator* source = allocator.Get();
  if (source == nullptr) {
    AllocationManager* manager = AllocationManager::GetInstance();
    if (manager == nullptr) return nullptr;
    source = manager->GetDefaultAllocator().Get();
  }
  void* memory = source->Allocate(size);
  if (memory == nullptr) return nullptr;
  helper->allocations.push_back({memory, static_cast<char*>(memory) + size, source});
  return memory;
}

void Allocatable::Delete(void* memory) {
  if (memory == nullptr) return;
  Helper* helper = GetHelper();
  if (helper == nullptr) return;
  auto& pending = helper->deallocations;
  auto it = std::find_if(pending.begin(), pending.end(),
                         [memory](const Helper::PendingDeallocation& d) { return d.start == memory; });
  if (it == pending.end()) return;  // not made by New(): nothing to give back
  ReferentPtr<Allocator> allocator = std::move(it->allocator);
  pending.erase(it);
  if (allocator) allocator->Deallocate(memory);
}

void Allocatable::operator delete(void* memory, const ReferentPtr<Allocator>&) {
  if (memory == nullptr) return;
  Helper* helper = GetHelper();
  if (helper == nullptr) return;
  // The Allocatable part may not have been built: then the allocation record
  // is still pending and names the allocator.
  auto& allocations = helper->allocations;
  auto it = std::find_if(allocations.begin(), allocations.end(),
                         [memory](const Helper::PendingAllocation& a) { return a.start == memory; });
  if (it != allocations.end()) {
    Allocator* allocator = it->allocator;
    allocations.erase(it);
    allocator->Deallocate(memory);
    return;
  }
  Delete(memory);
}

Allocatable::Allocatable() {
  Helper* helper = GetHelper();
  if (helper == nullptr) return;
  auto& pending = helper->allocations;
  const char* self = reinterpret_cast<const char*>(this);
  auto it = std::find_if(pending.begin(), pending.end(), [self](const Helper::PendingAllocation& a) {
    return static_cast<const char*>(a.start) <= self && self < static_cast<const char*>(a.end);
  });
  if (it == pending.end()) return;  // on the stack, inside another object or static
  allocator_ = it->allocator;
  memory_ = it->start;
  pending.erase(it);
}

Allocatable::~Allocatable() {
  if (memory_ != nullptr) {
    Helper* helper = GetHelper();
    if (helper != nullptr) helper->deallocations.push_back({memory_, allocator_});
  }
  allocator_.Reset();
}

}  // namespace base
}  // namespace kavri
