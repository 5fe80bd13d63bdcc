/*
 * Copies a snapshot's undo history into a packet and, separately, strips the history from a
 * snapshot. Extraction indexes the bundles by uuid, then walks the undo actions once, looking up a
 * bundle for each add; redo actions are not copied.
 */
#include "public/mutations/mutation_packet.h"

#include <string>
#include <unordered_map>

#include "engine/util/dbg/log.h"
#include "engine/util/proto/serialize.h"

namespace quillora {

bool ExtractMutationPacket(const proto::Snapshot& snapshot, proto::MutationPacket* packet) {
  packet->Clear();
  if (!HasPendingMutations(snapshot)) {
    QN_LOG(kLogCategoryExport, "no mutations");
    return true;
  }
  // Alive bundles first, so that a uuid in both lists finds its alive bundle.
  std::unordered_map<std::string, const proto::ElementBundle*> bundles;
  for (const proto::ElementBundle& bundle : snapshot.element()) {
    bundles.emplace(bundle.uuid(), &bundle);
  }
  for (const proto::ElementBundle& bundle : snapshot.dead_element()) {
    bundles.emplace(bundle.uuid(), &bundle);
  }
  for (const proto::StorageAction& action : snapshot.undo_action()) {
    *packet->add_action() = action;
    if (!action.has_add_action()) continue;
    const std::string& uuid = action.add_action().uuid();
    // The map holds pointers into the snapshot; a uuid added twice finds the same bundle and puts
    // two copies of it in the packet.
    const auto found = bundles.find(uuid);
    if (found == bundles.end()) {
      QN_LOG(kLogCategoryError, "undoable add with uuid %s does not have matching element bundle",
             uuid.c_str());
      // Actions and bundles copied before the failing add must go too, or the caller would see
      // half a history.
      packet->Clear();
      return false;
    }
    *packet->add_element() = *found->second;
  }
  return true;
}

bool ClearPendingMutations(const proto::Snapshot& in, proto::Snapshot* out) {
  if (out != &in) *out = in;
  out->clear_dead_element();
  out->clear_undo_action();
  out->clear_redo_action();
  return true;
}

}  // namespace quillora
