// UniqueBasicCodeConverter: a converter between two kinds of objects that
// converts each distinct value once and keeps the result for the life of the
// converter, so callers get the same object back for the same value.
//
// Subclasses create the values (CreateCode, CreateOther) and, because the
// tables own what the subclass decides, empty the tables in their own
// destructors (ClearFromOtherTable, ClearToOtherTable).
#ifndef VZD_I18N_IDENTIFIERS_UNIQUECODECONVERTER_H_
#define VZD_I18N_IDENTIFIERS_UNIQUECODECONVERTER_H_

#include <stdint.h>

#include <unordered_map>

#include "base/logging.h"
#include "base/port/mutex.h"
#include "i18n/identifiers/codeconverter.h"

namespace i18n_identifiers {

// Codes are the same when they are the same object.
template <typename Code, typename Other>
struct ReferenceEqual {
  bool operator()(const Code& a, const Code& b) const { return &a == &b; }
};

// Values are the same when their operator== says so.
template <typename Other, typename Code>
struct OperatorEqual {
  bool operator()(const Other& a, const Other& b) const { return a == b; }
};

// Hashes a key by its address.
struct AddressHash {
  size_t operator()(const void* p) const {
    uintptr_t k = reinterpret_cast<uintptr_t>(p);
    return k + (k >> 6);
  }
};

template <typename Code, typename Other, typename CodeEquality, typename OtherEquality>
class UniqueBasicCodeConverter : public CodeConverter<const Code&, const Other&> {
 public:
  // The other value of `code`, created on first use; the reference stays valid
  // for the life of the converter.
  const Other& ToOther(const Code& code) const override {
    if (const Other* found = FindOther(code)) return *found;
    // Created outside the lock; a thread that loses the race drops its value.
    Other* created = CreateOther(code);
    if (created == nullptr) {
      CHECK(&code != &this->GetUnknown()) << "the unknown code has no other value";
      return ToOther(this->GetUnknown());
    }
    base::MutexLock lock(&to_other_mutex_);
    for (const auto& entry : to_other_) {
      if (CodeEquality()(*entry.first, code)) {
        delete created;
        return *entry.second;
      }
    }
    to_other_[HashCode(code)] = created;
    return *created;
  }

  // The code of `other`, created on first use; the unknown code, not stored,
  // when there is none.
  const Code& FromOther(const Other& other) const override {
    base::MutexLock lock(&from_other_mutex_);
    for (const auto& entry : from_other_) {
      if (OtherEquality()(*entry.first, other)) return *entry.second;
    }
    const Code* created = CreateCode(other);
    if (created == nullptr) return this->GetUnknown();
    from_other_[CopyOther(other)] = created;
    return *created;
  }

  size_t from_other_count() const {
    base::MutexLock lock(&from_other_mutex_);
    return from_other_.size();
  }
  size_t to_other_count() const {
    base::MutexLock lock(&to_other_mutex_);
    return to_other_.size();
  }

  virtual const Code* CreateCode(const Other& other) const = 0;
  // A new value owned by the caller, or null.
  virtual Other* CreateOther(const Code& code) const = 0;
  virtual const Code* HashCode(const Code& code) const { return &code; }
  virtual const Other* CopyOther(const Other& other) const { return &other; }
  virtual void ClearFromOtherTable() {
    for (auto& entry : from_other_) {
      delete entry.first;
      delete entry.second;
    }
    from_other_.clear();
  }
  virtual void ClearToOtherTable() {
    for (auto& entry : to_other_) {
      delete entry.first;
      delete entry.second;
    }
    to_other_.clear();
  }

 protected:
  using FromOtherTable = std::unordered_map<const Other*, const Code*, AddressHash>;
  using ToOtherTable = std::unordered_map<const Code*, Other*, AddressHash>;

  mutable FromOtherTable from_other_;
  mutable base::Mutex from_other_mutex_;
  mutable ToOtherTable to_other_;
  mutable base::Mutex to_other_mutex_;

 private:
  const Other* FindOther(const Code& code) const {
    base::MutexLock lock(&to_other_mutex_);
    for (const auto& entry : to_other_) {
      if (CodeEquality()(*entry.first, code)) return entry.second;
    }
    return nullptr;
  }
};

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_UNIQUECODECONVERTER_H_
