// Where a document keeps its elements: every element bundle it ever held,
// their z-order (bottom first) and liveness, and the page properties.
// Removing an element only marks it dead, so that an undo can revive it. The
// storage informs nobody of changes and has no lock: its document calls it
// under the document's mutex.
#ifndef PUBLIC_DOCUMENT_STORAGE_DOCUMENT_STORAGE_H_
#define PUBLIC_DOCUMENT_STORAGE_DOCUMENT_STORAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "proto/document.sx.h"
#include "proto/elements.sx.h"
#include "public/document/storage/snapshot_reader.h"
#include "public/document/storage/snapshot_sink.h"

namespace quillora {

enum class Liveness : int32_t { kAlive = 0, kDead = 1 };

// Chooses elements by liveness; any other value chooses nothing.
enum LivenessFilter : int32_t { kAliveOnly = 0, kDeadOnly = 1, kAll = 2 };

bool PassesFilter(Liveness liveness, LivenessFilter filter);

// The parts of a stored bundle that a returned bundle gets besides its uuid.
struct BundleParts {
  bool transform = false;
  bool element = false;
  bool uncompressed_element = false;
};

using UuidPointers = std::vector<const std::string*>;
using BundlePointers = std::vector<const proto::ElementBundle*>;
using TransformPointers = std::vector<const proto::AffineTransform*>;
using Bundles = std::vector<proto::ElementBundle>;

class DocumentStorage {
 public:
  virtual ~DocumentStorage();

  // The chosen elements of the whole storage, bottom first.
  virtual bool GetBundles(BundleParts parts, LivenessFilter filter, Bundles* out) = 0;
  virtual bool IsAlive(const std::string& uuid) = 0;
  virtual bool SetPageProperties(const proto::PageProperties& properties) = 0;
  virtual proto::PageProperties GetPageProperties() = 0;
  virtual bool SupportsSnapshot() = 0;
  // Into an empty snapshot; `without_history` leaves the dead elements out.
  virtual void WriteToSnapshot(proto::Snapshot* snapshot, bool without_history) = 0;
  virtual void ReadFromSnapshot(const proto::Snapshot& snapshot) = 0;
  // ReadFromSnapshot of the reader's snapshot. This body reads the whole
  // message first; a storage that can take one bundle at a time does so.
  virtual void ReadFromSnapshotReader(SnapshotReader* reader);
  virtual std::string ToString() = 0;
  // No alive element (or the storage cannot tell). This body reads every
  // alive bundle; a storage that knows its count answers at once.
  virtual bool IsEmpty();
  // How many elements are alive: the bundles of a snapshot without history.
  // This body reads every alive bundle, as IsEmpty does.
  virtual int AliveCount();
  // The fingerprint that WriteToSnapshot writes. This body writes a snapshot.
  virtual uint64_t Fingerprint();
  // Appends the bytes of a serialized WriteToSnapshot with `actions`, the
  // serialized undo and redo fields, in their place among the fields. This
  // body writes a snapshot and serializes its fields; a storage that can
  // write its elements straight to bytes does so without the copies.
  virtual void AppendSnapshot(bool without_history, const std::string& actions,
                              std::string* out);
  // The same bytes into the sink, whose Begin hears their size first; false
  // when it refuses them. This body appends them to a string first.
  virtual bool WriteSnapshot(bool without_history, const std::string& actions,
                             SnapshotSink* sink);
  // Adds in order, bottom first, directly below `below_uuid` (on top when it
  // is empty). Refuses, changing nothing, an alive uuid, an unknown below
  // uuid, repeated uuids and a below uuid among the added ones.
  virtual bool Add(const BundlePointers& bundles, const std::string& below_uuid) = 0;
  // Forgets the elements entirely.
  virtual bool Remove(const UuidPointers& uuids) = 0;
  virtual bool SetLiveness(const UuidPointers& uuids, Liveness liveness) = 0;
  // `transforms` is parallel to `uuids`; only the common length is used.
  virtual bool SetTransforms(const UuidPointers& uuids, const TransformPointers& transforms) = 0;
  // The chosen elements among `uuids`, bottom first; unknown uuids are dropped.
  virtual bool GetBundles(const UuidPointers& uuids, BundleParts parts, LivenessFilter filter,
                          Bundles* out) = 0;
  virtual bool RemoveDeadExcept(const std::vector<std::string>& keep) = 0;

  // The checking form of Add, with its ERROR lines for repeated uuids and a
  // below uuid among the added ones; the second form adds one bundle without
  // copying it into a list.
  bool Add(const Bundles& bundles, const std::string& below_uuid);
  bool Add(const proto::ElementBundle& bundle, const std::string& below_uuid);
  bool SetLiveness(const std::vector<std::string>& uuids, Liveness liveness);
  bool SetTransforms(const std::vector<std::string>& uuids,
                     const std::vector<proto::AffineTransform>& transforms);
  bool GetBundles(const std::vector<std::string>& uuids, BundleParts parts, LivenessFilter filter,
                  Bundles* out);
  // The element directly above `uuid` among those passing the filter; empty
  // when it is the topmost, fails the filter or is unknown. This body reads
  // the whole storage; a storage that can walk its z-order walks it instead.
  virtual std::string GetUUIDAbove(const std::string& uuid, LivenessFilter filter);

 protected:
  // Logs and returns false when the uuids repeat or `below_uuid` is one of them.
  static bool CheckAddList(const BundlePointers& bundles, const std::string& below_uuid);
};

}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_STORAGE_DOCUMENT_STORAGE_H_
