// The registry of the elements in the scene: for each, its level-of-detail
// meshes, hit-test index, transform, visibility, attributes, colour override,
// uuid and place in the z-order. The only way elements enter and leave the
// scene. Each change goes first to the SceneGraphListeners (renderers,
// adders, tools), then through the element notifier to the host and the
// document. GL thread only.
#ifndef ENGINE_SCENE_GRAPH_SCENE_GRAPH_H_
#define ENGINE_SCENE_GRAPH_SCENE_GRAPH_H_

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/camera/camera.h"
#include "engine/geometry/spatial/spatial_index.h"
#include "engine/geometry/spatial/spatial_index_factory_interface.h"
#include "engine/public/listeners.h"
#include "engine/rendering/drawable/drawable.h"
#include "engine/scene/data/common/poly_store.h"
#include "engine/scene/data/common/processed_line.h"
#include "engine/scene/data/common/serialized_element.h"
#include "engine/scene/graph/element_bounds_index.h"
#include "engine/scene/graph/element_metadata.h"
#include "engine/scene/graph/element_notifier.h"
#include "engine/scene/graph/spatial_query.h"
#include "engine/scene/types/element_identity.h"
#include "engine/scene/types/element_index.h"
#include "engine/scene/types/event_dispatch.h"
#include "engine/scene/types/source_details.h"
#include "engine/service/service_definition.h"
#include "engine/util/animation/element_animation_scene.h"
#include "engine/util/dbg/log.h"
#include "engine/util/uuid/uuid_generator.h"

namespace quillora {

class SceneGraph;

class SceneGraphListener : public EventListener<SceneGraphListener> {
 public:
  virtual void OnElementAdded(SceneGraph* graph, ElementId id) = 0;
  virtual void OnElementsRemoved(SceneGraph* graph, const std::vector<ElementId>& ids) = 0;
  virtual void OnElementsMutated(SceneGraph* graph,
                                 const std::vector<ElementMutationData>& mutations) = 0;
  // While an element is being added, before it enters any table but the
  // transforms.
  virtual void OnBeforeElementAdded(SceneGraph* /*graph*/, const ProcessedLine& /*element*/,
                                    const SerializedElement& /*serialized*/,
                                    const glm::mat4& /*transform*/) {}
};

// The one element it waits for, on its way into the scene (its adder): told
// of that element's removal alone, and of nothing else.
class PendingElementListener {
 public:
  virtual void OnPendingElementRemoved(SceneGraph* graph, ElementId id) = 0;

 protected:
  virtual ~PendingElementListener() = default;
};

class UpdateListener : public EventListener<UpdateListener> {
 public:
  // Once a frame.
  virtual void Update(const Camera& camera) = 0;
};

// Element to world matrices and their inverses.
class ElementTransforms {
 public:
  ElementTransforms();
  void Set(ElementId id, const glm::mat4& matrix);
  struct Pair {
    glm::mat4 matrix;
    glm::mat4 inverse;
  };

  // Need a present id.
  const glm::mat4& Get(ElementId id) const { return transforms_.at(id).matrix; }
  const glm::mat4& GetInverse(ElementId id) const { return transforms_.at(id).inverse; }
  bool Has(ElementId id) const { return transforms_.count(id) != 0; }
  // Null when absent.
  const glm::mat4* FindInverse(ElementId id) const {
    const Pair* pair = Find(id);
    return pair == nullptr ? nullptr : &pair->inverse;
  }
  // Both matrices with one lookup; null when absent.
  const Pair* Find(ElementId id) const {
    const auto it = transforms_.find(id);
    return it == transforms_.end() ? nullptr : &it->second;
  }
  void Remove(ElementId id);

 private:
  std::unordered_map<ElementId, Pair> transforms_;
};

class SceneGraph : public ElementAnimationScene {
 public:
  SceneGraph(std::shared_ptr<IElementListener> element_listener,
             std::shared_ptr<spatial::SpatialIndexFactoryInterface> index_factory);
  ~SceneGraph() override;
  SceneGraph(const SceneGraph&) = delete;
  SceneGraph& operator=(const SceneGraph&) = delete;

  // Whether the element is in the scene; warns when not and `log` is set.
  bool HasElement(ElementId id, bool log = true) const override;

  // Identity: a new id for a uuid, whether a pair may be added, lookups.
  bool GetNextPolyId(const std::string& uuid, ElementId* id);
  bool CanAddElement(ElementId id, const std::string& uuid) const;
  ElementId ElementIdFromUUID(const std::string& uuid) const override;
  std::string UUIDFromElementId(ElementId id) const;
  bool HasUUID(ElementId id, bool log = true) const;

