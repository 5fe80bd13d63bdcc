// The scene graph's spatial queries: each element's own index answers, with
// the query carried into the element's coordinates.
#include "engine/scene/graph/scene_graph.h"

namespace quillora {

std::shared_ptr<spatial::SpatialIndex> SceneGraph::SpatialIndexOf(ElementId id) const {
  const auto it = elements_.find(id);
  return it == elements_.end() ? nullptr : it->second;
}

bool SceneGraph::ElementIntersects(ElementId id, const SpatialQuery& query) const {
  // Hidden elements never reach the predicate or the index.
  if (!MatchesVisibility(id, query.visibility_filter)) return false;
  if (query.predicate && !query.predicate(id)) return false;
  const auto it = elements_.find(id);
  const glm::mat4* inverse = transforms_.FindInverse(id);
  if (it == elements_.end() || it->second == nullptr || inverse == nullptr) return false;
  return it->second->Intersects(query.region, *inverse * query.transform);
}

bool SceneGraph::TopElementIntersecting(const SpatialQuery& query, ElementId* id) {
  const std::vector<ElementId>& ids = z_order_.GetOrderedIds();
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    if (ElementIntersects(*it, query)) {
      *id = *it;
      return true;
    }
  }
  return false;
}

std::vector<ElementId> SceneGraph::ElementsIntersecting(const SpatialQuery& query) {
  std::vector<ElementId> hits;
  for (const ElementId id : z_order_.GetOrderedIds()) {
    if (ElementIntersects(id, query)) hits.push_back(id);
  }
  return hits;
}

rect SceneGraph::BoundsOf(ElementId id, const glm::mat4& matrix) const {
  const auto it = elements_.find(id);
  if (it == elements_.end() || it->second == nullptr) return rect();
  return it->second->Bounds(matrix);
}

rect SceneGraph::BoundsOf(const std::vector<ElementId>& ids) const {
  rect joined;
  bool first = true;
  for (const ElementId id : ids) {
    if (!transforms_.Has(id)) continue;
    const rect b = BoundsOf(id, transforms_.Get(id));
    joined = first ? b : joined.Join(b);
    first = false;
  }
  return joined;
}

rect SceneGraph::ContentBounds() {
  std::vector<ElementId> shown;
  for (const ElementId id : z_order_.GetOrderedIds()) {
    if (MatchesVisibility(id, kVisibleToAll)) shown.push_back(id);
  }
  return BoundsOf(shown);
}

}  // namespace quillora
