// The identity operations of a scene graph: making a new id for a uuid,
// deciding whether an (id, uuid) pair may be added, and the lookups both ways.
// The scene graph owns one and answers whether an id is already in the scene.
// GL thread only.
#ifndef ENGINE_SCENE_TYPES_ELEMENT_IDENTITY_H_
#define ENGINE_SCENE_TYPES_ELEMENT_IDENTITY_H_

#include <string>

#include "engine/scene/types/element_id.h"
#include "engine/scene/types/id_map.h"

namespace quillora {

class ElementIdentity {
 public:
  ElementIdentity() = default;
  // Starts the id source at another serial.
  explicit ElementIdentity(ElementIdSource source) : id_source_(source) {}

  // Sets `id` to kInvalidElementId, then pairs a new poly id with `uuid` and
  // returns true. Refused, logged and false: a uuid that already has an id,
  // the invalid (empty) uuid, and every call once the ids have run out.
  bool GetNextPolyId(const std::string& uuid, ElementId* id);

  // Whether an element with this id and uuid may enter the scene;
  // `id_in_scene` says whether an element with the id is there already. The
  // first failing test logs its reason. Records nothing.
  bool CanAddElement(ElementId id, const std::string& uuid, bool id_in_scene) const;

  // The mapped id, or kInvalidElementId with a warning.
  ElementId ElementIdFromUUID(const std::string& uuid) const;
  // The mapped uuid, or kInvalidUuid with a warning.
  std::string UUIDFromElementId(ElementId id) const;
  // Whether the id has a uuid; warns when it has none and `log` is set.
  bool HasUUID(ElementId id, bool log) const;

  IdMap& id_map() { return id_map_; }
  const IdMap& id_map() const { return id_map_; }

 private:
  IdMap id_map_;
  ElementIdSource id_source_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_ELEMENT_IDENTITY_H_
