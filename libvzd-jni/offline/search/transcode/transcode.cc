#include "offline/search/transcode/transcode.h"

#include <algorithm>
#include <limits>
#include <map>
#include <new>
#include <utility>

namespace carmo_vzd_offline {
namespace search {
namespace transcode {
namespace internal {

using common::Status;
using common::StatusOr;

Status TranscodeError() { return Status(common::kUnknown, 0); }

namespace {

constexpr uint64_t kBeyondBudget = kMaxDecodedStringBytes + 1;

constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();

// ---- Fixed-width integers -------------------------------------------------

template <typename T>
class FixedIntDecoder : public IntDecoder<T> {
 public:
  FixedIntDecoder(uint32_t width, T offset)
      : width_(width), offset_(offset), largest_raw_(std::numeric_limits<T>::max() - offset) {}

  Status Decode(std::string_view* input, T* value) const override {
    if (input->size() < width_) return TranscodeError();
    uint64_t raw = 0;
    for (uint32_t i = 0; i < width_; ++i) raw |= uint64_t{static_cast<uint8_t>((*input)[i])} << (8 * i);
    if (raw > largest_raw_) return TranscodeError();
    input->remove_prefix(width_);
    *value = static_cast<T>(raw) + offset_;
    return Status();
  }
  Status Skip(std::string_view* input) const override {
    if (input->size() < width_) return TranscodeError();
    input->remove_prefix(width_);
    return Status();
  }

 private:
  uint32_t width_;
  T offset_;
  uint64_t largest_raw_;
};

template <typename T>
class FixedIntEncoder : public IntEncoder<T> {
 public:
  FixedIntEncoder(uint32_t width, T offset)
      : width_(width),
        offset_(offset),
        mask_(width == sizeof(T) ? std::numeric_limits<T>::max() : (T{1} << (8 * width)) - 1) {}

  Status Encode(T value, std::string* output) override {
    if (value < offset_ || value - offset_ > mask_) return TranscodeError();
    T raw = value - offset_;
    for (uint32_t i = 0; i < width_; ++i) output->push_back(static_cast<char>((raw >> (8 * i)) & 0xFF));
    return Status();
  }

 private:
  uint32_t width_;
  T offset_;
  T mask_;  // with width 0, 0: only the offset itself
};

// Checks width and offset of a fixed-width coding of T.
template <typename T>
bool ValidFixedInt(const IntFormat_FixedInt& f) {
  if (static_cast<uint32_t>(f.num_bytes()) > sizeof(T)) return false;
  return sizeof(T) == 8 || static_cast<uint64_t>(f.offset()) <= kMax32;
}

// ---- Dictionary integers --------------------------------------------------

template <typename T>
class DictionaryIntDecoder : public IntDecoder<T> {
 public:
  DictionaryIntDecoder(std::unique_ptr<IntDecoder<uint32_t>> index, std::unique_ptr<IntDecoder<T>> literal,
                       std::vector<T> values)
      : index_(std::move(index)), literal_(std::move(literal)), values_(std::move(values)) {}

  Status Decode(std::string_view* input, T* value) const override {
    uint32_t k = 0;
    VZD_RETURN_IF_ERROR(index_->Decode(input, &k));
    if (k < values_.size()) {
      *value = values_[k];
      return Status();
    }
    if (k == values_.size() && literal_) return literal_->Decode(input, value);
    return TranscodeError();
  }
  Status Skip(std::string_view* input) const override {
    uint32_t k = 0;
    VZD_RETURN_IF_ERROR(index_->Decode(input, &k));
    if (k < values_.size()) return Status();
    if (k == values_.size() && literal_) return literal_->Skip(input);
    return TranscodeError();
  }

 private:
  std::unique_ptr<IntDecoder<uint32_t>> index_;
  std::unique_ptr<IntDecoder<T>> literal_;
  std::vector<T> values_;
};

template <typename T>
class DictionaryIntEncoder : public IntEncoder<T> {
 public:
  DictionaryIntEncoder(std::unique_ptr<IntEncoder<uint32_t>> index, std::unique_ptr<IntEncoder<T>> literal,
                       std::map<T, uint32_t> positions, uint32_t escape)
      : index_(std::move(index)), literal_(std::move(literal)), positions_(std::move(positions)), escape_(escape) {}

  Status Encode(T value, std::string* output) override {
    auto it = positions_.find(value);
    if (it != positions_.end()) return index_->Encode(it->second, output);
    if (!literal_) return TranscodeError();
    VZD_RETURN_IF_ERROR(index_->Encode(escape_, output));
    return literal_->Encode(value, output);
  }

