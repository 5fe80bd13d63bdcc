/*
 * Keeps elements in a table that is both a lookup by uuid and a z-order, with the two element
 * parts as serialized bytes and the transform as a message. Each change to a stored element also
 * adjusts running totals of alive elements and of the bytes a snapshot would need. Those totals
 * let the snapshot writers announce or reserve the size up front and stream the stored bytes
 * without building the message. Reading replaces all content, placing bundles one by one in the
 * order given by the snapshot's state list. The byte writers, the message writer and the size
 * calculation must agree field by field.
 */
#include "public/document/storage/in_memory_storage.h"

#include <algorithm>
#include <unordered_set>

#include "engine/util/dbg/log.h"
#include "public/fingerprint/fingerprint.h"
#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "serix/wire_format_lite.h"

namespace quillora {
namespace {

using Wire = zentrik::serix::internal::WireFormatLite;

// Parses bytes that the storage itself serialized.
template <typename Message>
void ParseKept(const std::string& bytes, Message* out) {
  // A failure is only logged, and the caller goes on with whatever the message holds.
  if (!out->ParseFromString(bytes)) {
    QN_LOG(kLogCategoryError, "stored %s does not parse", out->GetTypeName().c_str());
  }
}

}  // namespace

// What the fingerprint reads of a written bundle: its transform, or the
// identity's default when it has none.
const proto::AffineTransform& InMemoryStorage::TransformOf(const Stored& stored) {
  // Returns a reference, not a copy: it is valid while the stored entry lives, or for good in the
  // case of the default instance.
  return stored.has_transform ? stored.transform : proto::AffineTransform::default_instance();
}

// The uuid is not kept here because it is the table's key. The flags are needed beside the bytes:
// a part that is present with nothing set serializes to zero bytes and would otherwise look
// absent.
void InMemoryStorage::Keep(const proto::ElementBundle& bundle, Stored* stored) {
  stored->has_element = bundle.has_element();
  // Cleared even if no new part comes, so no old bytes stay behind a false flag.
  stored->element.clear();
  if (stored->has_element) bundle.element().SerializeToString(&stored->element);
  stored->has_transform = bundle.has_transform();
  stored->transform.Clear();
  if (stored->has_transform) stored->transform = bundle.transform();
  stored->has_uncompressed_element = bundle.has_uncompressed_element();
  stored->uncompressed_element.clear();
  if (stored->has_uncompressed_element) {
    bundle.uncompressed_element().SerializeToString(&stored->uncompressed_element);
  }
}

// Skips absent parts silently, unlike GetBundle, and does not clear them in `out`; the callers
// pass a newly added bundle.
void InMemoryStorage::CopyPresentParts(const Stored& stored, proto::ElementBundle* out) {
  if (stored.has_element) ParseKept(stored.element, out->mutable_element());
  if (stored.has_transform) *out->mutable_transform() = stored.transform;
  if (stored.has_uncompressed_element) {
    ParseKept(stored.uncompressed_element, out->mutable_uncompressed_element());
  }
}

InMemoryStorage::InMemoryStorage() = default;
InMemoryStorage::~InMemoryStorage() = default;

// Fails when a requested part is missing, but goes on checking so that each missing part is
// logged. `out` may then be half filled, and the callers drop it. With no parts requested it
// succeeds for every element.
bool InMemoryStorage::GetBundle(const std::string& uuid, const Stored& stored, BundleParts parts,
                                proto::ElementBundle* out) {
  out->set_uuid(uuid);
  bool complete = true;
  if (parts.transform) {
    if (stored.has_transform) {
      *out->mutable_transform() = stored.transform;
    } else {
      QN_LOG(kLogCategoryWarning, "not attaching bundle for id %s, missing transform data",
             uuid.c_str());
      complete = false;
    }
  }
  if (parts.element) {
    if (stored.has_element) {
      ParseKept(stored.element, out->mutable_element());
    } else {
      QN_LOG(kLogCategoryWarning, "not attaching bundle for id %s, missing compressed data",
             uuid.c_str());
      complete = false;
    }
  }
  if (parts.uncompressed_element) {
    if (stored.has_uncompressed_element) {
      ParseKept(stored.uncompressed_element, out->mutable_uncompressed_element());
    } else {
      QN_LOG(kLogCategoryWarning, "not attaching bundle for id %s, missing uncompressed data",
             uuid.c_str());
      complete = false;
    }
  }
  return complete;
}

// Keeps the order of `ordered`, so the caller has to sort it into z-order first.
void InMemoryStorage::CollectBundles(const std::vector<std::string>& ordered, BundleParts parts,
                                     LivenessFilter filter, Bundles* out) const {
  for (const std::string& uuid : ordered) {
    const Stored* stored = elements_.Find(uuid);
    if (stored == nullptr || !PassesFilter(stored->liveness, filter)) continue;
    proto::ElementBundle bundle;
    if (GetBundle(uuid, *stored, parts, &bundle)) out->push_back(std::move(bundle));
  }
}

bool InMemoryStorage::Passes(const std::string& uuid, LivenessFilter filter) const {
  const Stored* stored = elements_.Find(uuid);
  return stored != nullptr && PassesFilter(stored->liveness, filter);
}

bool InMemoryStorage::GetBundles(BundleParts parts, LivenessFilter filter, Bundles* out) {
  out->clear();
  // The walk goes from the bottom up, which gives the promised order without sorting.
  elements_.ForEach([parts, filter, out](const std::string& uuid, const Stored& stored) {
    if (!PassesFilter(stored.liveness, filter)) return;
    proto::ElementBundle bundle;
    if (GetBundle(uuid, stored, parts, &bundle)) out->push_back(std::move(bundle));
  });
  return true;
}

bool InMemoryStorage::GetBundles(const UuidPointers& uuids, BundleParts parts,
                                 LivenessFilter filter, Bundles* out) {
  out->clear();
  std::vector<std::string> known;
  for (const std::string* uuid : uuids) {
    // Unknown uuids are dropped before the sort, which can place just those the table knows. A
    // uuid listed twice stays twice and yields two bundles.
    if (elements_.Contains(*uuid)) known.push_back(*uuid);
  }
  if (known.size() > 1) elements_.Sort(known.begin(), known.end());
  CollectBundles(known, parts, filter, out);
  return true;
}

bool InMemoryStorage::IsAlive(const std::string& uuid) { return Passes(uuid, kAliveOnly); }

bool InMemoryStorage::SetPageProperties(const proto::PageProperties& properties) {
  page_properties_ = properties;
  return true;
}

proto::PageProperties InMemoryStorage::GetPageProperties() { return page_properties_; }

void InMemoryStorage::Put(const proto::ElementBundle& bundle, Liveness liveness,
                          const std::string& below_uuid) {
  // The parts are kept in the table's node, which the callers' checks ensure
  // is new.
  Stored* stored = below_uuid.empty() ? elements_.AddToTop(bundle.uuid())
                                      : elements_.AddBelow(bundle.uuid(), below_uuid);
  if (stored == nullptr) return;
  // The parts and the liveness are set before counting, because Count derives the byte size from
  // the former and picks the total by the latter.
  Keep(bundle, stored);
  stored->liveness = liveness;
  Count(bundle.uuid(), *stored, 1);
}

// All checks come before the first change, so a refusal leaves the storage as it was. A dead uuid
// among the bundles is accepted, and so is a dead element as the place to add below.
bool InMemoryStorage::Add(const BundlePointers& bundles, const std::string& below_uuid) {
  for (const proto::ElementBundle* bundle : bundles) {
    if (IsAlive(bundle->uuid())) {
      QN_LOG(kLogCategoryError, "cannot add id %s, it already exists", bundle->uuid().c_str());
      return false;
    }
  }
  if (!below_uuid.empty() && !elements_.Contains(below_uuid)) {
    QN_LOG(kLogCategoryError, "cannot add below unknown id %s", below_uuid.c_str());
    return false;
  }
  // The order cannot hold a uuid twice nor put one below itself.
  if (!CheckAddList(bundles, below_uuid)) return false;
  // Each bundle goes directly below the same element, so the list order becomes the z-order:
  // adding a, b below c gives a, c and then a, b, c. The check above ensures that the removal in
  // this loop cannot take away c itself.
  for (const proto::ElementBundle* bundle : bundles) {
    // A known uuid is dead here. It comes back at the new place with the new
    // data, so that the storage keeps what the scene shows.
    if (const Stored* known = elements_.Find(bundle->uuid())) Count(bundle->uuid(), *known, -1);
    // The old entry was counted out on the line before, while its data still existed.
    elements_.Remove(bundle->uuid());
    Put(*bundle, Liveness::kAlive, below_uuid);
  }
  return true;
}

// An unknown uuid is logged and skipped; the others are still removed and the result stays true.
bool InMemoryStorage::Remove(const UuidPointers& uuids) {
  for (const std::string* uuid : uuids) {
    const Stored* stored = elements_.Find(*uuid);
    if (stored == nullptr) {
      QN_LOG(kLogCategoryError, "removing unmapped id: %s!", uuid->c_str());
      continue;
    }
    // Must come before the removal, since it reads the entry that the removal destroys.
    Count(*uuid, *stored, -1);
    elements_.Remove(*uuid);
  }
  return true;
}

// Leaves the z-order alone, so a revived element reappears where it was. Unknown uuids are skipped
// and do not change the result.
bool InMemoryStorage::SetLiveness(const UuidPointers& uuids, Liveness liveness) {
  for (const std::string* uuid : uuids) {
    Stored* stored = elements_.Find(*uuid);
    if (stored == nullptr) {
      QN_LOG(kLogCategoryWarning, "cannot set liveness for unknown id %s", uuid->c_str());
      continue;
    }
    // Taken out under the old liveness and put back under the new one, which moves its bytes
    // between the two totals. Setting the liveness it already has changes nothing overall.
    Count(*uuid, *stored, -1);
    stored->liveness = liveness;
    Count(*uuid, *stored, 1);
  }
  return true;
}

bool InMemoryStorage::SetTransforms(const UuidPointers& uuids,
                                    const TransformPointers& transforms) {
  const size_t count = std::min(uuids.size(), transforms.size());
  for (size_t i = 0; i < count; ++i) {
    Stored* stored = elements_.Find(*uuids[i]);
    if (stored == nullptr) {
      QN_LOG(kLogCategoryWarning, "cannot set transform for unknown id %s", uuids[i]->c_str());
      continue;
    }
    // The written size depends on the transform's values and on whether there is one. Subtracting
    // after the assignment would take off the new size instead of the old, and the total would
    // drift.
    Count(*uuids[i], *stored, -1);
    stored->transform = *transforms[i];
    stored->has_transform = true;
    Count(*uuids[i], *stored, 1);
  }
  return true;
}

bool InMemoryStorage::RemoveDeadExcept(const std::vector<std::string>& keep) {
  const std::unordered_set<std::string> kept(keep.begin(), keep.end());
  // The uuids are gathered first because removing during the walk would change the table being
  // walked.
  std::vector<std::string> dead;
  elements_.ForEach([&kept, &dead](const std::string& uuid, const Stored& stored) {
    if (stored.liveness == Liveness::kDead && kept.count(uuid) == 0) dead.push_back(uuid);
  });
  // Filled after `dead` is complete: a later push_back could move the strings and leave the
  // pointers dangling.
  UuidPointers pointers;
  for (const std::string& uuid : dead) pointers.push_back(&uuid);
  return Remove(pointers);
}

// The state list records how the two bundle lists interleave. With A alive, B dead and C alive
// from the bottom up, the elements are A, C, the dead elements are B, and the states are ALIVE,
// DEAD, ALIVE. Without history the dead ones leave no state either.
void InMemoryStorage::WriteToSnapshot(proto::Snapshot* snapshot, bool without_history) {
  *snapshot->mutable_page_properties() = page_properties_;
  Fingerprinter fingerprinter;
  elements_.ForEach([snapshot, without_history, &fingerprinter](const std::string& uuid,
                                                                 const Stored& stored) {
    if (stored.liveness == Liveness::kAlive) {
      proto::ElementBundle* bundle = snapshot->add_element();
      bundle->set_uuid(uuid);
      CopyPresentParts(stored, bundle);
      snapshot->add_element_state_index(proto::ALIVE);
      // Dead elements do not enter the fingerprint, so it is the same with and without history.
      fingerprinter.AddBundle(*bundle);
    } else if (!without_history) {
      proto::ElementBundle* bundle = snapshot->add_dead_element();
      bundle->set_uuid(uuid);
      CopyPresentParts(stored, bundle);
      snapshot->add_element_state_index(proto::DEAD);
    }
  });
  snapshot->set_fingerprint(static_cast<int64_t>(fingerprinter.GetFingerprint().first));
}

// Works from uuids and transforms alone, so no element bytes are parsed. It has to give the same
// number as WriteToSnapshot.
uint64_t InMemoryStorage::Fingerprint() {
  Fingerprinter fingerprinter;
  elements_.ForEach([&fingerprinter](const std::string& uuid, const Stored& stored) {
    if (stored.liveness != Liveness::kAlive) return;
    // What AddBundle reads of the bundle WriteToSnapshot would write.
    fingerprinter.AddTransform(uuid, TransformOf(stored));
  });
  return fingerprinter.GetFingerprint().first;
}

// The size of a bundle's content without its own tag and length. Each 1 is a field's one-byte tag,
// and StringSize includes the length prefix: a bundle with just a uuid of 36 characters takes 1 +
// 1 + 36 = 38 bytes. A part added to the writing must be added here too.
size_t InMemoryStorage::BundleSize(const std::string& uuid, const Stored& stored) {
  size_t size = 1 + Wire::StringSize(uuid);
  if (stored.has_element) size += 1 + Wire::StringSize(stored.element);
  // Also caches the transform's size for its writing.
  if (stored.has_transform) size += 1 + Wire::MessageSize(stored.transform);
  if (stored.has_uncompressed_element) size += 1 + Wire::StringSize(stored.uncompressed_element);
  return size;
}

// Callers count an entry out with -1 before changing it and back in with 1 afterwards. Slot 0
// holds the bytes of alive elements and slot 1 those of dead ones.
void InMemoryStorage::Count(const std::string& uuid, const Stored& stored, int sign) {
  const bool alive = stored.liveness == Liveness::kAlive;
  // The bundle's tag, its length and content, then two bytes for its entry in the state list, a
  // tag and a one-byte value. The 38-byte bundle above comes to 1 + 39 + 2 = 42.
  const size_t bytes = 1 + Wire::LengthDelimitedSize(BundleSize(uuid, stored)) + 2;
  if (sign > 0) {
    written_bytes_[alive ? 0 : 1] += bytes;
    if (alive) ++alive_count_;
  } else {
    // The totals are unsigned, so exactly what was once added has to be taken off, or they would
    // wrap around.
    written_bytes_[alive ? 0 : 1] -= bytes;
    if (alive) --alive_count_;
  }
}

// Needs no walk over the elements: page properties, bundles with their states, actions and
// fingerprint are summed from totals or single sizes. Asking for the message size of the page
// properties also caches it for their writing.
size_t InMemoryStorage::SnapshotSize(bool without_history, size_t actions_size,
                                     uint64_t fingerprint) {
  const bool dead = !without_history && elements_.size() > alive_count_;
  return 1 + Wire::MessageSize(page_properties_) + written_bytes_[0] +
         (dead ? written_bytes_[1] : 0) + actions_size + 1 +
         Wire::Int64Size(static_cast<int64_t>(fingerprint));
}

// The serialization of WriteToSnapshot's message, field by field in number
// order as the message writes them, with the actions in their place. A
// bundle's fields go in number order too; a kept part's bytes are what its
// message writes, so the part's field is its tag, their length and the bytes.
// The fingerprint is computed on the way unless it is given.
void InMemoryStorage::WriteSnapshotFields(bool without_history, const std::string& actions,
                                          const uint64_t* fingerprint,
                                          zentrik::serix::io::ZeroCopyOutputStream* stream) {
  // More entries than alive ones means that at least one is dead; if none is, the second walk
  // below is skipped.
  const bool dead = !without_history && elements_.size() > alive_count_;
  // The states go after the actions: they are gathered on the way.
  std::string states;
  // Two bytes per state, the same figure that Count uses.
  states.reserve(2 * (dead ? elements_.size() : alive_count_));
  Fingerprinter fingerprinter;
  zentrik::serix::io::CodedOutputStream output(stream);
  {
    // These streams live in an inner block so that they are destroyed, and `states` is trimmed to
    // its real length, before it is copied to the output.
    zentrik::serix::io::StringOutputStream states_stream(&states);
    zentrik::serix::io::CodedOutputStream states_output(&states_stream);
    // Uses the size cached by SnapshotSize, which both callers run beforehand. The field is
    // written even when the properties are empty, as WriteToSnapshot sets it in every case.
    Wire::WriteMessage(proto::Snapshot::kPagePropertiesFieldNumber, page_properties_, &output);
    const auto write_bundle = [&output](int number, const std::string& uuid,
                                        const Stored& stored) {
      Wire::WriteTag(number, Wire::WIRETYPE_LENGTH_DELIMITED, &output);
      // BundleSize gives the length prefix and refreshes the transform's cached size, so it has to
      // run before the transform is written below.
      output.WriteVarint32(static_cast<uint32_t>(BundleSize(uuid, stored)));
      Wire::WriteString(proto::ElementBundle::kUuidFieldNumber, uuid, &output);
      if (stored.has_element) {
        Wire::WriteBytes(proto::ElementBundle::kElementFieldNumber, stored.element, &output);
      }
      if (stored.has_transform) {
        Wire::WriteMessage(proto::ElementBundle::kTransformFieldNumber, stored.transform, &output);
      }
      if (stored.has_uncompressed_element) {
        Wire::WriteBytes(proto::ElementBundle::kUncompressedElementFieldNumber,
                         stored.uncompressed_element, &output);
      }
    };
    // One walk in z-order writes the alive bundles and collects the states of both kinds, which
    // keeps the interleaving although the dead bundles come later.
    elements_.ForEach([&](const std::string& uuid, const Stored& stored) {
      if (stored.liveness == Liveness::kAlive) {
        write_bundle(proto::Snapshot::kElementFieldNumber, uuid, stored);
        Wire::WriteEnum(proto::Snapshot::kElementStateIndexFieldNumber, proto::ALIVE,
                        &states_output);
        if (fingerprint == nullptr) fingerprinter.AddTransform(uuid, TransformOf(stored));
      } else if (dead) {
        Wire::WriteEnum(proto::Snapshot::kElementStateIndexFieldNumber, proto::DEAD,
                        &states_output);
      }
    });
    // The dead bundles are a field of their own behind all alive ones, so they need a second walk.
    // Their order matches the DEAD states gathered in the first.
    if (dead) {
      elements_.ForEach([&](const std::string& uuid, const Stored& stored) {
        if (stored.liveness == Liveness::kDead) {
          write_bundle(proto::Snapshot::kDeadElementFieldNumber, uuid, stored);
        }
      });
    }
  }
  // The actions arrive already serialized with their tags, so they are copied as they are.
  output.WriteRaw(actions.data(), static_cast<int>(actions.size()));
  output.WriteRaw(states.data(), static_cast<int>(states.size()));
  Wire::WriteInt64(proto::Snapshot::kFingerprintFieldNumber,
                   static_cast<int64_t>(fingerprint != nullptr
                                            ? *fingerprint
                                            : fingerprinter.GetFingerprint().first),
                   &output);
}

// The fingerprint is known only at the end of the walk, so the reservation assumes the longest:
// all bits set becomes -1 as a signed value, which takes ten bytes as a varint.
void InMemoryStorage::AppendSnapshot(bool without_history, const std::string& actions,
                                     std::string* out) {
  // All of it, with room for the longest fingerprint, so that the buffer
  // never grows.
  out->reserve(out->size() + SnapshotSize(without_history, actions.size(), ~uint64_t{0}));
  zentrik::serix::io::StringOutputStream stream(out);
  WriteSnapshotFields(without_history, actions, nullptr, &stream);
}

// The fingerprint first, for the exact size; then one walk straight into the
// sink.
bool InMemoryStorage::WriteSnapshot(bool without_history, const std::string& actions,
                                    SnapshotSink* sink) {
  const uint64_t fingerprint = Fingerprint();
  // The announced size has to equal the bytes that follow, which holds as long as Count saw every
  // change to the entries.
  if (!sink->Begin(SnapshotSize(without_history, actions.size(), fingerprint))) return false;
  SnapshotSinkStream stream(sink);
  WriteSnapshotFields(without_history, actions, &fingerprint, &stream);
  return true;
}

std::string InMemoryStorage::GetUUIDAbove(const std::string& uuid, LivenessFilter filter) {
  // An element that is unknown or fails the filter has no neighbour. Otherwise the search passes
  // over those that fail: with A alive, B dead and C alive, the one above A is C for kAliveOnly
  // and B for kAll.
  if (!Passes(uuid, filter)) return std::string();
  const std::string* above =
      elements_.FindAbove(uuid, [filter](const std::string&, const Stored& stored) {
        return PassesFilter(stored.liveness, filter);
      });
  return above == nullptr ? std::string() : *above;
}

// `alive(i)` and `dead(i)` give the i-th bundle of fields 2 and 3, or null
// (logged) when it cannot be read; `fields` gives the page properties and
// the states.
template <typename Alive, typename Dead>
void InMemoryStorage::ReadBundles(const proto::Snapshot& fields, int alive_size, int dead_size,
                                  Alive alive_bundle, Dead dead_bundle) {
  // Clearing the table bypasses Count, so the totals are reset by hand together with it.
  elements_.Clear();
  alive_count_ = 0;
  written_bytes_[0] = written_bytes_[1] = 0;
  page_properties_ = fields.page_properties();
  // Room for what the snapshot holds and half as much again, so that neither
  // the reading nor the first strokes drawn after it grow the tables.
  const size_t stored = static_cast<size_t>(alive_size) + static_cast<size_t>(dead_size);
  // For 10 alive and 2 dead bundles this makes room for 18.
  const size_t room = stored + stored / 2;
  elements_.Reserve(room);
  const auto add_alive = [this](const proto::ElementBundle* bundle) {
    if (bundle == nullptr) return;
    QN_LOG(kLogCategoryStorage, "Adding live element %s", bundle->uuid().c_str());
    // Looks at dead entries as well: Add would take a known dead uuid as a revival and move it to
    // the top, whereas here the first mention wins.
    if (elements_.Contains(bundle->uuid())) {
      QN_LOG(kLogCategoryError, "Snapshot names element %s more than once; keeping the first.",
             bundle->uuid().c_str());
      return;
    }
    // The checking add; this storage's Add checks the list itself.
    if (!Add(BundlePointers{bundle}, std::string())) {
      QN_LOG(kLogCategoryError, "Failed to add element from snapshot.");
    }
  };
  // Without states nothing tells where dead elements belong, so only the alive ones are read, in
  // list order from the bottom up.
  if (fields.element_state_index_size() == 0) {
    for (int i = 0; i < alive_size; ++i) add_alive(alive_bundle(i));
    return;
  }
  // Positions in the two lists. The states ALIVE, DEAD, ALIVE take alive 0, dead 0 and alive 1,
  // each placed on top of the one before, which rebuilds the z-order.
  int alive = 0;
  int dead = 0;
  for (int i = 0; i < fields.element_state_index_size(); ++i) {
    const int state = fields.element_state_index(i);
    if (state == proto::ALIVE) {
      // A state with no bundle left is skipped and reading goes on. Bundles left over after the
      // last state are not read.
      if (alive >= alive_size) {
        QN_LOG(kLogCategoryError,
               "Snapshot element state index is corrupt. Expected at least %d alive elements but "
               "there are only %d.",
               alive + 1, alive_size);
        continue;
      }
      // The position advances even if the bundle turns out unreadable or is refused, so later
      // states still meet their own bundles.
      add_alive(alive_bundle(alive++));
    } else if (state == proto::DEAD) {
      if (dead >= dead_size) {
        QN_LOG(kLogCategoryError,
               "Snapshot element state index is corrupt. Expected at least %d dead elements but "
               "there are only %d.",
               dead + 1, dead_size);
        continue;
      }
      const proto::ElementBundle* bundle = dead_bundle(dead++);
      if (bundle == nullptr) continue;
      QN_LOG(kLogCategoryStorage, "Adding dead element %s", bundle->uuid().c_str());
      if (elements_.Contains(bundle->uuid())) {
        QN_LOG(kLogCategoryError, "Snapshot names element %s more than once; keeping the first.",
               bundle->uuid().c_str());
        continue;
      }
      // No element may have the empty uuid (an add refuses it), or an undo
      // could revive one that no snapshot can hold.
      if (bundle->uuid().empty()) {
        QN_LOG(kLogCategoryError, "Failed to add element from snapshot.");
        continue;
      }
      // Goes around Add, which would make the element alive.
      Put(*bundle, Liveness::kDead, std::string());
    }
  }
}

// Hands out pointers into the message itself, so no bundle is copied before it is stored, and none
// of them is null.
void InMemoryStorage::ReadFromSnapshot(const proto::Snapshot& snapshot) {
  ReadBundles(
      snapshot, snapshot.element_size(), snapshot.dead_element_size(),
      [&snapshot](int i) { return &snapshot.element(i); },
      [&snapshot](int i) { return &snapshot.dead_element(i); });
}

// One bundle parsed at a time into one message, which keeps its allocations
// from one to the next.
void InMemoryStorage::ReadFromSnapshotReader(SnapshotReader* reader) {
  // Each read overwrites this message, so a returned pointer is good only until the next one.
  // ReadBundles keeps to that: it stores a bundle before it asks for another.
  proto::ElementBundle bundle;
  const auto read = [&bundle](bool done) -> const proto::ElementBundle* {
    if (done) return &bundle;
    QN_LOG(kLogCategoryError, "Failed to read element from snapshot.");
    return nullptr;
  };
  ReadBundles(
      reader->fields(), reader->element_size(), reader->dead_element_size(),
      [reader, &read, &bundle](int i) { return read(reader->ReadElement(i, &bundle)); },
      [reader, &read, &bundle](int i) { return read(reader->ReadDeadElement(i, &bundle)); });
}

}  // namespace quillora
