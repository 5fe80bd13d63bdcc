/*
 * Supplies the general bodies of the storage interface, built on the few operations a concrete
 * storage must implement. Counting, emptiness and the neighbour search go through a full listing,
 * while the fingerprint and the byte forms go through a complete snapshot message. The overloads
 * taking values turn their lists into lists of pointers and pass them to the virtual forms, and
 * the adding ones check the list first.
 */
#include "public/document/storage/document_storage.h"

#include <string_view>
#include <unordered_set>

#include "engine/util/dbg/log.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {
namespace {

// The result borrows the strings, so it is valid only while `uuids` lives and is not changed.
UuidPointers PointersTo(const std::vector<std::string>& uuids) {
  UuidPointers pointers;
  pointers.reserve(uuids.size());
  for (const std::string& uuid : uuids) pointers.push_back(&uuid);
  return pointers;
}

}  // namespace

bool PassesFilter(Liveness liveness, LivenessFilter filter) {
  switch (filter) {
    case kAliveOnly:
      return liveness == Liveness::kAlive;
    case kDeadOnly:
      return liveness == Liveness::kDead;
    case kAll:
      return true;
  }
  return false;
}

DocumentStorage::~DocumentStorage() = default;

bool DocumentStorage::IsEmpty() {
  // Default parts ask for the uuid alone, so no transform or element data is requested just to
  // learn whether something is there.
  Bundles alive;
  return !GetBundles(BundleParts(), kAliveOnly, &alive) || alive.empty();
}

int DocumentStorage::AliveCount() {
  Bundles alive;
  return GetBundles(BundleParts(), kAliveOnly, &alive) ? static_cast<int>(alive.size()) : 0;
}

uint64_t DocumentStorage::Fingerprint() {
  proto::Snapshot snapshot;
  // Leaves the dead elements out, which spares copying them for a single number.
  WriteToSnapshot(&snapshot, true);
  return static_cast<uint64_t>(snapshot.fingerprint());
}

void DocumentStorage::ReadFromSnapshotReader(SnapshotReader* reader) {
  proto::Snapshot snapshot;
  if (!reader->ReadAll(&snapshot)) {
    QN_LOG(kLogCategoryError, "Failed to read element from snapshot.");
  }
  // Runs after a failed read too: whatever the message then holds becomes the content.
  ReadFromSnapshot(snapshot);
}

bool DocumentStorage::WriteSnapshot(bool without_history, const std::string& actions,
                                    SnapshotSink* sink) {
  std::string bytes;
  AppendSnapshot(without_history, actions, &bytes);
  if (!sink->Begin(bytes.size())) return false;
  sink->Append(bytes.data(), bytes.size());
  return true;
}

void DocumentStorage::AppendSnapshot(bool without_history, const std::string& actions,
                                     std::string* out) {
  proto::Snapshot snapshot;
  WriteToSnapshot(&snapshot, without_history);
  // Fields 1 to 3, then the actions (4 and 5), then 6 and 7.
  proto::Snapshot tail;
  // Swapping empties the list in `snapshot`, and clearing the fingerprint below does the same for
  // that field, so neither is written twice: once too early and once in the tail.
  tail.mutable_element_state_index()->Swap(snapshot.mutable_element_state_index());
  if (snapshot.has_fingerprint()) tail.set_fingerprint(snapshot.fingerprint());
  snapshot.clear_fingerprint();
  // Appends, so bytes already in `out` stay in front.
  snapshot.AppendToString(out);
  *out += actions;
  tail.AppendToString(out);
}

// Repeats show up as a set smaller than the list: a, b, a gives 2 against 3 and is refused. An
// empty below uuid means the top, so a bundle with an empty uuid matches it and is refused then as
// well. An empty list passes.
bool DocumentStorage::CheckAddList(const BundlePointers& bundles, const std::string& below_uuid) {
  bool below_added = false;
  if (bundles.size() == 1) {
    // The common case, one stroke: nothing to repeat.
    below_added = bundles[0]->uuid() == below_uuid;
  } else {
    // Views of the bundles' own uuids, which outlive the check.
    std::unordered_set<std::string_view> uuids;
    uuids.reserve(bundles.size());
    for (const proto::ElementBundle* bundle : bundles) uuids.insert(bundle->uuid());
    if (uuids.size() < bundles.size()) {
      QN_LOG(kLogCategoryError, "cannot add, not all ids are unique");
      return false;
    }
    below_added = uuids.count(below_uuid) != 0;
  }
  if (below_added) {
    QN_LOG(kLogCategoryError, "cannot add, below_id cannot refer to an element in bundles");
    return false;
  }
  return true;
}

// The pointers refer to the caller's bundles, which must outlive the call; nothing is copied
// before the storage takes it.
bool DocumentStorage::Add(const Bundles& bundles, const std::string& below_uuid) {
  BundlePointers pointers;
  pointers.reserve(bundles.size());
  for (const proto::ElementBundle& bundle : bundles) pointers.push_back(&bundle);
  if (!CheckAddList(pointers, below_uuid)) return false;
  return Add(pointers, below_uuid);
}

bool DocumentStorage::Add(const proto::ElementBundle& bundle, const std::string& below_uuid) {
  const BundlePointers one{&bundle};
  if (!CheckAddList(one, below_uuid)) return false;
  return Add(one, below_uuid);
}

bool DocumentStorage::SetLiveness(const std::vector<std::string>& uuids, Liveness liveness) {
  return SetLiveness(PointersTo(uuids), liveness);
}

// Lists of different length are passed on as they are; the pointer form settles on the common
// part.
bool DocumentStorage::SetTransforms(const std::vector<std::string>& uuids,
                                    const std::vector<proto::AffineTransform>& transforms) {
  TransformPointers pointers;
  pointers.reserve(transforms.size());
  for (const proto::AffineTransform& transform : transforms) pointers.push_back(&transform);
  return SetTransforms(PointersTo(uuids), pointers);
}

bool DocumentStorage::GetBundles(const std::vector<std::string>& uuids, BundleParts parts,
                                 LivenessFilter filter, Bundles* out) {
  return GetBundles(PointersTo(uuids), parts, filter, out);
}

std::string DocumentStorage::GetUUIDAbove(const std::string& uuid, LivenessFilter filter) {
  Bundles bundles;
  if (!GetBundles(BundleParts(), filter, &bundles)) {
    QN_LOG(kLogCategoryError, "Couldn't get bundles!");
    return std::string();
  }
  // The list already holds just the elements that pass the filter, so the next entry is the
  // answer: with a alive, b dead and c alive, the alive one above a is c.
  for (size_t i = 0; i < bundles.size(); ++i) {
    if (bundles[i].uuid() != uuid) continue;
    return i + 1 < bundles.size() ? bundles[i + 1].uuid() : std::string();
  }
  return std::string();
}

}  // namespace quillora
