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
// Claims are counted up to here; anything above is beyond every budget.
constexpr uint64_t kBeyondBudget = kMaxDecodedStringBytes + 1;

int VarintSize(uint64_t v) { return 1 + (63 - __builtin_clzll(v | 1)) / 7; }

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
  int32_t tag_bytes;     // of number * 8 + wire type
  uint64_t least_bytes;  // the fewest one occurrence decodes to, tag included
  uint32_t least_count;  // the offset of its count, which every message holds at least
};

// The fewest bytes one occurrence of f decodes to; at most kBeyondBudget.
uint64_t LeastOccurrenceBytes(const DeclaredField& f) {
  switch (f.wire_type) {
    case 0: return f.tag_bytes + 1;
    case 1: return f.tag_bytes + 8;
    case 5: return f.tag_bytes + 4;
    default: {
      const uint64_t value = std::min(f.string->LeastDecodedBytes(), kBeyondBudget);
      return std::min(f.tag_bytes + VarintSize(value) + value, kBeyondBudget);
    }
  }
}

// The fewest bytes of occurrences `counts` name, stopped past kBeyondBudget.
template <int kSize>
uint64_t Claim(const std::vector<DeclaredField>& fields, const std::array<uint32_t, kSize>& counts) {
  uint64_t claim = 0;
  for (const DeclaredField& f : fields) {
    // At most 2^32 times 2^20 bytes: no overflow before the stop.
    claim += uint64_t{counts[f.number]} * f.least_bytes;
    if (claim >= kBeyondBudget) return kBeyondBudget;
  }
  return claim;
}

// Every message is decoded against the budget of the whole string it lies
// in: its counts are read first and the fewest bytes they claim are refused
// when they exceed what is left, before any occurrence expands; then every
// occurrence spends what it decodes to. Decode and Skip spend alike, so they
// refuse the same strings.
//
// A count vector of no bits holds the same counts in every message, and such
// a message costs no input: its counts are read once, here, and only the
// fields that occur are visited, so that the work of a message follows its
// occurrences or its input, never the number of declared fields alone.
template <int kSize>
class MessageDecoder : public StringDecoder {
 public:
  MessageDecoder(std::vector<DeclaredField> fields, std::unique_ptr<FixedVectorIntDecoder> counts)
      : fields_(std::move(fields)), counts_(std::move(counts)) {
    least_ = 0;
    for (const DeclaredField& f : fields_) {
      least_ = std::min(least_ + uint64_t{f.least_count} * f.least_bytes, kBeyondBudget);
    }
    std::string_view nothing;
    constant_ = counts_->Decode(&nothing, constant_counts_.data(), kSize).ok();
    for (size_t k = 0; k < fields_.size(); ++k) {
      if (!constant_ || constant_counts_[fields_[k].number] > 0) occurring_.push_back(static_cast<uint32_t>(k));
    }
  }

  Status DecodeWithin(std::string_view* input, uint64_t* budget, std::string* output) const override {
    std::array<uint32_t, kSize> read;
    const uint32_t* counts = nullptr;
    VZD_RETURN_IF_ERROR(ReadCounts(input, *budget, &read, &counts));
    // Past this size the string is over its budget: checked after each
    // occurrence, which overshoots by a tag and a length at most.
    const size_t end = output->size() + *budget;
    std::string value;
    for (uint32_t k : occurring_) {
      const DeclaredField& f = fields_[k];
      const uint64_t tag = static_cast<uint64_t>(f.number) * 8 + f.wire_type;
      for (uint32_t i = 0; i < counts[f.number]; ++i) {
        if (f.wire_type == 0 || f.wire_type == 1) {
          uint64_t v = 0;
          VZD_RETURN_IF_ERROR(f.value64->Decode(input, &v));
          AppendVarint(tag, output);
          if (f.wire_type == 0) {
            AppendVarint(v, output);
          } else {
            AppendLittleEndian(v, 8, output);
          }
        } else if (f.wire_type == 2) {
          value.clear();
          if (output->size() > end) return TranscodeError();
          uint64_t left = end - output->size();
          VZD_RETURN_IF_ERROR(f.string->DecodeWithin(input, &left, &value));
          AppendVarint(tag, output);
          AppendVarint(value.size(), output);
          output->append(value);
        } else {
          uint32_t v = 0;
          VZD_RETURN_IF_ERROR(f.value32->Decode(input, &v));
          AppendVarint(tag, output);
          AppendLittleEndian(v, 4, output);
        }
        if (output->size() > end) return TranscodeError();
      }
    }
    *budget = end - output->size();
    return Status();
  }

  Status SkipWithin(std::string_view* input, uint64_t* budget) const override {
    std::array<uint32_t, kSize> read;
    const uint32_t* counts = nullptr;
    VZD_RETURN_IF_ERROR(ReadCounts(input, *budget, &read, &counts));
    for (uint32_t k : occurring_) {
      const DeclaredField& f = fields_[k];
      for (uint32_t i = 0; i < counts[f.number]; ++i) {
        // Values are decoded, not skipped: a varint's length is what it
        // decodes to, and a value that would overflow its offset is refused
        // here as Decode refuses it.
        uint64_t bytes = f.tag_bytes;
        if (f.wire_type == 0 || f.wire_type == 1) {
          uint64_t v = 0;
          VZD_RETURN_IF_ERROR(f.value64->Decode(input, &v));
          bytes += f.wire_type == 0 ? VarintSize(v) : 8;
        } else if (f.wire_type == 2) {
          const uint64_t before = *budget;
          VZD_RETURN_IF_ERROR(f.string->SkipWithin(input, budget));
          bytes += VarintSize(before - *budget);
        } else {
          uint32_t v = 0;
          VZD_RETURN_IF_ERROR(f.value32->Decode(input, &v));
          bytes += 4;
        }
        if (!Spend(bytes, budget)) return TranscodeError();
      }
    }
    return Status();
  }

  uint64_t LeastDecodedBytes() const override { return least_; }

 private:
  // The counts of the next message, in *counts (by field number): the
  // constant ones, or those decoded into *read. Refuses counts that claim
  // more than budget.
  Status ReadCounts(std::string_view* input, uint64_t budget, std::array<uint32_t, kSize>* read,
                    const uint32_t** counts) const {
    if (constant_) {
      *counts = constant_counts_.data();
      return least_ > budget ? TranscodeError() : Status();  // the claim of counts at their offsets
    }
    read->fill(0);
    VZD_RETURN_IF_ERROR(counts_->Decode(input, read->data(), kSize));
    if (Claim<kSize>(fields_, *read) > budget) return TranscodeError();
    *counts = read->data();
    return Status();
  }

  std::vector<DeclaredField> fields_;
  std::unique_ptr<FixedVectorIntDecoder> counts_;
  uint64_t least_;  // every count at its offset
  bool constant_;   // the count vector has no bits
  std::array<uint32_t, kSize> constant_counts_{};
  std::vector<uint32_t> occurring_;  // positions in fields_ to visit: all, or those with a constant count above 0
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
    if (message.size() > kMaxDecodedStringBytes) return TranscodeError();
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
    DeclaredField d{f.field_number(), WireTypeOf(f.coding_case()), nullptr, nullptr, nullptr, 0, 0, 0};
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
    d.tag_bytes = VarintSize(static_cast<uint64_t>(d.number) * 8 + d.wire_type);
    d.least_bytes = LeastOccurrenceBytes(d);
    const FixedVectorIntFormat_BitPacking& packing = format.counts_format().bit_packing();
    if (d.number < packing.values_size()) d.least_count = static_cast<uint32_t>(packing.values(d.number).offset());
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
