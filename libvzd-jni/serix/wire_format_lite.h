// Field-level encoding operations used by generated code and the extension
// table: writers, sizes, readers, packed readers and field skippers.
#ifndef SERIX_WIRE_FORMAT_LITE_H_
#define SERIX_WIRE_FORMAT_LITE_H_

#include <cstdint>
#include <cstring>
#include <string>

#include "serix/io/coded_stream.h"
#include "serix/message_lite.h"
#include "serix/repeated_field.h"

namespace zentrik {
namespace serix {
namespace internal {

class WireFormatLite {
 public:
  enum WireType {
    WIRETYPE_VARINT = 0,
    WIRETYPE_FIXED64 = 1,
    WIRETYPE_LENGTH_DELIMITED = 2,
    WIRETYPE_START_GROUP = 3,
    WIRETYPE_END_GROUP = 4,
    WIRETYPE_FIXED32 = 5,
  };
  enum FieldType {
    TYPE_DOUBLE = 1,
    TYPE_FLOAT = 2,
    TYPE_INT64 = 3,
    TYPE_UINT64 = 4,
    TYPE_INT32 = 5,
    TYPE_FIXED64 = 6,
    TYPE_FIXED32 = 7,
    TYPE_BOOL = 8,
    TYPE_STRING = 9,
    TYPE_GROUP = 10,
    TYPE_MESSAGE = 11,
    TYPE_BYTES = 12,
    TYPE_UINT32 = 13,
    TYPE_ENUM = 14,
    TYPE_SFIXED32 = 15,
    TYPE_SFIXED64 = 16,
    TYPE_SINT32 = 17,
    TYPE_SINT64 = 18,
  };
  static const WireType kWireTypeForFieldType[19];

  static constexpr uint32_t MakeTag(int number, WireType type) {
    return (static_cast<uint32_t>(number) << 3) | type;
  }
  static int GetTagFieldNumber(uint32_t tag) { return static_cast<int>(tag >> 3); }
  static WireType GetTagWireType(uint32_t tag) { return static_cast<WireType>(tag & 7); }
  static bool IsPackable(FieldType type) {
    const WireType wire = kWireTypeForFieldType[type];
    return wire == WIRETYPE_VARINT || wire == WIRETYPE_FIXED64 || wire == WIRETYPE_FIXED32;
  }

  static uint32_t ZigZagEncode32(int32_t n) {
    return (static_cast<uint32_t>(n) << 1) ^ static_cast<uint32_t>(n >> 31);
  }
  static int32_t ZigZagDecode32(uint32_t n) {
    return static_cast<int32_t>((n >> 1) ^ (~(n & 1) + 1));
  }
  static uint64_t ZigZagEncode64(int64_t n) {
    return (static_cast<uint64_t>(n) << 1) ^ static_cast<uint64_t>(n >> 63);
  }
  static int64_t ZigZagDecode64(uint64_t n) {
    return static_cast<int64_t>((n >> 1) ^ (~(n & 1) + 1));
  }
  static uint32_t EncodeFloat(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
  }
  static float DecodeFloat(uint32_t bits) {
    float value;
    memcpy(&value, &bits, 4);
    return value;
  }
  static uint64_t EncodeDouble(double value) {
    uint64_t bits;
    memcpy(&bits, &value, 8);
    return bits;
  }
  static double DecodeDouble(uint64_t bits) {
    double value;
    memcpy(&value, &bits, 8);
    return value;
  }

