// The engine's service registry: long-lived service objects looked up by
// their interface type.
#ifndef ENGINE_SERVICE_SERVICE_H_
#define ENGINE_SERVICE_SERVICE_H_

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace quillora {

class Services {
 public:
  Services() { services_.max_load_factor(1.0f); }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Registers `service` under `type`; the pointer must point at the object
  // as that interface type. A type already registered is a fatal report.
  void Add(std::type_index type, std::shared_ptr<void> service);

  // A copy of the registered pointer; an unregistered type is a fatal report.
  std::shared_ptr<void> GetShared(std::type_index type) const;

  // The registered service as T*, borrowed; an unregistered type is a fatal
  // report.
  template <typename T>
  T* Get() const;

  // A copy of the registered pointer as T; an unregistered type is a fatal
  // report.
  template <typename T>
  std::shared_ptr<T> GetShared() const {
    return std::static_pointer_cast<T>(GetShared(std::type_index(typeid(T))));
  }

  bool Contains(std::type_index type) const { return services_.count(type) != 0; }
  size_t size() const { return services_.size(); }

 private:
  // Null when `type` is not registered.
  const std::shared_ptr<void>* Find(std::type_index type) const;

  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

namespace service_internal {
// Reports "<message> in <function> at <file>:<line>" and ends the process
// with exit code 1.
[[noreturn]] void FatalServiceReport(const std::string& message, const char* function,
                                     const char* file, int line);
[[noreturn]] void LookupFailed(std::type_index type, const char* function, const char* file,
                               int line);
}  // namespace service_internal

template <typename T>
T* Services::Get() const {
  const std::shared_ptr<void>* found = Find(std::type_index(typeid(T)));
  if (found == nullptr) {
    service_internal::LookupFailed(std::type_index(typeid(T)), __PRETTY_FUNCTION__, __FILE__,
                                   __LINE__);
  }
  return static_cast<T*>(found->get());
}

}  // namespace quillora

#endif  // ENGINE_SERVICE_SERVICE_H_
