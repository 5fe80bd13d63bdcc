// Support that generated message code shares: the process-wide empty
// string, the unknown-field output of a field loop, and small helpers.
#ifndef SERIX_GENERATED_MESSAGE_UTIL_H_
#define SERIX_GENERATED_MESSAGE_UTIL_H_

#include <new>
#include <string>

#include "serix/stubs/common.h"

namespace zentrik {
namespace serix {
namespace internal {

extern RunOnceWord empty_string_once;
extern std::string* empty_string;
void InitEmptyString();

inline void InitEmptyStringOnce() { RuntimeRunOnce(&empty_string_once, &InitEmptyString); }
// The empty string unset string fields point to.
inline const std::string& GetEmptyString() {
  InitEmptyStringOnce();
  return *empty_string;
}
inline const std::string& GetEmptyStringAlreadyInited() { return GetEmptyString(); }

// A default instance kept in static storage, constructed by its schema
// file's initialisation and never destroyed.
template <typename T>
class DefaultInstanceStorage {
 public:
  void* memory() { return storage_; }
  void MarkConstructed() { constructed_ = true; }
  T* get() { return reinterpret_cast<T*>(storage_); }
  bool constructed() const { return constructed_; }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
  bool constructed_ = false;
};

}  // namespace internal
}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_GENERATED_MESSAGE_UTIL_H_
