#include "offline/common/columnar/columnar_decoder.h"

#include <stddef.h>

#include <memory>
#include <vector>

#include "util/coding/coder.h"
#include "util/coding/varint.h"

namespace carmo_vzd_offline {
namespace common {

namespace {

struct VarintColumn {
  std::vector<uint64_t> values;
  size_t position = 0;
};

struct ByteColumn {
  std::string bytes;
  size_t position = 0;
};

class ColumnarState {
 public:
  bool ParseColumnStreams(const std::string& input) {
    const char* p = input.data();
    const char* const end = p + input.size();
    return ParseVarintColumns(&p, end) && ParseByteColumns(&p, end) && p == end;
  }

  bool RebuildRootMessage(std::string* output) {
    struct Frame {
      uint32_t context;
      std::unique_ptr<ByteEncoder> encoder;
    };
    // An explicit stack: nesting costs no native stack.
    std::vector<Frame> frames;
    frames.push_back({kColumnarRootContext, TakeScratchEncoder()});
    for (;;) {
      const uint32_t h = frames.back().context;
      ByteEncoder* out = frames.back().encoder.get();
      uint64_t value;
      if (!NextColumnValue(ColumnIndex(h), &value)) return false;
      const uint32_t t = static_cast<uint32_t>(value);
      if (t == 0) {  // the message is complete
        std::unique_ptr<ByteEncoder> done = std::move(frames.back().encoder);
        frames.pop_back();
        if (frames.empty()) {
          output->assign(done->base(), done->length());
          ReturnScratchEncoder(std::move(done));
          return true;
        }
        ByteEncoder* parent = frames.back().encoder.get();
        parent->Ensure(done->length() + kMaxVarint64Bytes);
        parent->PutVarint64(done->length());
        parent->PutBytes(done->base(), done->length());
        ReturnScratchEncoder(std::move(done));
        continue;
      }
      const uint32_t c = ColumnarContext(h, t);
      const int column = ColumnIndex(c);
      const uint32_t wire_type = t & 7;
      out->Ensure(kMaxVarint32Bytes);
      out->PutVarint32(wire_type == 7 ? (t & ~7u) | 2u : t);
      switch (wire_type) {
        case 0:
          if (!NextColumnValue(column, &value)) return false;
          out->Ensure(kMaxVarint64Bytes);
          out->PutVarint64(value);
          break;
        case 1:
          if (!TakeColumnBytes(column, 8, out)) return false;
          break;
        case 5:
          if (!TakeColumnBytes(column, 4, out)) return false;
          break;
        case 2:
          if (!NextColumnValue(column, &value)) return false;
          out->Ensure(kMaxVarint64Bytes);
          out->PutVarint64(value);
          if (!TakeColumnBytes(column, value, out)) return false;
          break;
        case 7:
          if (frames.size() > static_cast<size_t>(kColumnarMaxNesting)) return false;
          frames.push_back({c, TakeScratchEncoder()});
          break;
        default:  // 3, 4 and 6 have no column form
          return false;
      }
    }
  }

 private:
  bool ParseVarintColumns(const char** p, const char* end) {
    uint32_t entries;
    *p = Varint::Parse32WithLimit(*p, end, &entries);
    if (*p == nullptr) return false;
    for (uint32_t e = 0; e < entries; ++e) {
      if (*p == end) return false;
      VarintColumn& column = varint_columns_[static_cast<uint8_t>(*(*p)++)];
      if (!column.values.empty()) return false;
      uint64_t count;
      *p = ParseVarint64WithLimit(*p, end, &count);
      if (*p == nullptr) return false;
      // Every value takes at least one byte: a larger count cannot be
      // satisfied, and is refused before anything is allocated.
      if (count > static_cast<uint64_t>(end - *p)) return false;
      column.values.resize(static_cast<size_t>(count));
      for (uint64_t& v : column.values) {
        *p = ParseVarint64WithLimit(*p, end, &v);
        if (*p == nullptr) return false;
      }
    }
    return true;
  }

  bool ParseByteColumns(const char** p, const char* end) {
    uint32_t entries;
    *p = Varint::Parse32WithLimit(*p, end, &entries);
    if (*p == nullptr) return false;
    for (uint32_t e = 0; e < entries; ++e) {
      if (*p == end) return false;
      ByteColumn& column = byte_columns_[static_cast<uint8_t>(*(*p)++)];
      if (!column.bytes.empty()) return false;
      uint64_t length;
      *p = ParseVarint64WithLimit(*p, end, &length);
      if (*p == nullptr) return false;
      if (length > static_cast<uint64_t>(end - *p)) return false;
      column.bytes.assign(*p, static_cast<size_t>(length));
      *p += length;
    }
    return true;
  }

  bool NextColumnValue(int index, uint64_t* value) {
    VarintColumn& column = varint_columns_[index];
    if (column.position >= column.values.size()) return false;
    *value = column.values[column.position++];
    return true;
  }

  bool TakeColumnBytes(int index, uint64_t count, ByteEncoder* out) {
    ByteColumn& column = byte_columns_[index];
    if (count > column.bytes.size() - column.position) return false;
    out->PutBytes(column.bytes.data() + column.position, static_cast<size_t>(count));
    column.position += static_cast<size_t>(count);
    return true;
  }

  // The most recently returned encoder, or a new one.
  std::unique_ptr<ByteEncoder> TakeScratchEncoder() {
    if (pool_.empty()) return std::make_unique<ByteEncoder>();
    std::unique_ptr<ByteEncoder> encoder = std::move(pool_.back());
    pool_.pop_back();
    return encoder;
  }

  // Kept with its storage, written from the start when taken again.
  void ReturnScratchEncoder(std::unique_ptr<ByteEncoder> encoder) {
    encoder->Reset();
    pool_.push_back(std::move(encoder));
  }

  VarintColumn varint_columns_[256];
  ByteColumn byte_columns_[256];
  std::vector<std::unique_ptr<ByteEncoder>> pool_;
};

}  // namespace

bool DecodeColumnarMessage(const std::string& input, std::string* output) {
  auto state = std::make_unique<ColumnarState>();
  return state->ParseColumnStreams(input) && state->RebuildRootMessage(output);
}

}  // namespace common
}  // namespace carmo_vzd_offline
