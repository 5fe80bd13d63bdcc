#include "public/document/storage/in_memory_storage.h"

#include <algorithm>
#include <unordered_set>

#include "engine/util/dbg/log.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {
namespace {

// The stored bundle's uuid and the parts it has.
void CopyPresentParts(const proto::ElementBundle& stored, proto::ElementBundle* out) {
  out->set_uuid(stored.uuid());
  if (stored.has_element()) *out->mutable_element() = stored.element();
  if (stored.has_transform()) *out->mutable_transform() = stored.transform();
  if (stored.has_uncompressed_element()) {
    *out->mutable_uncompressed_element() = stored.uncompressed_element();
  }
}

}  // namespace

InMemoryStorage::InMemoryStorage() = default;
InMemoryStorage::~InMemoryStorage() = default;

bool InMemoryStorage::GetBundle(const std::string& uuid, BundleParts parts,
                                proto::ElementBundle* out) const {
  const auto found = elements_.find(uuid);
  if (found == elements_.end()) {
    QN_LOG(kLogCategoryWarning, "not attaching bundle for id %s, id not found", uuid.c_str());
    return false;
  }
  const proto::ElementBundle& stored = found->second;
  out->set_uuid(uuid);
  bool complete = true;
  if (parts.transform) {
    if (stored.has_transform()) {
      *out->mutable_transform() = stored.transform();
    } else {
      QN_LOG(kLogCategoryWarning, "not attaching bundle for id %s, missing transform data",
             uuid.c_str());
      complete = false;
    }
  }
  if (parts.element) {
    if (stored.has_element()) {
      *out->mutable_element() = stored.element();
    } else {
      QN_LOG(kLogCategoryWarning, "not attaching bundle for id %s, missing compressed data",
             uuid.c_str());
      complete = false;
    }
  }
  if (parts.uncompressed_element) {
    if (stored.has_uncompressed_element()) {
      *out->mutable_uncompressed_element() = stored.uncompressed_element();
    } else {
      QN_LOG(kLogCategoryWarning, "not attaching bundle for id %s, missing uncompressed data",
             uuid.c_str());
      complete = false;
    }
  }
  return complete;
}

void InMemoryStorage::CollectBundles(const std::vector<std::string>& ordered, BundleParts parts,
                                     LivenessFilter filter, Bundles* out) const {
  for (const std::string& uuid : ordered) {
    const auto liveness = liveness_.find(uuid);
    if (liveness == liveness_.end() || !PassesFilter(liveness->second, filter)) continue;
    proto::ElementBundle bundle;
    if (GetBundle(uuid, parts, &bundle)) out->push_back(std::move(bundle));
  }
}

bool InMemoryStorage::Passes(const std::string& uuid, LivenessFilter filter) const {
  const auto liveness = liveness_.find(uuid);
  return liveness != liveness_.end() && PassesFilter(liveness->second, filter);
}

bool InMemoryStorage::GetBundles(BundleParts parts, LivenessFilter filter, Bundles* out) {
  out->clear();
  CollectBundles(index_.GetOrderedIds(), parts, filter, out);
  return true;
}

bool InMemoryStorage::GetBundles(const UuidPointers& uuids, BundleParts parts,
                                 LivenessFilter filter, Bundles* out) {
  out->clear();
  std::vector<std::string> known;
  for (const std::string* uuid : uuids) {
    if (index_.Contains(*uuid)) known.push_back(*uuid);
  }
  // One uuid needs no order, and so no z-indexes rebuilt after an insert below.
  if (known.size() > 1) index_.Sort(known.begin(), known.end());
  CollectBundles(known, parts, filter, out);
  return true;
}

bool InMemoryStorage::IsAlive(const std::string& uuid) {
  const auto found = liveness_.find(uuid);
  return found != liveness_.end() && found->second == Liveness::kAlive;
}

bool InMemoryStorage::SetPageProperties(const proto::PageProperties& properties) {
  page_properties_ = properties;
  return true;
}

proto::PageProperties InMemoryStorage::GetPageProperties() { return page_properties_; }

