/*
 * Checks the column decoder against hand-written bytes and against a reference encoder. Split
 * walks a tree of Fields, fills Columns and returns the plain encoding of the same tree;
 * Columns::Serialize gives the decoder's input, and decoding it must yield the plain bytes again.
 * Call Split once per Columns with the root context, since each call closes its message with an
 * end tag. Other cases damage the input and expect failure, and the last one bounds the memory
 * used.
 */
#include "offline/common/columnar/columnar_decoder.h"

#include <map>
#include <string>
#include <vector>

#include "alloc/allocation_probe.h"
#include "gtest/gtest.h"
#include "util/coding/varint.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

// Takes ints because a value such as 0xc5 in braces would be a narrowing error where char is
// signed. Zero bytes are kept, which a C string would not allow.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// A message tree, and a reference encoder that splits it into columns while
// writing the plain encoding beside it.
struct Field {
  uint32_t number;
  int wire_type;  // 0, 1, 2, 5, or 7 for a nested message
  // Read for wire type 0; types 1, 2 and 5 use `bytes` and type 7 uses `nested`. Split copies
  // `bytes` unchecked, so it must be exactly 8 long for type 1 and 4 for type 5.
  uint64_t value = 0;
  std::string bytes;
  std::vector<Field> nested;
};

// Keyed by column index, so each column is written as one entry; the decoder refuses a second
// entry for a column that already has values. Paths that hash to the same index share a column,
// which works because encoder and decoder visit the fields in the same order.
struct Columns {
  std::map<int, std::vector<uint64_t>> varints;
  std::map<int, std::string> bytes;

  std::string Serialize() const {
    std::string out;
    PutVarint32(&out, static_cast<uint32_t>(varints.size()));
    for (const auto& [index, values] : varints) {
      out.push_back(static_cast<char>(index));
      PutVarint64(&out, values.size());
      for (uint64_t v : values) PutVarint64(&out, v);
    }
    PutVarint32(&out, static_cast<uint32_t>(bytes.size()));
    for (const auto& [index, b] : bytes) {
      out.push_back(static_cast<char>(index));
      PutVarint64(&out, b.size());
      out += b;
    }
    return out;
  }
};

// The order of the appends is what the decoder relies on: a tag, then the field's value or length,
// then a nested message's content, before the next tag. Field 1 with varint 150 at the root puts
// tag 8 and the end tag 0 into column 197 and 150 into column 223, and returns 08 96 01.
std::string Split(const std::vector<Field>& message, uint32_t h, Columns* columns) {
  std::string plain;
  for (const Field& f : message) {
    const uint32_t t = (f.number << 3) | static_cast<uint32_t>(f.wire_type);
    columns->varints[ColumnIndex(h)].push_back(t);
    const uint32_t c = ColumnarContext(h, t);
    // The column context is taken from the tag with type 7, but the plain encoding shows type 2:
    // field 10 has tag 87 in the columns and 82 in the message.
    PutVarint32(&plain, f.wire_type == 7 ? (t & ~7u) | 2u : t);
    switch (f.wire_type) {
      case 0:
        columns->varints[ColumnIndex(c)].push_back(f.value);
        PutVarint64(&plain, f.value);
        break;
      case 1:
      case 5:
        columns->bytes[ColumnIndex(c)] += f.bytes;
        plain += f.bytes;
        break;
      case 2:
        columns->varints[ColumnIndex(c)].push_back(f.bytes.size());
        columns->bytes[ColumnIndex(c)] += f.bytes;
        PutVarint64(&plain, f.bytes.size());
        plain += f.bytes;
        break;
      case 7: {
        // The recursion comes first because the length prefix needs the finished size. It appends
        // to the columns at the point where the decoder will read the nested message.
        const std::string inner = Split(f.nested, c, columns);
        PutVarint64(&plain, inner.size());
        plain += inner;
        break;
      }
    }
  }
  // Written even for a message without fields, which the decoder could not otherwise tell from a
  // truncated one.
  columns->varints[ColumnIndex(h)].push_back(0);
  return plain;
}

