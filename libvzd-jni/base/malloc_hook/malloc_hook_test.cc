/*
 * Exercises the interposed mapping entries (mmap, mmap64, munmap, mremap) and the hook lists
 * behind them. The first two tests depend on process-wide state: three lists start with one
 * initial hook each, and the first mapping made in a process takes those hooks out for good, so no
 * mapping through these entries may come earlier. The next three tests use the entries as ordinary
 * system calls and check their results, errno values and placement. The HookList tests build their
 * own lists and so do not depend on that order.
 */
#include <errno.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/malloc_hook/malloc_hook.h"
#include "base/malloc_hook/malloc_hook_internal.h"
#include "gtest/gtest.h"

namespace base {
namespace internal {
namespace {

// The death test forks (no mapping in this process) and runs before the
// first mapping of the process below: in the child an initial hook is gone
// before the first mapping, so removing the initial hooks fails.
TEST(MallocHookDeathTest, FailedRemovalOfAnInitialHookIsFatal) {
  // The suite name matters too: GoogleTest runs suites whose names end in DeathTest ahead of the
  // others. The fast style forks without starting the binary again, so the child inherits the
  // untouched initial hooks and this process keeps its own.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_DEATH(
      {
        MallocHook::RemoveNewHook(&InitialNewHook);
        mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      },
      "\\[malloc_hook : 101\\] RAW: Check MallocHook::RemoveNewHook\\(&InitialNewHook\\) "
      "failed: $");
}

// Runs first in this process: nothing in this executable maps memory through
// the library's mmap before it.
TEST(MallocHookTest, FirstMmapRemovesTheInitialHooks) {
  // Reads the state before any mapping: a count of one and the initial hook in slot 0 of each
  // list. A mapping made earlier in this process would fail these lines.
  EXPECT_EQ(1, new_hooks_.priv_end.load());
  EXPECT_EQ(&InitialNewHook, new_hooks_.priv_data[0].load());
  EXPECT_EQ(1, premmap_hooks_.priv_end.load());
  EXPECT_EQ(&InitialPreMMapHook, premmap_hooks_.priv_data[0].load());
  EXPECT_EQ(1, presbrk_hooks_.priv_end.load());
  EXPECT_EQ(&InitialPreSbrkHook, presbrk_hooks_.priv_data[0].load());

  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* p = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, p);
  memset(p, 0x5a, page);  // the first mapping is as usable as any
  EXPECT_EQ(0, munmap(p, page));

  // One mapping empties all three lists, including the sbrk list, although no sbrk call was made
  // here.
  EXPECT_TRUE(new_hooks_.empty());
  EXPECT_TRUE(premmap_hooks_.empty());
  EXPECT_TRUE(presbrk_hooks_.empty());
  // The slot itself must be null as well; a count of zero alone would also hold with a stale
  // pointer left behind.
  EXPECT_EQ(nullptr, premmap_hooks_.priv_data[0].load());
  // Already gone: removing again finds nothing.
  EXPECT_FALSE(MallocHook::RemoveNewHook(&InitialNewHook));
  EXPECT_FALSE(MallocHook::RemovePreMmapHook(&InitialPreMMapHook));
  EXPECT_FALSE(MallocHook::RemovePreSbrkHook(&InitialPreSbrkHook));
  // Running an initial hook again does nothing more.
  InitialNewHook(nullptr, 0);
  // A failed removal is fatal, as the death test shows, and the hooks are already gone by now.
  // That these calls return shows that the removal is not attempted a second time.
  InitialPreSbrkHook(0);
  EXPECT_TRUE(new_hooks_.empty());
}

TEST(MallocHookTest, EntriesAreTheSystemCalls) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  char* p = static_cast<char*>(
      mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(MAP_FAILED, static_cast<void*>(p));
  p[0] = 'a';
  // MREMAP_MAYMOVE lets the kernel pick a new address, so p must not be used after this call; from
  // here on the mapping belongs to q.
  char* q = static_cast<char*>(mremap(p, page, 2 * page, MREMAP_MAYMOVE));
  ASSERT_NE(MAP_FAILED, static_cast<void*>(q));
  EXPECT_EQ('a', q[0]);
  // The last byte of the second page proves that the growth is real and writable, while the 'a'
  // above proves that the old contents came along.
  q[2 * page - 1] = 'z';
  void* r = mmap64(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, r);
  EXPECT_EQ(0, static_cast<char*>(r)[0]);
  EXPECT_EQ(0, munmap(r, page));
  EXPECT_EQ(0, munmap(q, 2 * page));
}

// Each step clears errno first, so that a value left by the step before cannot satisfy the check.
TEST(MallocHookTest, FailuresComeBackAsTheSystemReportsThem) {
  errno = 0;
  // Without MAP_ANONYMOUS the mapping needs a file, and descriptor -1 is none, hence EBADF. The
  // result is MAP_FAILED, not null.
  EXPECT_EQ(MAP_FAILED, mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, -1, 0));
  EXPECT_EQ(EBADF, errno);
  errno = 0;
  // 4097 is one past a 4096-byte page boundary; the kernel rejects the misaligned address with
  // EINVAL before it touches any mapping. The mremap below fails for the same reason.
  EXPECT_EQ(-1, munmap(reinterpret_cast<void*>(uintptr_t{4097}), 4096));
  EXPECT_EQ(EINVAL, errno);
  errno = 0;
  EXPECT_EQ(MAP_FAILED, mremap(reinterpret_cast<void*>(uintptr_t{4097}), 4096, 8192, 0));
  EXPECT_EQ(EINVAL, errno);
}

