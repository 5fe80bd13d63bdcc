// What the memory benchmarks share of a host handing a document its snapshot
// bytes and taking them back: the document opened either way the natives
// have done it, and the host's new array that snapshot bytes are written
// into.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"
#include "public/document/storage/snapshot_reader.h"
#include "public/document/storage/snapshot_sink.h"

namespace quillora::bench {

// one_bundle_at_a_time: as nativeCreateInMemoryDocument reads the bytes now;
// otherwise the whole snapshot is parsed first, then the document made from
// it. Null when the bytes do not read.
inline std::shared_ptr<SingleUserDocument> OpenFromSnapshotBytes(const std::string& bytes,
                                                                 bool one_bundle_at_a_time) {
  if (one_bundle_at_a_time) {
    const ArraySnapshotSource source(bytes.data(), static_cast<int64_t>(bytes.size()));
    SnapshotReader reader;
    if (!reader.Open(&source)) return nullptr;
    return SingleUserDocument::CreateFromSnapshotReader(std::make_shared<InMemoryStorage>(),
                                                        &reader);
  }
  proto::Snapshot snapshot;
  if (!snapshot.ParseFromString(bytes)) return nullptr;
  return SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot);
}

// The host's new array, made at the size announced. It is malloc'd, so a
// benchmark that counts operator new leaves it out, as a Java array is.
class HostArraySink : public SnapshotSink {
 public:
  HostArraySink() = default;
  HostArraySink(const HostArraySink&) = delete;
  HostArraySink& operator=(const HostArraySink&) = delete;
  ~HostArraySink() override { std::free(array_); }
  bool Begin(size_t size) override {
    array_ = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    return array_ != nullptr;
  }
  void Append(const void* data, size_t size) override {
    std::memcpy(array_ + filled_, data, size);
    filled_ += size;
  }
  const char* data() const { return array_; }
  size_t size() const { return filled_; }

 private:
  char* array_ = nullptr;
  size_t filled_ = 0;
};

}  // namespace quillora::bench
