#include "bytes_util.h"
#include "gtest/gtest.h"
#include "orvane/log_capture.h"
#include "required.sx.h"

namespace {

using schemac_test::Point;
using schemac_test::Shape;
using schemac_testing::Bytes;

constexpr char kMissingText[] =
    "[libserix ERROR serix/message_lite:121] Can't parse message of type "
    "\"schemac_test.Point\" because it is missing required fields: (cannot determine missing "
    "fields for lite message)";

TEST(RequiredTest, MissingFieldLogsTheExactTextAndFails) {
  orvane_platform::TakeLogRecords();
  Point p;
  EXPECT_FALSE(p.ParseFromString(Bytes({0x08, 0x01})));
  EXPECT_TRUE(p.has_x());  // what was read stays
  const auto records = orvane_platform::TakeLogRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].priority, 6);
  EXPECT_EQ(records[0].tag, "libserix-native");
  EXPECT_EQ(records[0].text, kMissingText);
}

TEST(RequiredTest, NestedAndRepeatedRequiredFieldsAreChecked) {
  Shape s;
  EXPECT_TRUE(s.IsInitialized());
  s.mutable_anchor()->set_x(1);
  EXPECT_FALSE(s.IsInitialized());
  s.mutable_anchor()->set_y(2);
  EXPECT_TRUE(s.IsInitialized());
  s.add_corners()->set_x(1);
  EXPECT_FALSE(s.IsInitialized());
  // Serializing does not check.
  const std::string bytes = s.SerializeAsString();
  EXPECT_FALSE(bytes.empty());
  Shape parsed;
  EXPECT_FALSE(parsed.ParseFromString(bytes));
  orvane_platform::TakeLogRecords();
  // The field loop itself succeeds.
  zentrik::serix::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          static_cast<int>(bytes.size()));
  EXPECT_TRUE(parsed.MergeFieldsFrom(&in));
  EXPECT_FALSE(parsed.IsInitialized());
}

TEST(RequiredTest, CompleteMessageParses) {
  Point p;
  ASSERT_TRUE(p.ParseFromString(Bytes({0x08, 0x01, 0x10, 0x02})));
  EXPECT_EQ(p.y(), 2);
}

}  // namespace
