// The drawable geometry of every element in the scene: one packed mesh per
// level of detail, each tagged with the screen coverage it is meant for. The
// meshes are uploaded when they arrive and their CPU copies dropped, so the
// store keeps vertex data on the GPU only. GL thread only.
#ifndef ENGINE_SCENE_DATA_COMMON_POLY_STORE_H_
#define ENGINE_SCENE_DATA_COMMON_POLY_STORE_H_

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/geometry/mesh/mesh.h"
#include "engine/scene/data/common/processed_line.h"
#include "engine/scene/types/element_id.h"

namespace quillora {

class PolyStore {
 public:
  PolyStore();
  PolyStore(const PolyStore&) = delete;
  PolyStore& operator=(const PolyStore&) = delete;

  // Takes over the element's meshes, uploading each one that has no buffer.
  // Needs the GL context.
  void Add(std::unique_ptr<ProcessedLine> element);
  // Drops the element's meshes; an unknown id only warns.
  void Remove(ElementId id);
  // The first level whose coverage is at least `coverage`, else the one with
  // the highest coverage; null and false for an unknown id (or one without
  // levels). The store keeps the mesh.
  bool Get(ElementId id, OptimizedMesh** out, float coverage) const;

 private:
  struct Lod {
    float coverage;
    std::unique_ptr<OptimizedMesh> mesh;
  };

  // Ascending coverage; one lookup finds an element's meshes.
  std::unordered_map<ElementId, std::vector<Lod>> lods_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_DATA_COMMON_POLY_STORE_H_
