/*
 * Hands out the (type id, index) pairs that address precomputed values, and keeps the values
 * themselves. Features first call Request on a catalog; a store is then Reset from that catalog,
 * and Set must fill a slot before Get reads it. Type ids come from one process-wide counter, so
 * they mean nothing outside the running process.
 */
#include "nlp/tuxo/components/common/mobile/workspace.h"

#include <algorithm>
#include <atomic>

namespace nlp_tuxo {
namespace mobile {

Workspace::~Workspace() = default;

namespace workspace_internal {
int NextWorkspaceTypeId() {
  // Local to the function, so the counter is ready even when another file's static initialiser
  // calls first.
  static std::atomic<int> next_id(0);
  return next_id.fetch_add(1);
}
}  // namespace workspace_internal

// Taken during static initialisation.
const int VectorIntWorkspace::type_id_ = workspace_internal::NextWorkspaceTypeId();

int WorkspaceCatalog::Request(int type_id, const char* type_name, const std::string& name) {
  type_names_[type_id] = type_name;
  max_type_id_ = std::max(max_type_id_, type_id);
  std::vector<std::string>& names = workspace_names_[type_id];
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  // Names are only appended, so an index handed out earlier stays valid.
  names.push_back(name);
  return static_cast<int>(names.size() - 1);
}

void WorkspaceStore::Reset(const WorkspaceCatalog& catalog) {
  workspaces_.clear();
  // With nothing requested this is -1 + 1 = 0 rows; an id that was skipped keeps an empty row.
  workspaces_.resize(catalog.max_type_id() + 1);
  for (const auto& entry : catalog.workspace_names()) {
    workspaces_[entry.first].resize(entry.second.size());
  }
}

bool WorkspaceStore::Has(int type_id, int index) const {
  if (type_id < 0 || static_cast<size_t>(type_id) >= workspaces_.size()) return false;
  const auto& slots = workspaces_[type_id];
  if (index < 0 || static_cast<size_t>(index) >= slots.size()) return false;
  return slots[index] != nullptr;
}

void WorkspaceStore::Set(int type_id, int index, std::unique_ptr<Workspace> workspace) {
  CHECK(type_id >= 0 && static_cast<size_t>(type_id) < workspaces_.size() && index >= 0 &&
        static_cast<size_t>(index) < workspaces_[type_id].size())
      << "workspace slot (" << type_id << ", " << index << ") was not declared";
  workspaces_[type_id][index] = std::move(workspace);
}

}  // namespace mobile
}  // namespace nlp_tuxo
