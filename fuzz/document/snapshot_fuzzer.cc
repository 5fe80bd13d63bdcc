// Any bytes as a snapshot the host hands in: a document made from it, its
// history replayed, written again, and the mutation packet drawn from it.
// A document's own snapshot reads back to the same bytes. The fingerprint of
// the bytes is refused exactly when the parse is, and otherwise equals that of
// the parsed snapshot; a document's count, bytes and fingerprint equal what
// its snapshot messages give. A document read from the bytes one bundle at a
// time is refused exactly when the parse is and writes the same bytes, and
// the bytes written into a sink are those of the string.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "orvane/log_capture.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"
#include "public/document/storage/snapshot_reader.h"
#include "public/document/storage/snapshot_sink.h"
#include "public/fingerprint/fingerprint.h"
#include "public/mutations/mutation_packet.h"

namespace {

using namespace quillora;

std::string Rewritten(const proto::Snapshot& snapshot) {
  return SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot)
      ->GetSnapshot(false)
      .SerializeAsString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    orvane_platform::SetLogEcho(false);
    return true;
  }();
  (void)quiet;
  proto::Snapshot snapshot;
  const bool parses = snapshot.ParseFromArray(data, static_cast<int>(size));
  uint64_t of_bytes = 0;
  if (CalculateFingerprintOfBytes(data, static_cast<int>(size), &of_bytes) != parses) std::abort();
  const ArraySnapshotSource source(data, static_cast<int64_t>(size));
  SnapshotReader reader;
  if (reader.Open(&source) != parses) std::abort();
  if (!parses) return 0;
  if (of_bytes != CalculateFingerprint(snapshot)) std::abort();

  proto::MutationPacket packet;
  const bool extracted = ExtractMutationPacket(snapshot, &packet);
  if (!extracted && packet.action_size() + packet.element_size() != 0) std::abort();
  proto::Snapshot cleared;
  ClearPendingMutations(snapshot, &cleared);
  if (cleared.undo_action_size() + cleared.redo_action_size() + cleared.dead_element_size() != 0) {
    std::abort();
  }

  auto document =
      SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot);
  const proto::Snapshot written = document->GetSnapshot(false);
  if (CalculateFingerprint(written) != static_cast<uint64_t>(written.fingerprint())) std::abort();
  const std::string bytes = written.SerializeAsString();
  if (Rewritten(written) != bytes) std::abort();
  if (document->GetSnapshotBytes(false) != bytes) std::abort();
  if (SingleUserDocument::CreateFromSnapshotReader(std::make_shared<InMemoryStorage>(), &reader)
          ->GetSnapshotBytes(false) != bytes) {
    std::abort();
  }
  std::string sunk;
  StringSnapshotSink sink(&sunk);
  if (!document->WriteSnapshotBytes(false, &sink) || sunk != bytes) std::abort();
  if (document->GetElementCount() != written.element_size()) std::abort();
  if (document->GetFingerprint() != static_cast<uint64_t>(written.fingerprint())) std::abort();
  ExtractMutationPacket(written, &packet);

  // Replay the stored history both ways; the result still round-trips.
  const int undos = written.undo_action_size();
  for (int i = 0; i < undos && document->Undo(); ++i) {
  }
  for (int i = 0; i < written.redo_action_size() + undos && document->Redo(); ++i) {
  }
  const proto::Snapshot replayed = document->GetSnapshot(false);
  if (Rewritten(replayed) != replayed.SerializeAsString()) std::abort();
  if (document->GetSnapshotBytes(false) != replayed.SerializeAsString()) std::abort();
  if (document->GetSnapshotBytes(true) != document->GetSnapshot(true).SerializeAsString()) {
    std::abort();
  }
  if (document->GetElementCount() != replayed.element_size()) std::abort();
  orvane_platform::TakeLogRecords();
  return 0;
}
