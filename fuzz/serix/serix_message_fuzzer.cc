// Parses arbitrary bytes into a nested message, serializes it, and checks
// that the serialization parses again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_message.sx.h"
#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace {

// The field loop alone, so that messages missing required fields are
// serialized too.
bool ParsePartial(const uint8_t* data, size_t size, serix_fuzz::FuzzMessage* message) {
  zentrik::serix::io::CodedInputStream input(data, static_cast<int>(size));
  return message->MergeFieldsFrom(&input) && input.ConsumedEntireMessage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  serix_fuzz::FuzzMessage message;
  if (!ParsePartial(data, size, &message)) return 0;
  if (message.IsInitialized()) {
    // The checking entry points (which log missing fields) agree, also through
    // a stream of small blocks.
    serix_fuzz::FuzzMessage checked;
    if (!checked.ParseFromArray(data, static_cast<int>(size))) abort();
    zentrik::serix::io::ArrayInputStream blocks(data, static_cast<int>(size), 3);
    serix_fuzz::FuzzMessage streamed;
    if (!streamed.ParseFromZeroCopyStream(&blocks)) abort();
    if (streamed.SerializeAsString() != checked.SerializeAsString()) abort();
  }
  const std::string first = message.SerializeAsString();
  if (first.size() != message.ComputeByteSize()) abort();
  serix_fuzz::FuzzMessage again;
  if (!ParsePartial(reinterpret_cast<const uint8_t*>(first.data()), first.size(), &again)) abort();
  const std::string second = again.SerializeAsString();
  if (second != first) abort();
  serix_fuzz::FuzzMessage copy(again);
  copy.MergeFrom(again);
  copy.Swap(&message);
  return 0;
}
