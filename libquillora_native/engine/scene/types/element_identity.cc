/*
 * Hands out ids for uuids and guards the one-to-one pairing between them, using a two-way map and
 * a serial source. GetNextPolyId records a pair at once, before any element is in the scene, so
 * CanAddElement must accept a pair that is already mapped to itself. Refusals and missed lookups
 * are logged and return an invalid value or false.
 */
#include "engine/scene/types/element_identity.h"

#include "engine/util/dbg/log.h"
#include "engine/util/globals/constants.h"

namespace quillora {

bool ElementIdentity::GetNextPolyId(const std::string& uuid, ElementId* id) {
  *id = kInvalidElementId;
  if (id_map_.ContainsUUID(uuid)) {
    QN_LOG(kLogCategoryError, "attempting to remap uuid %s to a new poly", uuid.c_str());
    return false;
  }
  // An empty uuid would stay paired with an id that no element ever takes.
  if (uuid == kInvalidUuid) {
    QN_LOG(kLogCategoryError, "attempting to map the invalid uuid to a new poly");
    return false;
  }
  // This must come before CreatePolyId, which on an exhausted source reports a failed check and
  // returns kInvalidElementId; Insert would then pair the uuid with that id.
  if (id_source_.Exhausted()) {
    QN_LOG(kLogCategoryError, "no element ids left for uuid %s", uuid.c_str());
    return false;
  }
  const ElementId new_id = id_source_.CreatePolyId();
  id_map_.Insert(uuid, new_id);
  *id = new_id;
  return true;
}

bool ElementIdentity::CanAddElement(ElementId id, const std::string& uuid,
                                    bool id_in_scene) const {
  if (id_in_scene) {
    QN_LOG(kLogCategoryError, "Got a repeat add for the same UUID = %s", uuid.c_str());
    return false;
  }
  if (id == kInvalidElementId || uuid == kInvalidUuid) {
    QN_LOG(kLogCategoryError, "Attempting to add an invalid id!");
    return false;
  }
  // A mapped id is fine as long as it maps to this very uuid. With 5 paired to "u", (5, "u")
  // passes and (5, "v") stops here, while (13, "u") gets past and fails the uuid test below.
  if (id_map_.ContainsId(id) && id_map_.GetUUID(id) != uuid) {
    QN_LOG(kLogCategoryError, "Attempting to remap id %s to uuid %s! (id already mapped)",
           id.ToString().c_str(), uuid.c_str());
    return false;
  }
  if (id_map_.ContainsUUID(uuid) && id_map_.GetId(uuid) != id) {
    QN_LOG(kLogCategoryError, "Attempting to remap id %s to uuid %s! (uuid already mapped)",
           id.ToString().c_str(), uuid.c_str());
    return false;
  }
  return true;
}

ElementId ElementIdentity::ElementIdFromUUID(const std::string& uuid) const {
  // Asking first keeps a miss at a warning, since IdMap::GetId files an error report for an
  // unmapped uuid.
  if (!id_map_.ContainsUUID(uuid)) {
    QN_LOG(kLogCategoryWarning,
           "Attempting to find the ElementId corresponding to uuid %s, but no mapping was "
           "found. (Did you call getNext*Id(uuid)?",
           uuid.c_str());
    return kInvalidElementId;
  }
  return id_map_.GetId(uuid);
}

std::string ElementIdentity::UUIDFromElementId(ElementId id) const {
  if (!id_map_.ContainsId(id)) {
    QN_LOG(kLogCategoryWarning,
           "Attempting to find the uuid corresponding to ElementId %s, but no mapping was found.",
           id.ToString().c_str());
    return kInvalidUuid;
  }
  return id_map_.GetUUID(id);
}

bool ElementIdentity::HasUUID(ElementId id, bool log) const {
  const bool has = id_map_.ContainsId(id);
  if (!has && log) {
    QN_LOG(kLogCategoryWarning, "looking for id %s, but it was not found", id.ToString().c_str());
  }
  return has;
}

}  // namespace quillora
