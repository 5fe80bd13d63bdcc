// Makes the hit-test index of each element entering the scene. The scene
// graph hands the factory a weak reference to itself, through which finished
// background indices come back.
#ifndef ENGINE_GEOMETRY_SPATIAL_SPATIAL_INDEX_FACTORY_INTERFACE_H_
#define ENGINE_GEOMETRY_SPATIAL_SPATIAL_INDEX_FACTORY_INTERFACE_H_

#include <memory>

#include "engine/geometry/spatial/spatial_index.h"
#include "engine/scene/data/common/processed_line.h"

namespace quillora {

class SceneGraph;

namespace spatial {

class SpatialIndexFactoryInterface {
 public:
  virtual ~SpatialIndexFactoryInterface() = default;
  virtual void SetSceneGraph(std::weak_ptr<SceneGraph> scene_graph) = 0;
  // Always an index; possibly a placeholder until a better one is ready.
  virtual std::shared_ptr<SpatialIndex> CreateIndex(const ProcessedLine& element) = 0;
};

}  // namespace spatial
}  // namespace quillora

#endif  // ENGINE_GEOMETRY_SPATIAL_SPATIAL_INDEX_FACTORY_INTERFACE_H_