 private:
  std::unique_ptr<IntEncoder<uint32_t>> index_;
  std::unique_ptr<IntEncoder<T>> literal_;
  std::map<T, uint32_t> positions_;
  uint32_t escape_;  // the number of entries, which the decoder reads as the escape
};

template <typename T>
StatusOr<std::unique_ptr<IntDecoder<T>>> MakeIntDecoderOf(const IntFormat& format);
template <typename T>
StatusOr<std::unique_ptr<IntEncoder<T>>> MakeIntEncoderOf(const IntFormat& format);

template <typename T>
StatusOr<std::unique_ptr<IntDecoder<T>>> MakeIntDecoderOf(const IntFormat& format) {
  switch (format.format_case()) {
    case IntFormat::kFixedInt: {
      const IntFormat_FixedInt& f = format.fixed_int();
      if (!ValidFixedInt<T>(f)) return TranscodeError();
      return std::unique_ptr<IntDecoder<T>>(
          new FixedIntDecoder<T>(static_cast<uint32_t>(f.num_bytes()), static_cast<T>(f.offset())));
    }
    case IntFormat::kDictionary: {
      const IntFormat_Dictionary& d = format.dictionary();
      StatusOr<std::unique_ptr<IntDecoder<uint32_t>>> index = MakeIntDecoderOf<uint32_t>(d.index_format());
      if (!index.ok()) return std::move(index).status();
      std::unique_ptr<IntDecoder<T>> literal;
      if (d.has_escape_format()) {
        StatusOr<std::unique_ptr<IntDecoder<T>>> made = MakeIntDecoderOf<T>(d.escape_format());
        if (!made.ok()) return std::move(made).status();
        literal = std::move(made).value();
      }
      std::vector<T> values;
      values.reserve(d.values_size());
      for (int i = 0; i < d.values_size(); ++i) values.push_back(static_cast<T>(d.values(i)));
      return std::unique_ptr<IntDecoder<T>>(
          new DictionaryIntDecoder<T>(std::move(index).value(), std::move(literal), std::move(values)));
    }
    default:
      return TranscodeError();
  }
}

template <typename T>
StatusOr<std::unique_ptr<IntEncoder<T>>> MakeIntEncoderOf(const IntFormat& format) {
  switch (format.format_case()) {
    case IntFormat::kFixedInt: {
      const IntFormat_FixedInt& f = format.fixed_int();
      if (!ValidFixedInt<T>(f)) return TranscodeError();
      return std::unique_ptr<IntEncoder<T>>(
          new FixedIntEncoder<T>(static_cast<uint32_t>(f.num_bytes()), static_cast<T>(f.offset())));
    }
    case IntFormat::kDictionary: {
      const IntFormat_Dictionary& d = format.dictionary();
      StatusOr<std::unique_ptr<IntEncoder<uint32_t>>> index = MakeIntEncoderOf<uint32_t>(d.index_format());
      if (!index.ok()) return std::move(index).status();
      std::unique_ptr<IntEncoder<T>> literal;
      if (d.has_escape_format()) {
        StatusOr<std::unique_ptr<IntEncoder<T>>> made = MakeIntEncoderOf<T>(d.escape_format());
        if (!made.ok()) return std::move(made).status();
        literal = std::move(made).value();
      }
      std::map<T, uint32_t> positions;
      for (int i = 0; i < d.values_size(); ++i) {
        uint64_t v = static_cast<uint64_t>(d.values(i));
        if (sizeof(T) == 4 && v > kMax32) return TranscodeError();
        positions[static_cast<T>(v)] = static_cast<uint32_t>(i);
      }
      return std::unique_ptr<IntEncoder<T>>(new DictionaryIntEncoder<T>(
          std::move(index).value(), std::move(literal), std::move(positions), static_cast<uint32_t>(d.values_size())));
    }
    default:
      return TranscodeError();
  }
}

// ---- Strings --------------------------------------------------------------

class PrefixLengthDecoder : public StringDecoder {
 public:
  explicit PrefixLengthDecoder(std::unique_ptr<IntDecoder<uint32_t>> length) : length_(std::move(length)) {}

  Status DecodeWithin(std::string_view* input, uint64_t* budget, std::string* output) const override {
    uint32_t n = 0;
    VZD_RETURN_IF_ERROR(length_->Decode(input, &n));
    if (n > input->size() || !Spend(n, budget)) return TranscodeError();
    output->append(input->data(), n);
    input->remove_prefix(n);
    return Status();
  }
  Status SkipWithin(std::string_view* input, uint64_t* budget) const override {
    uint32_t n = 0;
    VZD_RETURN_IF_ERROR(length_->Decode(input, &n));
    if (n > input->size() || !Spend(n, budget)) return TranscodeError();
    input->remove_prefix(n);
    return Status();
  }
  // Its bytes come from the input, so none need be claimed.
  uint64_t LeastDecodedBytes() const override { return 0; }