  // Needs an id with a uuid.
  ElementMetadata GetElementMetadata(ElementId id) const;
  ElementVisibility VisibilityOf(ElementId id) const;
  bool MatchesVisibility(ElementId id, ElementVisibility filter) const;
  // The colour the element is drawn in: the override alone when its
  // multiplier is zero, else the mesh colour times the multiplier plus the
  // addend; 0 without a mesh.
  glm::vec4 EffectiveColor(ElementId id) const override;
  // The texture of a textured element's first level.
  bool GetTextureUri(ElementId id, std::string* uri) const;
  // The share of the visible width the element spans; needs an element in
  // the scene.
  float LodCoverageFor(const Camera& camera, ElementId id) const;
  // The level to draw at this camera, with the element's transform and
  // colour written into it. The store keeps the mesh. `world_bounds`, when
  // given, gets the element's bounds under its transform.
  bool GetElement(ElementId id, const Camera& camera, OptimizedMesh** mesh,
                  rect* world_bounds = nullptr) const;
  const ElementTransforms& transforms() const { return transforms_; }
  // The element's transform; the identity while it has none.
  glm::mat4 ElementTransform(ElementId id) const override;
  // The element's hit-test index; null when it is not in the scene.
  std::shared_ptr<spatial::SpatialIndex> SpatialIndexOf(ElementId id) const;

  // Takes both; refused (with a log line) without a processed element with
  // a mesh, without a serialized element, for ids that may not be added or
  // do not match. `below` not in the scene puts the element on top.
  void AddStroke(std::unique_ptr<ProcessedLine> element,
                 std::unique_ptr<SerializedElement> serialized, ElementId below);

  // Removes the ids that have a uuid (others are logged and skipped); the
  // listeners hear of the removed ones, in the given order.
  template <typename Ids>
  void RemoveElements(const Ids& ids, const SourceDetails& source);
  void RemoveAllElements(const SourceDetails& source);

  // Changes: the i-th id gets the i-th value; ids without a uuid are skipped
  // and still take their position.
  template <typename Ids, typename Matrices>
  void TransformElements(const Ids& ids, const Matrices& matrices, const SourceDetails& source);
  template <typename Ids>
  void SetElementVisibility(const Ids& ids, ElementVisibility visibility);
  // Draws the element in exactly `color`.
  void SetColor(ElementId id, glm::vec4 color, const SourceDetails& source) override;
  // One element's transform, for the element animations.
  void TransformElement(ElementId id, const glm::mat4& transform,
                        const SourceDetails& source) override;
  template <typename Ids, typename Indices>
  void SetSpatialIndices(const Ids& ids, Indices& indices);
  void SetSpatialIndices(ElementId id, std::shared_ptr<spatial::SpatialIndex> index);
  // `mutation` (id, position) changes one element and says how.
  template <typename Ids>
  void MutateElements(const Ids& ids,
                      const std::function<ElementMutationType(ElementId, size_t)>& mutation,
                      const SourceDetails& source);

  // Queries in the elements' own coordinates; the element must be in the scene.
  bool ElementIntersects(ElementId id, const SpatialQuery& query) const;
  // The topmost element the query hits; `id` unchanged when none.
  bool TopElementIntersecting(const SpatialQuery& query, ElementId* id);
  // Every element the query hits, bottom first.
  std::vector<ElementId> ElementsIntersecting(const SpatialQuery& query);
  rect BoundsOf(ElementId id, const glm::mat4& matrix) const;
  // Joined under the current transforms; the zero rect for none.
  rect BoundsOf(const std::vector<ElementId>& ids) const override;
  // Of every element not hidden from everyone.
  rect ContentBounds();

  void RegisterListener(SceneGraphListener* listener);
  void UnregisterListener(SceneGraphListener* listener);
  // `listener` hears of the removal of `id`, once, and is forgotten then; one
  // listener per id, the later one replacing the earlier. The listener must
  // stop waiting before it goes.
  void WaitForRemoval(ElementId id, PendingElementListener* listener);
  // Forgets `listener` for `id`; another listener or none is left alone.
  void StopWaitingForRemoval(ElementId id, const PendingElementListener* listener);
  void RegisterUpdateListener(UpdateListener* listener);
  void Update(const Camera& camera);

  void AddDrawable(std::shared_ptr<IDrawable> drawable);
  void RemoveDrawable(const IDrawable* drawable);
  const std::vector<std::shared_ptr<IDrawable>>& Drawables() const { return drawables_; }

  UUIDGenerator& uuid_generator() { return uuid_generator_; }
  ElementNotifier& element_notifier() { return notifier_; }
  // The z-order, bottom first.
  ElementIndex<ElementId>& element_index() { return z_order_; }

 private:
  struct ColorOverride {
    glm::vec4 multiplier{1.0f};
    glm::vec4 addend{0.0f};
  };

  void RemoveElementInternal(ElementId id);
  // Tells and forgets the listener awaiting each of the ids, in their order.
  void TellAwaitingRemoval(const std::vector<ElementId>& ids);
  ColorOverride ColorOf(ElementId id) const;
  // Brings the element's world box up to its index and transform.
  void UpdateBox(ElementId id);
  // The elements a query may hit, bottom first: those whose boxes meet it.
  std::vector<ElementId> Candidates(const SpatialQuery& query);
  // The i-th id gets the i-th value through `apply`; lists of unequal
  // length are refused whole.
  template <typename Ids, typename Values, typename Apply>
  void MutateInParallel(const Ids& ids, Values& values, const char* what,
                        ElementMutationType type, const SourceDetails& source, Apply apply);

