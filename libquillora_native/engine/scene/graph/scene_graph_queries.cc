// The scene graph's spatial queries: each element's own index answers, with
// the query carried into the element's coordinates.
#include "engine/scene/graph/scene_graph.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/types/rect_functions.h"

namespace quillora {

std::shared_ptr<spatial::SpatialIndex> SceneGraph::SpatialIndexOf(ElementId id) const {
  const auto it = elements_.find(id);
  return it == elements_.end() ? nullptr : it->second;
}

namespace {

enum class BoundsSay { kNo, kYes, kMaybe };

bool AxisAligned(const glm::mat4& m) { return m[0][1] == 0.0f && m[1][0] == 0.0f; }

// The query's region in world coordinates: the bounding rect of its corners.
rect WorldBox(const SpatialQuery& query) {
  const glm::mat4& m = query.transform;
  const rect& r = query.region;
  if (m == glm::mat4(1.0f)) return r;
  rect box = rect::FromCorners(TransformPoint(m, r.LeftBottom()), TransformPoint(m, r.RightTop()));
  if (!AxisAligned(m)) {
    box = box.Join(TransformPoint(m, r.RightBottom())).Join(TransformPoint(m, r.LeftTop()));
  }
  return box;
}

// The element's world bounds against the query's world region: apart (no),
// inside a region that is an axis-aligned rect, for an element with area
// (yes), else the exact test decides. Within a slack of the region's edges
// (the exact test works in the element's packed coordinates, whose rounding
// moves edges by a few ulps) and on NaN the bounds say maybe.
BoundsSay CompareBounds(const rect& bounds, bool has_area, const SpatialQuery& query) {
  const bool axis_aligned = AxisAligned(query.transform);
  rect box = WorldBox(query);
  const float scale = std::max({1.0f, std::fabs(box.Left()), std::fabs(box.Right()),
                                 std::fabs(box.Bottom()), std::fabs(box.Top()),
                                 bounds.Width(), bounds.Height()});
  const float slack = 1e-4f * scale;
  if (bounds.Right() + slack < box.Left() || box.Right() + slack < bounds.Left() ||
      bounds.Top() + slack < box.Bottom() || box.Top() + slack < bounds.Bottom()) {
    return BoundsSay::kNo;
  }
  if (axis_aligned && has_area && bounds.IsWellOrdered() &&
      box.Inset({slack, slack}).Contains(bounds)) {
    return BoundsSay::kYes;
  }
  return BoundsSay::kMaybe;
}

}  // namespace

bool SceneGraph::ElementIntersects(ElementId id, const SpatialQuery& query) const {
  // Hidden elements never reach the predicate or the index.
  if (!MatchesVisibility(id, query.visibility_filter)) return false;
  if (query.predicate && !query.predicate(id)) return false;
  const auto it = elements_.find(id);
  const ElementTransforms::Pair* transform = transforms_.Find(id);
  if (it == elements_.end() || it->second == nullptr || transform == nullptr) return false;
  spatial::SpatialIndex& index = *it->second;
  switch (CompareBounds(index.Bounds(transform->matrix), index.HasArea(), query)) {
    case BoundsSay::kNo:
      return false;
    case BoundsSay::kYes:
      return true;
    case BoundsSay::kMaybe:
      break;
  }
  return index.Intersects(query.region, transform->inverse * query.transform);
}

void SceneGraph::UpdateBox(ElementId id) {
  const auto it = elements_.find(id);
  const ElementTransforms::Pair* transform = transforms_.Find(id);
  if (it == elements_.end() || it->second == nullptr || transform == nullptr) {
    boxes_.Remove(id);
    return;
  }
  boxes_.Set(id, it->second->Bounds(transform->matrix));
}

// Every element that the bounds test of ElementIntersects does not rule out
// has a box that meets the query's, so walking the candidates in z-order
// finds what walking the whole z-order would. When the candidates are a
// large share of the scene (a view of all of it), the walk is the cheaper.
std::vector<ElementId> SceneGraph::Candidates(const SpatialQuery& query) {
  std::vector<ElementId> ids;
  if (!boxes_.Candidates(WorldBox(query), z_order_.size() / 4, &ids)) {
    return z_order_.GetOrderedIds();
  }
  z_order_.Sort(ids.begin(), ids.end());
  return ids;
}

bool SceneGraph::TopElementIntersecting(const SpatialQuery& query, ElementId* id) {
  const std::vector<ElementId> ids = Candidates(query);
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
  for (const ElementId id : Candidates(query)) {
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