 private:
  std::unique_ptr<IntDecoder<uint32_t>> length_;
};

class PrefixLengthEncoder : public StringEncoder {
 public:
  explicit PrefixLengthEncoder(std::unique_ptr<IntEncoder<uint32_t>> length) : length_(std::move(length)) {}

  Status Encode(std::string_view value, std::string* output) override {
    if (value.size() > kMaxDecodedStringBytes) return TranscodeError();
    VZD_RETURN_IF_ERROR(length_->Encode(static_cast<uint32_t>(value.size()), output));
    output->append(value.data(), value.size());
    return Status();
  }

 private:
  std::unique_ptr<IntEncoder<uint32_t>> length_;
};

class DictionaryStringDecoder : public StringDecoder {
 public:
  DictionaryStringDecoder(std::unique_ptr<IntDecoder<uint32_t>> index, std::unique_ptr<StringDecoder> literal,
                          std::vector<std::string> entries)
      : index_(std::move(index)), literal_(std::move(literal)), entries_(std::move(entries)) {
    least_ = literal_ ? literal_->LeastDecodedBytes() : kBeyondBudget;
    for (const std::string& e : entries_) least_ = std::min<uint64_t>(least_, e.size());
    if (entries_.empty() && !literal_) least_ = 0;  // decodes nothing at all
  }

  Status DecodeWithin(std::string_view* input, uint64_t* budget, std::string* output) const override {
    uint32_t k = 0;
    VZD_RETURN_IF_ERROR(index_->Decode(input, &k));
    if (k < entries_.size()) {
      if (!Spend(entries_[k].size(), budget)) return TranscodeError();
      output->append(entries_[k]);
      return Status();
    }
    if (k == entries_.size() && literal_) return literal_->DecodeWithin(input, budget, output);
    return TranscodeError();
  }
  Status SkipWithin(std::string_view* input, uint64_t* budget) const override {
    uint32_t k = 0;
    VZD_RETURN_IF_ERROR(index_->Decode(input, &k));
    if (k < entries_.size()) return Spend(entries_[k].size(), budget) ? Status() : TranscodeError();
    if (k == entries_.size() && literal_) return literal_->SkipWithin(input, budget);
    return TranscodeError();
  }
  uint64_t LeastDecodedBytes() const override { return least_; }

 private:
  std::unique_ptr<IntDecoder<uint32_t>> index_;
  std::unique_ptr<StringDecoder> literal_;
  std::vector<std::string> entries_;
  uint64_t least_;  // the shortest entry or literal
};

class DictionaryStringEncoder : public StringEncoder {
 public:
  DictionaryStringEncoder(std::unique_ptr<IntEncoder<uint32_t>> index, std::unique_ptr<StringEncoder> literal,
                          std::map<std::string, uint32_t, std::less<>> positions, uint32_t escape)
      : index_(std::move(index)), literal_(std::move(literal)), positions_(std::move(positions)), escape_(escape) {}

  Status Encode(std::string_view value, std::string* output) override {
    if (value.size() > kMaxDecodedStringBytes) return TranscodeError();
    auto it = positions_.find(value);
    if (it != positions_.end()) return index_->Encode(it->second, output);
    if (!literal_) return TranscodeError();
    VZD_RETURN_IF_ERROR(index_->Encode(escape_, output));
    return literal_->Encode(value, output);
  }

 private:
  std::unique_ptr<IntEncoder<uint32_t>> index_;
  std::unique_ptr<StringEncoder> literal_;
  std::map<std::string, uint32_t, std::less<>> positions_;
  uint32_t escape_;  // the number of entries, which the decoder reads as the escape
};

// ---- Bit-packed vectors ---------------------------------------------------

struct PackedElement {
  uint32_t bits;
  uint32_t offset;
};

// Checks the elements and returns them with the byte size of a vector.
bool ReadBitPacking(const FixedVectorIntFormat_BitPacking& format, std::vector<PackedElement>* elements,
                    int64_t* byte_size) {
  uint64_t bits = 0;
  for (int i = 0; i < format.values_size(); ++i) {
    const FixedVectorIntFormat_BitPacking_Value& v = format.values(i);
    if (static_cast<uint32_t>(v.num_bits()) > 32 || static_cast<uint64_t>(v.offset()) > kMax32) return false;
    elements->push_back({static_cast<uint32_t>(v.num_bits()), static_cast<uint32_t>(v.offset())});
    bits += elements->back().bits;
  }
  *byte_size = static_cast<int64_t>((bits + 7) / 8);
  return true;
}

uint64_t MaskOf(uint32_t bits) { return bits == 32 ? kMax32 : (uint64_t{1} << bits) - 1; }

class BitPackingDecoder : public FixedVectorIntDecoder {
 public:
  BitPackingDecoder(std::vector<PackedElement> elements, int64_t byte_size)
      : elements_(std::move(elements)), byte_size_(byte_size) {}

