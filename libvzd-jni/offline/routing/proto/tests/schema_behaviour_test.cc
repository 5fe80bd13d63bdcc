// What the routing, describer and routile schemas give beyond the per-field
// table: defaults of whole messages, serialization order, oneofs, closed
// enums in context, required fields below routiles and the extension set of
// the maneuver records.
#include <string>

#include "gtest/gtest.h"
#include "offline/routing/proto/routing_protos.sx.h"
#include "offline/routing/proto/tests/maneuver_extension_test.sx.h"
#include "offline/routing/proto/trip_update_token.sx.h"
#include "wendric/offline/client/proto/routile_note.sx.h"
#include "wendric/offline/client/proto/routile_road_graph_tile.sx.h"
#include "wendric/offline/client/proto/routile_snaptile.sx.h"
#include "wendric/offline/client/proto/routile_tiles.sx.h"
#include "wendric/shared/describer/proto/describer_protos.sx.h"
#include "wire_bytes.h"

namespace {

using ::zentrik::serix::MessageLite;
using ::orv_schema_testing::ParsePartial;

// The list holds ints, so loop variables such as `type` fit in without a cast; each is narrowed to
// one byte. Zero bytes are kept, where a plain string literal would end at the first one.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Nested messages are joined with dots in the reported name, below the package and without the
// leading `::` of the C++ type.
TEST(RoutingMessagesTest, TypeNamesCarryThePackage) {
  EXPECT_EQ(carmo_vzd_offline::routing::RCellHeader().GetTypeName(),
            "carmo_vzd_offline.routing.RCellHeader");
  EXPECT_EQ(carmo_directions::TripUpdateToken().GetTypeName(), "carmo_directions.TripUpdateToken");
  EXPECT_EQ(wendric::RoadGraphTileProto::EncodedPayload().GetTypeName(),
            "wendric.RoadGraphTileProto.EncodedPayload");
  EXPECT_EQ(wendric::TripRequeryToken::Version3::TokenWaypoint().GetTypeName(),
            "wendric.TripRequeryToken.Version3.TokenWaypoint");
}

TEST(RoutingMessagesTest, DefaultCellHeaderIsVersionOne) {
  carmo_vzd_offline::routing::RCellHeader header;
  // Reading a default does not set the field, so the getter gives 1 while `has_version` stays
  // false.
  EXPECT_EQ(header.version(), 1);
  EXPECT_FALSE(header.has_version());
  EXPECT_EQ(header.routile_cell_header().cell_id().x(), 0);  // default instances all the way down
}

// 0x12 is field 2 as a packed block, here three bytes long with the values 1, 2, 1. The enum is
// closed and lacks 2, so that value leaves the list and is stored as an ordinary varint field,
// 0x10 0x02. Writing is unpacked, one tag for each value, with the unknown part last: the order 1,
// 2, 1 comes back as 1, 1, 2.
TEST(RoutingMessagesTest, PackedAccessPointKindsKeepValidValuesAndTheRestAsUnknown) {
  carmo_vzd_offline::routing::AccessPointInfo info;
  ASSERT_TRUE(info.ParseFromString(B({0x12, 0x03, 0x01, 0x02, 0x01})));
  ASSERT_EQ(info.kind_size(), 2);
  EXPECT_EQ(info.kind(0), 1);
  EXPECT_EQ(info.kind(1), 1);
  EXPECT_EQ(info.unknown_fields(), B({0x10, 0x02}));
  EXPECT_EQ(info.SerializeAsString(), B({0x10, 0x01, 0x10, 0x01, 0x10, 0x02}));
}

// Setting one member of a oneof drops the other, so only field 2 (tag 0x12) is written, with 0x08
// 0x03 inside it.
TEST(RoutingMessagesTest, OneofMembersReplaceEachOther) {
  carmo_vzd_offline::routing::RoutingResourceIdentifier id;
  id.mutable_routile_group()->set_int_2(4);
  EXPECT_TRUE(id.has_routile_group());
  id.mutable_metadata_request()->set_int_1(3);
  EXPECT_FALSE(id.has_routile_group());
  EXPECT_EQ(id.identifier_case(),
            carmo_vzd_offline::routing::RoutingResourceIdentifier::kMetadataRequest);
  EXPECT_EQ(id.SerializeAsString(), B({0x12, 0x02, 0x08, 0x03}));

  carmo_vzd_offline::routing::RoutingResourceRequest request;
  // The same rule holds on the wire: empty messages for fields 1 and 2 both arrive, and the later
  // one wins. An empty member still counts as set, so its tag and zero length are written again.
  ASSERT_TRUE(request.ParseFromString(B({0x0a, 0x00, 0x12, 0x00})));
  EXPECT_EQ(request.request_case(),
            carmo_vzd_offline::routing::RoutingResourceRequest::kMetadataRequest);
  EXPECT_EQ(request.SerializeAsString(), B({0x12, 0x00}));
}

TEST(RoutingMessagesTest, StatsUseTwoByteTags) {
  carmo_vzd_offline::routing::GetDirectionsStatsProto stats;
  stats.set_int64_650(-1);
  const std::string bytes = stats.SerializeAsString();
  // As a varint, 5200 is 40 * 128 + 80: the low seven bits, 80, with the continuation bit give
  // 0xd0, then 40 gives 0x28.
  EXPECT_EQ(bytes.substr(0, 2), B({0xd0, 0x28}));  // 650 * 8 = 5200
  EXPECT_EQ(bytes.size(), 12u);                     // a negative int64 takes ten bytes
}

TEST(DescriberMessagesTest, DefaultsAreReassignedOnClear) {
  wendric::PDataDescriberConfig config;
  // Empty input is a valid message here, since no required field is missing, and it leaves the
  // defaults readable.
  ASSERT_TRUE(config.ParseFromString(""));
  EXPECT_EQ(config.guidance_countries(), "ALL");
  config.set_guidance_countries("DE");
  config.Clear();
  EXPECT_EQ(config.guidance_countries(), "ALL");

  wendric::PDataName name;
  name.set_language("fr");
  // Clear has to bring back the declared defaults, not zero or an empty string. The name's
  // required text is unset throughout, which neither Clear nor the getters mind.
  name.Clear();
  EXPECT_EQ(name.language(), "en");
  EXPECT_EQ(name.flags(), 1u);
  EXPECT_EQ(name.int32_7(), -1);
}

// 0x10 is field 2 as a varint. A value outside the closed enum does not fail the parse: the getter
// gives the default, 0, and the bytes are written back unchanged, so a record from a newer schema
// survives a round trip.
TEST(DescriberMessagesTest, OutOfSetManeuverTypesAndTollsGoToUnknownFields) {
  for (int type : {1, 2, 29, 30}) {
    wendric::ManeuverAttributes m;
    const std::string bytes = B({0x10, type});
    ASSERT_TRUE(m.ParseFromString(bytes)) << type;
    EXPECT_EQ(m.maneuver_type(), 0) << type;
    EXPECT_EQ(m.SerializeAsString(), bytes);
  }
  wendric::PDataToll toll;
  ASSERT_TRUE(toll.ParseFromString(B({0x08, 0x02})));
  // The value 2 arrived, but the getter shows the default; only the unknown fields tell the two
  // apart.
  EXPECT_EQ(toll.toll_type(), wendric::PDataToll::TOLL_ROAD);
  EXPECT_EQ(toll.unknown_fields(), B({0x08, 0x02}));
}

TEST(DescriberMessagesTest, MissingNameTextMakesSignsAndBordersUninitialized) {
  wendric::PDataSign sign;
  sign.add_entries()->set_text("A 1");
  // This entry has a language but no text, and one such entry is enough to make the whole sign
  // uninitialized.
  sign.add_entries()->set_language("de");
  EXPECT_FALSE(sign.IsInitialized());
  wendric::PDataSign parsed;
  // The bytes themselves are well formed. The full parse fails on the missing required field
  // alone, so the partial parse of the same bytes succeeds.
  EXPECT_FALSE(parsed.ParseFromString(sign.SerializeAsString()));
  EXPECT_TRUE(ParsePartial(&parsed, sign.SerializeAsString()));
  sign.mutable_entries(1)->set_text("Köln");
  EXPECT_TRUE(sign.IsInitialized());

  wendric::BorderLocationName border;
  border.add_region_names();
  EXPECT_FALSE(border.IsInitialized());
}

TEST(DescriberMessagesTest, ManeuverExtensionsRoundTrip) {
  using routing_proto_testing::ManeuverExtra;
  wendric::ManeuverAttributes m;
  m.set_grouping(wendric::ManeuverAttributes::GROUPING_FOLDED);
  // Asking for the mutable extension creates it, empty, even though the result is not used; from
  // here on its required field counts.
  m.MutableExtension(ManeuverExtra::maneuver_extra);
  EXPECT_FALSE(m.IsInitialized());  // the extension's required field
  m.MutableExtension(ManeuverExtra::maneuver_extra)->set_value(5);
  EXPECT_TRUE(m.IsInitialized());
  const std::string bytes = m.SerializeAsString();
  // Field 14, then the extension after the fields: tag 20000 * 8 + 2.
  EXPECT_EQ(bytes, B({0x70, 0x03, 0x82, 0xe2, 0x09, 0x02, 0x08, 0x05}));
  wendric::ManeuverAttributes parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  ASSERT_TRUE(parsed.HasExtension(ManeuverExtra::maneuver_extra));
  EXPECT_EQ(parsed.GetExtension(ManeuverExtra::maneuver_extra).value(), 5);
  EXPECT_EQ(parsed.SerializeAsString(), bytes);
  // An unregistered number in the range is kept as it came.
  const std::string other = B({0x88, 0xe2, 0x09, 0x07});  // 20001, varint 7
  // Parsing clears the message first, so the extension read above does not show up in the output.
  ASSERT_TRUE(parsed.ParseFromString(other));
  EXPECT_EQ(parsed.SerializeAsString(), other);
}

TEST(SnaptileMessagesTest, DefaultsOfWholeMessages) {
  EXPECT_EQ(wendric::SnaptileSegment().name_set_index(), -1);
  EXPECT_EQ(wendric::SnaptileSegmentData().int32_1(), 1);
  EXPECT_EQ(wendric::SnaptileSegmentData().int32_2(), 16);
  EXPECT_EQ(wendric::SnaptileSharedSegment().int32_4(), 1);
  EXPECT_EQ(wendric::SnaptileSharedSegment().int32_5(), 1);
  EXPECT_EQ(wendric::SnaptileName().int32_4(), 255);
  EXPECT_TRUE(wendric::SnaptileCountry().bool_3());
  EXPECT_EQ(wendric::SnaptileCostModel().enum_1(), wendric::SnaptileCostModel::COST_MODEL_NONE);
}

// Known fields are sorted by number whatever order they came in. Field 5 has a lower number than
// most of them but is unknown here, so its bytes 0x28 0x07 go to the end. From field 16 on a tag
// takes two bytes: 17 * 8 + 2 = 138 is 0x8a 0x01.
TEST(SnaptileMessagesTest, FieldsInAnyOrderSerializeInNumberOrderWithUnknownsLast) {
  // 20, 5 (unknown), 17, 9, 6, 4, 3, 2, 19.
  const std::string input = B({0xa2, 0x01, 0x00, 0x28, 0x07, 0x8a, 0x01, 0x00, 0x4a, 0x00,
                               0x32, 0x00, 0x22, 0x00, 0x1a, 0x00, 0x12, 0x00, 0x9a, 0x01, 0x00});
  wendric::Snaptile tile;
  ASSERT_TRUE(tile.ParseFromString(input));
  EXPECT_EQ(tile.SerializeAsString(),
            B({0x12, 0x00, 0x1a, 0x00, 0x22, 0x00, 0x32, 0x00, 0x4a, 0x00, 0x8a, 0x01, 0x00,
               0x9a, 0x01, 0x00, 0xa2, 0x01, 0x00, 0x28, 0x07}));
}

TEST(RoutileMessagesTest, DefaultNoteReadsItsDefaultsAndWritesNothing) {
  wendric::RoutileNote note;
  EXPECT_EQ(note.int32_4(), 255);
  EXPECT_EQ(note.type(), wendric::RoutileNote::TYPE_NONE);
  EXPECT_EQ(note.int32_12(), 17);
  EXPECT_EQ(note.int32_16(), 3);
  EXPECT_EQ(note.int32_17(), 1);
  EXPECT_EQ(note.int32_18(), 0);
  // Unset fields are left out even where their default is not zero.
  EXPECT_EQ(note.SerializeAsString(), "");
}

TEST(RoutileMessagesTest, OutOfSetNoteTypesAreWrittenAfterTheLastField) {
  for (int type : {0, 5, 9, 103}) {
    wendric::RoutileNote note;
    // 0x28 is field 5, the type, and 0x90 0x01 is field 18. Zero is outside the set as well. The
    // type moves to the unknown fields, so the output has the two fields in the opposite order to
    // the input.
    ASSERT_TRUE(note.ParseFromString(B({0x28, type, 0x90, 0x01, 0x02})));
    EXPECT_EQ(note.type(), -1);
    EXPECT_EQ(note.int32_18(), 2);
    EXPECT_EQ(note.SerializeAsString(), B({0x90, 0x01, 0x02, 0x28, type}));
  }
}

TEST(RoutileMessagesTest, FeatureIdUsesTheTwoByteTag) {
  wendric::RoutileSharedSegment shared;
  shared.mutable_feature_id()->set_fixed64_1(1);
  const std::string bytes = shared.SerializeAsString();
  // 107 * 8 + 2 = 858 is written as 0xda 0x06. The length 9 is one tag byte plus the eight bytes
  // of a fixed64.
  EXPECT_EQ(bytes.substr(0, 3), B({0xda, 0x06, 0x09}));
  wendric::RoutileSharedSegment parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_EQ(parsed.feature_id().fixed64_1(), 1u);
}

TEST(RoutileMessagesTest, IncomingArcsNeverLandInOutgoingArcs) {
  wendric::RoutileNode node;
  // Field 2 comes twice: the first arc sets its field 1 to 4, the second is empty and so shows the
  // defaults checked below.
  ASSERT_TRUE(node.ParseFromString(B({0x12, 0x02, 0x08, 0x04, 0x12, 0x00})));
  EXPECT_EQ(node.outgoing_arcs_size(), 0);
  ASSERT_EQ(node.incoming_arcs_size(), 2);
  EXPECT_EQ(node.incoming_arcs(0).int32_1(), 4);
  EXPECT_EQ(node.incoming_arcs(1).int32_5(), 1);
  EXPECT_EQ(node.incoming_arcs(1).int32_7(), -1);
}

// The set has a gap at 2. An explicit 0 is a valid value and counts as present, unlike a field
// that never came.
TEST(RoutileMessagesTest, CountryEnumAcceptsZeroOneAndThree) {
  for (int v : {0, 1, 3}) {
    wendric::RoutileCountry country;
    ASSERT_TRUE(country.ParseFromString(B({0x10, v})));
    EXPECT_TRUE(country.has_enum_2());
    EXPECT_EQ(country.enum_2(), v);
  }
  wendric::RoutileCountry country;
  ASSERT_TRUE(country.ParseFromString(B({0x10, 0x02})));
  EXPECT_FALSE(country.has_enum_2());
  EXPECT_EQ(country.unknown_fields(), B({0x10, 0x02}));
}

TEST(RoutileMessagesTest, NoteWithoutNameTextFailsTheWholeCell) {
  wendric::RoutilesForCell cell;
  cell.mutable_header()->set_level(14);
  wendric::Routile* routile = cell.add_routiles();
  // This note has no name at all, which is allowed: the text is required only inside a name that
  // exists. The second note is the one that fails the cell.
  routile->add_notes();
  routile->add_notes()->mutable_name()->set_language("de");
  EXPECT_FALSE(cell.IsInitialized());
  const std::string bytes = cell.SerializeAsString();
  wendric::RoutilesForCell parsed;
  EXPECT_TRUE(ParsePartial(&parsed, bytes));
  EXPECT_FALSE(parsed.IsInitialized());
  EXPECT_FALSE(parsed.ParseFromString(bytes));
  // A maneuver record's missing name is found as well.
  cell.mutable_routiles(0)->mutable_notes(1)->mutable_name()->set_text("Ring");
  EXPECT_TRUE(cell.IsInitialized());
  // The added name is empty, so the check has to go down from cell to routile, note, maneuver
  // record and name to find it.
  cell.mutable_routiles(0)->mutable_notes(0)->add_maneuver_attributes()->add_names();
  EXPECT_FALSE(cell.IsInitialized());
}

}  // namespace