  // Writers: the tag, then the value.
  using Out = io::CodedOutputStream;
  static void WriteTag(int number, WireType type, Out* output) {
    output->WriteTag(MakeTag(number, type));
  }
  static void WriteInt32(int number, int32_t value, Out* output) {
    WriteTag(number, WIRETYPE_VARINT, output);
    output->WriteVarintSignExtended(value);
  }
  static void WriteInt64(int number, int64_t value, Out* output) {
    WriteTag(number, WIRETYPE_VARINT, output);
    output->WriteVarint64(static_cast<uint64_t>(value));
  }
  static void WriteUInt32(int number, uint32_t value, Out* output) {
    WriteTag(number, WIRETYPE_VARINT, output);
    output->WriteVarint32(value);
  }
  static void WriteUInt64(int number, uint64_t value, Out* output) {
    WriteTag(number, WIRETYPE_VARINT, output);
    output->WriteVarint64(value);
  }
  static void WriteSInt32(int number, int32_t value, Out* output) {
    WriteTag(number, WIRETYPE_VARINT, output);
    output->WriteVarint32(ZigZagEncode32(value));
  }
  static void WriteSInt64(int number, int64_t value, Out* output) {
    WriteTag(number, WIRETYPE_VARINT, output);
    output->WriteVarint64(ZigZagEncode64(value));
  }
  static void WriteFixed32(int number, uint32_t value, Out* output) {
    WriteTag(number, WIRETYPE_FIXED32, output);
    output->WriteLittleEndian32(value);
  }
  static void WriteFixed64(int number, uint64_t value, Out* output) {
    WriteTag(number, WIRETYPE_FIXED64, output);
    output->WriteLittleEndian64(value);
  }
  static void WriteSFixed32(int number, int32_t value, Out* output) {
    WriteFixed32(number, static_cast<uint32_t>(value), output);
  }
  static void WriteSFixed64(int number, int64_t value, Out* output) {
    WriteFixed64(number, static_cast<uint64_t>(value), output);
  }
  static void WriteFloat(int number, float value, Out* output) {
    WriteFixed32(number, EncodeFloat(value), output);
  }
  static void WriteDouble(int number, double value, Out* output) {
    WriteFixed64(number, EncodeDouble(value), output);
  }
  static void WriteBool(int number, bool value, Out* output) {
    WriteTag(number, WIRETYPE_VARINT, output);
    output->WriteVarint32(value ? 1 : 0);
  }
  static void WriteEnum(int number, int value, Out* output) { WriteInt32(number, value, output); }
  static void WriteString(int number, const std::string& value, Out* output);
  static void WriteBytes(int number, const std::string& value, Out* output);
  static void WriteStringAliasable(int number, const std::string& value, Out* output);
  static void WriteBytesAliasable(int number, const std::string& value, Out* output);
  static void WriteGroup(int number, const MessageLite& value, Out* output);
  static void WriteMessage(int number, const MessageLite& value, Out* output);

  // Values without tags, for packed data.
  static void WriteInt32NoTag(int32_t value, Out* output) { output->WriteVarintSignExtended(value); }
  static void WriteInt64NoTag(int64_t value, Out* output) {
    output->WriteVarint64(static_cast<uint64_t>(value));
  }
  static void WriteUInt32NoTag(uint32_t value, Out* output) { output->WriteVarint32(value); }
  static void WriteUInt64NoTag(uint64_t value, Out* output) { output->WriteVarint64(value); }
  static void WriteSInt32NoTag(int32_t value, Out* output) {
    output->WriteVarint32(ZigZagEncode32(value));
  }
  static void WriteSInt64NoTag(int64_t value, Out* output) {
    output->WriteVarint64(ZigZagEncode64(value));
  }
  static void WriteFixed32NoTag(uint32_t value, Out* output) { output->WriteLittleEndian32(value); }
  static void WriteFixed64NoTag(uint64_t value, Out* output) { output->WriteLittleEndian64(value); }
  static void WriteSFixed32NoTag(int32_t value, Out* output) {
    output->WriteLittleEndian32(static_cast<uint32_t>(value));
  }
  static void WriteSFixed64NoTag(int64_t value, Out* output) {
    output->WriteLittleEndian64(static_cast<uint64_t>(value));
  }
  static void WriteFloatNoTag(float value, Out* output) {
    output->WriteLittleEndian32(EncodeFloat(value));
  }
  static void WriteDoubleNoTag(double value, Out* output) {
    output->WriteLittleEndian64(EncodeDouble(value));
  }
  static void WriteBoolNoTag(bool value, Out* output) { output->WriteVarint32(value ? 1 : 0); }
  static void WriteEnumNoTag(int value, Out* output) { output->WriteVarintSignExtended(value); }
  // Little-endian 4-byte groups, converted in blocks of at most 128 values.
  static void WriteFixed32Array(const uint32_t* values, int count, Out* output);
  static void WriteFloatArray(const float* values, int count, Out* output);
  static void WriteFixed64Array(const uint64_t* values, int count, Out* output);
  static void WriteDoubleArray(const double* values, int count, Out* output);
  static void WriteSFixed32Array(const int32_t* values, int count, Out* output);
  static void WriteSFixed64Array(const int64_t* values, int count, Out* output);

