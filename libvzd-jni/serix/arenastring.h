// A string field: a pointer that refers to the field's default string until
// the first write gives the field a private copy.
#ifndef SERIX_ARENASTRING_H_
#define SERIX_ARENASTRING_H_

#include <string>

#include "serix/arena.h"

namespace zentrik {
namespace serix {
namespace internal {

class StringFieldPtr {
 public:
  void UnsafeSetDefault(const std::string* default_value) {
    ptr_ = const_cast<std::string*>(default_value);
  }
  const std::string& Get() const { return *ptr_; }
  bool IsDefault(const std::string* default_value) const { return ptr_ == default_value; }

  std::string* Mutable(const std::string* default_value, Arena* arena) {
    if (ptr_ == default_value) CreateInstance(*default_value, arena);
    return ptr_;
  }
  void Set(const std::string* default_value, const std::string& value, Arena* arena) {
    if (ptr_ == default_value) {
      CreateInstance(value, arena);
    } else {
      ptr_->assign(value);
    }
  }
  void Set(const std::string* default_value, const char* data, size_t size, Arena* arena) {
    if (ptr_ == default_value) {
      CreateInstance(std::string(data, size), arena);
    } else {
      ptr_->assign(data, size);
    }
  }
  void Assign(const std::string* default_value, const StringFieldPtr& other, Arena* arena) {
    if (ptr_ != other.ptr_) Set(default_value, other.Get(), arena);
  }
  // Frees a private copy of a heap message (arena copies go with the arena).
  void Destroy(const std::string* default_value, Arena* arena) {
    if (ptr_ != default_value && arena == nullptr) delete ptr_;
    ptr_ = const_cast<std::string*>(default_value);
  }
  void ClearToEmpty(const std::string* default_value) {
    if (ptr_ != default_value) ptr_->clear();
  }
  void ClearToDefault(const std::string* default_value) {
    if (ptr_ != default_value) ptr_->assign(*default_value);
  }
  void Swap(StringFieldPtr* other) { std::swap(ptr_, other->ptr_); }

 private:
  void CreateInstance(const std::string& value, Arena* arena) {
    ptr_ = new std::string(value);
    if (arena != nullptr) arena->Own(ptr_);
  }

  std::string* ptr_;
};

}  // namespace internal
}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_ARENASTRING_H_
