/*
 * Gives a thread a small array of pointers behind one pthread key, with a table of destructors,
 * one per slot index, that all threads share. Both accessors create the key through the once
 * helper before they touch it; a thread's first store allocates its array, and thread exit runs
 * the destructors and then frees it.
 */
#include "crypto/thread_slots.h"

#include <cstdlib>

namespace velcrypt {
namespace {

pthread_mutex_t g_destructors_lock = PTHREAD_MUTEX_INITIALIZER;
ThreadSlotDestructor g_destructors[kThreadSlotCount];

pthread_once_t g_key_once = PTHREAD_ONCE_INIT;
pthread_key_t g_key;
bool g_key_failed = false;

// A registered destructor must accept null: it also runs for a thread that has an array but never
// filled that slot.
void RunSlotDestructors(void* array) {
  void** values = static_cast<void**>(array);
  ThreadSlotDestructor destructors[kThreadSlotCount];
  pthread_mutex_lock(&g_destructors_lock);
  // Copied so that the destructors run with the lock released; one that calls ThreadSlotSet would
  // otherwise deadlock here.
  for (int i = 0; i < kThreadSlotCount; ++i) destructors[i] = g_destructors[i];
  pthread_mutex_unlock(&g_destructors_lock);
  for (int i = 0; i < kThreadSlotCount; ++i) {
    if (destructors[i] != nullptr) destructors[i](values[i]);
  }
  std::free(values);
}

void CreateKey() {
  if (pthread_key_create(&g_key, RunSlotDestructors) != 0) g_key_failed = true;
}

bool SlotIndexValid(int slot) { return slot >= 0 && slot < kThreadSlotCount; }

}  // namespace

void CryptoOnce(pthread_once_t* once, void (*function)()) {
  if (pthread_once(once, function) != 0) std::abort();
}

void* ThreadSlotGet(int slot) {
  CryptoOnce(&g_key_once, CreateKey);
  if (g_key_failed || !SlotIndexValid(slot)) return nullptr;
  void** values = static_cast<void**>(pthread_getspecific(g_key));
  return values == nullptr ? nullptr : values[slot];
}

int ThreadSlotSet(int slot, void* value, ThreadSlotDestructor destructor) {
  CryptoOnce(&g_key_once, CreateKey);
  if (g_key_failed || !SlotIndexValid(slot)) {
    if (destructor != nullptr) destructor(value);
    return 0;
  }
  void** values = static_cast<void**>(pthread_getspecific(g_key));
  if (values == nullptr) {
    values = static_cast<void**>(std::calloc(kThreadSlotCount, sizeof(void*)));
    if (values == nullptr) {
      if (destructor != nullptr) destructor(value);
      return 0;
    }
    if (pthread_setspecific(g_key, values) != 0) {
      std::free(values);
      if (destructor != nullptr) destructor(value);
      return 0;
    }
  }
  pthread_mutex_lock(&g_destructors_lock);
  // Replaces the slot's destructor for the whole process, including for values that other threads
  // have already stored.
  g_destructors[slot] = destructor;
  pthread_mutex_unlock(&g_destructors_lock);
  values[slot] = value;
  return 1;
}

}  // namespace velcrypt
