/*
 * Wraps the pthread key calls behind a signed key type in which -1 stands for no key. Creation
 * reports failure through that value, and the other calls test for it before casting to
 * pthread_key_t, so a failed creation can be passed on to them. Nonzero pthread results are logged
 * together with their error text.
 */
#include "geo/render/kavri/base/threadlocalstorage.h"

#include <pthread.h>

#include <cstring>

#include "orvane/log.h"

namespace kavri {
namespace port {
namespace {

// Straight to the platform log: the log facility itself uses these keys.
void LogPthreadError(const char* action, int error) {
  __orvane_log_print(ORVANE_LOG_ERROR, "Kavri", "Pthread error %s returned %d: %s\n", action,
                     error, std::strerror(error));
}

}  // namespace

ThreadLocalStorageKey CreateThreadLocalStorageKey() {
  pthread_key_t key;
  // The null destructor means nothing is freed at thread exit; stored values remain the business
  // of whoever stored them.
  const int error = pthread_key_create(&key, nullptr);
  if (error != 0) {
    LogPthreadError("Creating thread-local storage key", error);
    return kInvalidThreadLocalStorageKey;
  }
  return static_cast<ThreadLocalStorageKey>(key);
}

bool SetThreadLocalStorage(ThreadLocalStorageKey key, void* value) {
  if (key == kInvalidThreadLocalStorageKey) return false;
  const int error = pthread_setspecific(static_cast<pthread_key_t>(key), value);
  if (error != 0) {
    LogPthreadError("Setting thread-local storage area", error);
    return false;
  }
  return true;
}

void* GetThreadLocalStorage(ThreadLocalStorageKey key) {
  if (key == kInvalidThreadLocalStorageKey) return nullptr;
  // Null is ambiguous: nothing was set on this thread, or null was.
  return pthread_getspecific(static_cast<pthread_key_t>(key));
}

bool DeleteThreadLocalStorageKey(ThreadLocalStorageKey key) {
  if (key == kInvalidThreadLocalStorageKey) return false;
  const int error = pthread_key_delete(static_cast<pthread_key_t>(key));
  if (error != 0) {
    LogPthreadError("Deleting thread-local storage key", error);
    return false;
  }
  return true;
}

}  // namespace port
}  // namespace kavri
