#include "serix/wire_format_lite.h"

#include <algorithm>
#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "serix/stubs/logging.h"

namespace zentrik {
namespace serix {
namespace internal {

namespace {

constexpr char kFile[] = "serix/wire_format_lite";

template <typename T, typename Size>
size_t SumSizes(const RepeatedScalarField<T>& values, Size size) {
  size_t total = 0;
  for (int i = 0; i < values.size(); ++i) total += size(values.Get(i));
  return total;
}

void WriteLengthDelimited(int number, const std::string& value, bool aliasable, int line,
                          io::CodedOutputStream* output) {
  SERIX_CHECK(value.size() <= static_cast<size_t>(INT_MAX), kFile, line,
              "CHECK failed: (value.size()) <= (kint32max): ");
  WireFormatLite::WriteTag(number, WireFormatLite::WIRETYPE_LENGTH_DELIMITED, output);
  output->WriteVarint32(static_cast<uint32_t>(value.size()));
  if (aliasable) {
    output->WriteRawAliasable(value.data(), static_cast<int>(value.size()));
  } else {
    output->WriteRaw(value.data(), static_cast<int>(value.size()));
  }
}

// Packed fixed-width values. On a little-endian host the wire form is the
// array's own memory: one copy. Elsewhere the bytes are swapped in blocks.
template <typename T>
void WriteLittleEndianArray(const T* values, int count, io::CodedOutputStream* output) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (count > 0) output->WriteRaw(values, count * static_cast<int>(sizeof(T)));
  return;
#endif
  constexpr int kBlock = 512 / sizeof(T);
  uint8_t buffer[512];
  while (count > 0) {
    const int n = std::min(count, kBlock);
    for (int i = 0; i < n; ++i) {
      uint64_t bits = 0;
      memcpy(&bits, &values[i], sizeof(T));
      for (size_t b = 0; b < sizeof(T); ++b) {
        buffer[i * sizeof(T) + b] = static_cast<uint8_t>(bits >> (8 * b));
      }
    }
    output->WriteRaw(buffer, n * static_cast<int>(sizeof(T)));
    values += n;
    count -= n;
  }
}

}  // namespace

const WireFormatLite::WireType WireFormatLite::kWireTypeForFieldType[19] = {
    static_cast<WireType>(-1),  // unused
    WIRETYPE_FIXED64,           // TYPE_DOUBLE
    WIRETYPE_FIXED32,           // TYPE_FLOAT
    WIRETYPE_VARINT,            // TYPE_INT64
    WIRETYPE_VARINT,            // TYPE_UINT64
    WIRETYPE_VARINT,            // TYPE_INT32
    WIRETYPE_FIXED64,           // TYPE_FIXED64
    WIRETYPE_FIXED32,           // TYPE_FIXED32
    WIRETYPE_VARINT,            // TYPE_BOOL
    WIRETYPE_LENGTH_DELIMITED,  // TYPE_STRING
    WIRETYPE_START_GROUP,       // TYPE_GROUP
    WIRETYPE_LENGTH_DELIMITED,  // TYPE_MESSAGE
    WIRETYPE_LENGTH_DELIMITED,  // TYPE_BYTES
    WIRETYPE_VARINT,            // TYPE_UINT32
    WIRETYPE_VARINT,            // TYPE_ENUM
    WIRETYPE_FIXED32,           // TYPE_SFIXED32
    WIRETYPE_FIXED64,           // TYPE_SFIXED64
    WIRETYPE_VARINT,            // TYPE_SINT32
    WIRETYPE_VARINT,            // TYPE_SINT64
};

void WireFormatLite::WriteString(int number, const std::string& value, Out* output) {
  WriteLengthDelimited(number, value, false, 502, output);
}
void WireFormatLite::WriteStringAliasable(int number, const std::string& value, Out* output) {
  WriteLengthDelimited(number, value, true, 511, output);
}
void WireFormatLite::WriteBytes(int number, const std::string& value, Out* output) {
  WriteLengthDelimited(number, value, false, 518, output);
}
void WireFormatLite::WriteBytesAliasable(int number, const std::string& value, Out* output) {
  WriteLengthDelimited(number, value, true, 526, output);
}

void WireFormatLite::WriteGroup(int number, const MessageLite& value, Out* output) {
  WriteTag(number, WIRETYPE_START_GROUP, output);
  value.SerializeFields(output);
  WriteTag(number, WIRETYPE_END_GROUP, output);
}

void WireFormatLite::WriteMessage(int number, const MessageLite& value, Out* output) {
  WriteTag(number, WIRETYPE_LENGTH_DELIMITED, output);
  output->WriteVarint32(static_cast<uint32_t>(value.GetCachedSize()));
  value.SerializeFields(output);
}

void WireFormatLite::WriteFixed32Array(const uint32_t* values, int count, Out* output) {
  WriteLittleEndianArray(values, count, output);
}
void WireFormatLite::WriteFloatArray(const float* values, int count, Out* output) {
  WriteLittleEndianArray(values, count, output);
}
void WireFormatLite::WriteFixed64Array(const uint64_t* values, int count, Out* output) {
  WriteLittleEndianArray(values, count, output);
}
void WireFormatLite::WriteDoubleArray(const double* values, int count, Out* output) {
  WriteLittleEndianArray(values, count, output);
}
void WireFormatLite::WriteSFixed32Array(const int32_t* values, int count, Out* output) {
  WriteLittleEndianArray(values, count, output);
}
void WireFormatLite::WriteSFixed64Array(const int64_t* values, int count, Out* output) {
  WriteLittleEndianArray(values, count, output);
}

size_t WireFormatLite::Int32Size(const RepeatedScalarField<int32_t>& values) {
  return SumSizes(values, [](int32_t v) { return Int32Size(v); });
}
size_t WireFormatLite::Int64Size(const RepeatedScalarField<int64_t>& values) {
  return SumSizes(values, [](int64_t v) { return Int64Size(v); });
}
size_t WireFormatLite::UInt32Size(const RepeatedScalarField<uint32_t>& values) {
  return SumSizes(values, [](uint32_t v) { return UInt32Size(v); });
}
size_t WireFormatLite::UInt64Size(const RepeatedScalarField<uint64_t>& values) {
  return SumSizes(values, [](uint64_t v) { return UInt64Size(v); });
}
size_t WireFormatLite::SInt32Size(const RepeatedScalarField<int32_t>& values) {
  return SumSizes(values, [](int32_t v) { return SInt32Size(v); });
}
size_t WireFormatLite::SInt64Size(const RepeatedScalarField<int64_t>& values) {
  return SumSizes(values, [](int64_t v) { return SInt64Size(v); });
}
size_t WireFormatLite::EnumSize(const RepeatedScalarField<int>& values) {
  return SumSizes(values, [](int v) { return EnumSize(v); });
}

namespace {

// What parsing charges to a stream's allocation budget. A string is its
// object and its bytes; a message, charged when it is read into (merging
// into one already there charges again), is its object and the slot that
// points to it; what it points to is charged by the reads that fill it.
// Repeated scalars charge the blocks their arrays grow (AddScalar). Unknown
// fields (kept as their own bytes) and the slot of a repeated string stay
// uncharged: a bounded multiple of the input.
size_t StringCharge(int length) { return sizeof(std::string) + static_cast<size_t>(length); }
size_t MessageCharge(const MessageLite& value) { return value.ObjectSize() + sizeof(void*); }

}  // namespace

bool WireFormatLite::ReadString(In* input, std::string* value) {
  uint32_t length;
  if (!input->ReadVarint32(&length)) return false;
  const int size = static_cast<int>(length);
  if (size < 0) return false;
  // Charged before the bytes are copied: a string beyond the budget never
  // holds them.
  if (!input->ChargeAllocation(StringCharge(size))) return false;
  return input->ReadString(value, size);
}

bool WireFormatLite::ReadMessage(In* input, MessageLite* value) {
  if (input->HasAllocationBudget() && !input->ChargeAllocation(MessageCharge(*value))) {
    return false;
  }
  int length;
  if (!input->ReadLength(&length)) return false;
  const int start = input->CurrentPosition();
  const std::pair<In::Limit, int> entered = input->EnterSubMessage(length);
  if (entered.second < 0) return false;
  if (!value->MergeFieldsFrom(input)) return false;
  // A limit never extends an enclosing one, and a stream may end early: the
  // sub-message is complete only when all of its declared bytes were read.
  if (input->CurrentPosition() - start != length) return false;
  return input->LeaveSubMessage(entered.first);
}

bool WireFormatLite::ReadGroup(int number, In* input, MessageLite* value) {
  if (input->HasAllocationBudget() && !input->ChargeAllocation(MessageCharge(*value))) {
    return false;
  }
  if (!input->EnterGroup()) return false;
  if (!value->MergeFieldsFrom(input)) return false;
  input->LeaveGroup();
  return input->LastTag() == MakeTag(number, WIRETYPE_END_GROUP);
}

bool WireFormatLite::ReadPackedEnum(In* input, int number, bool (*is_valid)(int), Out* unknown,
                                    RepeatedScalarField<int>* values) {
  uint32_t length;
  if (!input->ReadVarint32(&length)) return false;
  const int start = input->CurrentPosition();
  const In::Limit limit = input->PushLimit(static_cast<int>(length));
  while (input->BytesUntilLimit() > 0) {
    int value;
    if (!ReadEnum(input, &value)) return false;
    if (is_valid == nullptr || is_valid(value)) {
      if (!AddScalar(input, values, value)) return false;
    } else {
      WriteUnknownEnum(number, value, unknown);
    }
  }
  input->PopLimit(limit);
  return static_cast<uint32_t>(input->CurrentPosition() - start) == length;
}

namespace {

// The longest varint the stream reads.
constexpr int kMaxVarintBytes = 10;

// Whether `size` bytes split into whole varints of at most kMaxVarintBytes
// each, as reading them one by one up to their end requires: the last byte
// ends a varint and no ten bytes in a row continue one.
inline __attribute__((always_inline)) bool IsVarintRun(const uint8_t* p, int size) {
  if (size == 0) return true;
  if (p[size - 1] >= 0x80) return false;
  // Ten continuation bytes in a row hold four that start at a multiple of
  // four, and, since the last byte ends a varint, four that lie in the whole
  // eight-byte words; runs without such a four are passed eight bytes at a
  // time. The high bit of byte i of `fours` is set when bytes i..i+3 all
  // continue.
  uint64_t found = 0;
  int i = 0;
#if defined(__SSE2__)
  // The same words 32 and 16 bytes at a time, each four as one lane: a lane
  // of `full` is set when all four of its bytes continue.
  const __m128i high = _mm_set1_epi32(static_cast<int>(0x80808080u));
  __m128i full = _mm_setzero_si128();
  const auto fours_of = [&high](const uint8_t* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_cmpeq_epi32(_mm_and_si128(bytes, high), high);
  };
  for (; i + 32 <= size; i += 32) {
    full = _mm_or_si128(full, _mm_or_si128(fours_of(p + i), fours_of(p + i + 16)));
  }
  if (i + 16 <= size) {
    full = _mm_or_si128(full, fours_of(p + i));
    i += 16;
  }
  found = _mm_movemask_epi8(full);
#endif
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    memcpy(&word, p + i, 8);
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    const uint64_t fours = word & (word >> 8) & (word >> 16) & (word >> 24);
    found |= fours & 0x0000008000000080ull;
  }
  if (found == 0) return true;
  int run = 0;
  for (i = 0; i < size; ++i) {
    run = p[i] >= 0x80 ? run + 1 : 0;
    if (run == kMaxVarintBytes) return false;
  }
  return true;
}

// The field loop of an unknown group, as SkipMessage with the bytes kept.
bool CheckUnknownFields(io::CodedInputStream* input) {
  for (;;) {
    const uint32_t tag = input->ReadTag();
    if (tag == 0) return true;
    if (WireFormatLite::GetTagWireType(tag) == WireFormatLite::WIRETYPE_END_GROUP) return true;
    if (!WireFormatLite::CheckUnknownField(input, tag)) return false;
  }
}

// `size` bytes as ReadString reads them: passed over when the buffer holds
// them, else read into a scratch string, so that a stream that refills
// refuses exactly where reading refuses.
bool CheckBytes(io::CodedInputStream* input, int size) {
  if (size >= 0 && input->BufferSize() >= size) {
    input->Advance(size);
    return true;
  }
  std::string scratch;
  return input->ReadString(&scratch, size);
}

// Packed varints of `length` bytes after their length, as ReadPackedVarint
// and ReadPackedEnum read them.
inline __attribute__((always_inline)) bool CheckVarintRun(io::CodedInputStream* input,
                                                          int length) {
  const int start = input->CurrentPosition();
  // The limit pushed for the run is then the run's end.
  if (length <= input->BufferSize() && length < INT_MAX - start) {
    if (!IsVarintRun(input->BufferStart(), length)) return false;
    input->Advance(length);
    return true;
  }
  const io::CodedInputStream::Limit limit = input->PushLimit(length);
  while (input->BytesUntilLimit() > 0) {
    uint64_t value;
    if (!input->ReadVarint64(&value)) return false;
  }
  input->PopLimit(limit);
  return input->CurrentPosition() - start == length;
}

}  // namespace

bool WireFormatLite::CheckLongString(In* input) {
  uint32_t length;
  if (!input->ReadVarint32(&length)) return false;
  const int size = static_cast<int>(length);
  if (size < 0) return false;
  return CheckBytes(input, size);
}

namespace {

// ReadMessage's frame around a field loop that keeps nothing.
template <typename Fields>
inline bool CheckSubMessage(io::CodedInputStream* input, Fields check_fields) {
  // ReadLength, with the one- and two-byte cases inline.
  uint64_t wide;
  const uint8_t* p = input->BufferStart();
  if (input->BufferSize() >= 2 && p[0] >= 0x80 && p[1] < 0x80) {
    wide = (p[0] & 0x7fu) | static_cast<uint32_t>(p[1]) << 7;
    input->Advance(2);
  } else if (!input->ReadVarint64(&wide) || wide > static_cast<uint64_t>(INT_MAX)) {
    return false;
  }
  const int length = static_cast<int>(wide);
  if (length <= input->BufferSize()) {
    // Nothing refills the buffer inside, so the position is the pointer's.
    const uint8_t* const end = input->BufferStart() + length;
    const io::CodedInputStream::BufferedSubMessage entered = input->EnterBufferedSubMessage(length);
    if (entered.recursion_budget < 0) return false;
    if (!check_fields(input)) return false;
    if (input->BufferStart() != end) return false;
    return input->LeaveBufferedSubMessage(entered);
  }
  const int start = input->CurrentPosition();
  const std::pair<io::CodedInputStream::Limit, int> entered = input->EnterSubMessage(length);
  if (entered.second < 0) return false;
  if (!check_fields(input)) return false;
  if (input->CurrentPosition() - start != length) return false;
  return input->LeaveSubMessage(entered.first);
}

}  // namespace

bool WireFormatLite::CheckMessage(In* input, CheckFields check_fields) {
  return CheckSubMessage(input, check_fields);
}

bool WireFormatLite::CheckHookedMessageAnywhere(In* input, const CheckHook& hook) {
  return CheckSubMessage(input, [&hook](In* in) { return hook.check_fields(hook.context, in); });
}

void WireFormatLite::RequireNoHook(const CheckHook& hook) {
  SERIX_CHECK(hook.number == 0, "serix/wire_format_lite", 330,
              "CHECK failed: a hooked check on a stream with an allocation budget");
}

bool WireFormatLite::CheckGroup(int number, In* input, CheckFields check_fields) {
  if (!input->EnterGroup()) return false;
  if (!check_fields(input)) return false;
  input->LeaveGroup();
  return input->LastTag() == MakeTag(number, WIRETYPE_END_GROUP);
}

bool WireFormatLite::CheckPackedVarint(In* input) {
  uint64_t wide;
  if (!input->ReadVarint64(&wide) || wide > static_cast<uint64_t>(INT_MAX)) return false;
  return CheckVarintRun(input, static_cast<int>(wide));
}

bool WireFormatLite::CheckPackedFixed(In* input, int value_size) {
  int length;
  if (!input->ReadLength(&length)) return false;
  if (length % value_size != 0) return false;
  if (length <= input->BufferSize()) {
    input->Advance(length);
    return true;
  }
  // The values one by one, as reading them does when the buffer is short.
  uint64_t value;
  for (int i = length / value_size; i > 0; --i) {
    if (!input->ReadRaw(&value, value_size)) return false;
  }
  return true;
}

bool WireFormatLite::CheckPackedEnum(In* input) {
  uint32_t length;
  if (!input->ReadVarint32(&length)) return false;
  // A length past 2^31 never matches the bytes read.
  if (static_cast<int>(length) < 0) return false;
  return CheckVarintRun(input, static_cast<int>(length));
}

bool WireFormatLite::CheckUnknownField(In* input, uint32_t tag) {
  switch (GetTagWireType(tag)) {
    case WIRETYPE_LENGTH_DELIMITED: {
      uint32_t length;
      if (!input->ReadVarint32(&length)) return false;
      if (static_cast<int>(length) < 0) return false;
      return CheckBytes(input, static_cast<int>(length));
    }
    case WIRETYPE_START_GROUP: {
      if (!input->EnterGroup()) return false;
      if (!CheckUnknownFields(input)) return false;
      input->LeaveGroup();
      return input->LastTag() == MakeTag(GetTagFieldNumber(tag), WIRETYPE_END_GROUP);
    }
    default:
      return SkipField(input, tag);
  }
}

bool WireFormatLite::SkipField(In* input, uint32_t tag) {
  switch (GetTagWireType(tag)) {
    case WIRETYPE_VARINT: {
      uint64_t value;
      return input->ReadVarint64(&value);
    }
    case WIRETYPE_FIXED64: {
      uint64_t value;
      return input->ReadLittleEndian64(&value);
    }
    case WIRETYPE_LENGTH_DELIMITED: {
      uint32_t length;
      if (!input->ReadVarint32(&length)) return false;
      if (static_cast<int>(length) < 0) return false;
      return input->Skip(static_cast<int>(length));
    }
    case WIRETYPE_START_GROUP: {
      if (!input->EnterGroup()) return false;
      if (!SkipMessage(input)) return false;
      input->LeaveGroup();
      return input->LastTag() == MakeTag(GetTagFieldNumber(tag), WIRETYPE_END_GROUP);
    }
    case WIRETYPE_FIXED32: {
      uint32_t value;
      return input->ReadLittleEndian32(&value);
    }
    default:
      return false;
  }
}

bool WireFormatLite::SkipMessage(In* input) {
  for (;;) {
    const uint32_t tag = input->ReadTag();
    if (tag == 0) return true;
    if (GetTagWireType(tag) == WIRETYPE_END_GROUP) return true;
    if (!SkipField(input, tag)) return false;
  }
}

bool WireFormatLite::SkipField(In* input, uint32_t tag, Out* output) {
  switch (GetTagWireType(tag)) {
    case WIRETYPE_VARINT: {
      uint64_t value;
      if (!input->ReadVarint64(&value)) return false;
      output->WriteVarint32(tag);
      output->WriteVarint64(value);
      return true;
    }
    case WIRETYPE_FIXED64: {
      uint64_t value;
      if (!input->ReadLittleEndian64(&value)) return false;
      output->WriteVarint32(tag);
      output->WriteLittleEndian64(value);
      return true;
    }
    case WIRETYPE_LENGTH_DELIMITED: {
      uint32_t length;
      if (!input->ReadVarint32(&length)) return false;
      if (static_cast<int>(length) < 0) return false;
      output->WriteVarint32(tag);
      output->WriteVarint32(length);
      std::string bytes;
      if (!input->ReadString(&bytes, static_cast<int>(length))) return false;
      output->WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
      return true;
    }
    case WIRETYPE_START_GROUP: {
      output->WriteVarint32(tag);
      if (!input->EnterGroup()) return false;
      if (!SkipMessage(input, output)) return false;
      input->LeaveGroup();
      return input->LastTag() == MakeTag(GetTagFieldNumber(tag), WIRETYPE_END_GROUP);
    }
    case WIRETYPE_FIXED32: {
      uint32_t value;
      if (!input->ReadLittleEndian32(&value)) return false;
      output->WriteVarint32(tag);
      output->WriteLittleEndian32(value);
      return true;
    }
    default:
      return false;
  }
}

bool WireFormatLite::SkipMessage(In* input, Out* output) {
  for (;;) {
    const uint32_t tag = input->ReadTag();
    if (tag == 0) return true;
    if (GetTagWireType(tag) == WIRETYPE_END_GROUP) {
      output->WriteVarint32(tag);
      return true;
    }
    if (!SkipField(input, tag, output)) return false;
  }
}

}  // namespace internal
}  // namespace serix
}  // namespace zentrik