  Status Decode(std::string_view* input, uint32_t* values, int64_t capacity) const override {
    if (capacity < static_cast<int64_t>(elements_.size())) return TranscodeError();
    if (input->size() < static_cast<uint64_t>(byte_size_)) return TranscodeError();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input->data());
    uint64_t bit = 0;
    for (size_t i = 0; i < elements_.size(); ++i) {
      uint64_t raw = 0;
      for (uint32_t b = 0; b < elements_[i].bits; ++b, ++bit) {
        raw |= uint64_t{(bytes[bit / 8] >> (bit % 8)) & 1u} << b;
      }
      if (raw > kMax32 - elements_[i].offset) return TranscodeError();
      values[i] = static_cast<uint32_t>(raw) + elements_[i].offset;
    }
    input->remove_prefix(static_cast<size_t>(byte_size_));
    return Status();
  }

 private:
  std::vector<PackedElement> elements_;
  int64_t byte_size_;
};

class BitPackingEncoder : public FixedVectorIntEncoder {
 public:
  BitPackingEncoder(std::vector<PackedElement> elements, int64_t byte_size)
      : elements_(std::move(elements)), byte_size_(byte_size) {}

  StatusOr<int64_t> Reserve(std::string* output) override {
    int64_t position = static_cast<int64_t>(output->size());
    output->append(static_cast<size_t>(byte_size_), '\0');
    return position;
  }

  Status Write(const std::vector<uint32_t>& values, int64_t position, std::string* output) override {
    if (values.size() != elements_.size()) return TranscodeError();
    if (position < 0 || static_cast<uint64_t>(position) + static_cast<uint64_t>(byte_size_) > output->size()) {
      return TranscodeError();
    }
    scratch_.assign(static_cast<size_t>(byte_size_), 0);
    uint64_t pending = 0;  // bits not yet moved into scratch_
    uint32_t pending_bits = 0;
    size_t next = 0;
    for (size_t i = 0; i < values.size(); ++i) {
      const PackedElement& e = elements_[i];
      if (values[i] < e.offset || values[i] - e.offset > MaskOf(e.bits)) return TranscodeError();
      pending |= uint64_t{values[i] - e.offset} << pending_bits;
      pending_bits += e.bits;
      while (pending_bits >= 8) {
        scratch_[next++] = static_cast<uint8_t>(pending & 0xFF);
        pending >>= 8;
        pending_bits -= 8;
      }
    }
    if (pending_bits > 0) scratch_[next] = static_cast<uint8_t>(pending);
    output->replace(static_cast<size_t>(position), scratch_.size(),
                    reinterpret_cast<const char*>(scratch_.data()), scratch_.size());
    return Status();
  }

