// An allocator for tests that counts its blocks and can be made to fail.
#ifndef GEO_RENDER_KAVRI_BASE_TEST_ALLOCATOR_H_
#define GEO_RENDER_KAVRI_BASE_TEST_ALLOCATOR_H_

#include <atomic>
#include <cstdlib>

#include "geo/render/kavri/base/allocator.h"

namespace kavri {
namespace base {

class CountingAllocator : public Allocator {
 public:
  void* Allocate(size_t size) override {
    if (fail) return nullptr;
    ++allocations;
    return std::malloc(size);
  }
  void Deallocate(void* pointer) override {
    ++deallocations;
    std::free(pointer);
  }
  int live() const { return allocations - deallocations; }

  bool fail = false;
  std::atomic<int> allocations{0};
  std::atomic<int> deallocations{0};
};

}  // namespace base
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_TEST_ALLOCATOR_H_