// 197 is 0xc5 and 223 is 0xdf, the column bytes used in the inputs below; tag 8 is field 1 with
// wire type 0.
TEST(ColumnarDecoderTest, ContextsAndColumns) {
  EXPECT_EQ(197, ColumnIndex(kColumnarRootContext));
  EXPECT_EQ(0x0d0c69b7u, ColumnarContext(kColumnarRootContext, 8));
  EXPECT_EQ(223, ColumnIndex(0x0d0c69b7u));
}

TEST(ColumnarDecoderTest, HandMadeInputs) {
  struct Case {
    const char* name;
    std::string input;
    bool ok;
    std::string output;
  };
  // A column entry with 0 values may be followed by another for the same index, since the
  // duplicate check looks for stored values. The huge count, 2^32 - 1, is refused by comparing it
  // with the bytes left, before any allocation. The two malformed varints have a last byte that
  // would set bit 64 and bit 32, one more than their types hold.
  const Case cases[] = {
      {"no columns: no end tag for the root", Bytes({0x00, 0x00}), false, ""},
      {"empty root message", Bytes({0x01, 0xc5, 0x01, 0x00, 0x00}), true, ""},
      {"one varint field", Bytes({0x02, 0xc5, 0x02, 0x08, 0x00, 0xdf, 0x01, 0x96, 0x01, 0x00}),
       true, Bytes({0x08, 0x96, 0x01})},
      {"a column of 0 values, then its real entry",
       Bytes({0x02, 0xc5, 0x00, 0xc5, 0x01, 0x00, 0x00}), true, ""},
      {"one extra byte at the end", Bytes({0x01, 0xc5, 0x01, 0x00, 0x00, 0x00}), false, ""},
      {"second entry for a filled varint column",
       Bytes({0x02, 0xc5, 0x01, 0x00, 0xc5, 0x01, 0x00, 0x00}), false, ""},
      {"second entry for a filled byte column",
       Bytes({0x01, 0xc5, 0x01, 0x00, 0x02, 0x07, 0x01, 'a', 0x07, 0x01, 'b'}), false, ""},
      {"byte column longer than the input", Bytes({0x01, 0xc5, 0x01, 0x00, 0x01, 0x07, 0x05, 'a'}),
       false, ""},
      {"value count longer than the input", Bytes({0x01, 0xc5, 0x05, 0x00, 0x00}), false, ""},
      {"huge value count", Bytes({0x01, 0xc5, 0xff, 0xff, 0xff, 0xff, 0x0f, 0x00}), false, ""},
      {"cut off before a column index", Bytes({0x01}), false, ""},
      {"cut off inside a value", Bytes({0x01, 0xc5, 0x01, 0x80}), false, ""},
      {"malformed 64-bit value",
       Bytes({0x01, 0xc5, 0x01, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02, 0x00}),
       false, ""},
      {"malformed section count", Bytes({0x80, 0x80, 0x80, 0x80, 0x10}), false, ""},
      {"byte section missing", Bytes({0x01, 0xc5, 0x01, 0x00}), false, ""},
      {"root tag without its value (column 223 empty)", Bytes({0x01, 0xc5, 0x02, 0x08, 0x00, 0x00}),
       false, ""},
      {"root tags without an end", Bytes({0x02, 0xc5, 0x01, 0x08, 0xdf, 0x01, 0x96, 0x01, 0x00}),
       false, ""},
  };
  for (const Case& c : cases) {
    // A marker that must survive each failure, as the output may change only on success.
    std::string out = "unchanged";
    EXPECT_EQ(c.ok, DecodeColumnarMessage(c.input, &out)) << c.name;
    EXPECT_EQ(c.ok ? c.output : "unchanged", out) << c.name;
  }
}

// Tags with wire types 3, 4 and 6 have no column form.
TEST(ColumnarDecoderTest, GroupWireTypesFail) {
  for (uint32_t wire : {3u, 4u, 6u}) {
    Columns columns;
    // The end tag is present, so the wire type alone can cause the failure.
    columns.varints[ColumnIndex(kColumnarRootContext)] = {(1u << 3) | wire, 0};
    std::string out = "unchanged";
    EXPECT_FALSE(DecodeColumnarMessage(columns.Serialize(), &out)) << wire;
    EXPECT_EQ("unchanged", out);
  }
}

