// Workspaces hold values precomputed once per object (a sentence) and shared
// by every feature that requests the same workspace name.
//
// A catalog collects which workspaces the features of one extractor need;
// a store, reset from the catalog, holds one object's workspaces.
#ifndef NLP_TUXO_COMPONENTS_COMMON_MOBILE_WORKSPACE_H_
#define NLP_TUXO_COMPONENTS_COMMON_MOBILE_WORKSPACE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/logging.h"

namespace nlp_tuxo {
namespace mobile {

class Workspace {
 public:
  virtual ~Workspace();
};

namespace workspace_internal {
// The next workspace type id: 0, 1, 2, ... in the order of the calls.
int NextWorkspaceTypeId();
}  // namespace workspace_internal

// One signed 32-bit value per token.
class VectorIntWorkspace : public Workspace {
 public:
  explicit VectorIntWorkspace(int size) : elements_(size > 0 ? size : 0, 0) {}
  VectorIntWorkspace(int size, int32_t value) : elements_(size > 0 ? size : 0, value) {}

  static const char* TypeName() { return "Vector"; }
  static int TypeId() { return type_id_; }

  int size() const { return static_cast<int>(elements_.size()); }
  int32_t element(int i) const { return elements_[i]; }
  void set_element(int i, int32_t value) { elements_[i] = value; }

 private:
  static const int type_id_;
  std::vector<int32_t> elements_;
};

class WorkspaceCatalog {
 public:
  // The index of the workspace of class W named `name`; equal names share
  // one index.
  template <typename W>
  int Request(const std::string& name) {
    return Request(W::TypeId(), W::TypeName(), name);
  }
  int Request(int type_id, const char* type_name, const std::string& name);

  // -1 while nothing was requested.
  int max_type_id() const { return max_type_id_; }
  const std::map<int, std::string>& type_names() const { return type_names_; }
  const std::map<int, std::vector<std::string>>& workspace_names() const {
    return workspace_names_;
  }

 private:
  std::map<int, std::string> type_names_;
  std::map<int, std::vector<std::string>> workspace_names_;
  int max_type_id_ = -1;
};

class WorkspaceStore {
 public:
  // Drops every workspace and makes one empty slot per name in `catalog`.
  void Reset(const WorkspaceCatalog& catalog);

  bool Has(int type_id, int index) const;
  template <typename W>
  bool Has(int index) const {
    return Has(W::TypeId(), index);
  }

  // Takes ownership; the slot must come from the last Reset.
  void Set(int type_id, int index, std::unique_ptr<Workspace> workspace);
  template <typename W>
  void Set(int index, std::unique_ptr<W> workspace) {
    Set(W::TypeId(), index, std::unique_ptr<Workspace>(std::move(workspace)));
  }

  // The workspace in a filled slot; fatal for an empty one.
  template <typename W>
  const W& Get(int index) const {
    CHECK(Has(W::TypeId(), index)) << "workspace " << index << " of type " << W::TypeName()
                                   << " was not precomputed";
    return static_cast<const W&>(*workspaces_[W::TypeId()][index]);
  }

 private:
  std::vector<std::vector<std::unique_ptr<Workspace>>> workspaces_;
};

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_COMMON_MOBILE_WORKSPACE_H_
