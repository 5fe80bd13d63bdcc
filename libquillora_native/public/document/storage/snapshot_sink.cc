/*
 * Appends snapshot bytes to a string, or forwards a stream's pieces to a sink. The stream does not
 * call Begin, so its user announces the size before writing.
 */
#include "public/document/storage/snapshot_sink.h"

namespace quillora {

SnapshotSink::~SnapshotSink() = default;

bool StringSnapshotSink::Begin(size_t size) {
  out_->reserve(out_->size() + size);
  return true;
}

void StringSnapshotSink::Append(const void* data, size_t size) {
  out_->append(static_cast<const char*>(data), size);
}

bool SnapshotSinkStream::Forward::Write(const void* buffer, int size) {
  sink_->Append(buffer, static_cast<size_t>(size));
  return true;
}

SnapshotSinkStream::SnapshotSinkStream(SnapshotSink* sink)
    : forward_(sink), pieces_(&forward_, kSnapshotPiece) {}

}  // namespace quillora
