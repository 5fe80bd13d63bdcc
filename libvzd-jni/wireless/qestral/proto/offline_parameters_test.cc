/*
 * Checks the offline parameter messages through their accessors and wire bytes: the defaults of
 * unset fields, an enum number that is not declared, and required fields in zigzag form.
 */
#include <string>

#include "gtest/gtest.h"
#include "wireless/qestral/proto/offline_parameters.sx.h"

namespace {

using vzd::OfflineReroutingParametersProto;
using vzd::OfflineRizuParametersProto;
using vzd::OfflineRizuParametersProto_OfflineSearchParameters;

TEST(OfflineParametersTest, EmptyInputGivesTheDefaults) {
  OfflineReroutingParametersProto reroute;
  ASSERT_TRUE(reroute.ParseFromString(std::string()));
  EXPECT_EQ(reroute.route_area_margin_meters(), 1000);
  EXPECT_EQ(reroute.min_lookahead_meters(), 1500);
  EXPECT_EQ(reroute.max_lookahead_meters(), 5000);
  EXPECT_EQ(reroute.value_8(), 0);
  EXPECT_EQ(reroute.value_13(), 3000);

  OfflineRizuParametersProto rizu;
  // This message is only constructed, so its defaults do not depend on a parse.
  EXPECT_EQ(rizu.value_1(), 172800);
  EXPECT_EQ(rizu.value_15(), 1.0f);
  EXPECT_TRUE(rizu.flag_43());
  EXPECT_EQ(rizu.value_25(), 117649);
  // Equal addresses show that the getter hands out the shared default instance instead of creating
  // a sub-message.
  EXPECT_EQ(&rizu.offline_search_parameters(),
            &OfflineRizuParametersProto_OfflineSearchParameters::default_instance());
  EXPECT_EQ(rizu.offline_search_parameters().mode(),
            OfflineRizuParametersProto_OfflineSearchParameters::MODE_1);
  EXPECT_EQ(rizu.SerializeAsString(), "");
  rizu.set_flag_43(false);
  // Field 43 as a varint has the key 43 * 8 = 344, written d8 02, and false follows as 00, since a
  // field that was set is written even when zero. The length 3 keeps that zero byte in the string.
  EXPECT_EQ(rizu.SerializeAsString(), std::string("\xd8\x02\x00", 3));
  // Fields beyond the first has-bits word.
  rizu.set_flag_54(true);
  EXPECT_TRUE(rizu.has_flag_54());
  OfflineRizuParametersProto parsed;
  ASSERT_TRUE(parsed.ParseFromString(rizu.SerializeAsString()));
  EXPECT_TRUE(parsed.flag_54());
  EXPECT_FALSE(parsed.flag_43());
}

TEST(OfflineParametersTest, UndeclaredSearchModeIsKeptUnknown) {
  OfflineRizuParametersProto_OfflineSearchParameters params;
  ASSERT_TRUE(params.ParseFromString(std::string("\x08\x02", 2)));
  // The input is field 1 with value 2. As 2 is no declared mode, the field counts as unset and its
  // bytes are kept for writing.
  EXPECT_FALSE(params.has_mode());
  EXPECT_EQ(params.mode(), OfflineRizuParametersProto_OfflineSearchParameters::MODE_1);
  EXPECT_EQ(params.unknown_fields(), std::string("\x08\x02", 2));
}

TEST(OfflineParametersTest, MapPointIsZigzagAndRequired) {
  vzd::EfficientMapPointProto point;
  point.set_latitude_e6(-1);
  EXPECT_FALSE(point.IsInitialized());
  // Zigzag turns -1 into 1. The missing longitude does not stop serialization, only the parse
  // below.
  EXPECT_EQ(point.SerializeAsString(), std::string("\x08\x01", 2));
  vzd::EfficientMapPointProto parsed;
  EXPECT_FALSE(parsed.ParseFromString(point.SerializeAsString()));
  point.set_longitude_e6(2);
  ASSERT_TRUE(parsed.ParseFromString(point.SerializeAsString()));
  EXPECT_EQ(parsed.latitude_e6(), -1);
}

}  // namespace
