// What a document has done since the host last cleared its history, drawn
// from a snapshot for the collaboration service: the stored undo actions and
// the bundles those actions add.
#ifndef PUBLIC_MUTATIONS_MUTATION_PACKET_H_
#define PUBLIC_MUTATIONS_MUTATION_PACKET_H_

#include "proto/document.sx.h"

namespace quillora {

// The snapshot's undo actions in stack order, and for each add among them
// the bundle of the added uuid (alive or dead). An empty undo stack gives an
// empty packet and true; an add without a bundle gives an empty packet and
// false (logged).
bool ExtractMutationPacket(const proto::Snapshot& snapshot, proto::MutationPacket* packet);

// `in` without its history: the dead bundles and both stacks go; page
// properties, alive bundles, state list and fingerprint stay. Returns true.
bool ClearPendingMutations(const proto::Snapshot& in, proto::Snapshot* out);

}  // namespace quillora

#endif  // PUBLIC_MUTATIONS_MUTATION_PACKET_H_
