// Wire forms of the search interface messages: defaults that read without
// being written, out-of-range key types and unknown fields kept.
#include <string>

#include "gtest/gtest.h"
#include "offline/search/proto/search_api_protos.sx.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::Bytes;
using orv_schema_testing::HexBytes;

TEST(SearchApiWireFormsTest, ResourceMetadataDefaultsReadButAreNotWritten) {
  IndexDescriptorProto_ResourceMetadata metadata;
  EXPECT_FALSE(metadata.has_key_type());
  EXPECT_EQ(metadata.key_type(), IndexDescriptorProto_ResourceMetadata::AES_128_CTR);
  EXPECT_FALSE(metadata.has_legacy_grouping());
  EXPECT_TRUE(metadata.legacy_grouping());
  EXPECT_EQ(metadata.SerializeAsString(), "");

  ASSERT_TRUE(metadata.ParseFromString(Bytes({0x0A, 0x01, 0x72, 0x28, 0x10})));
  EXPECT_EQ(metadata.key_type(), 1);
  EXPECT_TRUE(metadata.legacy_grouping());
  EXPECT_EQ(metadata.chunk_size(), 16);
  EXPECT_EQ(HexBytes(metadata.SerializeAsString()), "0A 01 72 28 10");

  metadata.set_key_type(IndexDescriptorProto_ResourceMetadata::NO_KEY);
  metadata.set_legacy_grouping(false);
  EXPECT_EQ(HexBytes(metadata.SerializeAsString()), "0A 01 72 20 00 28 10 30 00");
}

TEST(SearchApiWireFormsTest, KeyTypeOutsideItsRangeStaysUnknownAndIsWrittenBack) {
  IndexDescriptorProto_ResourceMetadata metadata;
  ASSERT_TRUE(metadata.ParseFromString(Bytes({0x20, 0x07, 0x18, 0x02})));
  EXPECT_FALSE(metadata.has_key_type());
  EXPECT_EQ(metadata.key_type(), 1);
  EXPECT_EQ(metadata.format_version(), 2);
  EXPECT_EQ(HexBytes(metadata.SerializeAsString()), "18 02 20 07");

  ASSERT_TRUE(metadata.ParseFromString(Bytes({0x20, 0x02})));
  EXPECT_TRUE(metadata.has_key_type());
  EXPECT_EQ(metadata.key_type(), IndexDescriptorProto_ResourceMetadata::CHUNKED_AES_128_GCM);
}

TEST(SearchApiWireFormsTest, AliasTypeIsTellingOnlyWhenPresent) {
  CachedPlaceProto place;
  ASSERT_TRUE(place.ParseFromString(Bytes({0x2A, 0x01, 0x68})));
  EXPECT_FALSE(place.has_alias_type());
  EXPECT_EQ(place.alias_type(), 0);
  ASSERT_TRUE(place.ParseFromString(Bytes({0x40, 0x00})));
  EXPECT_TRUE(place.has_alias_type());
  EXPECT_EQ(place.alias_type(), 0);
}

TEST(SearchApiWireFormsTest, FieldsInNumberOrderAndUnknownsLast) {
  CachedPlaceProto place;
  place.set_longitude_degrees(2.5);
  place.set_feature_id(0x1f78a4f3d9b2a95cULL);
  place.add_address_lines("a");
  place.set_alias_type(-1);
  EXPECT_EQ(HexBytes(place.SerializeAsString()),
            "10 DC D2 CA CD BD 9E A9 BC 1F 21 00 00 00 00 00 00 04 40 32 01 61 "
            "40 FF FF FF FF FF FF FF FF FF 01");
  EXPECT_EQ(place.ComputeByteSize(), place.SerializeAsString().size());

  // An unknown field and a known number with the wrong wire type are kept.
  WaypointResponseProto response;
  ASSERT_TRUE(response.ParseFromString(Bytes({0x78, 0x05, 0x0A, 0x02, 0x10, 0x01, 0x08, 0x03})));
  ASSERT_EQ(response.places_size(), 1);
  EXPECT_EQ(HexBytes(response.SerializeAsString()), "0A 02 10 01 78 05 08 03");

  IndexDescriptorProto_Shard shard;
  EXPECT_FALSE(shard.ParseFromString(Bytes({0x0A, 0x05, 0x61})));
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
