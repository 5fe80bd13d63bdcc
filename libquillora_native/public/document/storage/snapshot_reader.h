// A snapshot read from its bytes one bundle at a time. Open checks the bytes
// as a whole (refused exactly when their parse would be), notes where each
// bundle lies and parses every other field; a bundle is parsed only when it
// is asked for. A document built through it never holds the parsed snapshot
// beside the storage it fills, nor, when the bytes are another's (a Java
// array), a copy of them.
#ifndef PUBLIC_DOCUMENT_STORAGE_SNAPSHOT_READER_H_
#define PUBLIC_DOCUMENT_STORAGE_SNAPSHOT_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "proto/document.sx.h"
#include "proto/elements.sx.h"

namespace quillora {

// Where snapshot bytes are read from.
class SnapshotSource {
 public:
  virtual ~SnapshotSource();
  virtual int64_t size() const = 0;
  // Copies `size` bytes from `offset`, which lie within size(); false when
  // they cannot be read.
  virtual bool Read(int64_t offset, int size, void* out) const = 0;
  // The bytes in memory, when they are; null otherwise.
  virtual const uint8_t* flat() const { return nullptr; }
};

// Bytes in memory; they outlive it.
class ArraySnapshotSource : public SnapshotSource {
 public:
  ArraySnapshotSource(const void* data, int64_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  int64_t size() const override { return size_; }
  bool Read(int64_t offset, int size, void* out) const override;
  const uint8_t* flat() const override { return data_; }

 private:
  const uint8_t* data_;
  int64_t size_;
};

class SnapshotReader {
 public:
  // False when the bytes do not parse as one snapshot (exactly when
  // ParseFromArray refuses them) or cannot be read. `bytes` outlives the
  // reader.
  bool Open(const SnapshotSource* bytes);

  // The snapshot's fields but its alive (2) and dead (3) bundles.
  const proto::Snapshot& fields() const { return fields_; }
  int element_size() const { return static_cast<int>(elements_.size()); }
  int dead_element_size() const { return static_cast<int>(dead_elements_.size()); }
  // The bundle as the snapshot's parse holds it at that index; false when
  // its bytes cannot be read.
  bool ReadElement(int index, proto::ElementBundle* out);
  bool ReadDeadElement(int index, proto::ElementBundle* out);
  // The whole snapshot message, for a storage that reads one.
  bool ReadAll(proto::Snapshot* out);

 private:
  struct Span {
    int32_t offset;
    int32_t size;
  };
  bool ReadSpan(const Span& span, zentrik::serix::MessageLite* out);

  const SnapshotSource* bytes_ = nullptr;
  std::vector<Span> elements_;
  std::vector<Span> dead_elements_;
  proto::Snapshot fields_;
  // A bundle's bytes when they are not in memory.
  std::string scratch_;
};

}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_STORAGE_SNAPSHOT_READER_H_
