// Service definitions: what interface a service provides, which interfaces it
// needs and how to make it. A ServiceDefinitionList resolves its definitions
// in dependency passes into a Services registry.
#ifndef ENGINE_SERVICE_SERVICE_DEFINITION_H_
#define ENGINE_SERVICE_SERVICE_DEFINITION_H_

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/service/service.h"

namespace quillora {

class ServiceDefinition {
 public:
  virtual ~ServiceDefinition() = default;
  // The interface types the service needs, in declaration order.
  virtual std::vector<std::type_index> Dependencies() const = 0;
  virtual std::type_index InterfaceType() const = 0;
  // Makes the service; the pointer points at it as its interface type.
  virtual std::shared_ptr<void> CreateUntyped(const Services& services) const = 0;
};

template <typename T>
class TypedServiceDefinition : public ServiceDefinition {
 public:
  virtual std::shared_ptr<T> Create(const Services& services) const = 0;
  std::shared_ptr<void> CreateUntyped(const Services& services) const override {
    return Create(services);
  }
};

// Provides I, made as a new Impl from the shared pointers of Deps..., passed
// to Impl's constructor in template order.
template <typename I, typename Impl, typename... Deps>
class InterfaceServiceDefinition : public TypedServiceDefinition<I> {
 public:
  std::vector<std::type_index> Dependencies() const override {
    return {std::type_index(typeid(Deps))...};
  }
  std::type_index InterfaceType() const override { return std::type_index(typeid(I)); }
  std::shared_ptr<I> Create(const Services& services) const override {
    return std::make_shared<Impl>(
        std::static_pointer_cast<Deps>(services.GetShared(std::type_index(typeid(Deps))))...);
  }
};

// Provides an object made before the registry.
template <typename T>
class ExistingServiceDefinition : public TypedServiceDefinition<T> {
 public:
  explicit ExistingServiceDefinition(std::shared_ptr<T> instance)
      : instance_(std::move(instance)) {}
  std::vector<std::type_index> Dependencies() const override { return {}; }
  std::type_index InterfaceType() const override { return std::type_index(typeid(T)); }
  std::shared_ptr<T> Create(const Services&) const override { return instance_; }

 private:
  std::shared_ptr<T> instance_;
};

class ServiceDefinitionList {
 public:
  ServiceDefinitionList() { definitions_.max_load_factor(1.0f); }

  // Stores the definition under its interface type; a definition already
  // stored there is replaced, so the last one added wins.
  void Add(std::unique_ptr<ServiceDefinition> definition);

  // Makes every service in dependency passes and returns the registry. An
  // unsatisfiable chain is diagnosed in the log and ends the process.
  std::unique_ptr<Services> CreateServices() const;

  // The creation passes: each holds the services whose dependencies the
  // earlier passes provide. Empty (after the diagnosis in the log) when the
  // chain cannot be satisfied.
  std::vector<std::vector<std::type_index>> CreationStages() const;

  size_t size() const { return definitions_.size(); }

 private:
  std::unordered_map<std::type_index, std::unique_ptr<ServiceDefinition>> definitions_;
};

}  // namespace quillora

#endif  // ENGINE_SERVICE_SERVICE_DEFINITION_H_
