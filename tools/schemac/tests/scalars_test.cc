#include <cmath>
#include <functional>
#include <limits>

#include "bytes_util.h"
#include "gtest/gtest.h"
#include "scalars.sx.h"

namespace {

using schemac_test::Defaults;
using schemac_test::Scalars;
using schemac_testing::Bytes;
using schemac_testing::Hex;

struct GoldenCase {
  const char* name;
  std::function<void(Scalars*)> set;
  std::string bytes;
};

class ScalarGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ScalarGoldenTest, SerializesAndParsesTheGoldenBytes) {
  const GoldenCase& c = GetParam();
  Scalars message;
  c.set(&message);
  EXPECT_EQ(Hex(message.SerializeAsString()), Hex(c.bytes));

  Scalars parsed;
  ASSERT_TRUE(parsed.ParseFromString(c.bytes));
  EXPECT_EQ(Hex(parsed.SerializeAsString()), Hex(c.bytes));
  EXPECT_TRUE(parsed.unknown_fields().empty());
}

INSTANTIATE_TEST_SUITE_P(
    WireTypes, ScalarGoldenTest,
    ::testing::Values(
        GoldenCase{"int32_150", [](Scalars* m) { m->set_i32(150); }, Bytes({0x08, 0x96, 0x01})},
        GoldenCase{"int32_minus1_ten_bytes", [](Scalars* m) { m->set_i32(-1); },
                   Bytes({0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01})},
        GoldenCase{"int32_zero_is_present", [](Scalars* m) { m->set_i32(0); }, Bytes({0x08, 0x00})},
        GoldenCase{"int64_minus2", [](Scalars* m) { m->set_i64(-2); },
                   Bytes({0x10, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01})},
        GoldenCase{"uint32_max", [](Scalars* m) { m->set_u32(0xffffffffu); },
                   Bytes({0x18, 0xff, 0xff, 0xff, 0xff, 0x0f})},
        GoldenCase{"uint64_max",
                   [](Scalars* m) { m->set_u64(std::numeric_limits<uint64_t>::max()); },
                   Bytes({0x20, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01})},
        GoldenCase{"sint32_minus1", [](Scalars* m) { m->set_s32(-1); }, Bytes({0x28, 0x01})},
        GoldenCase{"sint32_plus1", [](Scalars* m) { m->set_s32(1); }, Bytes({0x28, 0x02})},
        GoldenCase{"sint32_min", [](Scalars* m) { m->set_s32(std::numeric_limits<int32_t>::min()); },
                   Bytes({0x28, 0xff, 0xff, 0xff, 0xff, 0x0f})},
        GoldenCase{"sint64_minus2", [](Scalars* m) { m->set_s64(-2); }, Bytes({0x30, 0x03})},
        GoldenCase{"fixed32", [](Scalars* m) { m->set_f32(0x01020304u); },
                   Bytes({0x3d, 0x04, 0x03, 0x02, 0x01})},
        GoldenCase{"fixed64", [](Scalars* m) { m->set_f64(0x0102030405060708ull); },
                   Bytes({0x41, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01})},
        GoldenCase{"sfixed32_minus2", [](Scalars* m) { m->set_sf32(-2); },
                   Bytes({0x4d, 0xfe, 0xff, 0xff, 0xff})},
        GoldenCase{"sfixed64_minus1", [](Scalars* m) { m->set_sf64(-1); },
                   Bytes({0x51, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
        GoldenCase{"float_one", [](Scalars* m) { m->set_fl(1.0f); },
                   Bytes({0x5d, 0x00, 0x00, 0x80, 0x3f})},
        GoldenCase{"double_one", [](Scalars* m) { m->set_db(1.0); },
                   Bytes({0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f})},
        GoldenCase{"bool_true", [](Scalars* m) { m->set_b(true); }, Bytes({0x68, 0x01})},
        GoldenCase{"string", [](Scalars* m) { m->set_s("hi"); }, Bytes({0x72, 0x02, 'h', 'i'})},
        GoldenCase{"bytes_with_zero", [](Scalars* m) { m->set_by(std::string("\0\xff", 2)); },
                   Bytes({0x7a, 0x02, 0x00, 0xff})},
        GoldenCase{"largest_field_number", [](Scalars* m) { m->set_far(1); },
                   Bytes({0xf8, 0xff, 0xff, 0xff, 0x0f, 0x01})},
        GoldenCase{"fields_in_number_order",
                   [](Scalars* m) {
                     m->set_far(1);
                     m->set_s("x");
                     m->set_i32(1);
                   },
                   Bytes({0x08, 0x01, 0x72, 0x01, 'x', 0xf8, 0xff, 0xff, 0xff, 0x0f, 0x01})}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

TEST(ScalarsTest, Varint32ReaderKeepsTheLowBitsOfTenBytes) {
  Scalars m;
  ASSERT_TRUE(m.ParseFromString(
      Bytes({0x18, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01})));
  EXPECT_EQ(m.u32(), 0xffffffffu);
}

TEST(ScalarsTest, AnyNonZeroVarintIsTrue) {
  Scalars m;
  ASSERT_TRUE(m.ParseFromString(Bytes({0x68, 0x80, 0x01})));
  EXPECT_TRUE(m.b());
}

TEST(ScalarsTest, MalformedInputFails) {
  const std::string cases[] = {
      Bytes({0x08}),                                                                // value missing
      Bytes({0x08, 0xff}),                                                          // truncated varint
      Bytes({0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}),  // 11 bytes
      Bytes({0x10, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}),   // tenth has top bit
      Bytes({0x3d, 0x01, 0x02}),                                                    // short fixed32
      Bytes({0x41, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}),                      // short fixed64
      Bytes({0x72, 0x05, 'a'}),                                                     // length past end
      Bytes({0x72, 0x80, 0x80, 0x80, 0x80, 0x08}),                                  // length 2^31
      Bytes({0x0e, 0x00}),                                                          // wire type 6
      Bytes({0x0f, 0x00}),                                                          // wire type 7
      Bytes({0x0c}),                                                                // end group at top
      Bytes({0x0b, 0x08, 0x01}),                                                    // group never ended
      Bytes({0x0b, 0x14}),                                                          // group ends as 2
  };
  for (const std::string& bytes : cases) {
    Scalars m;
    EXPECT_FALSE(m.ParseFromString(bytes)) << Hex(bytes);
  }
}

TEST(ScalarsTest, EmptyInputIsAnEmptyMessage) {
  Scalars m;
  m.set_i32(5);
  ASSERT_TRUE(m.ParseFromString(std::string()));
  EXPECT_FALSE(m.has_i32());
  EXPECT_EQ(m.ComputeByteSize(), 0u);
}

TEST(ScalarsTest, NegativeArraySizeIsRefused) {
  Scalars m;
  const char byte = 0x08;
  EXPECT_FALSE(m.ParseFromArray(&byte, -1));
}

TEST(ScalarsTest, UnknownFieldsOfEveryWireTypeSurviveAfterTheKnownOnes) {
  const std::string unknown = Bytes({
      0xa0, 0x06, 0x96, 0x01,                                // 100: varint 150
      0xa9, 0x06, 1, 2, 3, 4, 5, 6, 7, 8,                    // 101: fixed64
      0xb2, 0x06, 0x02, 'o', 'k',                            // 102: bytes
      0xbb, 0x06, 0x08, 0x01, 0x12, 0x01, 'g', 0xbc, 0x06,   // 103: group with fields
      0xc5, 0x06, 9, 8, 7, 6,                                // 104: fixed32
  });
  const std::string input = unknown + Bytes({0x08, 0x05});
  Scalars m;
  ASSERT_TRUE(m.ParseFromString(input));
  EXPECT_EQ(m.i32(), 5);
  EXPECT_EQ(Hex(m.unknown_fields()), Hex(unknown));
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(Bytes({0x08, 0x05}) + unknown));
}

TEST(ScalarsTest, KnownNumberWithAnotherWireTypeIsKeptAsUnknown) {
  const std::string input = Bytes({0x0d, 1, 2, 3, 4});  // field 1 as fixed32
  Scalars m;
  ASSERT_TRUE(m.ParseFromString(input));
  EXPECT_FALSE(m.has_i32());
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(input));
}

TEST(ScalarsTest, ParsingTwiceWithoutClearKeepsTheLastValue) {
  Scalars m;
  std::string bytes = Bytes({0x08, 0x01}) + Bytes({0x08, 0x02});
  ASSERT_TRUE(m.ParseFromString(bytes));
  EXPECT_EQ(m.i32(), 2);
}

TEST(ScalarsTest, ClearFieldMakesItAbsent) {
  Scalars m;
  m.set_s("");
  m.set_b(false);
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(Bytes({0x68, 0x00, 0x72, 0x00})));
  m.clear_s();
  m.clear_b();
  EXPECT_FALSE(m.has_s());
  EXPECT_EQ(m.SerializeAsString(), "");
}

TEST(DefaultsTest, UnsetFieldsReadTheirDefaults) {
  Defaults m;
  EXPECT_EQ(m.i32(), -7);
  EXPECT_EQ(m.i64(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(m.u64(), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(m.fl(), 1.5f);
  EXPECT_TRUE(std::isinf(m.db()) && m.db() < 0);
  EXPECT_TRUE(m.b());
  EXPECT_EQ(m.s(), std::string("a\"b\001"));
  EXPECT_EQ(m.by(), std::string("\xff\0z", 3));
  EXPECT_EQ(m.hex(), 16u);
  EXPECT_FALSE(m.has_i32());
  EXPECT_FALSE(m.has_s());
  EXPECT_EQ(m.SerializeAsString(), "");
  EXPECT_EQ(Defaults::default_instance().s(), m.s());
}

TEST(DefaultsTest, ClearRestoresNonZeroDefaults) {
  Defaults m;
  m.set_i32(1);
  m.mutable_s()->append("-more");
  EXPECT_EQ(m.s(), std::string("a\"b\001-more"));
  // The default string itself is not touched.
  EXPECT_EQ(Defaults::default_instance().s(), std::string("a\"b\001"));
  m.Clear();
  EXPECT_EQ(m.i32(), -7);
  EXPECT_EQ(m.s(), std::string("a\"b\001"));
  EXPECT_FALSE(m.has_s());
}

TEST(ScalarsTest, CopyMergeAndSwap) {
  Scalars a;
  a.set_i32(1);
  a.set_s("a");
  Scalars b;
  b.set_i64(2);
  b.set_s("b");
  Scalars merged(a);
  merged.MergeFrom(b);
  EXPECT_EQ(merged.i32(), 1);
  EXPECT_EQ(merged.i64(), 2);
  EXPECT_EQ(merged.s(), "b");

  merged.CopyFrom(merged);
  EXPECT_EQ(merged.s(), "b");
  merged.MergeFrom(merged);
  EXPECT_EQ(merged.i32(), 1);

  a.Swap(&b);
  EXPECT_EQ(a.s(), "b");
  EXPECT_TRUE(a.has_i64());
  EXPECT_FALSE(a.has_i32());
  EXPECT_EQ(b.i32(), 1);
  b.Swap(&b);
  EXPECT_EQ(b.i32(), 1);
}

TEST(ScalarsTest, TypeName) {
  EXPECT_EQ(Scalars().GetTypeName(), "schemac_test.Scalars");
}

}  // namespace

namespace {

TEST(ScalarsTest, AliasNamesOfTheBaseOperations) {
  schemac_test::Scalars m;
  m.set_s("abc");
  EXPECT_EQ(m.ComputeByteSize(), 5u);
  std::string out = "x";
  EXPECT_TRUE(m.AppendToString(&out));
  EXPECT_EQ(out, "x\x72\x03" "abc");
  EXPECT_TRUE(m.SerializeToString(&out));
  schemac_test::Scalars other;
  other.MergeFromMessage(m);
  EXPECT_EQ(other.s(), "abc");
  EXPECT_EQ(other.MissingFieldsText(), "(cannot determine missing fields for lite message)");
  EXPECT_EQ(other.GetArenaPointer(), nullptr);
  zentrik::serix::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(out.data()),
                                          static_cast<int>(out.size()));
  schemac_test::Scalars parsed;
  EXPECT_TRUE(parsed.MergeFieldsFrom(&in));
  EXPECT_EQ(parsed.s(), "abc");
}

}  // namespace