bool InMemoryStorage::Add(const BundlePointers& bundles, const std::string& below_uuid) {
  for (const proto::ElementBundle* bundle : bundles) {
    if (IsAlive(bundle->uuid())) {
      QN_LOG(kLogCategoryError, "cannot add id %s, it already exists", bundle->uuid().c_str());
      return false;
    }
  }
  if (!below_uuid.empty() && !index_.Contains(below_uuid)) {
    QN_LOG(kLogCategoryError, "cannot add below unknown id %s", below_uuid.c_str());
    return false;
  }
  // The index cannot hold a uuid twice nor put one below itself.
  if (!CheckAddList(bundles, below_uuid)) return false;
  for (const proto::ElementBundle* bundle : bundles) {
    const std::string& uuid = bundle->uuid();
    // The tables hold the same uuids, and a known one is dead here.
    const auto liveness = liveness_.try_emplace(uuid, Liveness::kAlive);
    if (liveness.second) {
      elements_.emplace(uuid, *bundle);
    } else {
      // A dead uuid comes back at the new place with the new data, so that
      // the storage keeps what the scene shows.
      liveness.first->second = Liveness::kAlive;
      elements_[uuid] = *bundle;
      index_.Remove(uuid);
    }
    ++alive_count_;
    if (below_uuid.empty()) {
      index_.AddToTop(uuid);
    } else {
      index_.AddBelow(uuid, below_uuid);
    }
  }
  return true;
}

bool InMemoryStorage::Remove(const UuidPointers& uuids) {
  for (const std::string* uuid : uuids) {
    index_.Remove(*uuid);
    elements_.erase(*uuid);
    const auto liveness = liveness_.find(*uuid);
    if (liveness == liveness_.end()) continue;
    if (liveness->second == Liveness::kAlive) --alive_count_;
    liveness_.erase(liveness);
  }
  return true;
}

bool InMemoryStorage::SetLiveness(const UuidPointers& uuids, Liveness liveness) {
  for (const std::string* uuid : uuids) {
    const auto found = liveness_.find(*uuid);
    if (found == liveness_.end()) {
      QN_LOG(kLogCategoryWarning, "cannot set liveness for unknown id %s", uuid->c_str());
      continue;
    }
    const bool was_alive = found->second == Liveness::kAlive;
    const bool is_alive = liveness == Liveness::kAlive;
    found->second = liveness;
    if (was_alive && !is_alive) --alive_count_;
    if (!was_alive && is_alive) ++alive_count_;
  }
  return true;
}

bool InMemoryStorage::SetTransforms(const UuidPointers& uuids,
                                    const TransformPointers& transforms) {
  const size_t count = std::min(uuids.size(), transforms.size());
  for (size_t i = 0; i < count; ++i) {
    const auto found = elements_.find(*uuids[i]);
    if (found == elements_.end()) {
      QN_LOG(kLogCategoryWarning, "cannot set transform for unknown id %s", uuids[i]->c_str());
      continue;
    }
    *found->second.mutable_transform() = *transforms[i];
  }
  return true;
}

bool InMemoryStorage::RemoveDeadExcept(const std::vector<std::string>& keep) {
  const std::unordered_set<std::string> kept(keep.begin(), keep.end());
  std::vector<std::string> dead;
  for (const std::string& uuid : index_.GetOrderedIds()) {
    if (liveness_[uuid] == Liveness::kDead && kept.count(uuid) == 0) dead.push_back(uuid);
  }
  UuidPointers pointers;
  for (const std::string& uuid : dead) pointers.push_back(&uuid);
  return Remove(pointers);
}

void InMemoryStorage::WriteToSnapshot(proto::Snapshot* snapshot, bool without_history) {
  *snapshot->mutable_page_properties() = page_properties_;
  Fingerprinter fingerprinter;
  for (const std::string& uuid : index_.GetOrderedIds()) {
    const proto::ElementBundle& stored = elements_.at(uuid);
    if (liveness_.at(uuid) == Liveness::kAlive) {
      proto::ElementBundle* bundle = snapshot->add_element();
      CopyPresentParts(stored, bundle);
      snapshot->add_element_state_index(proto::ALIVE);
      fingerprinter.AddBundle(*bundle);
    } else if (!without_history) {
      CopyPresentParts(stored, snapshot->add_dead_element());
      snapshot->add_element_state_index(proto::DEAD);
    }
  }
  snapshot->set_fingerprint(static_cast<int64_t>(fingerprinter.GetFingerprint().first));
}

