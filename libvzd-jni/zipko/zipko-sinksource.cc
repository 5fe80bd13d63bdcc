/*
 * Supplies the default behaviour of the sink interface and the source and sink over plain memory.
 * A writer asks the sink for room, fills it and passes the same pointer to Append; the array sink
 * recognizes its own position and skips the copy. Handing out room does not move the position,
 * Append does.
 */
#include "zipko/zipko-sinksource.h"

#include <string.h>

namespace zipko {

Source::~Source() = default;
Sink::~Sink() = default;

char* Sink::WriteBuffer(size_t /*length*/, char* scratch) { return scratch; }

void Sink::AppendOwned(const char* bytes, size_t n, void (*deleter)(void*, const char*, size_t),
                       void* deleter_arg) {
  // Append has to be finished with the bytes before the deleter releases them.
  Append(bytes, n);
  deleter(deleter_arg, bytes, n);
}

char* Sink::WriteBufferSized(size_t /*min_size*/, size_t /*desired_size_hint*/, char* scratch,
                             size_t scratch_size, size_t* allocated_size) {
  *allocated_size = scratch_size;
  return scratch;
}

const char* ByteArraySource::Peek(size_t* length) {
  *length = left_;
  return ptr_;
}

void ByteArraySource::Skip(size_t n) {
  // `n` must not exceed `left_`, which is unsigned and would wrap.
  ptr_ += n;
  left_ -= n;
}

void UncheckedByteArraySink::Append(const char* bytes, size_t n) {
  // Bytes written in place through WriteBuffer are already there.
  if (bytes != dest_ && n > 0) memcpy(dest_, bytes, n);
  dest_ += n;
}

char* UncheckedByteArraySink::WriteBuffer(size_t /*length*/, char* /*scratch*/) { return dest_; }

void UncheckedByteArraySink::AppendOwned(const char* bytes, size_t n,
                                         void (*deleter)(void*, const char*, size_t),
                                         void* deleter_arg) {
  // Bytes already at the write position need no copy, and the deleter is not called for them.
  if (bytes != dest_) {
    if (n > 0) memcpy(dest_, bytes, n);
    deleter(deleter_arg, bytes, n);
  }
  dest_ += n;
}

char* UncheckedByteArraySink::WriteBufferSized(size_t /*min_size*/, size_t desired_size_hint,
                                               char* /*scratch*/, size_t /*scratch_size*/,
                                               size_t* allocated_size) {
  *allocated_size = desired_size_hint;
  return dest_;
}

}  // namespace zipko
