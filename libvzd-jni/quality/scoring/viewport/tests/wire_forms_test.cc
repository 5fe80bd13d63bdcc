// Wire forms of the viewport boost messages: required fields down the
// tree, the bucket key letters, out-of-range categories kept as unknown
// bytes, float-sized sigmoids and deep copies.
#include <string>

#include "gtest/gtest.h"
#include "quality/scoring/viewport/compact_model.h"
#include "quality/scoring/viewport/viewportboost_proto.sx.h"
#include "serix/io/coded_stream.h"
#include "wire_bytes.h"

namespace carmo {
namespace quality {
namespace scoring {
namespace viewport {
namespace {

using orv_schema_testing::Bytes;
using orv_schema_testing::HexBytes;

// Tells whether the bytes could be read to their end and, unlike ParseFromString, accepts a
// message whose required fields are missing, so that such a message can be looked into.
bool ParsePartial(zentrik::serix::MessageLite* message, const std::string& bytes) {
  zentrik::serix::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            static_cast<int>(bytes.size()));
  return message->MergeFieldsFrom(&input) && input.ConsumedEntireMessage();
}

// Leaves slope as the one required field still unset, so the sigmoid is incomplete until a test
// sets it. The eight floats take 8 * 5 = 40 bytes on the wire.
void SetAllButSlope(ViewportBoostFunction_Sigmoid* s) {
  s->set_far_value(-0.1f);
  s->set_near_value(0.2f);
  s->set_midpoint(30);
  s->set_steepness(0.05f);
  s->set_min_input(0);
  s->set_max_input(50);
  s->set_min_output(-0.08f);
  s->set_max_output(0.15f);
}

TEST(ViewportBoostWireFormsTest, ASigmoidNeedsAllNineFieldsAndSoDoesItsFunction) {
  ViewportBoostFunction function;
  // Touching the bucket is enough to make it present; it has no required fields of its own.
  function.mutable_bucket();
  EXPECT_TRUE(function.IsInitialized());
  SetAllButSlope(function.mutable_outside_sigmoid());
  // One missing float makes the sigmoid, the function around it and the set around that
  // uninitialized in turn.
  EXPECT_FALSE(function.outside_sigmoid().IsInitialized());
  EXPECT_FALSE(function.IsInitialized());
  ViewportBoostFunctionSet set;
  *set.add_functions() = function;
  EXPECT_FALSE(set.IsInitialized());

  // The complete parse refuses it; the partial one keeps it, uninitialized.
  const std::string bytes = set.SerializeAsString();
  ViewportBoostFunctionSet parsed;
  EXPECT_FALSE(parsed.ParseFromString(bytes));
  ASSERT_TRUE(ParsePartial(&parsed, bytes));
  EXPECT_FALSE(parsed.IsInitialized());
  EXPECT_FLOAT_EQ(parsed.functions(0).outside_sigmoid().far_value(), -0.1f);

  // Setting 0 counts as present, which is what the check asks for; the value itself does not
  // matter.
  function.mutable_outside_sigmoid()->set_slope(0);
  EXPECT_TRUE(function.IsInitialized());
  // Nine fields of one tag byte and four value bytes each: 9 * 5 = 45.
  EXPECT_EQ(function.outside_sigmoid().ComputeByteSize(), 45u);  // 5 bytes per float field
}

TEST(ViewportBoostWireFormsTest, AFunctionNeedsItsBucketAndInitializedDebugData) {
  ViewportBoostFunction function;
  EXPECT_FALSE(function.IsInitialized());
  function.mutable_bucket()->set_level(3);
  ViewportBoostFunction_Debug_DataPoint* point = function.mutable_debug()->add_data_points();
  point->set_x(1);
  point->set_count(2);
  // Debug data may be absent, but a data point once added needs its x, count and value; here value
  // is still missing.
  EXPECT_FALSE(function.IsInitialized());
  point->set_value(0.5);
  EXPECT_TRUE(function.IsInitialized());
}

TEST(ViewportBoostWireFormsTest, BucketKeysFromTheirPresentFields) {
  ViewportBoostBucket bucket;
  EXPECT_EQ(BucketKey(bucket), "");
  bucket.set_flag(false);
  EXPECT_EQ(BucketKey(bucket), "c");
  // The label does not show in the key, and the order of the setters does not matter: the level is
  // set last yet comes first.
  bucket.set_bucket_label("ignored");
  bucket.set_category(ViewportBoostBucket::CATEGORY_REGION);
  bucket.set_level(7);
  EXPECT_EQ(BucketKey(bucket), "7Rc");
  bucket.set_key_text("k");
  bucket.set_flag(true);
  bucket.set_category(ViewportBoostBucket::CATEGORY_ANY);
  EXPECT_EQ(BucketKey(bucket), "k7Af");
  bucket.clear_level();
  bucket.set_category(ViewportBoostBucket::CATEGORY_CITY);
  EXPECT_EQ(BucketKey(bucket), "kCf");
}

TEST(ViewportBoostWireFormsTest, ACategoryOutsideItsRangeStaysUnknown) {
  ViewportBoostBucket bucket;
  // In wire order this is category 5, which is out of range, then level 7, then flag false.
  ASSERT_TRUE(bucket.ParseFromString(Bytes({0x18, 0x05, 0x20, 0x07, 0x10, 0x00})));
  EXPECT_FALSE(bucket.has_category());
  EXPECT_EQ(BucketKey(bucket), "7c");
  EXPECT_EQ(HexBytes(bucket.unknown_fields()), "18 05");
  // Known fields are written in ascending number, flag before level, and the unknown bytes follow
  // unchanged, so the category survives a round trip although it reads as absent.
  EXPECT_EQ(HexBytes(bucket.SerializeAsString()), "10 00 20 07 18 05");
  ASSERT_TRUE(bucket.ParseFromString(Bytes({0x18, 0x01})));
  // The parse replaces the earlier content: neither level 7 nor the flag is left in the key.
  EXPECT_EQ(BucketKey(bucket), "L");
}

TEST(ViewportBoostWireFormsTest, CopiesAreDeep) {
  ViewportBoostFunction original;
  original.mutable_bucket()->set_level(2);
  SetAllButSlope(original.mutable_outside_sigmoid());
  ViewportBoostFunction copy = original;
  // Both nested messages are changed after the copy, so a copy that shared either of them would
  // show the new value.
  original.mutable_bucket()->set_level(5);
  original.mutable_outside_sigmoid()->set_midpoint(1);
  EXPECT_EQ(copy.bucket().level(), 2);
  EXPECT_EQ(copy.outside_sigmoid().midpoint(), 30);
  // Present fields in ascending number: bucket (1), then sigmoid (3).
  EXPECT_EQ(HexBytes(copy.SerializeAsString()).substr(0, 17), "0A 02 20 02 1A 28");
}

}  // namespace
}  // namespace viewport
}  // namespace scoring
}  // namespace quality
}  // namespace carmo
