// The message coding of a string: a bit-packed vector of how often each
// field number occurs, then the coded values in message order, no tags.
#include <algorithm>
#include <array>
#include <utility>

#include "offline/search/transcode/transcode.h"

namespace carmo_vzd_offline {
namespace search {
namespace transcode {
namespace internal {
namespace {

using common::Status;
using common::StatusOr;

constexpr int kMaxFieldNumber = 127;
// Occurrences one message may declare: a value coded in no bytes (a fixed
// width of 0) would otherwise let a few count bits ask for billions.
constexpr uint64_t kMaxOccurrences = 1 << 20;

// Decodes the count vector and checks its total against the budget.
template <int kSize>
Status DecodeCounts(const FixedVectorIntDecoder& decoder, std::string_view* input,
                    std::array<uint32_t, kSize>* counts) {
  VZD_RETURN_IF_ERROR(decoder.Decode(input, counts->data(), kSize));
  uint64_t total = 0;
  for (uint32_t c : *counts) total += c;
  if (total > kMaxOccurrences) return TranscodeError();
  return Status();
}

void AppendVarint(uint64_t v, std::string* out) {
  while (v >= 0x80) {
    out->push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out->push_back(static_cast<char>(v));
}

void AppendLittleEndian(uint64_t v, int bytes, std::string* out) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A base-128 varint of at most max_bytes bytes; the last byte may carry at
// most last_max. False when malformed or cut.
bool ReadVarint(std::string_view* in, int max_bytes, uint32_t last_max, uint64_t* value) {
  uint64_t v = 0;
  for (int i = 0; i < max_bytes; ++i) {
    if (i >= static_cast<int>(in->size())) return false;
    uint8_t b = static_cast<uint8_t>((*in)[i]);
    if (i == max_bytes - 1 && b > last_max) return false;
    v |= uint64_t{b & 0x7Fu} << (7 * i);
    if (b < 0x80) {
      in->remove_prefix(i + 1);
      *value = v;
      return true;
    }
  }
  return false;
}
bool ReadVarint32(std::string_view* in, uint64_t* value) { return ReadVarint(in, 5, 15, value); }
bool ReadVarint64(std::string_view* in, uint64_t* value) { return ReadVarint(in, 10, 1, value); }

uint64_t LoadLittleEndian(std::string_view in, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t{static_cast<uint8_t>(in[i])} << (8 * i);
  return v;
}

int WireTypeOf(StringFormat_Message_Field::CodingCase c) {
  switch (c) {
    case StringFormat_Message_Field::kVarint: return 0;
    case StringFormat_Message_Field::kFixed64: return 1;
    case StringFormat_Message_Field::kLengthDelimited: return 2;
    case StringFormat_Message_Field::kFixed32: return 5;
    default: return -1;
  }
}
const IntFormat& IntFormatOf(const StringFormat_Message_Field& f) {
  switch (f.coding_case()) {
    case StringFormat_Message_Field::kVarint: return f.varint();
    case StringFormat_Message_Field::kFixed64: return f.fixed64();
    default: return f.fixed32();
  }
}

// M, the highest declared field number, or -1 for no fields.
int HighestFieldNumber(const StringFormat_Message& format) {
  return format.fields_size() == 0 ? -1 : format.fields(format.fields_size() - 1).field_number();
}

struct DeclaredField {
  int32_t number;
  int32_t wire_type;
  std::unique_ptr<IntDecoder<uint32_t>> value32;
  std::unique_ptr<IntDecoder<uint64_t>> value64;
  std::unique_ptr<StringDecoder> string;
};

template <int kSize>
class MessageDecoder : public StringDecoder {
 public:
  MessageDecoder(std::vector<DeclaredField> fields, std::unique_ptr<FixedVectorIntDecoder> counts)
      : fields_(std::move(fields)), counts_(std::move(counts)) {}

  Status Decode(std::string_view* input, std::string* output) const override {
    std::array<uint32_t, kSize> counts{};
    VZD_RETURN_IF_ERROR(DecodeCounts<kSize>(*counts_, input, &counts));
    std::string value;
    for (const DeclaredField& f : fields_) {
      for (uint32_t i = 0; i < counts[f.number]; ++i) {
        AppendVarint(static_cast<uint64_t>(f.number) * 8 + f.wire_type, output);
        if (f.wire_type == 0 || f.wire_type == 1) {
          uint64_t v = 0;
          VZD_RETURN_IF_ERROR(f.value64->Decode(input, &v));
          if (f.wire_type == 0) {
            AppendVarint(v, output);
          } else {
            AppendLittleEndian(v, 8, output);
          }
        } else if (f.wire_type == 2) {
          value.clear();
          VZD_RETURN_IF_ERROR(f.string->Decode(input, &value));
          AppendVarint(value.size(), output);
          output->append(value);
        } else {
          uint32_t v = 0;
          VZD_RETURN_IF_ERROR(f.value32->Decode(input, &v));
          AppendLittleEndian(v, 4, output);
        }
      }
    }
    return Status();
  }

  Status Skip(std::string_view* input) const override {
    std::array<uint32_t, kSize> counts{};
    VZD_RETURN_IF_ERROR(DecodeCounts<kSize>(*counts_, input, &counts));
    for (const DeclaredField& f : fields_) {
      for (uint32_t i = 0; i < counts[f.number]; ++i) {
        if (f.value64) {
          VZD_RETURN_IF_ERROR(f.value64->Skip(input));
        } else if (f.string) {
          VZD_RETURN_IF_ERROR(f.string->Skip(input));
        } else {
          VZD_RETURN_IF_ERROR(f.value32->Skip(input));
        }
      }
    }
    return Status();
  }

 private:
  std::vector<DeclaredField> fields_;
  std::unique_ptr<FixedVectorIntDecoder> counts_;
};

struct FieldEncoder {
  std::unique_ptr<IntEncoder<uint32_t>> value32;
  std::unique_ptr<IntEncoder<uint64_t>> value64;
  std::unique_ptr<StringEncoder> string;
};

class MessageEncoder : public StringEncoder {
 public:
  MessageEncoder(std::vector<int32_t> index, std::vector<FieldEncoder> coders,
                 std::unique_ptr<FixedVectorIntEncoder> counts_encoder)
      : index_(std::move(index)),
        coders_(std::move(coders)),
        counts_encoder_(std::move(counts_encoder)),
        counts_(index_.size(), 0) {}

  Status Encode(std::string_view message, std::string* output) override {
    std::fill(counts_.begin(), counts_.end(), 0);
    StatusOr<int64_t> position = counts_encoder_->Reserve(output);
    if (!position.ok()) return std::move(position).status();
    uint64_t previous = 1;
    while (!message.empty()) {
      uint64_t tag = 0;
      if (!ReadVarint32(&message, &tag)) return TranscodeError();
      uint64_t number = tag >> 3;
      if (number < previous || number >= index_.size() || index_[number] < 0) return TranscodeError();
      ++counts_[number];
      previous = number;
      FieldEncoder& coder = coders_[index_[number]];
      switch (tag & 7) {
        case 0: {
          uint64_t v = 0;
          if (!coder.value64 || !ReadVarint64(&message, &v)) return TranscodeError();
          VZD_RETURN_IF_ERROR(coder.value64->Encode(v, output));
          break;
        }
        case 1:
          if (!coder.value64 || message.size() < 8) return TranscodeError();
          VZD_RETURN_IF_ERROR(coder.value64->Encode(LoadLittleEndian(message, 8), output));
          message.remove_prefix(8);
          break;
        case 2: {
          uint64_t length = 0;
          if (!coder.string || !ReadVarint32(&message, &length) || length > message.size()) {
            return TranscodeError();
          }
          VZD_RETURN_IF_ERROR(coder.string->Encode(message.substr(0, length), output));
          message.remove_prefix(length);
          break;
        }
        case 5:
          if (!coder.value32 || message.size() < 4) return TranscodeError();
          VZD_RETURN_IF_ERROR(
              coder.value32->Encode(static_cast<uint32_t>(LoadLittleEndian(message, 4)), output));
          message.remove_prefix(4);
          break;
        default:
          return TranscodeError();
      }
    }
    return counts_encoder_->Write(counts_, position.value(), output);
  }

 private:
  std::vector<int32_t> index_;  // position in coders_ by field number, -1 when undeclared
  std::vector<FieldEncoder> coders_;
  std::unique_ptr<FixedVectorIntEncoder> counts_encoder_;
  std::vector<uint32_t> counts_;  // scratch of Encode
};

template <int kSize>
std::unique_ptr<StringDecoder> NewMessageDecoder(std::vector<DeclaredField> fields,
                                                 std::unique_ptr<FixedVectorIntDecoder> counts) {
  return std::unique_ptr<StringDecoder>(new MessageDecoder<kSize>(std::move(fields), std::move(counts)));
}

}  // namespace

StatusOr<std::unique_ptr<StringDecoder>> MakeMessageDecoder(const StringFormat_Message& format) {
  int highest = HighestFieldNumber(format);
  if (highest > kMaxFieldNumber) return TranscodeError();
  StatusOr<std::unique_ptr<FixedVectorIntDecoder>> counts = MakeFixedVectorIntDecoder(format.counts_format());
  if (!counts.ok()) return std::move(counts).status();
  std::vector<DeclaredField> fields;
  int previous = 0;
  for (const StringFormat_Message_Field& f : format.fields()) {
    if (f.field_number() <= previous || f.field_number() > kMaxFieldNumber) return TranscodeError();
    previous = f.field_number();
    DeclaredField d{f.field_number(), WireTypeOf(f.coding_case()), nullptr, nullptr, nullptr};
    if (d.wire_type < 0) return TranscodeError();
    if (d.wire_type == 2) {
      StatusOr<std::unique_ptr<StringDecoder>> made = MakeStringDecoder(f.length_delimited());
      if (!made.ok()) return std::move(made).status();
      d.string = std::move(made).value();
    } else if (d.wire_type == 5) {
      StatusOr<std::unique_ptr<IntDecoder<uint32_t>>> made = MakeIntDecoder32(f.fixed32());
      if (!made.ok()) return std::move(made).status();
      d.value32 = std::move(made).value();
    } else {
      StatusOr<std::unique_ptr<IntDecoder<uint64_t>>> made = MakeIntDecoder64(IntFormatOf(f));
      if (!made.ok()) return std::move(made).status();
      d.value64 = std::move(made).value();
    }
    fields.push_back(std::move(d));
  }
  std::unique_ptr<FixedVectorIntDecoder> count_decoder = std::move(counts).value();
  int needed = highest + 1;
  if (needed <= 4) return NewMessageDecoder<4>(std::move(fields), std::move(count_decoder));
  if (needed <= 8) return NewMessageDecoder<8>(std::move(fields), std::move(count_decoder));
  if (needed <= 16) return NewMessageDecoder<16>(std::move(fields), std::move(count_decoder));
  if (needed <= 32) return NewMessageDecoder<32>(std::move(fields), std::move(count_decoder));
  if (needed <= 64) return NewMessageDecoder<64>(std::move(fields), std::move(count_decoder));
  return NewMessageDecoder<128>(std::move(fields), std::move(count_decoder));
}

StatusOr<std::unique_ptr<StringEncoder>> MakeMessageEncoder(const StringFormat_Message& format) {
  int highest = HighestFieldNumber(format);
  if (highest > kMaxFieldNumber) return TranscodeError();
  StatusOr<std::unique_ptr<FixedVectorIntEncoder>> counts = MakeFixedVectorIntEncoder(format.counts_format());
  if (!counts.ok()) return std::move(counts).status();
  std::vector<int32_t> index(static_cast<size_t>(highest + 1), -1);
  std::vector<FieldEncoder> coders;
  int previous = 0;
  for (const StringFormat_Message_Field& f : format.fields()) {
    if (f.field_number() <= previous || f.field_number() > highest) return TranscodeError();
    previous = f.field_number();
    index[f.field_number()] = static_cast<int32_t>(coders.size());
    FieldEncoder e;
    switch (WireTypeOf(f.coding_case())) {
      case 2: {
        StatusOr<std::unique_ptr<StringEncoder>> made = MakeStringEncoder(f.length_delimited());
        if (!made.ok()) return std::move(made).status();
        e.string = std::move(made).value();
        break;
      }
      case 5: {
        StatusOr<std::unique_ptr<IntEncoder<uint32_t>>> made = MakeIntEncoder32(f.fixed32());
        if (!made.ok()) return std::move(made).status();
        e.value32 = std::move(made).value();
        break;
      }
      case 0:
      case 1: {
        StatusOr<std::unique_ptr<IntEncoder<uint64_t>>> made = MakeIntEncoder64(IntFormatOf(f));
        if (!made.ok()) return std::move(made).status();
        e.value64 = std::move(made).value();
        break;
      }
      default:
        return TranscodeError();
    }
    coders.push_back(std::move(e));
  }
  return std::unique_ptr<StringEncoder>(
      new MessageEncoder(std::move(index), std::move(coders), std::move(counts).value()));
}

}  // namespace internal
}  // namespace transcode
}  // namespace search
}  // namespace carmo_vzd_offline
