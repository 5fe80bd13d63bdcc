#include "public/document/storage/snapshot_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "serix/wire_format_lite.h"

namespace quillora {
namespace {

using Wire = zentrik::serix::internal::WireFormatLite;
using Input = zentrik::serix::io::CodedInputStream;

// Bytes that are not in memory come in pieces of this size.
constexpr int kPiece = 64 << 10;

// The bytes from the start, as a stream.
class SequentialRead : public zentrik::serix::io::CopyingInputStream {
 public:
  explicit SequentialRead(const SnapshotSource* bytes) : bytes_(bytes) {}
  int Read(void* buffer, int size) override {
    const int64_t left = bytes_->size() - position_;
    const int count = static_cast<int>(std::min<int64_t>(size, left));
    if (count <= 0) return 0;
    if (!bytes_->Read(position_, count, buffer)) {
      failed_ = true;
      return -1;
    }
    position_ += count;
    return count;
  }
  // A failed read ends the stream as the end of the bytes would.
  bool failed() const { return failed_; }

 private:
  const SnapshotSource* bytes_;
  int64_t position_ = 0;
  bool failed_ = false;
};

// Runs `walk` over a stream of the bytes: the array itself when they are in
// memory, else pieces read in turn.
template <typename Walk>
bool OverBytes(const SnapshotSource* bytes, Walk walk) {
  if (const uint8_t* flat = bytes->flat()) {
    Input input(flat, static_cast<int>(bytes->size()));
    return walk(&input);
  }
  SequentialRead read(bytes);
  zentrik::serix::io::CopyingInputStreamAdaptor stream(&read, kPiece);
  Input input(&stream);
  return walk(&input) && !read.failed();
}

bool IsBundle(uint32_t tag) {
  return tag == Wire::MakeTag(proto::Snapshot::kElementFieldNumber,
                              Wire::WIRETYPE_LENGTH_DELIMITED) ||
         tag == Wire::MakeTag(proto::Snapshot::kDeadElementFieldNumber,
                              Wire::WIRETYPE_LENGTH_DELIMITED);
}

}  // namespace

SnapshotSource::~SnapshotSource() = default;

bool ArraySnapshotSource::Read(int64_t offset, int size, void* out) const {
  if (offset < 0 || size < 0 || offset > size_ || size > size_ - offset) return false;
  if (size > 0) std::memcpy(out, data_ + offset, static_cast<size_t>(size));
  return true;
}

// Two walks, as the fingerprint of bytes takes them: the generated check of
// the whole snapshot, keeping nothing, decides; then, over bytes known to
// parse, each bundle's place is noted and every other field's bytes are kept
// in their order, to be parsed together. Dropping whole fields 2 and 3 (of
// their message wire type; any other goes with the rest, unknown as in the
// parse) leaves the other fields as the parse reads them: each is read on
// its own, repeated ones appended, messages merged, the last scalar kept.
bool SnapshotReader::Open(const SnapshotSource* bytes) {
  bytes_ = bytes;
  elements_.clear();
  dead_elements_.clear();
  fields_.Clear();
  if (bytes->size() < 0 || bytes->size() > INT_MAX) return false;
  // As ParseFromArray: the fields, then the end of the bytes. No message
  // below a snapshot has required fields.
  if (!OverBytes(bytes, [](Input* input) {
        return proto::Snapshot::CheckFieldsFrom(input) && input->ConsumedEntireMessage();
      })) {
    return false;
  }
  std::vector<Span> rest;
  const bool walked = OverBytes(bytes, [this, &rest](Input* input) {
    for (;;) {
      const int start = input->CurrentPosition();
      const uint32_t tag = input->ReadTag();
      if (tag == 0) return true;
      if (IsBundle(tag)) {
        int length;
        if (!input->ReadLength(&length)) return false;
        const Span span{input->CurrentPosition(), length};
        (Wire::GetTagFieldNumber(tag) == proto::Snapshot::kElementFieldNumber ? elements_
                                                                               : dead_elements_)
            .push_back(span);
        if (!input->Skip(length)) return false;
        continue;
      }
      if (!Wire::SkipField(input, tag)) return false;
      const int end = input->CurrentPosition();
      if (!rest.empty() && rest.back().offset + rest.back().size == start) {
        rest.back().size += end - start;
      } else {
        rest.push_back(Span{start, end - start});
      }
    }
  });
  if (!walked) return false;
  std::string kept;
  for (const Span& span : rest) {
    const size_t at = kept.size();
    kept.resize(at + static_cast<size_t>(span.size));
    if (!bytes->Read(span.offset, span.size, &kept[at])) return false;
  }
  return fields_.ParseFromString(kept);
}

bool SnapshotReader::ReadSpan(const Span& span, zentrik::serix::MessageLite* out) {
  if (const uint8_t* flat = bytes_->flat()) return out->ParseFromArray(flat + span.offset, span.size);
  scratch_.resize(static_cast<size_t>(span.size));
  if (!bytes_->Read(span.offset, span.size, &scratch_[0])) return false;
  return out->ParseFromArray(scratch_.data(), span.size);
}

bool SnapshotReader::ReadElement(int index, proto::ElementBundle* out) {
  return ReadSpan(elements_[static_cast<size_t>(index)], out);
}

bool SnapshotReader::ReadDeadElement(int index, proto::ElementBundle* out) {
  return ReadSpan(dead_elements_[static_cast<size_t>(index)], out);
}

bool SnapshotReader::ReadAll(proto::Snapshot* out) {
  *out = fields_;
  for (const Span& span : elements_) {
    if (!ReadSpan(span, out->add_element())) return false;
  }
  for (const Span& span : dead_elements_) {
    if (!ReadSpan(span, out->add_dead_element())) return false;
  }
  return true;
}

}  // namespace quillora
