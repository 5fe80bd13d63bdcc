// What the photo renderer's schema gives beyond its field tables.
#include <string>

#include "gtest/gtest.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"
#include "wire_bytes.h"

namespace {

using ::orv_schema_testing::Key;
using ::orv_schema_testing::LengthDelimited;
using ::orv_schema_testing::Varint;
using ::orv_schema_testing::VarintField;

TEST(PhotoMessagesTest, BareRenderOptionsReadTheirDefaultsAndWriteNothing) {
  vzd_photo::api::RenderOptions options;
  EXPECT_EQ(options.first_alpha(), 1.0f);
  EXPECT_EQ(options.second_alpha(), 0.0f);
  EXPECT_FALSE(options.first_cached_only());
  EXPECT_TRUE(options.second_cached_only());
  EXPECT_EQ(options.tile_resolution_scale(), 1.0f);
  // Defaults are only read, not stored, so the getters above leave nothing to serialize.
  EXPECT_EQ(options.SerializeAsString(), "");
  EXPECT_EQ(options.GetTypeName(), "vzd_photo.api.RenderOptions");
}

TEST(PhotoMessagesTest, BareIconOptionsReadScaleOneAndCentredAnchor) {
  vzd_photo::api::IconOptions options;
  EXPECT_EQ(options.scale(), 1.0f);
  EXPECT_EQ(options.anchor_x(), 0.5f);
  EXPECT_EQ(options.anchor_y(), 0.5f);
  EXPECT_EQ(options.aux_value(), 1.0f);
}

// The id is set first on purpose: output follows field numbers, not the order of the setters.
TEST(PhotoMessagesTest, PhotoIdWritesTypeBeforeId) {
  vzd_photo::api::PhotoId id;
  id.set_id("a");
  id.set_type(vzd_photo::api::PhotoId::TYPE_3);
  EXPECT_EQ(id.SerializeAsString(), VarintField(1, 3) + LengthDelimited(2, "a"));
}

// A listed-only enum drops an unlisted number from the typed field but keeps it among the unknown
// fields. Those are written after the known ones, so type 7 moves behind the id although it was
// read first.
TEST(PhotoMessagesTest, EnumValuesOutsideTheListStayUnknownAndAreWrittenBack) {
  vzd_photo::api::PhotoId id;
  const std::string id_bytes = VarintField(1, 7) + LengthDelimited(2, "x");
  ASSERT_TRUE(id.ParseFromString(id_bytes));
  EXPECT_FALSE(id.has_type());
  EXPECT_EQ(id.id(), "x");
  EXPECT_EQ(id.SerializeAsString(), LengthDelimited(2, "x") + VarintField(1, 7));

  vzd_photo::api::ClickResult click;
  // The enum has gaps: 3 is unlisted although 16 below is a valid value.
  ASSERT_TRUE(click.ParseFromString(VarintField(1, 3)));
  EXPECT_FALSE(click.has_type());
  EXPECT_EQ(click.SerializeAsString(), VarintField(1, 3));
  // ParseFromString clears the message first, so the unknown 3 from the previous parse does not
  // carry over.
  ASSERT_TRUE(click.ParseFromString(VarintField(1, 16)));
  EXPECT_EQ(click.type(), vzd_photo::api::ClickResult::RAIL_WIDE);
}

// 300 needs two varint bytes, so the packed reader has to split by varint rather than by byte. The
// trailing 0 must survive too, since repeated elements are kept whatever their value.
TEST(PhotoMessagesTest, PackedNeighborsReadLikeUnpackedAndAreWrittenUnpacked) {
  const std::string unpacked = VarintField(3, 4) + VarintField(3, 300) + VarintField(3, 0);
  const std::string packed = LengthDelimited(3, Varint(4) + Varint(300) + Varint(0));
  vzd_photo::api::Vertex from_packed;
  vzd_photo::api::Vertex from_unpacked;
  ASSERT_TRUE(from_packed.ParseFromString(packed));
  ASSERT_TRUE(from_unpacked.ParseFromString(unpacked));
  ASSERT_EQ(from_packed.neighbors_size(), 3);
  EXPECT_EQ(from_packed.neighbors(1), 300u);
  EXPECT_EQ(from_packed.SerializeAsString(), unpacked);
  EXPECT_EQ(from_unpacked.SerializeAsString(), unpacked);
}

TEST(PhotoMessagesTest, AbsentSubMessagesReadAsDefaultInstances) {
  vzd_photo::api::Photo photo;
  // Reading through an absent sub-message must not create it, which is why the presence check
  // comes after this read.
  EXPECT_EQ(photo.depth_map().map().bytes_per_pixel(), 1);
  EXPECT_FALSE(photo.has_depth_map());
  EXPECT_EQ(photo.location().altitude_meters(), 0.0);
}

}  // namespace
