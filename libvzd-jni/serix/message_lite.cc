/*
 * Implements the parse and serialize entry points on top of the virtual field methods of the
 * concrete message. Parsing variants wrap their input in a coded stream, merge the fields, then
 * check required fields and, except when merging or reading from a caller's coded stream, the
 * clean end. Serializing first calls ComputeByteSize, which also stores the cached sizes that the
 * field writers rely on, so the message must not change between the two steps. Sizes above INT_MAX
 * are refused because the streams count in int.
 */
#include "serix/message_lite.h"

#include <climits>

#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "serix/stubs/logging.h"

namespace zentrik {
namespace serix {

namespace {

constexpr char kFile[] = "serix/message_lite";

// Called once a mismatch is known, to tell its two causes apart. If 10 bytes were computed before
// and 12 now, the message changed meanwhile and the first check fails; if it is still 10 but 8
// were produced, the second one fails.
void CheckSizesMatch(const MessageLite& message, size_t size_before, size_t bytes_produced) {
  const size_t size_after = message.ComputeByteSize();
  SERIX_CHECK(size_before == size_after, kFile, 68,
              "CHECK failed: (byte_size_before_serialization) == "
              "(byte_size_after_serialization): ")
      << message.GetTypeName() << " was modified concurrently during serialization.";
  SERIX_CHECK(bytes_produced == size_before, kFile, 71,
              "CHECK failed: (bytes_produced_by_serialization) == "
              "(byte_size_before_serialization): ")
      << "Byte size calculation and serialization were inconsistent.  This may indicate a "
         "bug in merrowins or it may be caused by concurrent modification of "
      << message.GetTypeName() << ".";
}

}  // namespace

std::string MessageLite::MissingFieldsText() const {
  return "(cannot determine missing fields for lite message)";
}

void MessageLite::LogMissingFields() const {
  SERIX_LOG(ERROR, kFile, 121) << "Can't " << "parse" << " message of type " << '"'
                               << GetTypeName() << '"'
                               << " because it is missing required fields: "
                               << MissingFieldsText();
}

uint8_t* MessageLite::SerializeFieldsToArray(uint8_t* target) const {
  return SerializeFieldsToArrayWithMode(false, target);
}

// Needs a preceding ComputeByteSize on the unchanged message and room for the cached size at
// `target`. The returned end is computed from that cached size, not from a count of written bytes.
uint8_t* MessageLite::SerializeFieldsToArrayWithMode(bool deterministic, uint8_t* target) const {
  const int size = GetCachedSize();
  io::ArrayOutputStream out(target, size);
  io::CodedOutputStream coded_out(&out);
  coded_out.SetDeterministic(deterministic);
  SerializeFields(&coded_out);
  // The array stream is bounded by the cached size, so fields that need more room end up here as
  // an error.
  SERIX_CHECK(!coded_out.HadError(), kFile, 234, "CHECK failed: !coded_out.HadError(): ");
  return target + size;
}

bool MessageLite::ParseFromString(const std::string& data) {
  // The coded input stream counts in int32; larger input cannot be a message.
  if (data.size() > static_cast<size_t>(INT_MAX)) return false;
  return ParseFromArray(data.data(), static_cast<int>(data.size()));
}

bool MessageLite::ParseFromStringWithin(const std::string& data, size_t allocation_budget) {
  if (data.size() > static_cast<size_t>(INT_MAX)) return false;
  io::CodedInputStream input(reinterpret_cast<const uint8_t*>(data.data()),
                             static_cast<int>(data.size()));
  // Set before parsing starts, so that the budget covers the whole field loop.
  input.SetAllocationBudget(allocation_budget);
  return ParseAll(&input);
}

bool MessageLite::ParseFromArray(const void* data, int size) {
  // A negative size is refused before `Clear`, so the message keeps its old contents. Size 0 is
  // parsed as an empty message.
  if (size < 0) return false;
  io::CodedInputStream input(static_cast<const uint8_t*>(data), size);
  return ParseAll(&input);
}

bool MessageLite::ParseAll(io::CodedInputStream* input) {
  Clear();
  if (!MergeFieldsFrom(input)) return false;
  if (!IsInitialized()) {
    LogMissingFields();
    return false;
  }
  // The field loop also stops successfully at an end-group tag, so success alone does not prove
  // that all input was read.
  return input->ConsumedEntireMessage();
}

bool MessageLite::ParseFromCodedStream(io::CodedInputStream* input) {
  Clear();
  return MergeFromCodedStream(input);
}

// Leaves the end check to the caller, who may have more to read from the same stream.
bool MessageLite::MergeFromCodedStream(io::CodedInputStream* input) {
  if (!MergeFieldsFrom(input)) return false;
  if (!IsInitialized()) {
    LogMissingFields();
    return false;
  }
  return true;
}

bool MessageLite::ParseFromZeroCopyStream(io::ZeroCopyInputStream* input) {
  io::CodedInputStream decoder(input);
  return ParseFromCodedStream(&decoder) && decoder.ConsumedEntireMessage();
}

bool MessageLite::SerializeToCodedStream(io::CodedOutputStream* output) const {
  const size_t size = ComputeByteSize();
  if (size > static_cast<size_t>(INT_MAX)) {
    SERIX_LOG(ERROR, kFile, 247) << "Exceeded maximum serix size of 2GB: " << size;
    return false;
  }
  // A null result means no contiguous room of this size was available, and the fields go through
  // the stream below instead.
  uint8_t* buffer = output->ReserveDirect(static_cast<int>(size));
  if (buffer != nullptr) {
    // Passes on the output's deterministic setting, since the array path writes through a coded
    // stream of its own.
    uint8_t* end = SerializeFieldsToArrayWithMode(output->IsDeterministic(), buffer);
    if (static_cast<size_t>(end - buffer) != size) {
      CheckSizesMatch(*this, size, static_cast<size_t>(end - buffer));
    }
    return true;
  }
  const int start = output->ByteCount();
  SerializeFields(output);
  if (output->HadError()) return false;
  // The stream may already hold earlier output: a count going from 100 to 130 means 30 bytes
  // produced.
  const size_t produced = static_cast<size_t>(output->ByteCount() - start);
  if (produced != size) CheckSizesMatch(*this, size, produced);
  return true;
}

bool MessageLite::AppendToString(std::string* output) const {
  const size_t old_size = output->size();
  const size_t size = ComputeByteSize();
  if (size > static_cast<size_t>(INT_MAX)) {
    SERIX_LOG(ERROR, kFile, 297) << "Exceeded maximum serix size of 2GB: " << size;
    return false;
  }
  // Comes after the size check, so a refused message leaves the string as it was. Existing
  // contents are kept and the fields start at `old_size`.
  output->resize(old_size + size);
  uint8_t* start = reinterpret_cast<uint8_t*>(&(*output)[0]) + old_size;
  uint8_t* end = SerializeFieldsToArray(start);
  if (static_cast<size_t>(end - start) != size) {
    CheckSizesMatch(*this, size, static_cast<size_t>(end - start));
  }
  return true;
}

bool MessageLite::SerializeToString(std::string* output) const {
  output->clear();
  return AppendToString(output);
}

std::string MessageLite::SerializeAsString() const {
  std::string output;
  // Failure yields an empty string, which is also what a message that serializes to zero bytes
  // gives.
  if (!AppendToString(&output)) output.clear();
  return output;
}

bool MessageLite::SerializeToArray(void* data, int size) const {
  const size_t byte_size = ComputeByteSize();
  // The negative test comes first, as the cast would turn -1 into a huge capacity.
  if (size < 0 || byte_size > static_cast<size_t>(size)) return false;
  uint8_t* start = static_cast<uint8_t*>(data);
  uint8_t* end = SerializeFieldsToArray(start);
  if (static_cast<size_t>(end - start) != byte_size) {
    CheckSizesMatch(*this, byte_size, static_cast<size_t>(end - start));
  }
  return true;
}

}  // namespace serix
}  // namespace zentrik