  // Sizes.
  static size_t TagSize(int number, FieldType type) {
    const size_t size = io::CodedOutputStream::VarintSize32(
        static_cast<uint32_t>(number & 0x1fffffff) << 3);
    return type == TYPE_GROUP ? 2 * size : size;
  }
  static size_t Int32Size(int32_t value) {
    return io::CodedOutputStream::VarintSize32SignExtended(value);
  }
  static size_t Int64Size(int64_t value) {
    return io::CodedOutputStream::VarintSize64(static_cast<uint64_t>(value));
  }
  static size_t UInt32Size(uint32_t value) { return io::CodedOutputStream::VarintSize32(value); }
  static size_t UInt64Size(uint64_t value) { return io::CodedOutputStream::VarintSize64(value); }
  static size_t SInt32Size(int32_t value) { return UInt32Size(ZigZagEncode32(value)); }
  static size_t SInt64Size(int64_t value) { return UInt64Size(ZigZagEncode64(value)); }
  static size_t EnumSize(int value) { return Int32Size(value); }
  static size_t BoolSize(bool) { return 1; }
  static size_t LengthDelimitedSize(size_t length) {
    return io::CodedOutputStream::VarintSize32(static_cast<uint32_t>(length)) + length;
  }
  static size_t StringSize(const std::string& value) { return LengthDelimitedSize(value.size()); }
  static size_t BytesSize(const std::string& value) { return LengthDelimitedSize(value.size()); }
  static size_t MessageSize(const MessageLite& value) {
    return LengthDelimitedSize(value.ComputeByteSize());
  }
  static size_t GroupSize(const MessageLite& value) { return value.ComputeByteSize(); }
  static size_t Int32Size(const RepeatedScalarField<int32_t>& values);
  static size_t Int64Size(const RepeatedScalarField<int64_t>& values);
  static size_t UInt32Size(const RepeatedScalarField<uint32_t>& values);
  static size_t UInt64Size(const RepeatedScalarField<uint64_t>& values);
  static size_t SInt32Size(const RepeatedScalarField<int32_t>& values);
  static size_t SInt64Size(const RepeatedScalarField<int64_t>& values);
  static size_t EnumSize(const RepeatedScalarField<int>& values);

  // Readers of single values.
  using In = io::CodedInputStream;
  static bool ReadInt32(In* input, int32_t* value) {
    uint32_t v;
    if (!input->ReadVarint32(&v)) return false;
    *value = static_cast<int32_t>(v);
    return true;
  }
  static bool ReadInt64(In* input, int64_t* value) {
    uint64_t v;
    if (!input->ReadVarint64(&v)) return false;
    *value = static_cast<int64_t>(v);
    return true;
  }
  static bool ReadUInt32(In* input, uint32_t* value) { return input->ReadVarint32(value); }
  static bool ReadUInt64(In* input, uint64_t* value) { return input->ReadVarint64(value); }
  static bool ReadSInt32(In* input, int32_t* value) {
    uint32_t v;
    if (!input->ReadVarint32(&v)) return false;
    *value = ZigZagDecode32(v);
    return true;
  }
  static bool ReadSInt64(In* input, int64_t* value) {
    uint64_t v;
    if (!input->ReadVarint64(&v)) return false;
    *value = ZigZagDecode64(v);
    return true;
  }
  static bool ReadFixed32(In* input, uint32_t* value) { return input->ReadLittleEndian32(value); }
  static bool ReadFixed64(In* input, uint64_t* value) { return input->ReadLittleEndian64(value); }
  static bool ReadSFixed32(In* input, int32_t* value) {
    uint32_t v;
    if (!input->ReadLittleEndian32(&v)) return false;
    *value = static_cast<int32_t>(v);
    return true;
  }
  static bool ReadSFixed64(In* input, int64_t* value) {
    uint64_t v;
    if (!input->ReadLittleEndian64(&v)) return false;
    *value = static_cast<int64_t>(v);
    return true;
  }
  static bool ReadFloat(In* input, float* value) {
    uint32_t v;
    if (!input->ReadLittleEndian32(&v)) return false;
    *value = DecodeFloat(v);
    return true;
  }
  static bool ReadDouble(In* input, double* value) {
    uint64_t v;
    if (!input->ReadLittleEndian64(&v)) return false;
    *value = DecodeDouble(v);
    return true;
  }
  static bool ReadBool(In* input, bool* value) {
    uint64_t v;
    if (!input->ReadVarint64(&v)) return false;
    *value = v != 0;
    return true;
  }
  static bool ReadEnum(In* input, int* value) {
    uint32_t v;
    if (!input->ReadVarint32(&v)) return false;
    *value = static_cast<int>(v);
    return true;
  }
  static bool ReadString(In* input, std::string* value);
  static bool ReadBytes(In* input, std::string* value) { return ReadString(input, value); }
  static bool ReadMessage(In* input, MessageLite* value);
  static bool ReadGroup(int number, In* input, MessageLite* value);

