// With extensions registered at their numbers (a test-only schema file), an
// extension field is written at its range's place among the known fields,
// before the unknown fields, and its required field counts for the holder.
#include <string>

#include "gtest/gtest.h"
#include "wire_bytes.h"
#include "wireless/qestral/proto/directions_trip.sx.h"
#include "wireless/qestral/proto/directions_wrappers.sx.h"
#include "wireless/qestral/proto/place_details_request.sx.h"
#include "wireless/qestral/proto/tests/directions_test_extensions.sx.h"

namespace {

namespace cd = ::carmo_tarvex::directions;
namespace vd = ::vzd::directions;

using ::orv_schema_testing::Key;
using ::orv_schema_testing::LengthDelimited;
using ::orv_schema_testing::VarintField;

// Google Test calls SetUp on a fresh fixture before each TEST_F, so every test here constructs the
// marker before its own first parse and none relies on another having run first.
class RegisteredExtensionTest : public ::testing::Test {
 protected:
  // Constructing a message of the test file runs its registrations.
  void SetUp() override { vzd::testing::TestMarker marker; }
};

TEST_F(RegisteredExtensionTest, DirectionsRequestWritesFieldTwoBetweenOneAndThree) {
  const std::string marker = LengthDelimited(2, VarintField(1, 5));
  vd::DirectionsRequest request;
  // The fields arrive as 3, 99, 2, 1 and must leave as 1, 2, 3, 99, so the output order can't come
  // from the input order.
  ASSERT_TRUE(request.ParseFromString(LengthDelimited(3, "") + VarintField(99, 1) + marker +
                                      LengthDelimited(1, LengthDelimited(1, "home"))));
  ASSERT_TRUE(request.HasExtension(vzd::testing::request_marker));
  EXPECT_EQ(request.GetExtension(vzd::testing::request_marker).value(), 5);
  // Only field 99 may be kept here. If field 2 were also stored as unknown, it would be written
  // twice or in the wrong place.
  EXPECT_EQ(request.unknown_fields(), VarintField(99, 1));
  EXPECT_EQ(request.SerializeAsString(),
            LengthDelimited(1, LengthDelimited(1, "home")) + marker + LengthDelimited(3, "") + VarintField(99, 1));

  vd::DirectionsRequest built;
  // The setters run in the order 14, 2, 1, 3, to show that a message built in code follows the
  // field numbers just as a parsed one does.
  built.set_flag_14(true);
  built.MutableExtension(vzd::testing::request_marker)->set_value(5);
  built.add_waypoint_queries()->set_query("home");
  // Asking for the mutable camera is enough to make it present, so it is written as field 3 with
  // an empty payload.
  built.mutable_camera();
  EXPECT_EQ(built.SerializeAsString(),
            LengthDelimited(1, LengthDelimited(1, "home")) + marker + LengthDelimited(3, "") + VarintField(14, 1));
}

TEST_F(RegisteredExtensionTest, TripWritesFieldThousandAfterThirtyThreeAndBeforeUnknownFields) {
  const std::string marker = LengthDelimited(1000, VarintField(1, 8) + LengthDelimited(2, "t"));
  cd::Trip trip;
  // Unknown field 500 has a lower number than the extension at 1000 yet is written after it:
  // unknown fields go last as a block and are not merged by number. The input 500, 1000, 33, 1
  // therefore comes out as 1, 33, 1000, 500.
  ASSERT_TRUE(trip.ParseFromString(VarintField(500, 2) + marker + VarintField(33, 4) +
                                   LengthDelimited(1, LengthDelimited(2, "Route"))));
  EXPECT_EQ(trip.GetExtension(vzd::testing::trip_marker).text(), "t");
  EXPECT_EQ(trip.SerializeAsString(),
            LengthDelimited(1, LengthDelimited(2, "Route")) + VarintField(33, 4) + marker + VarintField(500, 2));
  // The computed size has to count the extension and the unknown bytes as well as the known
  // fields.
  EXPECT_EQ(trip.ComputeByteSize(), trip.SerializeAsString().size());
}

TEST_F(RegisteredExtensionTest, AnIncompleteExtensionLeavesItsHoldersUninitialized) {
  vd::DirectionsProto directions;
  cd::Trip* trip = directions.add_trips();
  // Setting the text makes the extension present while its required value is still missing. An
  // absent extension would not make the trip incomplete.
  trip->MutableExtension(vzd::testing::trip_marker)->set_text("no value");
  EXPECT_FALSE(trip->IsInitialized());
  EXPECT_FALSE(directions.IsInitialized());
  vd::TarvexDirectionsResponseProto response;
  *response.mutable_directions_response()->mutable_directions() = directions;
  // The assignment copied the trip with its incomplete extension, so the check must find it
  // through every level from the response down to the trip.
  EXPECT_FALSE(response.IsInitialized());
  vd::TarvexDirectionsResponseProto parsed;
  EXPECT_FALSE(parsed.ParseFromString(response.SerializeAsString()));

  // This completes the trip inside the response's own copy; the separate directions message is not
  // touched.
  response.mutable_directions_response()->mutable_directions()->mutable_trips(0)
      ->MutableExtension(vzd::testing::trip_marker)->set_value(1);
  EXPECT_TRUE(response.IsInitialized());
  // The object from the failed parse is used again, so trips(0) below must be the newly read trip
  // and not a leftover of the first attempt.
  ASSERT_TRUE(parsed.ParseFromString(response.SerializeAsString()));
  EXPECT_EQ(parsed.directions_response().directions().trips(0)
                .GetExtension(vzd::testing::trip_marker).value(), 1);

  ::vzd::TarvexPlaceDetailsRequestProto request;
  // Merely asking for the mutable extension creates it, and with no value set the request is at
  // once incomplete.
  request.MutableExtension(vzd::testing::place_marker);
  EXPECT_FALSE(request.IsInitialized());
  request.MutableExtension(vzd::testing::place_marker)->set_value(2);
  EXPECT_TRUE(request.IsInitialized());
  // Clearing removes the extension altogether, not just its value, so nothing of it is serialized.
  request.ClearExtension(vzd::testing::place_marker);
  EXPECT_FALSE(request.HasExtension(vzd::testing::place_marker));
  EXPECT_EQ(request.SerializeAsString(), "");

  // The directions request's extension, seen through the request wrapper.
  vd::TarvexDirectionsRequestProto wrapper;
  // This pointer refers to the message held by the wrapper, so each change made through it also
  // changes what the wrapper reports and serializes.
  vd::DirectionsRequest* inner = wrapper.mutable_directions_request();
  inner->MutableExtension(vzd::testing::request_marker)->set_text("no value");
  EXPECT_FALSE(inner->IsInitialized());
  EXPECT_FALSE(wrapper.IsInitialized());
  vd::TarvexDirectionsRequestProto parsed_wrapper;
  EXPECT_FALSE(parsed_wrapper.ParseFromString(wrapper.SerializeAsString()));
  // Only the value was missing; adding it through the same pointer completes both the inner
  // request and the wrapper.
  inner->MutableExtension(vzd::testing::request_marker)->set_value(3);
  EXPECT_TRUE(wrapper.IsInitialized());
  ASSERT_TRUE(parsed_wrapper.ParseFromString(wrapper.SerializeAsString()));
  EXPECT_EQ(parsed_wrapper.directions_request().GetExtension(vzd::testing::request_marker).value(), 3);
}

}  // namespace