 private:
  std::vector<PackedElement> elements_;
  int64_t byte_size_;
  std::vector<uint8_t> scratch_;
};

}  // namespace
}  // namespace internal

using common::Status;
using common::StatusOr;
using internal::TranscodeError;

Status StringDecoder::Decode(std::string_view* input, std::string* output) const {
  uint64_t budget = kMaxDecodedStringBytes;
  // The budget keeps every block small; memory running out for one of them
  // still fails only this string.
  try {
    return DecodeWithin(input, &budget, output);
  } catch (const std::bad_alloc&) {
    return TranscodeError();
  }
}

Status StringDecoder::Skip(std::string_view* input) const {
  uint64_t budget = kMaxDecodedStringBytes;
  return SkipWithin(input, &budget);
}

StatusOr<std::unique_ptr<IntDecoder<uint32_t>>> MakeIntDecoder32(const IntFormat& format) {
  return internal::MakeIntDecoderOf<uint32_t>(format);
}
StatusOr<std::unique_ptr<IntDecoder<uint64_t>>> MakeIntDecoder64(const IntFormat& format) {
  return internal::MakeIntDecoderOf<uint64_t>(format);
}
StatusOr<std::unique_ptr<IntEncoder<uint32_t>>> MakeIntEncoder32(const IntFormat& format) {
  return internal::MakeIntEncoderOf<uint32_t>(format);
}
StatusOr<std::unique_ptr<IntEncoder<uint64_t>>> MakeIntEncoder64(const IntFormat& format) {
  return internal::MakeIntEncoderOf<uint64_t>(format);
}

StatusOr<std::unique_ptr<StringDecoder>> MakeStringDecoder(const StringFormat& format) {
  switch (format.format_case()) {
    case StringFormat::kPrefixLength: {
      StatusOr<std::unique_ptr<IntDecoder<uint32_t>>> length =
          MakeIntDecoder32(format.prefix_length().length_format());
      if (!length.ok()) return std::move(length).status();
      return std::unique_ptr<StringDecoder>(new internal::PrefixLengthDecoder(std::move(length).value()));
    }
    case StringFormat::kDictionary: {
      const StringFormat_Dictionary& d = format.dictionary();
      StatusOr<std::unique_ptr<IntDecoder<uint32_t>>> index = MakeIntDecoder32(d.index_format());
      if (!index.ok()) return std::move(index).status();
      std::unique_ptr<StringDecoder> literal;
      if (d.has_escape_format()) {
        StatusOr<std::unique_ptr<StringDecoder>> made = MakeStringDecoder(d.escape_format());
        if (!made.ok()) return std::move(made).status();
        literal = std::move(made).value();
      }
      std::vector<std::string> entries;
      entries.reserve(d.values_size());
      for (int i = 0; i < d.values_size(); ++i) entries.push_back(d.values(i));
      return std::unique_ptr<StringDecoder>(new internal::DictionaryStringDecoder(
          std::move(index).value(), std::move(literal), std::move(entries)));
    }
    case StringFormat::kMessage:
      return internal::MakeMessageDecoder(format.message());
    default:
      return TranscodeError();
  }
}

StatusOr<std::unique_ptr<StringEncoder>> MakeStringEncoder(const StringFormat& format) {
  switch (format.format_case()) {
    case StringFormat::kPrefixLength: {
      StatusOr<std::unique_ptr<IntEncoder<uint32_t>>> length =
          MakeIntEncoder32(format.prefix_length().length_format());
      if (!length.ok()) return std::move(length).status();
      return std::unique_ptr<StringEncoder>(new internal::PrefixLengthEncoder(std::move(length).value()));
    }
    case StringFormat::kDictionary: {
      const StringFormat_Dictionary& d = format.dictionary();
      StatusOr<std::unique_ptr<IntEncoder<uint32_t>>> index = MakeIntEncoder32(d.index_format());
      if (!index.ok()) return std::move(index).status();
      std::unique_ptr<StringEncoder> literal;
      if (d.has_escape_format()) {
        StatusOr<std::unique_ptr<StringEncoder>> made = MakeStringEncoder(d.escape_format());
        if (!made.ok()) return std::move(made).status();
        literal = std::move(made).value();
      }
      std::map<std::string, uint32_t, std::less<>> positions;
      for (int i = 0; i < d.values_size(); ++i) positions[d.values(i)] = static_cast<uint32_t>(i);
      return std::unique_ptr<StringEncoder>(new internal::DictionaryStringEncoder(
          std::move(index).value(), std::move(literal), std::move(positions),
          static_cast<uint32_t>(d.values_size())));
    }
    case StringFormat::kMessage:
      return internal::MakeMessageEncoder(format.message());
    default:
      return TranscodeError();
  }
}

StatusOr<std::unique_ptr<FixedVectorIntDecoder>> MakeFixedVectorIntDecoder(const FixedVectorIntFormat& format) {
  if (format.format_case() != FixedVectorIntFormat::kBitPacking) return TranscodeError();
  std::vector<internal::PackedElement> elements;
  int64_t byte_size = 0;
  if (!internal::ReadBitPacking(format.bit_packing(), &elements, &byte_size)) return TranscodeError();
  return std::unique_ptr<FixedVectorIntDecoder>(new internal::BitPackingDecoder(std::move(elements), byte_size));
}

StatusOr<std::unique_ptr<FixedVectorIntEncoder>> MakeFixedVectorIntEncoder(const FixedVectorIntFormat& format) {
  if (format.format_case() != FixedVectorIntFormat::kBitPacking) return TranscodeError();
  std::vector<internal::PackedElement> elements;
  int64_t byte_size = 0;
  if (!internal::ReadBitPacking(format.bit_packing(), &elements, &byte_size)) return TranscodeError();
  return std::unique_ptr<FixedVectorIntEncoder>(new internal::BitPackingEncoder(std::move(elements), byte_size));
}

}  // namespace transcode
}  // namespace search
}  // namespace carmo_vzd_offline
