// Allocators and the allocation manager that holds the default one per
// allocation class. All defaults are the one malloc allocator.
#ifndef GEO_RENDER_KAVRI_BASE_ALLOCATOR_H_
#define GEO_RENDER_KAVRI_BASE_ALLOCATOR_H_

#include <cstddef>

#include "geo/render/kavri/base/shareable.h"

namespace kavri {
namespace base {

class Allocator : public Shareable {
 public:
  // The allocation manager's default allocator of `allocation_class` (0 to 2;
  // other values give the default of the current class).
  virtual const ReferentPtr<Allocator>& AllocatorForClass(int allocation_class);
  // Null when no memory is available.
  virtual void* Allocate(size_t size) = 0;
  virtual void Deallocate(void* pointer) = 0;
};

class AllocationManager {
 public:
  static constexpr int kNumAllocationClasses = 3;

  class MallocAllocator : public Allocator {
   public:
    void* Allocate(size_t size) override;
    void Deallocate(void* pointer) override;
  };

  // The process-lifetime manager, made on first use.
  static AllocationManager* GetInstance();

  AllocationManager();
  ~AllocationManager();
  AllocationManager(const AllocationManager&) = delete;
  AllocationManager& operator=(const AllocationManager&) = delete;

  int GetAllocationClass() const { return allocation_class_; }
  const ReferentPtr<Allocator>& GetDefaultAllocator(int allocation_class) const;
  const ReferentPtr<Allocator>& GetDefaultAllocator() const {
    return GetDefaultAllocator(allocation_class_);
  }
  const ReferentPtr<Allocator>& GetMallocAllocator() const { return malloc_allocator_; }

 private:
  int allocation_class_ = 1;
  ReferentPtr<Allocator> default_allocators_[kNumAllocationClasses];
  ReferentPtr<Allocator> malloc_allocator_;
};

}  // namespace base
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_ALLOCATOR_H_
