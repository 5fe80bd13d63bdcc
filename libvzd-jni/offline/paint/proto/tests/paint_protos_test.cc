/*
 * Pins the wire behaviour of the paint messages with exact byte strings: defaults, field presence,
 * packed lists, required fields and undeclared enum values. The tests share no state.
 */
#include <string>

#include "gtest/gtest.h"
#include "offline/paint/proto/paint_protos.sx.h"

namespace carmo_vzd_offline {
namespace paint {
namespace {

// The input holds just an empty field 1, so the size comes from the default. Clear must bring back
// 4, not 0.
TEST(PaintProtosTest, HeaderGroupSizeDefaultsToFour) {
  OfflineTileFrustumHeader header;
  ASSERT_TRUE(header.ParseFromString(std::string("\x0a\x00", 2)));
  EXPECT_EQ(header.group_size(), 4);
  header.set_group_size(9);
  header.Clear();
  EXPECT_EQ(header.group_size(), 4);
}

// An empty tile still takes its two bytes, 22 00, which keeps later tiles at their positions. An
// index explicitly set to 0 is written too.
TEST(PaintProtosTest, TileGroupsWriteOnlyTheFieldsSet) {
  TileGroup group;
  group.add_tiles("ab");
  group.add_tiles("");
  EXPECT_EQ(group.SerializeAsString(), std::string("\x22\x02" "ab" "\x22\x00", 6));
  group.set_group_index(0);
  EXPECT_EQ(group.SerializeAsString(), std::string("\x22\x02" "ab" "\x22\x00\x30\x00", 8));
}

TEST(PaintProtosTest, PackedListsAreWrittenPackedAndReadEitherWay) {
  OfflineTileFrustumMetadata metadata;
  metadata.add_group_offsets(3);
  metadata.add_group_offsets(300);
  // 300 is written as ac 02, that is 44 + 2 * 128, so the two values fill three bytes.
  EXPECT_EQ(metadata.SerializeAsString(), std::string("\x12\x03\x03\xac\x02", 5));
  OfflineTileFrustumMetadata unpacked;
  ASSERT_TRUE(unpacked.ParseFromString(std::string("\x10\x03\x10\xac\x02", 5)));
  ASSERT_EQ(unpacked.group_offsets_size(), 2);
  EXPECT_EQ(unpacked.group_offsets(1), 300);
}

TEST(PaintProtosTest, ARequestCoordinateWithoutYDoesNotParse) {
  FetchTileRequest request;
  // Fields 1 and 2 are present and field 3 is not; the second input adds it.
  EXPECT_FALSE(request.ParseFromString(std::string("\x0a\x04\x08\x05\x10\x01", 6)));
  EXPECT_TRUE(request.ParseFromString(std::string("\x0a\x06\x08\x05\x10\x01\x18\x02", 8)));
  EXPECT_EQ(request.coordinates(0).tile_size(), 256);
}

TEST(PaintProtosTest, AnUndeclaredKeyTypeIsKeptAndWrittenBack) {
  OfflinePaintFrustumResource record;
  // Field 5 carries the value 7, which the enum lacks. The getter falls back to NONE while the
  // bytes survive a rewrite.
  ASSERT_TRUE(record.ParseFromString(std::string("\x28\x07", 2)));
  EXPECT_FALSE(record.has_key_type());
  EXPECT_EQ(record.key_type(), OfflinePaintFrustumResource::NONE);
  EXPECT_EQ(record.SerializeAsString(), std::string("\x28\x07", 2));
}

}  // namespace
}  // namespace paint
}  // namespace carmo_vzd_offline
