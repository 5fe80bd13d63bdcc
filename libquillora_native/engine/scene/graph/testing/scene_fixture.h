// A scene graph on a GL context with exact indices made at once, and helpers
// to add quads to it as the element adder would.
#ifndef ENGINE_SCENE_GRAPH_TESTING_SCENE_FIXTURE_H_
#define ENGINE_SCENE_GRAPH_TESTING_SCENE_FIXTURE_H_

#include <memory>
#include <string>
#include <utility>

#include "engine/geometry/spatial/rtree.h"
#include "engine/scene/data/common/testing/processed_lines.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/util/globals/constants.h"

namespace quillora {
namespace testing {

class ExactIndexFactory : public spatial::SpatialIndexFactoryInterface {
 public:
  void SetSceneGraph(std::weak_ptr<SceneGraph> graph) override { graph_ = std::move(graph); }
  std::shared_ptr<spatial::SpatialIndex> CreateIndex(const ProcessedLine& element) override {
    return std::make_shared<spatial::RTree>(*element.meshes[0]);
  }
  std::weak_ptr<SceneGraph> graph_;
};

// Adds a quad over `r` as the element of `id`, which `uuid` was paired with.
inline void AddQuadAs(SceneGraph* graph, const std::string& uuid, ElementId id, const rect& r,
                      ElementId below = kInvalidElementId,
                      const SourceDetails& source = SourceDetails::FromEngine(),
                      std::unique_ptr<OptimizedMesh> mesh = nullptr,
                      const ElementAttributes& attributes = ElementAttributes()) {
  auto serialized = std::make_unique<SerializedElement>(
      uuid, id, source, graph->element_notifier().CallbackFlagsFor(source));
  serialized->bundle = std::make_unique<proto::ElementBundle>();
  serialized->bundle->set_uuid(uuid);
  std::unique_ptr<ProcessedLine> line =
      LineOf(id, mesh != nullptr ? std::move(mesh) : QuadMesh(r));
  line->attributes = attributes;
  graph->AddStroke(std::move(line), std::move(serialized), below);
}

// Pairs a new id with `uuid` and adds a quad over `r` with it. The id, or
// the invalid id when the pairing was refused.
inline ElementId AddQuad(SceneGraph* graph, const std::string& uuid, const rect& r,
                         ElementId below = kInvalidElementId,
                         const SourceDetails& source = SourceDetails::FromEngine(),
                         std::unique_ptr<OptimizedMesh> mesh = nullptr,
                         const ElementAttributes& attributes = ElementAttributes()) {
  ElementId id;
  if (!graph->GetNextPolyId(uuid, &id)) return kInvalidElementId;
  AddQuadAs(graph, uuid, id, r, below, source, std::move(mesh), attributes);
  return id;
}

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_SCENE_GRAPH_TESTING_SCENE_FIXTURE_H_
