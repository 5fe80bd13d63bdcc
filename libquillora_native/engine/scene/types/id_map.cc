/*
 * Keeps two hash tables, one for each direction, in step. Insert and Remove each write both;
 * RemoveById looks up the uuid and hands the pair to Remove, and the getters fall back to an
 * invalid value after a failed check.
 */
#include "engine/scene/types/id_map.h"

#include "engine/util/dbg/errors.h"
#include "engine/util/globals/constants.h"

namespace quillora {

IdMap::IdMap() {
  uuid_to_id_.max_load_factor(1.0f);
  id_to_uuid_.max_load_factor(1.0f);
}

bool IdMap::ContainsUUID(const std::string& uuid) const { return uuid_to_id_.count(uuid) != 0; }

bool IdMap::ContainsId(ElementId id) const { return id_to_uuid_.count(id) != 0; }

ElementId IdMap::GetId(const std::string& uuid) const {
  const auto it = uuid_to_id_.find(uuid);
  QN_EXPECT(it != uuid_to_id_.end());
  return it != uuid_to_id_.end() ? it->second : kInvalidElementId;
}

std::string IdMap::GetUUID(ElementId id) const {
  const auto it = id_to_uuid_.find(id);
  QN_EXPECT(it != id_to_uuid_.end());
  return it != id_to_uuid_.end() ? it->second : kInvalidUuid;
}

void IdMap::RemoveById(ElementId id) {
  const auto it = id_to_uuid_.find(id);
  QN_EXPECT(it != id_to_uuid_.end());
  if (it == id_to_uuid_.end()) return;
  // A copy, because Remove erases this entry first and still needs the uuid for the other table.
  const std::string uuid = it->second;
  Remove(uuid, id);
}

std::vector<ElementId> IdMap::Ids() const {
  std::vector<ElementId> ids;
  ids.reserve(id_to_uuid_.size());
  for (const auto& entry : id_to_uuid_) ids.push_back(entry.first);
  return ids;
}

void IdMap::Insert(const std::string& uuid, ElementId id) {
  // The two inserts are independent: with (u, 1) stored, Insert(u, 2) keeps u to 1 but adds 2 to
  // u, so callers must rule out half-known pairs first.
  uuid_to_id_.emplace(uuid, id);
  id_to_uuid_.emplace(id, uuid);
}

void IdMap::Remove(const std::string& uuid, ElementId id) {
  id_to_uuid_.erase(id);
  uuid_to_id_.erase(uuid);
}

}  // namespace quillora
