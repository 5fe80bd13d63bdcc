// An owning pointer whose pointee type is known only where it was made: the
// deleter remembers it. Lets a light header hold an object of a heavy one.
#ifndef ENGINE_UTIL_MEMORY_UNIQUE_VOID_H_
#define ENGINE_UTIL_MEMORY_UNIQUE_VOID_H_

#include <memory>

namespace quillora {
namespace util {

using unique_void_ptr = std::unique_ptr<void, void (*)(void*)>;

template <typename T>
unique_void_ptr make_unique_void(T* p) {
  return unique_void_ptr(p, [](void* q) { delete static_cast<T*>(q); });
}

inline unique_void_ptr null_unique_void() { return unique_void_ptr(nullptr, [](void*) {}); }

}  // namespace util
}  // namespace quillora

#endif  // ENGINE_UTIL_MEMORY_UNIQUE_VOID_H_