  // Room for `count` more values, the block charged to the stream's
  // allocation budget first: a value takes at least one byte on the wire but
  // up to 8 in memory, and a doubling array holds its old and new block.
  template <typename T>
  static bool ReserveCharged(In* input, RepeatedScalarField<T>* values, int count) {
    if (input->HasAllocationBudget() &&
        !input->ChargeAllocation(values->ReserveBytes(values->size() + count))) {
      return false;
    }
    values->Reserve(values->size() + count);
    return true;
  }
  // Appends a parsed value to a repeated scalar field, charging its growth.
  template <typename T>
  static bool AddScalar(In* input, RepeatedScalarField<T>* values, const T& value) {
    if (values->size() == values->Capacity() && !ReserveCharged(input, values, 1)) return false;
    values->AddAlreadyReserved(value);
    return true;
  }

  // Packed data: a length, then values until it is used up.
  template <typename T, bool (*Read)(In*, T*)>
  static bool ReadPackedVarint(In* input, RepeatedScalarField<T>* values) {
    int length;
    if (!input->ReadLength(&length)) return false;
    const int start = input->CurrentPosition();
    const In::Limit limit = input->PushLimit(length);
    while (input->BytesUntilLimit() > 0) {
      T value;
      if (!Read(input, &value) || !AddScalar(input, values, value)) return false;
    }
    input->PopLimit(limit);
    // Data declared past the enclosing limit or the end of input is cut short.
    return input->CurrentPosition() - start == length;
  }
  // Packed fixed-size data; the length must be a multiple of the element size.
  template <typename T, bool (*Read)(In*, T*)>
  static bool ReadPackedFixed(In* input, RepeatedScalarField<T>* values);
  // An unpacked fixed-size element, and the ones that follow with the same
  // one-byte tag.
  template <typename T, bool (*Read)(In*, T*)>
  static bool ReadRepeatedFixed(uint32_t tag, In* input, RepeatedScalarField<T>* values) {
    T value;
    if (!Read(input, &value) || !AddScalar(input, values, value)) return false;
    while (input->ExpectTag(tag)) {
      if (!Read(input, &value) || !AddScalar(input, values, value)) return false;
    }
    return true;
  }
  // Packed enum values: rejected ones go to `unknown` as unpacked fields.
  static bool ReadPackedEnum(In* input, int number, bool (*is_valid)(int), Out* unknown,
                             RepeatedScalarField<int>* values);
  // Writes an enum value that its validity test rejected to the unknown
  // fields, sign-extended as the encoding of int32 gives it.
  static void WriteUnknownEnum(int number, int value, Out* unknown) {
    unknown->WriteVarint32(MakeTag(number, WIRETYPE_VARINT));
    unknown->WriteVarintSignExtended(value);
  }

