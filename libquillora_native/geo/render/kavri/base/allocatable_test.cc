/*
 * Follows allocators from operator new into objects and back again at deletion. The tests watch
 * two sides: the calling thread's pending records, read through Allocatable::GetHelper(), and the
 * counts kept by a CountingAllocator passed to new. The records outlive each test on that thread,
 * so a step that left one behind would also upset the zero checks of later tests. The last test
 * turns to AllocationManager, which supplies the allocator when new is given none.
 */
#include "geo/render/kavri/base/allocatable.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "geo/render/kavri/base/referent.h"
#include "geo/render/kavri/base/test_allocator.h"

namespace kavri {
namespace base {
namespace {

class Plain : public Allocatable {
 public:
  int payload[4] = {1, 2, 3, 4};
};

class Outer : public Allocatable {
 public:
  // Lies inside Outer's block but is built after Outer's Allocatable base, which has by then
  // claimed and erased the record, so inner finds none.
  Plain inner;
};

class Throwing : public Allocatable {
 public:
  // The Allocatable base is complete when this throws, so its destructor runs and files a pending
  // deallocation; the two-argument operator delete then finds no pending allocation and falls
  // through to Delete().
  Throwing() { throw std::runtime_error("no"); }
};

class Counted : public Referent {};

size_t PendingAllocations() { return Allocatable::GetHelper()->allocations.size(); }
size_t PendingDeallocations() { return Allocatable::GetHelper()->deallocations.size(); }

TEST(AllocatableTest, StackObjectKeepsNoAllocatorAndRecordsNothing) {
  const size_t before = PendingDeallocations();
  {
    Plain on_stack;
    EXPECT_FALSE(on_stack.GetAllocator());
    EXPECT_EQ(on_stack.GetMemory(), nullptr);
  }
  EXPECT_EQ(PendingDeallocations(), before);
}

TEST(AllocatableTest, HeapObjectRemembersTheDefaultAllocator) {
  Plain* p = new Plain;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetAllocator().Get(), AllocationManager::GetInstance()->GetDefaultAllocator().Get());
  EXPECT_EQ(p->GetMemory(), static_cast<void*>(p));
  EXPECT_EQ(PendingAllocations(), 0u);
  delete p;
  // The destructor files a record, and operator delete, which runs after it, takes it out again.
  EXPECT_EQ(PendingDeallocations(), 0u);
}

TEST(AllocatableTest, MemoryGoesBackToTheAllocatorThatMadeIt) {
  ReferentPtr<CountingAllocator> allocator(new CountingAllocator);
  Plain* p = new (ReferentPtr<Allocator>(allocator)) Plain;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetAllocator().Get(), allocator.Get());
  // The temporary pointer passed to new is gone by now, since it lasts only until the end of that
  // statement.
  EXPECT_EQ(allocator->GetRefCount(), 2);  // ours and the object's
  EXPECT_EQ(allocator->live(), 1);
  delete p;
  EXPECT_EQ(allocator->live(), 0);
  EXPECT_EQ(allocator->GetRefCount(), 1);
  EXPECT_EQ(PendingAllocations(), 0u);
  EXPECT_EQ(PendingDeallocations(), 0u);
}

TEST(AllocatableTest, ReferentDiesIntoItsAllocator) {
  ReferentPtr<CountingAllocator> allocator(new CountingAllocator);
  {
    ReferentPtr<Counted> counted(new (ReferentPtr<Allocator>(allocator)) Counted);
    EXPECT_EQ(allocator->live(), 1);
  }
  EXPECT_EQ(allocator->live(), 0);
}

TEST(AllocatableTest, MemberOfAnAllocatedObjectHasNoAllocatorOfItsOwn) {
  ReferentPtr<CountingAllocator> allocator(new CountingAllocator);
  Outer* outer = new (ReferentPtr<Allocator>(allocator)) Outer;
  EXPECT_EQ(outer->GetAllocator().Get(), allocator.Get());
  EXPECT_FALSE(outer->inner.GetAllocator());
  EXPECT_EQ(outer->inner.GetMemory(), nullptr);
  delete outer;
  EXPECT_EQ(allocator->live(), 0);
}

TEST(AllocatableTest, FailingAllocatorGivesNullAndRecordsNothing) {
  ReferentPtr<CountingAllocator> allocator(new CountingAllocator);
  allocator->fail = true;
  EXPECT_EQ(Allocatable::New(64, ReferentPtr<Allocator>(allocator)), nullptr);
  // operator new is noexcept, so a null result makes the new-expression skip the constructor and
  // yield null.
  Plain* p = new (ReferentPtr<Allocator>(allocator)) Plain;
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(PendingAllocations(), 0u);
}

TEST(AllocatableTest, ThrowingConstructorGivesTheMemoryBack) {
  ReferentPtr<CountingAllocator> allocator(new CountingAllocator);
  EXPECT_THROW(new (ReferentPtr<Allocator>(allocator)) Throwing, std::runtime_error);
  EXPECT_EQ(allocator->allocations, 1);
  EXPECT_EQ(allocator->live(), 0);
  EXPECT_EQ(PendingAllocations(), 0u);
  EXPECT_EQ(PendingDeallocations(), 0u);
}

TEST(AllocationManagerTest, EveryClassDefaultsToTheMallocAllocator) {
  AllocationManager* manager = AllocationManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager, AllocationManager::GetInstance());
  EXPECT_EQ(manager->GetAllocationClass(), 1);
  Allocator* malloc_allocator = manager->GetMallocAllocator().Get();
  ASSERT_NE(dynamic_cast<AllocationManager::MallocAllocator*>(malloc_allocator), nullptr);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(manager->GetDefaultAllocator(c).Get(), malloc_allocator);
    // This lookup goes back through the manager singleton, so it must name the same object.
    EXPECT_EQ(malloc_allocator->AllocatorForClass(c).Get(), malloc_allocator);
  }
  void* block = malloc_allocator->Allocate(16);
  ASSERT_NE(block, nullptr);
  malloc_allocator->Deallocate(block);
}

}  // namespace
}  // namespace base
}  // namespace kavri
