// The document storage held in memory: one table of uuids in z-order, each
// holding its element's parts (as bytes) and liveness, and the page
// properties; written
// to and read from snapshots with the fingerprint of the alive elements.
#ifndef PUBLIC_DOCUMENT_STORAGE_IN_MEMORY_STORAGE_H_
#define PUBLIC_DOCUMENT_STORAGE_IN_MEMORY_STORAGE_H_

#include <string>
#include <vector>

#include "engine/scene/types/labelled_order.h"
#include "public/document/storage/document_storage.h"

namespace quillora {

class InMemoryStorage : public DocumentStorage {
 public:
  InMemoryStorage();
  ~InMemoryStorage() override;

  using DocumentStorage::Add;
  using DocumentStorage::GetBundles;
  using DocumentStorage::SetLiveness;
  using DocumentStorage::SetTransforms;

  bool GetBundles(BundleParts parts, LivenessFilter filter, Bundles* out) override;
  bool IsAlive(const std::string& uuid) override;
  bool SetPageProperties(const proto::PageProperties& properties) override;
  proto::PageProperties GetPageProperties() override;
  bool SupportsSnapshot() override { return true; }
  void WriteToSnapshot(proto::Snapshot* snapshot, bool without_history) override;
  // Restores the state list's order. Entries without a bundle, bundles that
  // cannot be added (the empty uuid, alive or dead) and uuids named a second
  // time are logged and skipped.
  void ReadFromSnapshot(const proto::Snapshot& snapshot) override;
  // The same from the reader, one bundle at a time.
  void ReadFromSnapshotReader(SnapshotReader* reader) override;
  std::string ToString() override { return "<InMemoryStorage>"; }
  bool IsEmpty() override { return alive_count_ == 0; }
  int AliveCount() override { return static_cast<int>(alive_count_); }
  // Straight from the stored elements, without copying them.
  uint64_t Fingerprint() override;
  // One walk over the elements (a second for the dead ones), into room
  // reserved once: the written size is kept up to date with the content.
  void AppendSnapshot(bool without_history, const std::string& actions,
                      std::string* out) override;
  // The same bytes, sized exactly first: the fingerprint walk, then the
  // written walk.
  bool WriteSnapshot(bool without_history, const std::string& actions,
                     SnapshotSink* sink) override;
  // Reviving a dead uuid stores the given bundle's data in place of the old.
  bool Add(const BundlePointers& bundles, const std::string& below_uuid) override;
  bool Remove(const UuidPointers& uuids) override;
  bool SetLiveness(const UuidPointers& uuids, Liveness liveness) override;
  bool SetTransforms(const UuidPointers& uuids, const TransformPointers& transforms) override;
  bool GetBundles(const UuidPointers& uuids, BundleParts parts, LivenessFilter filter,
                  Bundles* out) override;
  bool RemoveDeadExcept(const std::vector<std::string>& keep) override;
  // Walks up the z-order from the uuid, over the elements that fail the
  // filter, to the next one that passes.
  std::string GetUUIDAbove(const std::string& uuid, LivenessFilter filter) override;

 private:
  // What the table holds for a uuid (its key): the bundle's element and
  // uncompressed element as the bytes of their messages, its transform and
  // its liveness. The bytes take a fraction of the room of the parsed
  // messages (a stroke's points are packed varints on the wire and 4-byte
  // arrays with room to grow in a message), and a snapshot copies them as
  // they are; the few bundles asked for by uuid are parsed again.
  struct Stored {
    std::string element;
    std::string uncompressed_element;
    proto::AffineTransform transform;
    bool has_element = false;
    bool has_transform = false;
    bool has_uncompressed_element = false;
    Liveness liveness = Liveness::kAlive;
  };

  // ReadFromSnapshot over the bundles that `alive` and `dead` give by index.
  template <typename Alive, typename Dead>
  void ReadBundles(const proto::Snapshot& fields, int alive_size, int dead_size, Alive alive,
                   Dead dead);
  // The stored element's bundle with the wanted parts; false (logged) when
  // one is missing.
  static bool GetBundle(const std::string& uuid, const Stored& stored, BundleParts parts,
                        proto::ElementBundle* out);
  // Appends the bundles of the ordered uuids that pass the filter.
  void CollectBundles(const std::vector<std::string>& ordered, BundleParts parts,
                      LivenessFilter filter, Bundles* out) const;
  // Stores the bundle on top, or directly beneath `below_uuid` when that is
  // not empty.
  void Put(const proto::ElementBundle& bundle, Liveness liveness, const std::string& below_uuid);
  bool Passes(const std::string& uuid, LivenessFilter filter) const;
  static const proto::AffineTransform& TransformOf(const Stored& stored);
  // Holds the present parts of `bundle`, in place of what `stored` held.
  static void Keep(const proto::ElementBundle& bundle, Stored* stored);
  // The present parts as messages, added to `out`.
  static void CopyPresentParts(const Stored& stored, proto::ElementBundle* out);
  // The size of the bundle's message, the uuid and the kept parts.
  static size_t BundleSize(const std::string& uuid, const Stored& stored);
  // The bytes of AppendSnapshot with `actions_size` bytes of actions and
  // this fingerprint.
  size_t SnapshotSize(bool without_history, size_t actions_size, uint64_t fingerprint);
  void WriteSnapshotFields(bool without_history, const std::string& actions,
                           const uint64_t* fingerprint,
                           zentrik::serix::io::ZeroCopyOutputStream* stream);
  // Adds (`sign` 1) or takes away (-1) the element from the alive count and
  // from the written sizes, as it is stored now.
  void Count(const std::string& uuid, const Stored& stored, int sign);

  LabelledOrder<std::string, Stored> elements_;
  proto::PageProperties page_properties_;
  // How many stored elements are kAlive.
  size_t alive_count_ = 0;
  // The bytes that the alive [0] and dead [1] elements take in a snapshot:
  // their bundle fields and their states.
  size_t written_bytes_[2] = {0, 0};
};

}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_STORAGE_IN_MEMORY_STORAGE_H_
