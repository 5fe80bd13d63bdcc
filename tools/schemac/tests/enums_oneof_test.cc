/*
 * Pins down how generated enum and oneof fields behave, using hand-written wire bytes as the
 * reference. The enum tests follow undeclared values from the input through the unknown fields and
 * back into the output. The oneof tests move between members by setting, parsing, merging and
 * swapping, and check that just one member survives.
 */
#include "bytes_util.h"
#include "enums.sx.h"
#include "gtest/gtest.h"
#include "oneof.sx.h"

namespace {

using schemac_test::Choice;
using schemac_test::Paint;
using schemac_testing::Bytes;
using schemac_testing::Hex;

TEST(EnumTest, DeclaredValuesRoundTrip) {
  Paint m;
  m.set_shade(schemac_test::NEGATIVE);
  m.add_packed_shades(schemac_test::LIGHT);
  // NEGATIVE is -3, sign-extended to 64 bits before it is written, hence a ten-byte varint: 0xfd
  // holds the low seven bits (0x7d) with the continuation bit, and the final 0x01 is bit 63.
  const std::string expected =
      Bytes({0x08, 0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0x1a, 0x01, 0x01});
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(expected));
  Paint parsed;
  ASSERT_TRUE(parsed.ParseFromString(expected));
  EXPECT_EQ(parsed.shade(), schemac_test::NEGATIVE);
}

TEST(EnumTest, DefaultsOfEnumFields) {
  Paint m;
  EXPECT_EQ(static_cast<int>(m.shade()), 0);  // no default listed
  EXPECT_EQ(m.with_default(), schemac_test::DARK);
}

TEST(EnumTest, UndeclaredValuesMoveToUnknownFieldsByteForByte) {
  // shade = 7, shades = 9 (unpacked), packed_shades = [1, 8, 2], shade = -5.
  const std::string input = Bytes({0x08, 0x07, 0x10, 0x09, 0x1a, 0x03, 0x01, 0x08, 0x02, 0x08,
                                   0xfb, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01});
  Paint m;
  m.set_shade(schemac_test::LIGHT);
  zentrik::serix::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(input.data()),
                                          static_cast<int>(input.size()));
  // Merging, unlike ParseFromString, does not clear m first, so LIGHT is still there to be kept
  // when 7 and -5 are rejected.
  ASSERT_TRUE(m.MergeFromCodedStream(&in));
  // The earlier value stays; rejected values are not stored.
  EXPECT_EQ(m.shade(), schemac_test::LIGHT);
  EXPECT_EQ(m.shades_size(), 0);
  ASSERT_EQ(m.packed_shades_size(), 2);
  EXPECT_EQ(m.packed_shades(1), schemac_test::DARK);
  // The rejected 8 came from a packed run, but is kept as a field of its own: 0x18 is 3 << 3 | 0,
  // then 0x08. The accepted 1 and 2 stay in the packed field.
  const std::string unknown = Bytes({0x08, 0x07, 0x10, 0x09, 0x18, 0x08, 0x08, 0xfb, 0xff, 0xff,
                                     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01});
  EXPECT_EQ(Hex(m.unknown_fields()), Hex(unknown));
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(Bytes({0x08, 0x01, 0x1a, 0x02, 0x01, 0x02}) + unknown));

  Paint fresh;
  ASSERT_TRUE(fresh.ParseFromString(Bytes({0x08, 0x07})));
  EXPECT_FALSE(fresh.has_shade());
  EXPECT_EQ(Hex(fresh.SerializeAsString()), Hex(Bytes({0x08, 0x07})));
}

TEST(OneofTest, SelectingAMemberClearsTheOther) {
  Choice m;
  EXPECT_EQ(m.kind_case(), Choice::KIND_NOT_SET);
  m.mutable_leaf()->set_n(1);
  EXPECT_EQ(m.kind_case(), Choice::kLeaf);
  m.set_text("t");
  EXPECT_EQ(m.kind_case(), Choice::kText);
  EXPECT_FALSE(m.has_leaf());
  // Addresses are compared: reading an unselected member yields the shared default instance, with
  // nothing allocated.
  EXPECT_EQ(&m.leaf(), &schemac_test::Leaf::default_instance());
  m.set_number(3);
  EXPECT_EQ(m.kind_case(), Choice::kNumber);
  EXPECT_EQ(m.text(), "");
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(Bytes({0x10, 0x03})));
  m.clear_kind();
  EXPECT_EQ(m.kind_case(), Choice::KIND_NOT_SET);
  EXPECT_EQ(m.SerializeAsString(), "");
}

TEST(OneofTest, ParseKeepsTheLastMemberInFieldOrder) {
  Choice m;
  const std::string input = Bytes({0x08, 0x01, 0x1a, 0x01, 'x', 0x22, 0x02, 0x08, 0x05, 0x28, 0x02});
  ASSERT_TRUE(m.ParseFromString(input));
  EXPECT_EQ(m.kind_case(), Choice::kLeaf);
  EXPECT_EQ(m.leaf().n(), 5);
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(Bytes({0x08, 0x01, 0x22, 0x02, 0x08, 0x05, 0x28, 0x02})));
}

TEST(OneofTest, MergeSelectsAndMergesTheSourceMember) {
  Choice from;
  from.mutable_leaf()->add_values(2);
  Choice to;
  to.set_text("gone");
  to.MergeFrom(from);
  EXPECT_EQ(to.kind_case(), Choice::kLeaf);
  // Leaf is already selected this time, so the merge appends to its values instead of replacing
  // the member.
  to.MergeFrom(from);
  EXPECT_EQ(to.leaf().values_size(), 2);
  Choice text;
  text.set_text("kept");
  to.MergeFrom(text);
  EXPECT_EQ(to.text(), "kept");
  Choice copy(to);
  EXPECT_EQ(copy.text(), "kept");
  to.Clear();
  EXPECT_EQ(to.kind_case(), Choice::KIND_NOT_SET);
}

TEST(OneofTest, SwapExchangesMembers) {
  Choice a;
  a.set_text("a");
  Choice b;
  b.mutable_leaf()->set_n(2);
  a.Swap(&b);
  EXPECT_EQ(a.leaf().n(), 2);
  EXPECT_EQ(b.text(), "a");
}

}  // namespace
