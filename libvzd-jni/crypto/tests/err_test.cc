/*
 * Checks the error queue and the thread slots that hold it: pop order, code packing, the bounded
 * window and what happens at thread exit. A queue outlives a single test, so tests that pop down
 * to 0 call ClearErrors first, or an entry left by an earlier test on the same thread would come
 * out ahead of theirs. The slot tests pass a counter as the slot value and let its destructor
 * count its own calls.
 */
#include "crypto/err.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "crypto/tests/test_util.h"
#include "crypto/thread_slots.h"

namespace velcrypt {
namespace {

using testing::ClearErrors;

TEST(ErrorQueueTest, PopsOldestFirstWithFileAndLine) {
  ClearErrors();
  PushError(kLibCipher, 101, "crypto/cipher/e_aes", 12);
  PushError(kLibBigNum, 109, "crypto/bn/shift", 34);
  const char* file = nullptr;
  int line = 0;
  EXPECT_EQ(PeekNewestError(), PackErrorCode(kLibBigNum, 109));
  EXPECT_EQ(PopErrorEntry(&file, &line), PackErrorCode(kLibCipher, 101));
  EXPECT_STREQ(file, "crypto/cipher/e_aes");
  EXPECT_EQ(line, 12);
  EXPECT_EQ(PopErrorEntry(&file, &line), PackErrorCode(kLibBigNum, 109));
  EXPECT_STREQ(file, "crypto/bn/shift");
  EXPECT_EQ(line, 34);
  EXPECT_EQ(PopError(), 0u);
}

TEST(ErrorQueueTest, PackedCodeLayout) {
  // The library number sits in the bits from 24 up and the reason in the low ones, so 0x1065 loses
  // its 0x1000 bit and packs as 0x065.
  EXPECT_EQ(PackErrorCode(30, 117), (30u << 24) | 117u);
  // Only 12 bits of reason are kept.
  EXPECT_EQ(PackErrorCode(3, 0x1065), (3u << 24) | 0x065u);
  EXPECT_EQ(ErrorLibrary(PackErrorCode(29, 65)), 29);
  EXPECT_EQ(ErrorReason(PackErrorCode(29, 65)), 65);
}

TEST(ErrorQueueTest, HoldsTheLastFifteen) {
  ClearErrors();
  // With room for 15, the sixteenth push drops entry 1, so the pops start at 2.
  for (int i = 1; i <= 16; ++i) PushError(kLibBigNum, i, "crypto/bn/bn", i);
  for (int i = 2; i <= 16; ++i) EXPECT_EQ(PopError(), PackErrorCode(kLibBigNum, i)) << i;
  EXPECT_EQ(PopError(), 0u);

  // Wrapping around many times keeps the same window.
  for (int i = 1; i <= 40; ++i) PushError(kLibDigest, i, "crypto/digest/digest", i);
  // After 40 pushes the oldest survivor is 40 - 15 + 1 = 26.
  for (int i = 26; i <= 40; ++i) EXPECT_EQ(PopError(), PackErrorCode(kLibDigest, i)) << i;
  EXPECT_EQ(PopError(), 0u);
}

TEST(ErrorQueueTest, InterleavedPushAndPop) {
  ClearErrors();
  PushError(kLibCipher, 1, "a", 1);
  PushError(kLibCipher, 2, "a", 2);
  EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 1));
  PushError(kLibCipher, 3, "a", 3);
  EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 2));
  EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 3));
  EXPECT_EQ(PopError(), 0u);
}

TEST(ErrorQueueTest, EachThreadHasItsOwnQueue) {
  ClearErrors();
  PushError(kLibCipher, 101, "crypto/cipher/e_aes", 1);
  // Starts at 1 so that the 0 expected below must come from the pop.
  uint32_t other_first_pop = 1;
  bool other_has_queue = false;
  uint32_t other_own = 0;
  std::thread other([&] {
    // A pop on a thread that never pushed returns 0 and creates the queue.
    other_first_pop = PopError();
    other_has_queue = ThreadSlotGet(kErrorQueueSlot) != nullptr;
    PushError(kLibBigNum, 102, "crypto/bn/bn", 2);
    other_own = PopError();
  });
  // The lambda writes to locals by reference, so they may be read only after the join.
  other.join();
  EXPECT_EQ(other_first_pop, 0u);
  EXPECT_TRUE(other_has_queue);
  EXPECT_EQ(other_own, PackErrorCode(kLibBigNum, 102));
  EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 101));
  EXPECT_EQ(PopError(), 0u);
}

void CountDestroyed(void* value) {
  // The slot value is itself the counter, which must therefore outlive the thread.
  if (value != nullptr) ++*static_cast<int*>(value);
}

TEST(ThreadSlotsTest, DestructorRunsAtThreadExit) {
  int destroyed = 0;
  std::thread t([&] {
    EXPECT_EQ(ThreadSlotGet(2), nullptr);
    EXPECT_EQ(ThreadSlotSet(2, &destroyed, CountDestroyed), 1);
    EXPECT_EQ(ThreadSlotGet(2), &destroyed);
    // The queue in slot 0 is freed at exit too (the leak checker sees it).
    PushError(kLibCipher, 1, "x", 1);
  });
  t.join();
  EXPECT_EQ(destroyed, 1);
  // Other threads never saw the value.
  EXPECT_EQ(ThreadSlotGet(2), nullptr);
}

TEST(ThreadSlotsTest, RejectsSlotsOutOfRange) {
  int destroyed = 0;
  EXPECT_EQ(ThreadSlotSet(4, &destroyed, CountDestroyed), 0);
  // Set returns 0 here, yet the destructor has run: a caller must not free the value again after a
  // refusal.
  EXPECT_EQ(destroyed, 1);  // the value is not kept, so it is destroyed at once
  EXPECT_EQ(ThreadSlotGet(-1), nullptr);
  EXPECT_EQ(ThreadSlotGet(4), nullptr);
}

}  // namespace
}  // namespace velcrypt
