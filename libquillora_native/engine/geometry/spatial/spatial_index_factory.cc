/*
 * Gives each element an index at once and swaps in a better one when it is ready. CreateIndex
 * answers with a cached outline, an R-tree built in place or a shared placeholder; slower work
 * goes to tasks that build in Execute and deliver in OnPostExecute. Texture events raise a per-uri
 * generation that travels with the trace, so a late result can be told from a current one before
 * it reaches the cache and the scene. SetSceneGraph must come before the first element, because
 * each mesh task copies the weak reference as it stands then.
 */
#include "engine/geometry/spatial/spatial_index_factory.h"

#include <utility>
#include <vector>

#include "engine/geometry/spatial/texture_outline.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/util/dbg/errors.h"

namespace quillora {
namespace spatial {

std::shared_ptr<SpatialIndex> MakePlaceholderIndex(ShaderType type) {
  const float m =
      PackedVertList::GetMaxCoordinateForFormat(OptimizedMesh::VertFormatForShaderType(type));
  Mesh mesh;
  // The corners are the ends of the packed range, for example (0, 0) to (4095, 4095) for
  // TexturedVertShader, so one square serves elements of any size once their own matrix places it.
  mesh.GenRect(rect::FromCorners({0.0f, 0.0f}, {m, m}));
  return std::make_shared<RTree>(OptimizedMesh(type, mesh));
}

SpatialIndexFactory::SpatialIndexFactory(std::shared_ptr<settings::Flags> flags,
                                         std::shared_ptr<ITaskRunner> task_runner,
                                         std::shared_ptr<GLResourceManager> gl_resources)
    : flags_(std::move(flags)),
      task_runner_(std::move(task_runner)),
      gl_resources_(std::move(gl_resources)) {
  texture_indices_.max_load_factor(1.0f);
  generations_.max_load_factor(1.0f);
  RegisterOnDispatch(gl_resources_->texture_manager->listeners());
}

void SpatialIndexFactory::SetSceneGraph(std::weak_ptr<SceneGraph> scene_graph) {
  scene_graph_ = std::move(scene_graph);
}

bool SpatialIndexFactory::SimpleIndicesOnly() const {
  return flags_->GetFlag(settings::Flag::SimpleSpatialIndex);
}

const std::shared_ptr<SpatialIndex>& SpatialIndexFactory::Placeholder(ShaderType type) {
  // The first use of a type inserts a null pointer, which the next line fills. The returned
  // reference outlives later insertions, as an unordered_map does not move its elements when it
  // rehashes.
  std::shared_ptr<SpatialIndex>& placeholder = placeholders_[type];
  if (placeholder == nullptr) placeholder = MakePlaceholderIndex(type);
  return placeholder;
}

std::shared_ptr<SpatialIndex> SpatialIndexFactory::CreateIndex(const ProcessedLine& element) {
  // The level covering the most; the first of equals.
  const OptimizedMesh* mesh = nullptr;
  float best = 0.0f;
  for (size_t i = 0; i < element.meshes.size(); ++i) {
    const float coverage = i < element.coverages.size() ? element.coverages[i] : 0.0f;
    // The null test lets the first present level win even at coverage 0. With coverages 0.2, 0.7,
    // 0.7 the choice goes from level 0 to level 1 and stays there.
    if (element.meshes[i] != nullptr && (mesh == nullptr || coverage > best)) {
      mesh = element.meshes[i].get();
      best = coverage;
    }
  }
  if (mesh == nullptr) return Placeholder(NoShader);

  if (mesh->texture != nullptr) {
    TextureInfo info = *mesh->texture;
    Texture* texture = nullptr;
    if (gl_resources_->texture_manager->GetTexture(info, &texture) && texture != nullptr &&
        texture->params().hit_test_from_alpha) {
      // Looked up before the mesh size is considered, so even a quad small enough to index in
      // place takes the shared outline once there is one.
      const auto cached = texture_indices_.find(info.uri);
      if (cached != texture_indices_.end()) return cached->second;
    }
  }
  if (SimpleIndicesOnly()) return Placeholder(mesh->shader_type);
  if (mesh->idx.size() <= kMaxInlineIndices) return std::make_shared<RTree>(*mesh);
  task_runner_->PushTask(std::make_shared<RTreeCreator>(scene_graph_, element.id, *mesh));
  return Placeholder(mesh->shader_type);
}

void SpatialIndexFactory::OnTextureLoaded(const TextureInfo& loaded) {
  if (SimpleIndicesOnly()) return;
  TextureInfo info = loaded;
  Texture* texture = nullptr;
  QN_EXPECT(gl_resources_->texture_manager->GetTexture(info, &texture));
  if (texture == nullptr || !texture->params().hit_test_from_alpha) return;
  // The first load yields 1, so 0 stays free to mean a texture never seen. The cached outline is
  // not erased here: on a reload it serves until the new trace replaces it.
  const uint64_t generation = ++generations_[info.uri];
  task_runner_->PushTask(
      std::make_shared<TextureRTreeCreator>(weak_from_this(), info, *texture, generation));
}

void SpatialIndexFactory::OnTextureEvicted(const TextureInfo& evicted) {
  if (SimpleIndicesOnly()) return;
  // A trace still running belongs to the evicted texture.
  ++generations_[evicted.uri];
  texture_indices_.erase(evicted.uri);
  // Elements get the placeholder, not their mesh's own index, and so answer over the whole packed
  // square until another trace arrives.
  ApplyTextureIndex(evicted.uri, Placeholder(TexturedVertShader));
}

void SpatialIndexFactory::OnTextureIndexReady(const std::string& uri,
                                              std::shared_ptr<SpatialIndex> index,
                                              uint64_t generation) {
  if (SimpleIndicesOnly() || index == nullptr || generation != TextureGeneration(uri)) return;
  // Cached even when no element shows the texture yet, so that elements created later find it in
  // CreateIndex.
  texture_indices_[uri] = index;
  ApplyTextureIndex(uri, index);
}

uint64_t SpatialIndexFactory::TextureGeneration(const std::string& uri) const {
  const auto it = generations_.find(uri);
  return it == generations_.end() ? 0 : it->second;
}

void SpatialIndexFactory::ApplyTextureIndex(const std::string& uri,
                                            const std::shared_ptr<SpatialIndex>& index) {
  const std::shared_ptr<SceneGraph> graph = scene_graph_.lock();
  if (graph == nullptr) return;
  std::vector<ElementId> ids;
  for (const ElementId id : graph->element_index().GetOrderedIds()) {
    std::string shown;
    if (graph->MatchesVisibility(id, kVisibleToAll) && graph->GetTextureUri(id, &shown) &&
        shown == uri) {
      ids.push_back(id);
    }
  }
  if (ids.empty()) return;
  std::vector<std::shared_ptr<SpatialIndex>> indices(ids.size(), index);
  graph->SetSpatialIndices(ids, indices);
}

RTreeCreator::RTreeCreator(std::weak_ptr<SceneGraph> scene_graph, ElementId id,
                           const OptimizedMesh& mesh)
    : scene_graph_(std::move(scene_graph)), id_(id), mesh_(mesh) {}

void RTreeCreator::Execute() {
  // Only tests the reference and never locks it, so the worker cannot become the graph's last
  // owner. When it returns here, rtree_ stays null and OnPostExecute delivers nothing.
  if (scene_graph_.expired()) return;
  rtree_ = std::make_unique<RTree>(mesh_);
}

void RTreeCreator::OnPostExecute() {
  const std::shared_ptr<SceneGraph> graph = scene_graph_.lock();
  if (graph == nullptr || rtree_ == nullptr) return;
  graph->SetSpatialIndices(id_, std::shared_ptr<SpatialIndex>(std::move(rtree_)));
}

TextureRTreeCreator::TextureRTreeCreator(std::weak_ptr<SpatialIndexFactory> factory,
                                         const TextureInfo& info, const Texture& texture,
                                         uint64_t generation)
    : factory_(std::move(factory)), uri_(info.uri), generation_(generation) {
  // After a failed read the trace gets an empty image, not whatever the read left behind.
  if (!texture.ReadPixels(&image_)) image_ = TexturePixels();
}

void TextureRTreeCreator::Execute() {
  if (factory_.expired()) return;
  result_ = BuildTextureOutlineIndex(image_);
}

void TextureRTreeCreator::OnPostExecute() {
  const std::shared_ptr<SpatialIndexFactory> factory = factory_.lock();
  if (factory == nullptr) return;
  factory->OnTextureIndexReady(uri_, std::move(result_), generation_);
}

}  // namespace spatial
}  // namespace quillora