TEST(MallocHookTest, EntriesLieInTheirSection) {
  EXPECT_TRUE(InHookEntries(reinterpret_cast<const void*>(&mmap)));
  EXPECT_TRUE(InHookEntries(reinterpret_cast<const void*>(&mmap64)));
  EXPECT_TRUE(InHookEntries(reinterpret_cast<const void*>(&munmap)));
  EXPECT_TRUE(InHookEntries(reinterpret_cast<const void*>(&mremap)));
  // Two ordinary functions act as the counter-check: without them, an InHookEntries that accepted
  // every address would pass.
  EXPECT_FALSE(InHookEntries(reinterpret_cast<const void*>(&InHookEntries)));
  EXPECT_FALSE(InHookEntries(reinterpret_cast<const void*>(&MallocHook::RemoveNewHook)));
}

using Hook = void (*)();
// Only the addresses of these four functions matter: the list tests compare pointers and call none
// of them.
void A() {}
void B() {}
void C() {}
void D() {}

// One removal: the list before it, the hook to remove, and the expected result and count. Slots
// left out of an initialiser are null.
struct ListCase {
  const char* name;
  Hook slots[kHookListMaxValues];
  intptr_t count;
  Hook remove;
  bool removed;
  intptr_t count_after;
};

// Removal leaves a hole and moves nothing. Taking A from {A, B, C} keeps the count at 3, because
// the last slot is still in use. Taking D from {A, null, null, D} clears slot 3, and the count
// then drops from 4 past the two free slots to 1. With {A, A} just slot 0 is cleared, so the count
// stays 2.
TEST(HookListTest, RemovalClearsTheFirstMatchAndShrinksPastTrailingFreeSlots) {
  const ListCase cases[] = {
      {"absent", {&A, &B}, 2, &C, false, 2},
      {"null", {&A, &B}, 2, nullptr, false, 2},
      {"empty", {}, 0, &A, false, 0},
      {"last", {&A, &B, &C}, 3, &C, true, 2},
      {"first", {&A, &B, &C}, 3, &A, true, 3},
      {"middle", {&A, &B, &C}, 3, &B, true, 3},
      {"last behind free slots", {&A, nullptr, nullptr, &D}, 4, &D, true, 1},
      {"only remaining", {nullptr, nullptr, &C}, 3, &C, true, 0},
      {"duplicate", {&A, &A}, 2, &A, true, 2},
      {"beyond the count", {&A, &B}, 1, &B, false, 1},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    HookList<Hook> list = {};
    // Slots past the count are filled as well, so that "beyond the count" can show that a hook
    // stored there is not found.
    for (int i = 0; i < kHookListMaxValues; ++i) list.priv_data[i].store(c.slots[i]);
    list.priv_end.store(c.count);
    EXPECT_EQ(c.removed, list.Remove(c.remove));
    EXPECT_EQ(c.count_after, list.priv_end.load());
    // The first matching slot below the count is the one cleared; no other.
    int cleared = -1;
    // When no removal is expected the loop does not run, cleared stays -1, and the check below
    // then demands that all slots are unchanged.
    for (int i = 0; i < c.count && c.removed; ++i) {
      if (c.slots[i] == c.remove) {
        cleared = i;
        break;
      }
    }
    for (int i = 0; i < kHookListMaxValues; ++i) {
      EXPECT_EQ(i == cleared ? nullptr : c.slots[i], list.priv_data[i].load()) << "slot " << i;
    }
  }
}

TEST(HookListTest, TraverseCopiesTheHooksBelowTheCountInSlotOrder) {
  HookList<Hook> list = {};
  Hook slots[] = {nullptr, &B, &A, nullptr, &D};
  for (int i = 0; i < 5; ++i) list.priv_data[i].store(slots[i]);
  list.priv_end.store(4);  // D lies beyond the count
  Hook out[kHookListMaxValues] = {};
  // Of the four slots below the count, 0 and 3 are null and are skipped, which leaves B and A
  // packed at the front of the output.
  ASSERT_EQ(2, list.Traverse(out, kHookListMaxValues));
  EXPECT_EQ(&B, out[0]);
  EXPECT_EQ(&A, out[1]);
  // The capacity limits the copy: two hooks are present, but with room for one the result is 1.
  EXPECT_EQ(1, list.Traverse(out, 1));
  EXPECT_FALSE(list.empty());
  EXPECT_TRUE(HookList<Hook>{}.empty());
}

}  // namespace
}  // namespace internal
}  // namespace base