// The 20 records share one path and therefore the same columns, where their values lie one after
// another. The record also covers an empty string, an empty nested message and the largest 64-bit
// value; the string of 300 needs a two-byte length.
TEST(ColumnarDecoderTest, RebuildsEveryWireType) {
  std::vector<Field> record = {
      {1, 0, 150, "", {}},
      {2, 1, 0, "12345678", {}},
      {3, 5, 0, "abcd", {}},
      {4, 2, 0, "a string", {}},
      {5, 2, 0, "", {}},
      {6, 7, 0, "", {{1, 0, 7, "", {}}, {2, 2, 0, "inner", {}}, {3, 7, 0, "", {}}}},
      {7, 0, ~uint64_t{0}, "", {}},
  };
  std::vector<Field> root;
  for (int i = 0; i < 20; ++i) {
    std::vector<Field> r = record;
    r[0].value = 100 + i;
    r[3].bytes += std::to_string(i);
    root.push_back({10, 7, 0, "", r});  // repeated records
  }
  root.push_back({11, 2, 0, std::string(300, 'z'), {}});
  Columns columns;
  const std::string plain = Split(root, kColumnarRootContext, &columns);
  std::string out;
  ASSERT_TRUE(DecodeColumnarMessage(columns.Serialize(), &out));
  EXPECT_EQ(plain, out);
  // Nested wire type 7 comes out as 2 with its length: field 10, type 2.
  EXPECT_EQ(static_cast<char>((10 << 3) | 2), out[0]);

  // Any column short by its last byte or value fails the rebuild.
  for (auto& [index, b] : columns.bytes) {
    // Field 5 is an empty string, so a column may have nothing to remove.
    if (b.empty()) continue;
    Columns shorter = columns;
    shorter.bytes[index].pop_back();
    EXPECT_FALSE(DecodeColumnarMessage(shorter.Serialize(), &out)) << "byte column " << index;
  }
  for (auto& [index, v] : columns.varints) {
    Columns shorter = columns;
    // The complete input is read to the last value, so with one value less the final read from
    // this column finds nothing.
    shorter.varints[index].pop_back();
    EXPECT_FALSE(DecodeColumnarMessage(shorter.Serialize(), &out)) << "varint column " << index;
  }
}

TEST(ColumnarDecoderTest, NestingDepth) {
  struct Case {
    int depth;
    bool ok;
  };
  // Depth counts the messages below the root, so 100 levels pass and the 101st is refused.
  const Case cases[] = {{1, true}, {kColumnarMaxNesting, true}, {kColumnarMaxNesting + 1, false}};
  for (const Case& c : cases) {
    std::vector<Field> message = {{1, 0, 1, "", {}}};
    for (int d = 0; d < c.depth; ++d) message = {{1, 7, 0, "", message}};
    Columns columns;
    const std::string plain = Split(message, kColumnarRootContext, &columns);
    std::string out;
    EXPECT_EQ(c.ok, DecodeColumnarMessage(columns.Serialize(), &out)) << c.depth;
    if (c.ok) {
      EXPECT_EQ(plain, out);
    }
  }
}

// A large payload deep down is written once: no level copies its child.
TEST(ColumnarDecoderTest, DeepLargePayloadCostsLinearMemory) {
  const size_t kPayload = 10 << 20;
  std::vector<Field> message = {{2, 2, 0, std::string(kPayload, 'p'), {}}};
  // 99 levels stay within the nesting limit, so depth cannot be what fails here.
  for (int d = 0; d < 99; ++d) message = {{1, 7, 0, "", std::move(message)}};
  Columns columns;
  const std::string plain = Split(message, kColumnarRootContext, &columns);
  message.clear();
  const std::string input = columns.Serialize();
  columns = Columns();
  std::string out;
  {
    // Opened after the input and the expected text exist, so the limit of 10 MiB plus 1 MiB
    // applies to decoding alone.
    orv_testing::AllocationProbe probe;
    ASSERT_TRUE(DecodeColumnarMessage(input, &out));
    if (orv_testing::AllocationProbe::Available()) {
      // The output itself, and little else.
      EXPECT_LT(probe.peak_bytes(), static_cast<int64_t>(kPayload + (1 << 20)));
    }
  }
  EXPECT_EQ(plain.size(), out.size());
  // Compared as a bool so that a mismatch does not print two 10 MiB strings.
  EXPECT_TRUE(plain == out);
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