  // Check-only readers, for generated CheckFieldsFrom: each accepts and
  // refuses exactly what its reading counterpart does on a stream without an
  // allocation budget, and keeps nothing. `check_fields` is the field loop of
  // the sub-message's type.
  using CheckFields = bool (*)(In*);
  // As ReadString; a length of one or two bytes whose bytes the buffer holds
  // inline.
  static bool CheckString(In* input) {
    const int available = input->BufferSize();
    const uint8_t* p = input->BufferStart();
    if (available > 0 && p[0] < 0x80) {
      if (p[0] < available) {
        input->Advance(1 + p[0]);
        return true;
      }
    } else if (available > 1 && p[1] < 0x80) {
      const int length = (p[0] & 0x7f) | p[1] << 7;
      if (length <= available - 2) {
        input->Advance(2 + length);
        return true;
      }
    }
    return CheckLongString(input);
  }
  static bool CheckLongString(In* input);  // CheckString's other cases
  static bool CheckMessage(In* input, CheckFields check_fields);  // as ReadMessage
  // CheckMessage of a field loop known where it is called: a sub-message of
  // up to 2^14 - 1 bytes that the buffer holds is framed inline.
  template <CheckFields kCheckFields>
  static bool CheckMessageOf(In* input) {
    return CheckInFrame(input, kCheckFields, [input] { return CheckMessage(input, kCheckFields); });
  }
  static bool CheckGroup(int number, In* input, CheckFields check_fields);  // as ReadGroup
  static bool CheckPackedVarint(In* input);  // as ReadPackedVarint
  static bool CheckPackedFixed(In* input, int value_size);  // as ReadPackedFixed
  static bool CheckPackedEnum(In* input);  // as ReadPackedEnum
  // A caller's own check of one message field, for generated
  // CheckFieldsWithHook: each occurrence of field `number` is checked by
  // `check_fields(context, input)` in place of its type's field loop, called
  // at the sub-message's first byte with its limit pushed. It must accept
  // exactly what the type's CheckFieldsFrom accepts (calling it does) and may
  // read the bytes it passes: on a flat array they lie between BufferStart()
  // before and after it. Number 0 hooks no field. A stream with an
  // allocation budget is checked by merging, where no hook can run: hooking
  // a field there is a fatal error.
  struct CheckHook {
    int number;
    bool (*check_fields)(void* context, In* input);
    void* context;
  };
  // As CheckMessage, framed inline as CheckMessageOf.
  static bool CheckHookedMessage(In* input, const CheckHook& hook) {
    return CheckInFrame(
        input, [&hook](In* in) { return hook.check_fields(hook.context, in); },
        [input, &hook] { return CheckHookedMessageAnywhere(input, hook); });
  }
  static bool CheckHookedMessageAnywhere(In* input, const CheckHook& hook);
  template <typename T>
  static bool CheckFieldsByMerging(In* input, const CheckHook& hook) {
    RequireNoHook(hook);
    return CheckFieldsByMerging<T>(input);
  }
  static void RequireNoHook(const CheckHook& hook);
  // A varint of any kind, as its Read* reads it: the first ten bytes must
  // end it.
  static bool CheckVarint(In* input) {
    const uint8_t* p = input->BufferStart();
    if (input->BufferSize() >= 10) {
      for (int i = 0; i < 10; ++i) {
        if (p[i] < 0x80) {
          input->Advance(i + 1);
          return true;
        }
      }
      return false;
    }
    uint64_t value;
    return input->ReadVarint64(&value);
  }
  // A fixed-size value of `size` (4 or 8) bytes, as ReadFixed32/ReadFixed64.
  static bool CheckFixed(In* input, int size) {
    if (input->BufferSize() >= size) {
      input->Advance(size);
      return true;
    }
    uint64_t value;
    return input->ReadRaw(&value, size);
  }
  // As SkipField with the skipped bytes kept.
  static bool CheckUnknownField(In* input, uint32_t tag);
  // The field loop of a type without one of its own: a scratch message's.
  template <typename T>
  static bool CheckFieldsByMerging(In* input) {
    T scratch;
    return scratch.MergeFieldsFrom(input);
  }

