// Platform thread-local storage keys. Every call with key -1 does nothing and
// reports failure; failing platform calls are logged to the platform log.
#ifndef GEO_RENDER_KAVRI_BASE_THREADLOCALSTORAGE_H_
#define GEO_RENDER_KAVRI_BASE_THREADLOCALSTORAGE_H_

namespace kavri {
namespace port {

using ThreadLocalStorageKey = long;
constexpr ThreadLocalStorageKey kInvalidThreadLocalStorageKey = -1;

// A new key without a per-thread destructor, or -1.
ThreadLocalStorageKey CreateThreadLocalStorageKey();
bool SetThreadLocalStorage(ThreadLocalStorageKey key, void* value);
void* GetThreadLocalStorage(ThreadLocalStorageKey key);
bool DeleteThreadLocalStorageKey(ThreadLocalStorageKey key);

}  // namespace port
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_THREADLOCALSTORAGE_H_