void InMemoryStorage::Clear() {
  const std::vector<std::string> known = index_.GetOrderedIds();
  for (const std::string& uuid : known) index_.Remove(uuid);
  elements_.clear();
  liveness_.clear();
  alive_count_ = 0;
}

std::string InMemoryStorage::GetUUIDAbove(const std::string& uuid, LivenessFilter filter) {
  if (!Passes(uuid, filter)) return std::string();
  const std::string* above =
      index_.FindAbove(uuid, [this, filter](const std::string& id) { return Passes(id, filter); });
  return above == nullptr ? std::string() : *above;
}

void InMemoryStorage::ReadFromSnapshot(const proto::Snapshot& snapshot) {
  Clear();
  page_properties_ = snapshot.page_properties();
  // Room for what the snapshot holds and half as much again, so that neither
  // the reading nor the first strokes drawn after it grow the tables.
  const size_t stored = static_cast<size_t>(snapshot.element_size()) +
                        static_cast<size_t>(snapshot.dead_element_size());
  const size_t room = stored + stored / 2;
  index_.Reserve(room);
  elements_.reserve(room);
  liveness_.reserve(room);
  const auto add_alive = [this](const proto::ElementBundle& bundle) {
    QN_LOG(kLogCategoryStorage, "Adding live element %s", bundle.uuid().c_str());
    if (index_.Contains(bundle.uuid())) {
      QN_LOG(kLogCategoryError, "Snapshot names element %s more than once; keeping the first.",
             bundle.uuid().c_str());
      return;
    }
    // The checking add; this storage's Add checks the list itself.
    if (!Add(BundlePointers{&bundle}, std::string())) {
      QN_LOG(kLogCategoryError, "Failed to add element from snapshot.");
    }
  };
  if (snapshot.element_state_index_size() == 0) {
    for (const proto::ElementBundle& bundle : snapshot.element()) add_alive(bundle);
    return;
  }
  int alive = 0;
  int dead = 0;
  for (int i = 0; i < snapshot.element_state_index_size(); ++i) {
    const int state = snapshot.element_state_index(i);
    if (state == proto::ALIVE) {
      if (alive >= snapshot.element_size()) {
        QN_LOG(kLogCategoryError,
               "Snapshot element state index is corrupt. Expected at least %d alive elements but "
               "there are only %d.",
               alive + 1, snapshot.element_size());
        continue;
      }
      add_alive(snapshot.element(alive++));
    } else if (state == proto::DEAD) {
      if (dead >= snapshot.dead_element_size()) {
        QN_LOG(kLogCategoryError,
               "Snapshot element state index is corrupt. Expected at least %d dead elements but "
               "there are only %d.",
               dead + 1, snapshot.dead_element_size());
        continue;
      }
      const proto::ElementBundle& bundle = snapshot.dead_element(dead++);
      QN_LOG(kLogCategoryStorage, "Adding dead element %s", bundle.uuid().c_str());
      if (index_.Contains(bundle.uuid())) {
        QN_LOG(kLogCategoryError, "Snapshot names element %s more than once; keeping the first.",
               bundle.uuid().c_str());
        continue;
      }
      // No element may have the empty uuid (an add refuses it), or an undo
      // could revive one that no snapshot can hold.
      if (bundle.uuid().empty()) {
        QN_LOG(kLogCategoryError, "Failed to add element from snapshot.");
        continue;
      }
      elements_.emplace(bundle.uuid(), bundle);
      liveness_.emplace(bundle.uuid(), Liveness::kDead);
      index_.AddToTop(bundle.uuid());
    }
  }
}

}  // namespace quillora
