/*
 * Keeps each element's meshes sorted by coverage, so that a lookup can take the first level that
 * is large enough. The sorting and the upload happen once, when an element is added.
 */
#include "engine/scene/data/common/poly_store.h"

#include <GLES2/gl2.h>

#include <utility>

#include "engine/util/dbg/log.h"

namespace quillora {

PolyStore::PolyStore() { lods_.max_load_factor(1.0f); }

void PolyStore::Add(std::unique_ptr<ProcessedLine> element) {
  if (element == nullptr) return;
  std::vector<Lod> lods;
  for (size_t i = 0; i < element->meshes.size(); ++i) {
    std::unique_ptr<OptimizedMesh>& mesh = element->meshes[i];
    if (mesh == nullptr) continue;
    // A mesh without a matching coverage entry counts as 1.0.
    const float coverage = i < element->coverages.size() ? element->coverages[i] : 1.0f;
    // The upload reads the CPU geometry, so it must come before the release on the next line.
    if (mesh->vbo == nullptr) mesh->GenVBO(GL_STATIC_DRAW);
    mesh->ReleaseCpuGeometry();
    // Before the first larger coverage: equal coverages keep arrival order.
    auto at = lods.begin();
    while (at != lods.end() && at->coverage <= coverage) ++at;
    lods.insert(at, Lod{coverage, std::move(mesh)});
  }
  QN_LOG(kLogCategoryEngine, "polystore adding element id:%s, nLODS:%lu",
         element->id.ToString().c_str(), static_cast<unsigned long>(lods.size()));
  // Adding an id that is already present replaces its levels and destroys the old meshes, so
  // pointers obtained from Get for that id become invalid.
  lods_[element->id] = std::move(lods);
}

void PolyStore::Remove(ElementId id) {
  const auto it = lods_.find(id);
  if (it == lods_.end()) {
    QN_LOG(kLogCategoryWarning, "poly store couldn't find element %s for removal",
           id.ToString().c_str());
    return;
  }
  lods_.erase(it);
}

bool PolyStore::Get(ElementId id, OptimizedMesh** out, float coverage) const {
  *out = nullptr;
  const auto it = lods_.find(id);
  if (it == lods_.end() || it->second.empty()) return false;
  // Starts from the highest coverage, which stays the answer when no level reaches the request.
  const Lod* chosen = &it->second.back();
  for (const Lod& lod : it->second) {
    if (lod.coverage >= coverage) {
      chosen = &lod;
      break;
    }
  }
  *out = chosen->mesh.get();
  return true;
}

}  // namespace quillora
