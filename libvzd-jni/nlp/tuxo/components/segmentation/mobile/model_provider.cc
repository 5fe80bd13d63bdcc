/*
 * Maps names to provider pointers for the whole process and resolves the name given in a task spec
 * to one of them. Registering, removing and finding take the same mutex, so they may run on
 * different threads. The lock covers the map only: a returned pointer is used after the lock is
 * released, so unregistering does not wait for its users.
 */
#include "nlp/tuxo/components/segmentation/mobile/model_provider.h"

#include <map>

#include "base/port/mutex.h"
#include "nlp/tuxo/components/common/mobile/task_parameters.h"

namespace nlp_tuxo {
namespace mobile {

namespace {

// The mutex guards the map for reads as well as writes.
struct ProviderRegistry {
  base::Mutex mutex;
  std::map<std::string, SegmentationModelProvider*> providers;
};

// Created on first use and never destroyed.
ProviderRegistry& Registry() {
  static ProviderRegistry* const registry = new ProviderRegistry();
  return *registry;
}

}  // namespace

SegmentationModelProvider::~SegmentationModelProvider() = default;

const std::string& SegmentationModelProviderParameter() {
  static const std::string* const name = new std::string("segmentation-model-provider-#%12");
  return *name;
}

void RegisterSegmentationModelProvider(const std::string& name,
                                       SegmentationModelProvider* provider) {
  ProviderRegistry& registry = Registry();
  base::MutexLock lock(&registry.mutex);
  registry.providers[name] = provider;
}

void UnregisterSegmentationModelProvider(const std::string& name) {
  ProviderRegistry& registry = Registry();
  base::MutexLock lock(&registry.mutex);
  // Erasing a name that is not registered does nothing.
  registry.providers.erase(name);
}

SegmentationModelProvider* FindSegmentationModelProvider(const std::string& name) {
  ProviderRegistry& registry = Registry();
  base::MutexLock lock(&registry.mutex);
  const auto it = registry.providers.find(name);
  return it != registry.providers.end() ? it->second : nullptr;
}

SegmentationModelProvider* GetSegmentationModelProvider(const TaskSpec* spec) {
  if (spec == nullptr) return nullptr;
  return FindSegmentationModelProvider(
      GetTaskParameter(*spec, SegmentationModelProviderParameter()));
}

}  // namespace mobile
}  // namespace nlp_tuxo
