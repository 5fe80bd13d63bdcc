// Objects that remember the allocator that made them and give their memory
// back to it when they are deleted.
//
// `new (allocator) T(...)` takes the memory from `allocator` (the default one
// when empty) and leaves a per-thread record of the block; the Allocatable
// constructor finds the record that holds its own address and keeps the
// allocator. Objects on the stack, inside other objects or in static storage
// find no record and keep no allocator.
#ifndef GEO_RENDER_KAVRI_BASE_ALLOCATABLE_H_
#define GEO_RENDER_KAVRI_BASE_ALLOCATABLE_H_

#include <cstddef>
#include <new>
#include <vector>

#include "geo/render/kavri/base/allocator.h"
#include "geo/render/kavri/base/shareable.h"

namespace kavri {
namespace base {

class Allocatable {
 public:
  // Per-thread records that carry the allocator from New() to the object's
  // constructor and from its destructor to Delete().
  struct Helper {
    struct PendingAllocation {
      void* start;
      void* end;
      Allocator* allocator;  // not counted: the caller of New() holds it
    };
    struct PendingDeallocation {
      void* start;
      ReferentPtr<Allocator> allocator;
    };
    std::vector<PendingAllocation> allocations;
    std::vector<PendingDeallocation> deallocations;
  };

  // The calling thread's records; null when no thread-local storage key could
  // be made.
  static Helper* GetHelper();

  // Memory for one object of `size` bytes from `allocator` (the default one
  // of the current allocation class when empty), or null.
  static void* New(size_t size, const ReferentPtr<Allocator>& allocator);
  // Gives memory obtained from New() back to its allocator, once the object
  // in it is destroyed.
  static void Delete(void* memory);

  static void* operator new(size_t size) noexcept { return New(size, ReferentPtr<Allocator>()); }
  static void* operator new(size_t size, const ReferentPtr<Allocator>& allocator) noexcept {
    return New(size, allocator);
  }
  static void operator delete(void* memory) { Delete(memory); }
  // Used only when a constructor throws.
  static void operator delete(void* memory, const ReferentPtr<Allocator>& allocator);

  const ReferentPtr<Allocator>& GetAllocator() const { return allocator_; }
  void* GetMemory() const { return memory_; }

 protected:
  Allocatable();
  Allocatable(const Allocatable&) : Allocatable() {}
  Allocatable& operator=(const Allocatable&) { return *this; }
  virtual ~Allocatable();

 private:
  ReferentPtr<Allocator> allocator_;
  void* memory_ = nullptr;
};

}  // namespace base
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_ALLOCATABLE_H_