  // Skipping without and with keeping the skipped bytes.
  static bool SkipField(In* input, uint32_t tag);
  static bool SkipMessage(In* input);
  static bool SkipField(In* input, uint32_t tag, Out* output);
  static bool SkipMessage(In* input, Out* output);

 private:
  // CheckMessage's frame around `fields` for a sub-message that the buffer
  // holds after a length of one or two bytes; `elsewhere()` for any other.
  template <typename Fields, typename Elsewhere>
  static bool CheckInFrame(In* input, Fields fields,
                                                          Elsewhere elsewhere) {
    const int available = input->BufferSize();
    const uint8_t* p = input->BufferStart();
    int length;
    int length_size;
    if (available > 0 && p[0] < 0x80) {
      length = p[0];
      length_size = 1;
    } else if (available > 1 && p[1] < 0x80) {
      length = (p[0] & 0x7f) | p[1] << 7;
      length_size = 2;
    } else {
      return elsewhere();
    }
    if (length > available - length_size) return elsewhere();
    input->Advance(length_size);
    // Nothing refills the buffer inside, so the position is the pointer's.
    const uint8_t* const end = p + length_size + length;
    const io::CodedInputStream::BufferedSubMessage entered = input->EnterBufferedSubMessage(length);
    if (entered.recursion_budget < 0) return false;
    if (!fields(input)) return false;
    if (input->BufferStart() != end) return false;
    return input->LeaveBufferedSubMessage(entered);
  }
};

// How the extension table disposes of fields it does not parse.
class FieldSkipper {
 public:
  virtual ~FieldSkipper() = default;
  virtual bool SkipField(io::CodedInputStream* input, uint32_t tag) = 0;
  virtual bool SkipMessage(io::CodedInputStream* input) = 0;
  virtual void SkipUnknownEnum(int field_number, int value) = 0;
};

class CodedOutputStreamFieldSkipper : public FieldSkipper {
 public:
  explicit CodedOutputStreamFieldSkipper(io::CodedOutputStream* unknown_fields)
      : unknown_fields_(unknown_fields) {}
  bool SkipField(io::CodedInputStream* input, uint32_t tag) override {
    return WireFormatLite::SkipField(input, tag, unknown_fields_);
  }
  bool SkipMessage(io::CodedInputStream* input) override {
    return WireFormatLite::SkipMessage(input, unknown_fields_);
  }
  void SkipUnknownEnum(int field_number, int value) override {
    unknown_fields_->WriteVarint32(
        WireFormatLite::MakeTag(field_number, WireFormatLite::WIRETYPE_VARINT));
    unknown_fields_->WriteVarint64(static_cast<uint64_t>(static_cast<int64_t>(value)));
  }

 private:
  io::CodedOutputStream* unknown_fields_;
};

template <typename T, bool (*Read)(io::CodedInputStream*, T*)>
bool WireFormatLite::ReadPackedFixed(In* input, RepeatedScalarField<T>* values) {
  int length;
  if (!input->ReadLength(&length)) return false;
  if (length % static_cast<int>(sizeof(T)) != 0) return false;
  const int count = length / static_cast<int>(sizeof(T));
  if (count == 0) return true;  // an empty run adds nothing and may find no storage yet
  int available = input->BytesUntilLimit();
  const int to_total = input->BytesUntilTotalBytesLimit();
  if (available < 0 || (to_total >= 0 && to_total < available)) available = to_total;
  if (available >= 0 && length <= available) {
    // The bytes are there: room for all of them at once.
    if (!ReserveCharged(input, values, count)) return false;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (length <= input->BufferSize()) {
      // The wire form is the memory form on a little-endian machine.
      memcpy(values->AddNAlreadyReserved(count), input->BufferStart(), length);
      input->Advance(length);
      return true;
    }
#endif
    for (int i = 0; i < count; ++i) {
      T value;
      if (!Read(input, &value)) return false;
      values->AddAlreadyReserved(value);
    }
    return true;
  }
  for (int i = 0; i < count; ++i) {
    T value;
    if (!Read(input, &value) || !AddScalar(input, values, value)) return false;
  }
  return true;
}

}  // namespace internal
}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_WIRE_FORMAT_LITE_H_
