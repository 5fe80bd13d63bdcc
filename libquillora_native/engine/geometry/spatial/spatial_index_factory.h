// Makes and keeps up to date the hit-test index of every element: an exact
// R-tree over a mesh's triangles (built at once for tiny meshes, otherwise on
// the worker thread behind a placeholder), or, for textures whose image asked
// for alpha-outline hit testing, one traced outline index per texture shared
// by every element showing it and dropped when the texture is evicted.
// GL thread only; tasks reach the factory and the scene graph through weak
// references.
#ifndef ENGINE_GEOMETRY_SPATIAL_SPATIAL_INDEX_FACTORY_H_
#define ENGINE_GEOMETRY_SPATIAL_SPATIAL_INDEX_FACTORY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/spatial/rtree.h"
#include "engine/geometry/spatial/spatial_index.h"
#include "engine/geometry/spatial/spatial_index_factory_interface.h"
#include "engine/processing/runner/task.h"
#include "engine/processing/runner/task_runner.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/scene/types/element_id.h"
#include "engine/service/service_definition.h"
#include "engine/settings/flags.h"

namespace quillora {
namespace spatial {

// Matches any query reaching the square (0, 0)-(m, m) of the packed space of
// shader type `type`, m the format's largest coordinate.
std::shared_ptr<SpatialIndex> MakePlaceholderIndex(ShaderType type);

class SpatialIndexFactory : public SpatialIndexFactoryInterface,
                            public TextureListener,
                            public std::enable_shared_from_this<SpatialIndexFactory> {
 public:
  // Meshes of at most this many indices are indexed at once.
  static constexpr size_t kMaxInlineIndices = 6;

  // Joins the texture manager's texture events.
  SpatialIndexFactory(std::shared_ptr<settings::Flags> flags,
                      std::shared_ptr<ITaskRunner> task_runner,
                      std::shared_ptr<GLResourceManager> gl_resources);

  void SetSceneGraph(std::weak_ptr<SceneGraph> scene_graph) override;
  std::shared_ptr<SpatialIndex> CreateIndex(const ProcessedLine& element) override;

  void OnTextureLoaded(const TextureInfo& loaded) override;
  void OnTextureEvicted(const TextureInfo& evicted) override;

  // A traced outline index of the texture, from the trace started when the
  // texture's load raised its generation to `generation`. A result of an
  // older generation (the texture was loaded again or evicted since) is
  // dropped.
  void OnTextureIndexReady(const std::string& uri, std::shared_ptr<SpatialIndex> index,
                           uint64_t generation);

  // The generation of the texture: raised at each load and eviction.
  uint64_t TextureGeneration(const std::string& uri) const;
  bool HasCachedIndex(const std::string& uri) const { return texture_indices_.count(uri) != 0; }

 private:
  bool SimpleIndicesOnly() const;
  // The placeholder of the shader type, made once: no one changes an index
  // (its bounds cache answers alike for any matrix), so every element
  // waiting for its own may share it.
  const std::shared_ptr<SpatialIndex>& Placeholder(ShaderType type);
  // Gives every visible element showing the texture the index.
  void ApplyTextureIndex(const std::string& uri, const std::shared_ptr<SpatialIndex>& index);

  std::shared_ptr<settings::Flags> flags_;
  std::shared_ptr<ITaskRunner> task_runner_;
  std::shared_ptr<GLResourceManager> gl_resources_;
  std::weak_ptr<SceneGraph> scene_graph_;
  std::unordered_map<std::string, std::shared_ptr<SpatialIndex>> texture_indices_;
  std::unordered_map<std::string, uint64_t> generations_;
  std::unordered_map<ShaderType, std::shared_ptr<SpatialIndex>> placeholders_;
};

// Builds the exact index of one element's mesh on the worker thread and
// gives it to the element.
class RTreeCreator : public Task {
 public:
  RTreeCreator(std::weak_ptr<SceneGraph> scene_graph, ElementId id, const OptimizedMesh& mesh);
  void Execute() override;
  void OnPostExecute() override;

 private:
  std::weak_ptr<SceneGraph> scene_graph_;
  ElementId id_;
  OptimizedMesh mesh_;
  std::unique_ptr<RTree> rtree_;
};

// Reads a texture's pixels back (GL thread), traces its alpha outline
// (worker thread) and hands the index to the factory.
class TextureRTreeCreator : public Task {
 public:
  TextureRTreeCreator(std::weak_ptr<SpatialIndexFactory> factory, const TextureInfo& info,
                      const Texture& texture, uint64_t generation);
  void Execute() override;
  void OnPostExecute() override;

 private:
  std::weak_ptr<SpatialIndexFactory> factory_;
  std::string uri_;
  TexturePixels image_;
  uint64_t generation_;
  std::shared_ptr<SpatialIndex> result_;
};

// Registered as the factory interface, made from the flags, the task runner
// and the GL resources.
using SpatialIndexFactoryServiceDefinition =
    InterfaceServiceDefinition<SpatialIndexFactoryInterface, SpatialIndexFactory, settings::Flags,
                               ITaskRunner, GLResourceManager>;

}  // namespace spatial
}  // namespace quillora

#endif  // ENGINE_GEOMETRY_SPATIAL_SPATIAL_INDEX_FACTORY_H_
