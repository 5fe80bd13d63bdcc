#include "offline/common/columnar/columnar_decoder.h"

#include <stddef.h>

#include <memory>
#include <vector>

#include "util/coding/varint.h"

namespace carmo_vzd_offline {
namespace common {

namespace {

size_t VarintSize(uint64_t value) {
  size_t n = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++n;
  }
  return n;
}

// The message is rebuilt in two walks over the columns: the first checks
// every value and measures each nested message, the second writes the whole
// message into one buffer, length prefixes included. Memory stays linear in
// the input and the output however deep the nesting.
class ColumnarState {
 public:
  bool ParseColumnStreams(const std::string& input) {
    const char* p = input.data();
    const char* const end = p + input.size();
    return ParseVarintColumns(&p, end) && ParseByteColumns(&p, end) && p == end;
  }

  bool RebuildRootMessage(std::string* output) {
    Sizes sizes;
    if (!Walk(&sizes, nullptr)) return false;
    std::string message;
    message.reserve(static_cast<size_t>(sizes.root_length));
    RewindColumns();
    if (!Walk(&sizes, &message)) return false;
    output->swap(message);
    return true;
  }

 private:
  struct VarintColumn {
    std::vector<uint64_t> values;
    size_t position = 0;
  };

  // Points into the input, which outlives the decoding.
  struct ByteColumn {
    const char* bytes = nullptr;
    size_t size = 0;
    size_t position = 0;
  };

  // What the measuring walk learns: each nested message's length, in the
  // order the messages open, and the root's.
  struct Sizes {
    std::vector<uint64_t> nested;
    uint64_t root_length = 0;
  };

  // Measures into `sizes` when `out` is null, else writes to `out` with the
  // lengths measured before.
  bool Walk(Sizes* sizes, std::string* out) {
    struct Frame {
      uint32_t context;
      size_t nested_index;  // of this message in sizes->nested
      uint64_t length;      // measured so far
    };
    // An explicit stack: nesting costs no native stack.
    std::vector<Frame> frames;
    frames.push_back({kColumnarRootContext, 0, 0});
    size_t next_nested = 0;
    char varint[kMaxVarint64Bytes];
    auto put_varint = [&](uint64_t value) {
      frames.back().length += VarintSize(value);
      if (out != nullptr) out->append(varint, EncodeVarint64ToArray(varint, value) - varint);
    };
    auto put_bytes = [&](int column, uint64_t count) {
      frames.back().length += count;
      return TakeColumnBytes(column, count, out);
    };
    for (;;) {
      const uint32_t h = frames.back().context;
      uint64_t value;
      if (!NextColumnValue(ColumnIndex(h), &value)) return false;
      const uint32_t t = static_cast<uint32_t>(value);
      if (t == 0) {  // the message is complete
        const Frame done = frames.back();
        frames.pop_back();
        if (frames.empty()) {
          sizes->root_length = done.length;
          return true;
        }
        if (out == nullptr) sizes->nested[done.nested_index] = done.length;
        frames.back().length += VarintSize(done.length) + done.length;
        continue;
      }
      const uint32_t c = ColumnarContext(h, t);
      const int column = ColumnIndex(c);
      const uint32_t wire_type = t & 7;
      put_varint(wire_type == 7 ? (t & ~7u) | 2u : t);
      switch (wire_type) {
        case 0:
          if (!NextColumnValue(column, &value)) return false;
          put_varint(value);
          break;
        case 1:
          if (!put_bytes(column, 8)) return false;
          break;
        case 5:
          if (!put_bytes(column, 4)) return false;
          break;
        case 2:
          if (!NextColumnValue(column, &value)) return false;
          put_varint(value);
          if (!put_bytes(column, value)) return false;
          break;
        case 7:
          if (frames.size() > static_cast<size_t>(kColumnarMaxNesting)) return false;
          if (out == nullptr) {
            sizes->nested.push_back(0);
          } else {
            // The prefix is the parent's; the nested message counts its own bytes.
            if (next_nested >= sizes->nested.size()) return false;
            put_varint(sizes->nested[next_nested]);
          }
          frames.push_back({c, next_nested++, 0});
          break;
        default:  // 3, 4 and 6 have no column form
          return false;
      }
    }
  }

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
      if (column.bytes != nullptr) return false;
      uint64_t length;
      *p = ParseVarint64WithLimit(*p, end, &length);
      if (*p == nullptr) return false;
      if (length > static_cast<uint64_t>(end - *p)) return false;
      column.bytes = *p;
      column.size = static_cast<size_t>(length);
      *p += length;
    }
    return true;
  }

  void RewindColumns() {
    for (VarintColumn& column : varint_columns_) column.position = 0;
    for (ByteColumn& column : byte_columns_) column.position = 0;
  }

  bool NextColumnValue(int index, uint64_t* value) {
    VarintColumn& column = varint_columns_[index];
    if (column.position >= column.values.size()) return false;
    *value = column.values[column.position++];
    return true;
  }

  // Consumes `count` bytes of the column, appending them to `out` unless null.
  bool TakeColumnBytes(int index, uint64_t count, std::string* out) {
    ByteColumn& column = byte_columns_[index];
    if (count > column.size - column.position) return false;
    if (out != nullptr) out->append(column.bytes + column.position, static_cast<size_t>(count));
    column.position += static_cast<size_t>(count);
    return true;
  }

  VarintColumn varint_columns_[256];
  ByteColumn byte_columns_[256];
};

}  // namespace

bool DecodeColumnarMessage(const std::string& input, std::string* output) {
  auto state = std::make_unique<ColumnarState>();
  return state->ParseColumnStreams(input) && state->RebuildRootMessage(output);
}

}  // namespace common
}  // namespace carmo_vzd_offline
