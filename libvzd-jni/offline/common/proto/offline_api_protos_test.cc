/*
 * Pins the wire format and the defaults of the offline message types, mostly by comparing
 * serialized bytes with bytes written out by hand. The tests cover field tags, default values,
 * enum values that are not declared, required fields, repeated fields and round trips. Files and
 * other programs hold these bytes, so a changed field number or type has to show up here even
 * where a plain round trip would still pass.
 */
#include <string>

#include "gtest/gtest.h"
#include "offline/common/proto/offline_api_protos.sx.h"
#include "orvane/log_capture.h"

namespace {

using carmo_vzd_offline::OfflineBackingObject;
using carmo_vzd_offline::ResourcePayloadEncoding;
using carmo_vzd_offline::ResourceResponseHeader;
using carmo_vzd_offline::common::FileVerificationInfo;
using carmo_vzd_offline::common::RequestContext;
using carmo_vzd_offline::paint::PaintResourceArchive;
using carmo_vzd_offline::paint::PaintResourceArchiveList;
using carmo_vzd_offline::paint::PaintResourceHeader;
using carmo_vzd_offline::paint::TileFrustumId;
using carmo_vzd_offline::search::SearchResourceFileHeader;

// Takes ints so that values above 0x7f need no cast at the call, and keeps zero bytes, at which a
// plain string literal would end.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The full name includes the package. It also appears in the log text for a failed parse, which a
// later test searches for.
TEST(OfflineApiProtosTest, TypeNames) {
  EXPECT_EQ(ResourceResponseHeader().GetTypeName(), "carmo_vzd_offline.ResourceResponseHeader");
  EXPECT_EQ(SearchResourceFileHeader().GetTypeName(),
            "carmo_vzd_offline.search.SearchResourceFileHeader");
  EXPECT_EQ(TileFrustumId().GetTypeName(), "carmo_vzd_offline.paint.TileFrustumId");
  EXPECT_EQ(RequestContext().GetTypeName(), "carmo_vzd_offline.common.RequestContext");
  EXPECT_EQ(FileVerificationInfo().GetTypeName(),
            "carmo_vzd_offline.common.FileVerificationInfo");
  EXPECT_EQ(OfflineBackingObject().GetTypeName(), "carmo_vzd_offline.OfflineBackingObject");
}

TEST(OfflineApiProtosTest, FieldOneMillionHasAFourByteTag) {
  ResourceResponseHeader header;
  header.set_value_1000000(7);
  // The tag is 1000000 << 3 | 0 = 8000000, in groups of seven bits from the low end 0x00, 0x24,
  // 0x68, 0x03; the first three bytes get the continuation bit, and the value 7 follows.
  const std::string expected = Bytes({0x80, 0xa4, 0xe8, 0x03, 0x07});
  EXPECT_EQ(header.SerializeAsString(), expected);
  ResourceResponseHeader parsed;
  ASSERT_TRUE(parsed.ParseFromString(expected));
  EXPECT_EQ(parsed.value_1000000(), 7);
  EXPECT_TRUE(parsed.unknown_fields().empty());
}

TEST(OfflineApiProtosTest, HeaderChecksumIsTheLastFiveBytes) {
  ResourceResponseHeader header;
  header.mutable_payload_encoding()->set_compression(ResourcePayloadEncoding::GZIP);
  header.mutable_payload_encoding()->set_encryption_nonce(std::string(12, '\x01'));
  header.set_header_checksum(0x04030201u);
  const std::string bytes = header.SerializeAsString();
  ASSERT_GE(bytes.size(), 5u);
  // 0x2d is field 5 with the fixed 32-bit wire type, 5 << 3 | 5, and the value follows with its
  // low byte first. The fixed width makes the field five bytes long whatever the sum is, and the
  // resource stream counts on that when it cuts the checksum off the block.
  EXPECT_EQ(bytes.substr(bytes.size() - 5), Bytes({0x2d, 0x01, 0x02, 0x03, 0x04}));
}

TEST(OfflineApiProtosTest, SearchHeaderKindDefaultsToOne) {
  SearchResourceFileHeader header;
  ASSERT_TRUE(header.ParseFromString(std::string()));
  EXPECT_EQ(header.kind(), SearchResourceFileHeader::KIND_1);
  // The getter returns the default while the field is absent, so presence has to be asked for
  // separately.
  EXPECT_FALSE(header.has_kind());
  header.set_kind(SearchResourceFileHeader::KIND_3);
  header.mutable_format()->set_format_version(5);
  header.Clear();
  EXPECT_EQ(header.kind(), SearchResourceFileHeader::KIND_1);
  EXPECT_FALSE(header.has_format());
  // Reading through an absent submessage yields its defaults and does not create it.
  EXPECT_EQ(header.format().format_version(), 0);
  // Kind 0 is not declared: kept among the unknown fields.
  ASSERT_TRUE(header.ParseFromString(Bytes({0x10, 0x00})));
  EXPECT_FALSE(header.has_kind());
  EXPECT_EQ(header.SerializeAsString(), Bytes({0x10, 0x00}));
}

TEST(OfflineApiProtosTest, UndeclaredResourceTypeIsKeptAndWrittenBack) {
  PaintResourceHeader header;
  // 0x18 is field 3 as a varint, here with the value 3, which the enum does not declare. The
  // getter then falls back to the default, and the raw bytes stay in the unknown fields, so a
  // header passed on by this build loses nothing.
  ASSERT_TRUE(header.ParseFromString(Bytes({0x18, 0x03})));
  EXPECT_FALSE(header.has_resource_type());
  EXPECT_EQ(header.resource_type(), PaintResourceHeader::UNKNOWN_RESOURCE);
  EXPECT_EQ(header.unknown_fields(), Bytes({0x18, 0x03}));
  EXPECT_EQ(header.SerializeAsString(), Bytes({0x18, 0x03}));
  for (int value : {0, 1, 5, 6}) {
    // Parsing clears the message first, so the unknown field from the step before does not linger.
    ASSERT_TRUE(header.ParseFromString(Bytes({0x18, value})));
    EXPECT_TRUE(header.has_resource_type()) << value;
    EXPECT_EQ(static_cast<int>(header.resource_type()), value);
  }
}

// The zoom is required, and it is missing three messages below the header. Such a gap makes the
// outermost message uninitialized and its parse return false, although the fields that were
// present can still be read.
TEST(OfflineApiProtosTest, RootTileMissingZoomFailsTheWholeParse) {
  ResourceResponseHeader header;
  carmo_util::TileCoordinateProto* root =
      header.mutable_paint_header()->mutable_frustum_id()->mutable_root_tile();
  root->set_x(3);
  root->set_y(4);
  EXPECT_FALSE(header.IsInitialized());
  const std::string bytes = header.SerializeAsString();
  // Drops the records made so far, so the one expected below can only come from the failed parse.
  orvane_platform::TakeLogRecords();
  ResourceResponseHeader parsed;
  EXPECT_FALSE(parsed.ParseFromString(bytes));
  // All bytes were read all the same.
  EXPECT_EQ(parsed.paint_header().frustum_id().root_tile().y(), 4);
  const auto records = orvane_platform::TakeLogRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].text.find("\"carmo_vzd_offline.ResourceResponseHeader\" because it is "
                                 "missing required fields"),
            std::string::npos);
  root->set_zoom(2);
  EXPECT_TRUE(header.IsInitialized());
  EXPECT_TRUE(parsed.ParseFromString(header.SerializeAsString()));
  // The tile size was never set, so this is the default.
  EXPECT_EQ(parsed.paint_header().frustum_id().root_tile().tile_size(), 256);
}

