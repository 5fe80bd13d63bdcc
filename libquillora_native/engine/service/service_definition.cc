/*
 * Builds a registry from definitions in two steps: CreationStages sorts the interface types into
 * passes by their declared dependencies, then CreateServices makes the services pass by pass. Both
 * only read the definitions, so one list can build several registries.
 */
#include "engine/service/service_definition.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <unordered_set>

#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

using TypeSet = std::set<std::type_index>;

// std::includes needs both ranges sorted, which TypeSet ensures. A repeated dependency collapses
// to one entry, and a definition with none is satisfied at once.
bool IsSatisfied(const ServiceDefinition& definition, const TypeSet& satisfied) {
  const std::vector<std::type_index> deps = definition.Dependencies();
  const TypeSet needed(deps.begin(), deps.end());
  return std::includes(satisfied.begin(), satisfied.end(), needed.begin(), needed.end());
}

// Makes the service seeing only the services it declared. A dependency named
// twice is put in once.
std::shared_ptr<void> CreateService(const ServiceDefinition& definition, const Services& built) {
  Services restricted;
  for (const std::type_index& dep : definition.Dependencies()) {
    if (restricted.Contains(dep)) continue;
    restricted.Add(dep, built.GetShared(dep));
  }
  return definition.CreateUntyped(restricted);
}

}  // namespace

void ServiceDefinitionList::Add(std::unique_ptr<ServiceDefinition> definition) {
  if (definition == nullptr) return;
  // The key is read before the move, which leaves the definition pointer null.
  const std::type_index key = definition->InterfaceType();
  definitions_[key] = std::move(definition);
}

std::vector<std::vector<std::type_index>> ServiceDefinitionList::CreationStages() const {
  std::vector<std::vector<std::type_index>> stages;
  TypeSet satisfied;
  std::unordered_set<std::type_index> unsatisfied;
  unsatisfied.max_load_factor(1.0f);
  for (const auto& entry : definitions_) unsatisfied.insert(entry.first);

  while (!unsatisfied.empty()) {
    // Ready types are collected first and moved over after the loop, because erasing while
    // iterating would invalidate the iterator. It also keeps each pass to what earlier passes
    // provide: if A needs B and C, and B needs C, the passes are C, B, A.
    std::vector<std::type_index> ready;
    for (const std::type_index& key : unsatisfied) {
      if (IsSatisfied(*definitions_.at(key), satisfied)) ready.push_back(key);
    }
    // No progress means that a dependency has no definition or that definitions wait on each other
    // in a cycle.
    if (ready.empty()) {
      QN_LOG(kLogCategoryError, "Could not satisfy service dependency chain.");
      for (const std::type_index& key : satisfied) {
        QN_LOG(kLogCategoryError, "satisfied: %s", key.name());
      }
      for (const std::type_index& key : unsatisfied) {
        QN_LOG(kLogCategoryError, "unsatisfiable: %s", key.name());
        for (const std::type_index& dep : definitions_.at(key)->Dependencies()) {
          QN_LOG(kLogCategoryError, "    depends on: %s", dep.name());
        }
      }
      return {};
    }
    for (const std::type_index& key : ready) {
      unsatisfied.erase(key);
      satisfied.insert(key);
    }
    stages.push_back(std::move(ready));
  }
  return stages;
}

std::unique_ptr<Services> ServiceDefinitionList::CreateServices() const {
  auto services = std::make_unique<Services>();
  const std::vector<std::vector<std::type_index>> stages = CreationStages();
  // An empty list also has no stages but is valid, so only a non-empty list counts as failed.
  if (stages.empty() && !definitions_.empty()) {
    service_internal::FatalServiceReport("Could not satisfy service dependency chain.",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__);
  }
  for (const std::vector<std::type_index>& stage : stages) {
    for (const std::type_index& key : stage) {
      // Order within a stage is free, since no member depends on another member of it.
      services->Add(key, CreateService(*definitions_.at(key), *services));
    }
  }
  return services;
}

}  // namespace quillora
