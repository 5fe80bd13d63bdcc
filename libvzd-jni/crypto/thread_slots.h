// Per-thread slots with destructors, and the once helper of the crypto
// library. Slot 0 holds the thread's error queue; the others are unused.
#ifndef CRYPTO_THREAD_SLOTS_H_
#define CRYPTO_THREAD_SLOTS_H_

#include <pthread.h>

namespace velcrypt {

constexpr int kThreadSlotCount = 4;
constexpr int kErrorQueueSlot = 0;

using ThreadSlotDestructor = void (*)(void*);

// Runs `function` once through the platform's once primitive; aborts the
// process if the primitive reports an error.
void CryptoOnce(pthread_once_t* once, void (*function)());

// The calling thread's value in `slot` (0..3), or null.
void* ThreadSlotGet(int slot);

// Stores `value` in the calling thread's `slot` and registers `destructor` to
// run on it at thread exit. Returns 0 (after running the destructor on the
// value at once) when the thread's slot array cannot be made.
int ThreadSlotSet(int slot, void* value, ThreadSlotDestructor destructor);

}  // namespace velcrypt

#endif  // CRYPTO_THREAD_SLOTS_H_