  std::shared_ptr<spatial::SpatialIndexFactoryInterface> index_factory_;
  ElementIdentity identity_;
  PolyStore poly_store_;
  ElementNotifier notifier_;
  std::vector<std::shared_ptr<IDrawable>> drawables_;
  ElementTransforms transforms_;
  std::unordered_map<ElementId, std::shared_ptr<spatial::SpatialIndex>> elements_;
  std::unordered_map<ElementId, ElementVisibility> visibility_;
  std::unordered_map<ElementId, ElementAttributes> attributes_;
  std::unordered_map<ElementId, ColorOverride> colors_;
  UUIDGenerator uuid_generator_;
  ElementIndex<ElementId> z_order_;
  ElementBoundsIndex boxes_;
  std::shared_ptr<EventDispatch<SceneGraphListener>> listeners_;
  // Keyed by the awaited id: a removal looks up its own ids only, so the
  // elements still on their way cost nothing to the other changes.
  std::unordered_map<ElementId, PendingElementListener*> awaiting_removal_;
  std::shared_ptr<EventDispatch<UpdateListener>> update_listeners_;
};

// Makes the scene graph from the factory and the element listener and gives
// the factory its weak reference.
class SceneGraphServiceDefinition : public TypedServiceDefinition<SceneGraph> {
 public:
  std::vector<std::type_index> Dependencies() const override;
  std::type_index InterfaceType() const override { return std::type_index(typeid(SceneGraph)); }
  std::shared_ptr<SceneGraph> Create(const Services& services) const override;
};

template <typename Ids>
void SceneGraph::RemoveElements(const Ids& ids, const SourceDetails& source) {
  std::vector<ElementId> removed_ids;
  std::vector<std::string> removed_uuids;
  for (const ElementId id : ids) {
    QN_LOG(kLogCategoryEngine, "removing element %s", id.ToString().c_str());
    if (HasUUID(id, true)) {
      removed_ids.push_back(id);
      removed_uuids.push_back(identity_.id_map().GetUUID(id));
      RemoveElementInternal(id);
    } else {
      QN_LOG(kLogCategoryWarning, "%s is NOT a known id", id.ToString().c_str());
    }
  }
  TellAwaitingRemoval(removed_ids);
  listeners_->Send(&SceneGraphListener::OnElementsRemoved, this, removed_ids);
  if (!removed_uuids.empty()) notifier_.ElementsRemoved(removed_uuids, source);
}

template <typename Ids>
void SceneGraph::MutateElements(
    const Ids& ids, const std::function<ElementMutationType(ElementId, size_t)>& mutation,
    const SourceDetails& source) {
  std::vector<ElementMutationData> results;
  size_t i = 0;
  for (const ElementId id : ids) {
    if (HasUUID(id, true)) {
      ElementMetadata before = GetElementMetadata(id);
      const ElementMutationType type = mutation(id, i);
      if (HasElement(id, false)) {
        UpdateBox(id);
        results.push_back({type, std::move(before), GetElementMetadata(id)});
      }
    }
    ++i;
  }
  if (results.empty()) return;
  listeners_->Send(&SceneGraphListener::OnElementsMutated, this, results);
  notifier_.ElementsMutated(results, source);
}

template <typename Ids, typename Values, typename Apply>
void SceneGraph::MutateInParallel(const Ids& ids, Values& values, const char* what,
                                  ElementMutationType type, const SourceDetails& source,
                                  Apply apply) {
  if (std::size(ids) != std::size(values)) {
    QN_LOG(kLogCategoryError, "%zu ids but %zu %s", std::size(ids), std::size(values), what);
    return;
  }
  const auto first = std::begin(values);
  MutateElements(
      ids,
      [&apply, first, type](ElementId id, size_t i) {
        apply(id, *std::next(first, static_cast<std::ptrdiff_t>(i)));
        return type;
      },
      source);
}

template <typename Ids, typename Matrices>
void SceneGraph::TransformElements(const Ids& ids, const Matrices& matrices,
                                   const SourceDetails& source) {
  MutateInParallel(ids, matrices, "transforms", ElementMutationType::Transform, source,
                   [this](ElementId id, const glm::mat4& m) { transforms_.Set(id, m); });
}

template <typename Ids>
void SceneGraph::SetElementVisibility(const Ids& ids, ElementVisibility visibility) {
  MutateElements(
      ids,
      [this, visibility](ElementId id, size_t) {
        visibility_[id] = visibility;
        return ElementMutationType::Visibility;
      },
      SourceDetails::FromEngineInternal());
}

template <typename Ids, typename Indices>
void SceneGraph::SetSpatialIndices(const Ids& ids, Indices& indices) {
  MutateInParallel(ids, indices, "indices", ElementMutationType::SpatialIndex,
                   SourceDetails::FromEngineInternal(),
                   [this](ElementId id, std::shared_ptr<spatial::SpatialIndex>& index) {
                     elements_[id] = std::move(index);
                   });
}

}  // namespace quillora

#endif  // ENGINE_SCENE_GRAPH_SCENE_GRAPH_H_