TEST(OfflineApiProtosTest, ZoomLevelsAcceptPackedAndWriteUnpacked) {
  TileFrustumId packed;
  // 0x12 is field 2 as a length-delimited run of three bytes, the packed form; 0x10 is the same
  // field as single varints, one tag per element. The parser takes both, but the writer uses the
  // second.
  ASSERT_TRUE(packed.ParseFromString(Bytes({0x12, 0x03, 0x05, 0x06, 0x07})));
  TileFrustumId unpacked;
  ASSERT_TRUE(unpacked.ParseFromString(Bytes({0x10, 0x05, 0x10, 0x06, 0x10, 0x07})));
  ASSERT_EQ(packed.zoom_levels_size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(packed.zoom_levels(i), unpacked.zoom_levels(i));
  EXPECT_EQ(packed.SerializeAsString(), Bytes({0x10, 0x05, 0x10, 0x06, 0x10, 0x07}));
}

TEST(OfflineApiProtosTest, CommittingPendingArchivesAppendsThemInOrder) {
  PaintResourceArchiveList list;
  list.add_archives()->set_archive_name("committed");
  list.add_pending_archives()->set_archive_name("p1");
  list.add_pending_archives()->set_archive_name("p2");
  // Merging a repeated field appends copies and leaves the source as it was, so the pending list
  // must be cleared afterwards or its archives would be listed twice.
  list.mutable_archives()->MergeFrom(list.pending_archives());
  list.clear_pending_archives();
  ASSERT_EQ(list.archives_size(), 3);
  EXPECT_EQ(list.archives(1).archive_name(), "p1");
  EXPECT_EQ(list.archives(2).archive_name(), "p2");
  EXPECT_EQ(list.pending_archives_size(), 0);
}

TEST(OfflineApiProtosTest, ArchiveRoundTrip) {
  PaintResourceArchive archive;
  // The length is given because the id starts with a zero byte, at which a plain literal would end
  // and leave the id empty.
  archive.set_resource_id(std::string("\x00\x01", 2));
  archive.set_archive_name("icons");
  archive.set_version(-1);
  auto* entry = archive.add_entries();
  entry->set_name("a.png");
  entry->set_offset(10);
  entry->set_length(20);
  entry->set_compression(carmo_vzd_offline::paint::PaintResourceArchiveEntry::ZLIB);
  entry->set_uncompressed_length(40);
  PaintResourceArchive parsed;
  ASSERT_TRUE(parsed.ParseFromString(archive.SerializeAsString()));
  // Comparing the serialized forms covers the fields that have no check of their own below.
  EXPECT_EQ(parsed.SerializeAsString(), archive.SerializeAsString());
  EXPECT_EQ(parsed.entries(0).uncompressed_length(), 40u);
  EXPECT_EQ(parsed.version(), -1);
}

TEST(OfflineApiProtosTest, RequestContextCarriesLocationAndUnknownFields) {
  RequestContext context;
  context.set_locale("de_CH");
  context.mutable_location()->mutable_lat_lng()->set_latitude_e7(-450000000);
  context.mutable_location()->mutable_location_attributes()->set_heading(90);
  context.set_event_id("123:4");
  context.set_category_search(true);
  // The tag is 31 << 3 | 0 = 248, written as 0xf8 0x01, and the value is 1. Unknown fields are
  // written after the known ones, so the field must stand at the end here for the output to equal
  // the input.
  std::string bytes = context.SerializeAsString() + Bytes({0xf8, 0x01, 0x01});  // field 31
  RequestContext parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_EQ(parsed.location().lat_lng().latitude_e7(), -450000000);
  EXPECT_EQ(parsed.location().location_attributes().heading(), 90);
  // Not set above, so the default has to come out of a parsed message as well.
  EXPECT_EQ(parsed.location().value_8(), 100);
  EXPECT_TRUE(parsed.category_search());
  EXPECT_EQ(parsed.SerializeAsString(), bytes);
  RequestContext empty;
  EXPECT_FALSE(empty.has_location());
  EXPECT_EQ(empty.location().lat_lng().longitude_e7(), 0);
  EXPECT_FALSE(empty.location().location_attributes().has_heading());
}

TEST(OfflineApiProtosTest, FieldsWithoutUseRoundTrip) {
  ResourceResponseHeader header;
  header.mutable_payload_encoding()->set_value_2(-5);
  header.mutable_payload_encoding()->set_columnar(true);
  header.mutable_search_header()->set_string_1("s");
  header.mutable_search_header()->set_flag_3(true);
  header.mutable_search_header()->set_shard_value(1LL << 40);
  header.set_delta_base_id("base");
  header.set_payload_header_length(12);
  RequestContext context;
  context.set_string_2("x");
  context.set_flag_4(false);
  // The two messages have different types, so the loop works through their common base: New
  // creates an empty message of the same type, and the bytes stand in for a comparison field by
  // field.
  for (const zentrik::serix::MessageLite* m :
       {static_cast<const zentrik::serix::MessageLite*>(&header),
        static_cast<const zentrik::serix::MessageLite*>(&context)}) {
    const std::string bytes = m->SerializeAsString();
    std::unique_ptr<zentrik::serix::MessageLite> copy(m->New());
    ASSERT_TRUE(copy->ParseFromString(bytes));
    EXPECT_EQ(copy->SerializeAsString(), bytes);
  }
}

TEST(OfflineApiProtosTest, VerificationInfoAndBackingObject) {
  FileVerificationInfo info;
  info.set_chunk_size(1 << 20);
  // 32 bytes is the length of a SHA-256 digest, one for each chunk of the file.
  info.add_chunk_digests(std::string(32, '\xab'));
  info.add_chunk_digests(std::string(32, '\xcd'));
  FileVerificationInfo parsed_info;
  ASSERT_TRUE(parsed_info.ParseFromString(info.SerializeAsString()));
  EXPECT_EQ(parsed_info.chunk_digests(1), std::string(32, '\xcd'));

  OfflineBackingObject backing;
  // The handle needs more than 32 bits, so a field or accessor that is too narrow would cut it and
  // fail the check below.
  backing.set_native_handle(0x7fff12345678);
  backing.add_error_messages("cannot create root");
  OfflineBackingObject parsed;
  ASSERT_TRUE(parsed.ParseFromString(backing.SerializeAsString()));
  EXPECT_EQ(parsed.native_handle(), 0x7fff12345678);
  EXPECT_EQ(parsed.error_messages(0), "cannot create root");
}

TEST(ClientServerSchemaTest, SubsystemFourTypes) {
  carmo_util::TileCoordinateProto tile;
  EXPECT_EQ(tile.tile_size(), 256);
  EXPECT_FALSE(tile.IsInitialized());
  tile.set_zoom(1);
  // Setting a required field to zero still counts as setting it.
  tile.set_x(0);
  tile.set_y(1);
  EXPECT_TRUE(tile.IsInitialized());
  tile.set_tile_size(512);
  tile.Clear();
  // Clear goes back to the declared default, not to zero.
  EXPECT_EQ(tile.tile_size(), 256);

  location::unified::LatLng lat_lng;
  lat_lng.set_latitude_e7(-450000000);
  lat_lng.set_longitude_e7(1200000000);
  const std::string bytes = lat_lng.SerializeAsString();
  // Both fields are fixed 32-bit values with the low byte first: -450000000 is 0xe52d8b80 in two's
  // complement and 1200000000 is 0x47868c00. The tags 0x0d and 0x15 are fields 1 and 2.
  EXPECT_EQ(bytes, Bytes({0x0d, 0x80, 0x8b, 0x2d, 0xe5, 0x15, 0x00, 0x8c, 0x86, 0x47}));

  location::unified::LocationDescriptor descriptor;
  descriptor.set_value_8(1);
  descriptor.Clear();
  EXPECT_EQ(descriptor.value_8(), 100);
}

}  // namespace
