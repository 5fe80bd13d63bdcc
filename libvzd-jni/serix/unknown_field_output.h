// The output of a field loop onto a message's unknown-field bytes: a coded
// stream (no eager refresh) over a lazy string stream whose string, and the
// holder's container, come into being only when a byte is written.
#ifndef SERIX_UNKNOWN_FIELD_OUTPUT_H_
#define SERIX_UNKNOWN_FIELD_OUTPUT_H_

#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "serix/metadata_lite.h"

namespace zentrik {
namespace serix {
namespace internal {

class UnknownFieldOutput {
 public:
  explicit UnknownFieldOutput(InternalMetadataWithArenaLite* metadata)
      : lazy_(NewPermanentCallback(metadata,
                                   &InternalMetadataWithArenaLite::mutable_unknown_fields_slow)),
        coded_(&lazy_, false) {}
  io::CodedOutputStream* stream() { return &coded_; }

 private:
  // Destroyed in reverse order: the coded stream gives its unused buffer
  // back before the lazy stream goes.
  io::LazyStringOutputStream lazy_;
  io::CodedOutputStream coded_;
};

}  // namespace internal
}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_UNKNOWN_FIELD_OUTPUT_H_
