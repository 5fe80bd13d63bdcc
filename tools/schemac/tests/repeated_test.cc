#include <vector>

#include "bytes_util.h"
#include "gtest/gtest.h"
#include "repeated.sx.h"

namespace {

using schemac_test::Repeated;
using schemac_testing::Bytes;
using schemac_testing::Hex;

TEST(RepeatedTest, UnpackedAndPackedGoldenBytes) {
  Repeated m;
  m.add_ints(1);
  m.add_ints(-1);
  m.add_packed_ints(3);
  m.add_packed_ints(270);
  m.add_fixeds(7);
  m.add_packed_doubles(1.0);
  m.add_names("a");
  m.add_names("");
  m.add_items()->set_id(5);
  m.add_packed_floats(1.0f);
  m.add_packed_floats(-2.0f);
  m.add_zigzags(-1);
  m.add_flags(true);
  const std::string expected =
      Bytes({0x08, 0x01, 0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01,
             0x12, 0x03, 0x03, 0x8e, 0x02,
             0x1d, 0x07, 0x00, 0x00, 0x00,
             0x22, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f,
             0x2a, 0x01, 'a', 0x2a, 0x00,
             0x32, 0x02, 0x08, 0x05,
             0x3a, 0x08, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0xc0,
             0x40, 0x01,
             0x48, 0x01});
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(expected));
  Repeated parsed;
  ASSERT_TRUE(parsed.ParseFromString(expected));
  EXPECT_EQ(Hex(parsed.SerializeAsString()), Hex(expected));
  EXPECT_EQ(parsed.ints(1), -1);
  EXPECT_EQ(parsed.packed_ints(1), 270);
  EXPECT_EQ(parsed.items(0).id(), 5);
}

TEST(RepeatedTest, EmptyPackedFieldWritesNothing) {
  Repeated m;
  m.mutable_packed_ints();
  EXPECT_EQ(m.SerializeAsString(), "");
}

TEST(RepeatedTest, BothFormsAreAcceptedAndAppendInInputOrder) {
  // ints (declared unpacked) given packed, then unpacked; packed_ints given
  // unpacked; fixeds given packed.
  const std::string input = Bytes({0x0a, 0x02, 0x01, 0x02, 0x08, 0x03, 0x10, 0x04, 0x12, 0x01, 0x05,
                                   0x1a, 0x08, 1, 0, 0, 0, 2, 0, 0, 0});
  Repeated m;
  ASSERT_TRUE(m.ParseFromString(input));
  ASSERT_EQ(m.ints_size(), 3);
  EXPECT_EQ(m.ints(0), 1);
  EXPECT_EQ(m.ints(2), 3);
  ASSERT_EQ(m.packed_ints_size(), 2);
  EXPECT_EQ(m.packed_ints(0), 4);
  EXPECT_EQ(m.packed_ints(1), 5);
  ASSERT_EQ(m.fixeds_size(), 2);
  EXPECT_EQ(m.fixeds(1), 2u);
  // Written back in the declared forms.
  EXPECT_EQ(Hex(m.SerializeAsString()),
            Hex(Bytes({0x08, 0x01, 0x08, 0x02, 0x08, 0x03, 0x12, 0x02, 0x04, 0x05, 0x1d, 1, 0, 0, 0,
                       0x1d, 2, 0, 0, 0})));
}

TEST(RepeatedTest, PackedFixedLengthMustBeAMultipleOfTheElementSize) {
  Repeated m;
  EXPECT_FALSE(m.ParseFromString(Bytes({0x3a, 0x03, 0x00, 0x00, 0x80})));
  EXPECT_FALSE(m.ParseFromString(Bytes({0x3a, 0x08, 0x00, 0x00, 0x80, 0x3f})));  // cut short
  EXPECT_FALSE(m.ParseFromString(Bytes({0x12, 0x02, 0x01})));                    // varints cut short
}

TEST(RepeatedTest, ParsingTwiceAppendsTwice) {
  const std::string bytes = Bytes({0x08, 0x01, 0x2a, 0x01, 'x'});
  Repeated m;
  ASSERT_TRUE(m.ParseFromString(bytes));
  zentrik::serix::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                              static_cast<int>(bytes.size()));
  ASSERT_TRUE(m.MergeFromCodedStream(&input));
  EXPECT_EQ(m.ints_size(), 2);
  EXPECT_EQ(m.names_size(), 2);
}

TEST(RepeatedTest, ScalarGrowthAndExactReserveOnMerge) {
  Repeated m;
  for (int i = 0; i < 4; ++i) m.add_ints(i);
  EXPECT_EQ(m.ints().Capacity(), 4);
  m.add_ints(4);
  EXPECT_EQ(m.ints().Capacity(), 8);

  Repeated ten;
  for (int i = 0; i < 10; ++i) ten.add_packed_ints(i);
  Repeated target;
  target.MergeFrom(ten);
  EXPECT_EQ(target.packed_ints().Capacity(), 10);
  EXPECT_EQ(target.packed_ints(9), 9);
}

TEST(RepeatedTest, ClearedElementsAreReused) {
  Repeated m;
  for (int i = 0; i < 3; ++i) m.add_names("n");
  std::vector<const std::string*> before;
  for (int i = 0; i < 3; ++i) before.push_back(&m.names(i));
  m.Clear();
  EXPECT_EQ(m.names_size(), 0);
  EXPECT_EQ(m.names().AllocatedSize(), 3);
  for (int i = 0; i < 3; ++i) {
    std::string* s = m.add_names();
    EXPECT_EQ(s, before[i]);
    EXPECT_TRUE(s->empty());
  }
  m.add_items()->set_id(1);
  const schemac_test::Item* item = &m.items(0);
  m.clear_items();
  EXPECT_EQ(m.add_items(), item);
  EXPECT_FALSE(item->has_id());
}

TEST(RepeatedTest, MergeReusesSparesAndCopiesElements) {
  Repeated from;
  from.add_names("x");
  from.add_names("y");
  from.add_items()->set_id(7);
  Repeated to;
  to.add_names("old");
  to.clear_names();
  to.MergeFrom(from);
  ASSERT_EQ(to.names_size(), 2);
  EXPECT_EQ(to.names(0), "x");
  EXPECT_EQ(to.names(1), "y");
  EXPECT_EQ(to.items(0).id(), 7);
  to.MergeFrom(to);
  EXPECT_EQ(to.names_size(), 4);
  EXPECT_EQ(to.names(3), "y");
  EXPECT_EQ(to.items_size(), 2);
}

TEST(RepeatedTest, CloseGapAndDeleteSubrange) {
  Repeated m;
  for (const char* s : {"a", "b", "c", "d"}) m.add_names(s);
  m.mutable_names()->DeleteSubrange(1, 2);
  ASSERT_EQ(m.names_size(), 2);
  EXPECT_EQ(m.names(0), "a");
  EXPECT_EQ(m.names(1), "d");
}

}  // namespace
