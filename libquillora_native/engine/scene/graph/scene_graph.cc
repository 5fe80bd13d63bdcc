/*
 * Keeps the scene's elements in parallel tables keyed by ElementId, among them transforms, spatial
 * indices, meshes, colours and world boxes. An id counts as in the scene once elements_ has it,
 * though its transform may be there earlier. AddStroke checks its input, fills the tables and then
 * tells the listeners, while colours and visibility without an entry are given a default by their
 * getters. Changes to one element are passed on as arrays of one to the batch methods. The service
 * definition at the end builds the graph and connects it to its index factory.
 */
#include "engine/scene/graph/scene_graph.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/util/dbg/errors.h"
#include "engine/util/globals/constants.h"
#include "engine/util/globals/random_engine.h"

namespace quillora {

ElementTransforms::ElementTransforms() { transforms_.max_load_factor(1.0f); }

// The inverse is worked out once here and replaced together with its matrix, so the two cannot
// drift apart. The matrix must be invertible: glm::inverse divides by the determinant without
// checking it.
void ElementTransforms::Set(ElementId id, const glm::mat4& matrix) {
  transforms_[id] = Pair{matrix, glm::inverse(matrix)};
}

void ElementTransforms::Remove(ElementId id) { transforms_.erase(id); }

SceneGraph::SceneGraph(std::shared_ptr<IElementListener> element_listener,
                       std::shared_ptr<spatial::SpatialIndexFactoryInterface> index_factory)
    : index_factory_(std::move(index_factory)),
      notifier_(std::move(element_listener)),
      uuid_generator_(GlobalRandomEngine::Next()),
      listeners_(std::make_shared<EventDispatch<SceneGraphListener>>()),
      update_listeners_(std::make_shared<EventDispatch<UpdateListener>>()) {
  elements_.max_load_factor(1.0f);
  visibility_.max_load_factor(1.0f);
  attributes_.max_load_factor(1.0f);
  colors_.max_load_factor(1.0f);
  awaiting_removal_.max_load_factor(1.0f);
}

SceneGraph::~SceneGraph() { QN_LOG(kLogCategoryEngine, "sceneGraph dtor"); }

bool SceneGraph::HasElement(ElementId id, bool log) const {
  if (elements_.count(id) != 0) return true;
  if (log) {
    QN_LOG(kLogCategoryWarning, "attempted operation on id %s, but it was not found",
           id.ToString().c_str());
  }
  return false;
}

bool SceneGraph::GetNextPolyId(const std::string& uuid, ElementId* id) {
  return identity_.GetNextPolyId(uuid, id);
}

bool SceneGraph::CanAddElement(ElementId id, const std::string& uuid) const {
  // Asked without logging, since an id not yet in the scene is the normal case when adding.
  return identity_.CanAddElement(id, uuid, HasElement(id, false));
}

ElementId SceneGraph::ElementIdFromUUID(const std::string& uuid) const {
  return identity_.ElementIdFromUUID(uuid);
}

std::string SceneGraph::UUIDFromElementId(ElementId id) const {
  return identity_.UUIDFromElementId(id);
}

bool SceneGraph::HasUUID(ElementId id, bool log) const { return identity_.HasUUID(id, log); }

SceneGraph::ColorOverride SceneGraph::ColorOf(ElementId id) const {
  const auto it = colors_.find(id);
  return it == colors_.end() ? ColorOverride() : it->second;
}

// The snapshot is a copy, and a part without an entry keeps its default: with no transform set it
// has the identity, with no visibility set kVisibleToAll.
ElementMetadata SceneGraph::GetElementMetadata(ElementId id) const {
  ElementMetadata m;
  m.id = id;
  m.uuid = identity_.id_map().GetUUID(id);
  if (transforms_.Has(id)) m.transform = transforms_.Get(id);
  m.visibility = VisibilityOf(id);
  const auto a = attributes_.find(id);
  if (a != attributes_.end()) m.attributes = a->second;
  const ColorOverride color = ColorOf(id);
  m.color_multiplier = color.multiplier;
  m.color_addend = color.addend;
  return m;
}

ElementVisibility SceneGraph::VisibilityOf(ElementId id) const {
  const auto it = visibility_.find(id);
  return it == visibility_.end() ? kVisibleToAll : it->second;
}

bool SceneGraph::MatchesVisibility(ElementId id, ElementVisibility filter) const {
  return VisibilityMatches(VisibilityOf(id), filter);
}

glm::vec4 SceneGraph::EffectiveColor(ElementId id) const {
  const ColorOverride color = ColorOf(id);
  // With multiplier 0 the mesh's own colour drops out of the sum below, so the addend is the
  // answer and no mesh is looked up. SetColor stores just such an override.
  if (color.multiplier == glm::vec4(0.0f)) return color.addend;
  OptimizedMesh* mesh = nullptr;
  if (HasElement(id, true) && poly_store_.Get(id, &mesh, 0.0f)) {
    return mesh->color * color.multiplier + color.addend;
  }
  return glm::vec4(0.0f);
}

bool SceneGraph::GetTextureUri(ElementId id, std::string* uri) const {
  OptimizedMesh* mesh = nullptr;
  if (!HasElement(id, true) || !poly_store_.Get(id, &mesh, 0.0f)) return false;
  if (mesh->shader_type != TexturedVertShader || mesh->texture == nullptr) return false;
  *uri = mesh->texture->uri;
  return true;
}

float SceneGraph::LodCoverageFor(const Camera& camera, ElementId id) const {
  return camera.ScreenCoverage(BoundsOf(id, transforms_.Get(id)).Width());
}

bool SceneGraph::GetElement(ElementId id, const Camera& camera, OptimizedMesh** mesh,
                            rect* world_bounds) const {
  // Each table is looked up once: this runs for every element of a frame.
  const auto element = elements_.find(id);
  if (element == elements_.end()) return HasElement(id, true);  // false, with the warning
  const glm::mat4& transform = transforms_.Get(id);
  // An element may have a null index; its bounds are then a default rect.
  const rect bounds = element->second == nullptr ? rect() : element->second->Bounds(transform);
  // Written before the mesh lookup, so the caller has the bounds even when that fails; for an id
  // not in the scene they stay untouched.
  if (world_bounds != nullptr) *world_bounds = bounds;
  if (!poly_store_.Get(id, mesh, camera.ScreenCoverage(bounds.Width()))) return false;
  (*mesh)->object_matrix = transform;
  const auto color = colors_.find(id);
  if (color != colors_.end()) {
    (*mesh)->color_multiplier = color->second.multiplier;
    (*mesh)->color_offset = color->second.addend;
  }
  return true;
}

void SceneGraph::AddStroke(std::unique_ptr<ProcessedLine> element,
                           std::unique_ptr<SerializedElement> serialized, ElementId below) {
  if (element == nullptr || element->meshes.empty() || element->meshes[0] == nullptr ||
      serialized == nullptr) {
    QN_LOG(kLogCategoryError, "bad args to addStroke");
    return;
  }
  const ElementId id = element->id;
  // This check and the next come before the first write to a table, so a refused stroke leaves the
  // scene as it was.
  if (!CanAddElement(id, serialized->uuid)) return;
  if (serialized->id != id) {
    QN_LOG(kLogCategoryError, "line id %s doesn't match serializedLine id %s",
           id.ToString().c_str(), serialized->id.ToString().c_str());
    return;
  }
  QN_LOG(kLogCategoryEngine, "Adding line to scene graph, id: %s, uuid %s, belowId: %s",
         id.ToString().c_str(), serialized->uuid.c_str(), below.ToString().c_str());
  // A transform that arrived while the element was being processed stays.
  if (!transforms_.Has(id)) transforms_.Set(id, element->matrix);
  // Sent before elements_ has the id: a listener that asks HasElement now still gets false, though
  // the transform is already stored.
  listeners_->Send(&SceneGraphListener::OnBeforeElementAdded, this,
                   static_cast<const ProcessedLine&>(*element),
                   static_cast<const SerializedElement&>(*serialized), transforms_.Get(id));
  // Reads the element, as the attributes line does, so both must stand before the move into
  // poly_store_, which leaves the pointer null.
  elements_[id] = index_factory_->CreateIndex(*element);
  identity_.id_map().Insert(serialized->uuid, id);
  attributes_[id] = element->attributes;
  poly_store_.Add(std::move(element));
  // A `below` that is in the z-order gets the element beneath it. kInvalidElementId means on top
  // and logs nothing; any other id not found is logged, and the element is still added, on top.
  if (z_order_.Contains(below)) {
    z_order_.AddBelow(id, below);
  } else {
    if (below != kInvalidElementId) {
      QN_LOG(kLogCategoryError, "request to add below id %s, but it was not found",
             below.ToString().c_str());
    }
    z_order_.AddToTop(id);
  }
  // Waits until the transform and the index are stored, the two that GetElement too computes world
  // bounds from.
  UpdateBox(id);
  // The element is in the tables by now, so a listener can look it up; the element listener hears
  // of it last.
  listeners_->Send(&SceneGraphListener::OnElementAdded, this, id);
  notifier_.ElementAdded(*serialized);
}

void SceneGraph::RemoveAllElements(const SourceDetails& source) {
  QN_LOG(kLogCategoryEngine, "removing all elements");
  RemoveElements(identity_.id_map().Ids(), source);
}

void SceneGraph::RemoveElementInternal(ElementId id) {
  QN_LOG(kLogCategoryEngine, "scenegraph removing element %s", id.ToString().c_str());
  // The low two bits of an id must be 01: 5 (binary 101) and 9 (1001) pass, while 6 (110) ends the
  // process before anything is erased.
  if ((id.value() & 3u) != 1u) {
    RuntimeErrorImpl(FormatErrorLocation(
        StringPrintf("Can't handle elements this type! (%s)", id.ToString().c_str()),
        __PRETTY_FUNCTION__, __FILE__, __LINE__));
    std::exit(1);
  }
  poly_store_.Remove(id);
  elements_.erase(id);
  colors_.erase(id);
  transforms_.Remove(id);
  identity_.id_map().RemoveById(id);
  z_order_.Remove(id);
  boxes_.Remove(id);
}

void SceneGraph::SetColor(ElementId id, glm::vec4 color, const SourceDetails& source) {
  const ElementId ids[] = {id};
  MutateElements(
      ids,
      [this, color](ElementId element, size_t) {
        colors_[element] = ColorOverride{glm::vec4(0.0f), color};
        return ElementMutationType::Color;
      },
      source);
}

void SceneGraph::TransformElement(ElementId id, const glm::mat4& transform,
                                  const SourceDetails& source) {
  const ElementId ids[] = {id};
  const glm::mat4 matrices[] = {transform};
  TransformElements(ids, matrices, source);
}

glm::mat4 SceneGraph::ElementTransform(ElementId id) const {
  return transforms_.Has(id) ? transforms_.Get(id) : glm::mat4(1.0f);
}

void SceneGraph::SetSpatialIndices(ElementId id, std::shared_ptr<spatial::SpatialIndex> index) {
  const ElementId ids[] = {id};
  std::shared_ptr<spatial::SpatialIndex> indices[] = {std::move(index)};
  SetSpatialIndices(ids, indices);
}

void SceneGraph::RegisterListener(SceneGraphListener* listener) {
  if (listener != nullptr) listener->RegisterOnDispatch(listeners_);
}

void SceneGraph::UnregisterListener(SceneGraphListener* listener) {
  if (listener != nullptr) listener->UnregisterFromDispatch(listeners_);
}

void SceneGraph::WaitForRemoval(ElementId id, PendingElementListener* listener) {
  // One listener per id: a later call replaces the earlier one. Only a raw pointer is kept, so a
  // listener still waiting must call StopWaitingForRemoval before it is destroyed.
  if (listener != nullptr) awaiting_removal_[id] = listener;
}

void SceneGraph::StopWaitingForRemoval(ElementId id, const PendingElementListener* listener) {
  const auto it = awaiting_removal_.find(id);
  // Compared with the stored pointer: if A waits and B then takes its place, a late stop from A
  // must leave B's entry alone.
  if (it != awaiting_removal_.end() && it->second == listener) awaiting_removal_.erase(it);
}

void SceneGraph::TellAwaitingRemoval(const std::vector<ElementId>& ids) {
  if (awaiting_removal_.empty()) return;
  // Looks each id up anew and holds no iterator across the call, because a listener may add or
  // drop entries of the map from inside it.
  for (const ElementId id : ids) {
    const auto it = awaiting_removal_.find(id);
    if (it == awaiting_removal_.end()) continue;
    // Forgotten first: the listener may wait again, or go, from inside.
    PendingElementListener* listener = it->second;
    awaiting_removal_.erase(it);
    listener->OnPendingElementRemoved(this, id);
  }
}

void SceneGraph::RegisterUpdateListener(UpdateListener* listener) {
  if (listener != nullptr) listener->RegisterOnDispatch(update_listeners_);
}

void SceneGraph::Update(const Camera& camera) {
  update_listeners_->Send(&UpdateListener::Update, camera);
}

void SceneGraph::AddDrawable(std::shared_ptr<IDrawable> drawable) {
  QN_LOG(kLogCategoryEngine, "adding drawable %p", static_cast<void*>(drawable.get()));
  // Compares the pointers held. RemoveDrawable erases a single entry, so a drawable listed twice
  // would still be there after its removal.
  if (std::find(drawables_.begin(), drawables_.end(), drawable) != drawables_.end()) {
    QN_LOG(kLogCategoryError, "attempting to add drawable %p to the scene, but it's already been added!",
           static_cast<void*>(drawable.get()));
    return;
  }
  drawables_.push_back(std::move(drawable));
}

void SceneGraph::RemoveDrawable(const IDrawable* drawable) {
  QN_LOG(kLogCategoryEngine, "removing drawable %p", static_cast<const void*>(drawable));
  // `drawable` serves only as an address here and is not dereferenced.
  const auto it = std::find_if(drawables_.begin(), drawables_.end(),
                               [drawable](const auto& d) { return d.get() == drawable; });
  if (it == drawables_.end()) return;
  // The list may hold the last reference, and a drawable's destructor may
  // call back into the scene: it runs only once the list is whole again.
  const std::shared_ptr<IDrawable> last = std::move(*it);
  drawables_.erase(it);
}

// Has to name each service that Create fetches, so a further GetShared there needs its type added
// here.
std::vector<std::type_index> SceneGraphServiceDefinition::Dependencies() const {
  return {std::type_index(typeid(spatial::SpatialIndexFactoryInterface)),
          std::type_index(typeid(IElementListener))};
}

std::shared_ptr<SceneGraph> SceneGraphServiceDefinition::Create(const Services& services) const {
  // The cast checks nothing at run time, so the type asked for and the type cast to must stay the
  // same.
  auto factory = std::static_pointer_cast<spatial::SpatialIndexFactoryInterface>(
      services.GetShared(std::type_index(typeid(spatial::SpatialIndexFactoryInterface))));
  auto listener = std::static_pointer_cast<IElementListener>(
      services.GetShared(std::type_index(typeid(IElementListener))));
  // Graph and factory refer to each other: the graph takes the factory in its constructor, and the
  // factory is given the graph once that exists. So `factory` is copied here, being needed on the
  // next line, while `listener` is moved.
  auto graph = std::make_shared<SceneGraph>(std::move(listener), factory);
  factory->SetSceneGraph(graph);
  return graph;
}

}  // namespace quillora
