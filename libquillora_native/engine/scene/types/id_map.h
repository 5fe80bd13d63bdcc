// The one-to-one map between the uuids the host and document use and the ids
// of one scene graph. Both tables change together, so each stays the reverse
// of the other for every pair whose uuid and id are both new or already paired
// with each other (ElementIdentity makes sure of that before inserting).
#ifndef ENGINE_SCENE_TYPES_ID_MAP_H_
#define ENGINE_SCENE_TYPES_ID_MAP_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/types/element_id.h"

namespace quillora {

class IdMap {
 public:
  IdMap();

  bool ContainsUUID(const std::string& uuid) const;
  bool ContainsId(ElementId id) const;

  // Need a mapped key: an unmapped one fails an engine check and gives the
  // invalid id, the invalid uuid or no change.
  ElementId GetId(const std::string& uuid) const;
  std::string GetUUID(ElementId id) const;
  void RemoveById(ElementId id);

  // Every mapped id, in the id table's iteration order.
  std::vector<ElementId> Ids() const;

  // Adds both directions; a key already present keeps its old value.
  void Insert(const std::string& uuid, ElementId id);
  // Erases the id from the id table and the uuid from the uuid table; absent
  // keys are ignored.
  void Remove(const std::string& uuid, ElementId id);

 private:
  std::unordered_map<std::string, ElementId> uuid_to_id_;
  std::unordered_map<ElementId, std::string> id_to_uuid_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_ID_MAP_H_
