// The base class of every generated message, with the parse and serialize
// entry points.
#ifndef SERIX_MESSAGE_LITE_H_
#define SERIX_MESSAGE_LITE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace zentrik {
namespace serix {

class Arena;

namespace io {
class CodedInputStream;
class CodedOutputStream;
class ZeroCopyInputStream;
}  // namespace io

class MessageLite {
 public:
  MessageLite() = default;
  virtual ~MessageLite() = default;

  // The full type name, package and enclosing names joined by dots.
  virtual std::string GetTypeName() const = 0;
  virtual MessageLite* New() const = 0;
  virtual MessageLite* New(Arena* arena) const = 0;
  virtual Arena* GetArena() const { return nullptr; }
  virtual void* GetArenaPointer() const { return GetArena(); }
  virtual void Clear() = 0;
  // True when every required field is present, recursively.
  virtual bool IsInitialized() const = 0;
  virtual std::string MissingFieldsText() const;
  // Merges a message that must be of the same class.
  virtual void MergeFromMessage(const MessageLite& other) = 0;
  // The field loop: merges fields until the end of input, a limit or an
  // end-group tag. False on malformed input.
  virtual bool MergeFieldsFrom(io::CodedInputStream* input) = 0;
  // The serialized size; also stored as the cached size.
  virtual size_t ComputeByteSize() const = 0;
  // Writes the fields using the cached sizes.
  virtual void SerializeFields(io::CodedOutputStream* output) const = 0;
  virtual uint8_t* SerializeFieldsToArray(uint8_t* target) const;
  virtual int GetCachedSize() const = 0;
  // The bytes of one object of the concrete class (its sizeof), without
  // what it points to: what a parse charges to an allocation budget for
  // each sub-message it reads.
  virtual size_t ObjectSize() const = 0;
  virtual uint8_t* SerializeFieldsToArrayWithMode(bool deterministic, uint8_t* target) const;

  // Parsing: clears first, requires the message to end exactly where the
  // bytes end and every required field to be present.
  bool ParseFromString(const std::string& data);
  // As ParseFromString, and false as soon as the parse would allocate more
  // than `allocation_budget` bytes (see CodedInputStream::SetAllocationBudget;
  // this message itself is not counted). A failed parse may leave the
  // fields read so far.
  bool ParseFromStringWithin(const std::string& data, size_t allocation_budget);
  bool ParseFromArray(const void* data, int size);
  bool ParseFromCodedStream(io::CodedInputStream* input);
  bool ParseFromZeroCopyStream(io::ZeroCopyInputStream* input);
  // Merges without clearing; checks required fields but not the clean end.
  bool MergeFromCodedStream(io::CodedInputStream* input);

  // Serializing; required fields are not checked.
  bool SerializeToCodedStream(io::CodedOutputStream* output) const;
  bool AppendToString(std::string* output) const;
  bool SerializeToString(std::string* output) const;
  std::string SerializeAsString() const;
  bool SerializeToArray(void* data, int size) const;

 protected:
  MessageLite(const MessageLite&) = default;
  MessageLite& operator=(const MessageLite&) = default;

 private:
  void LogMissingFields() const;
  // Clears, then parses all of `input`, which must end where the message
  // ends, with every required field present.
  bool ParseAll(io::CodedInputStream* input);
};

}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_MESSAGE_LITE_H_
