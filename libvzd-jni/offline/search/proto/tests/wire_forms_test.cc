// Wire forms of the search index messages: the byte goldens, unknown values
// kept after the known fields, packed and unpacked repeated scalars.
#include <string>

#include "gtest/gtest.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::Bytes;
using orv_schema_testing::HexBytes;

TEST(SearchWireFormsTest, DescriptorWithBlockTrieAndOneSection) {
  InvertedIndexDescriptorProto descriptor;
  descriptor.mutable_format()->set_block_trie(true);
  auto* section = descriptor.add_section();
  section->set_name("tag");
  section->set_attachment_type(NAME_ATTACHMENT);
  EXPECT_EQ(HexBytes(descriptor.SerializeAsString()), "0A 02 10 01 12 07 0A 03 74 61 67 18 01");
}

TEST(SearchWireFormsTest, EmptyMessagesAndPresentDefaultsAreWritten) {
  EXPECT_EQ(InvertedIndexDescriptorProto().SerializeAsString(), "");
  WireInvertedIndex chunk;
  EXPECT_EQ(chunk.SerializeAsString(), "");
  InvertedIndexDescriptorProto_Format format;
  format.set_disk_format(false);
  EXPECT_EQ(HexBytes(format.SerializeAsString()), "20 00");
  InvertedIndexDescriptorProto_Format_Blob blob;
  blob.set_offset(0);
  EXPECT_EQ(HexBytes(blob.SerializeAsString()), "08 00");
}

TEST(SearchWireFormsTest, UnknownEnumValuesAreKeptAfterTheKnownFields) {
  InvertedIndexDescriptorProto_Section section;
  ASSERT_TRUE(section.ParseFromString(Bytes({0x18, 0x03, 0x0A, 0x01, 0x61})));
  EXPECT_FALSE(section.has_attachment_type());
  EXPECT_EQ(section.name(), "a");
  EXPECT_EQ(HexBytes(section.SerializeAsString()), "0A 01 61 18 03");

  DocumentProto_Section doc_section;
  ASSERT_TRUE(doc_section.ParseFromString(Bytes({0x10, 0x07})));
  EXPECT_FALSE(doc_section.has_attachment_type());
  EXPECT_EQ(HexBytes(doc_section.SerializeAsString()), "10 07");
}

TEST(SearchWireFormsTest, UnknownFieldsSurviveAndRepeatsFollowTheRules) {
  InvertedIndexDescriptorProto_Format_Blob blob;
  ASSERT_TRUE(blob.ParseFromString(Bytes({0x48, 0x05, 0x08, 0x01, 0x08, 0x02})));
  EXPECT_EQ(blob.offset(), 2);
  EXPECT_EQ(HexBytes(blob.SerializeAsString()), "08 02 48 05");

  // Two occurrences of a sub-message merge.
  InvertedIndexDescriptorProto descriptor;
  ASSERT_TRUE(descriptor.ParseFromString(Bytes({0x0A, 0x02, 0x08, 0x01, 0x0A, 0x02, 0x10, 0x01})));
  EXPECT_TRUE(descriptor.format().simple_trie());
  EXPECT_TRUE(descriptor.format().block_trie());

  // Input that ends inside a length-delimited field fails.
  EXPECT_FALSE(descriptor.ParseFromString(Bytes({0x12, 0x05, 0x0A, 0x03})));
}

TEST(SearchWireFormsTest, RelationValuesUnpackedOnWritePackedAccepted) {
  DocumentProto_Token_RelAttachment rel;
  rel.add_value(5);
  rel.add_value(300);
  EXPECT_EQ(HexBytes(rel.SerializeAsString()), "08 05 08 AC 02");
  DocumentProto_Token_RelAttachment packed;
  ASSERT_TRUE(packed.ParseFromString(Bytes({0x0A, 0x03, 0x05, 0xAC, 0x02})));
  ASSERT_EQ(packed.value_size(), 2);
  EXPECT_EQ(packed.value(0), 5u);
  EXPECT_EQ(packed.value(1), 300u);

  DocumentProto_Token token;
  EXPECT_FALSE(token.has_name_attachment());
  EXPECT_EQ(token.name_attachment().hit_rank(), 0.0f);
}

TEST(SearchWireFormsTest, FeatureRecords) {
  FeatureDataProto feature;
  feature.set_fprint(255);
  EXPECT_EQ(HexBytes(feature.SerializeAsString()), "08 FF 01");
  feature.set_fprint(-1);
  EXPECT_EQ(HexBytes(feature.SerializeAsString()), "08 FF FF FF FF FF FF FF FF FF 01");

  FeatureDataProto_Point point;
  point.set_lat(1.0f);
  EXPECT_EQ(HexBytes(point.SerializeAsString()), "0D 00 00 80 3F");

  FeatureDataProto_NumberRange range;
  range.add_number(1);
  range.add_number(2);
  range.add_value(3);
  range.add_value(4);
  EXPECT_EQ(HexBytes(range.SerializeAsString()), "08 01 08 02 22 02 03 04");
  FeatureDataProto_NumberRange other;
  ASSERT_TRUE(other.ParseFromString(Bytes({0x0A, 0x02, 0x01, 0x02, 0x20, 0x03, 0x20, 0x04})));
  EXPECT_EQ(other.SerializeAsString(), range.SerializeAsString());

  FeatureDataProto_PackedConflatedAddress conflated;
  conflated.add_located_id(7);
  conflated.add_delta_e6(-1);
  conflated.add_delta_e6(1);
  EXPECT_EQ(HexBytes(conflated.SerializeAsString()), "0A 01 07 12 02 01 02");
}

TEST(SearchWireFormsTest, ConstraintsAndLanguages) {
  StopwordConstraintSetProto stopwords;
  stopwords.add_constraint()->set_language("en");
  EXPECT_EQ(HexBytes(stopwords.SerializeAsString()), "0A 04 12 02 65 6E");
  stopwords.add_constraint();
  EXPECT_EQ(HexBytes(stopwords.SerializeAsString()), "0A 04 12 02 65 6E 0A 00");

  NearMeLanguagesProto near_me;
  near_me.add_language("en");
  near_me.add_language("");
  EXPECT_EQ(HexBytes(near_me.SerializeAsString()), "0A 02 65 6E 0A 00");

  SpecialWordConstraintProto special;
  special.set_country("AU");
  special.set_street_language("en");
  special.set_before(true);
  EXPECT_EQ(HexBytes(special.SerializeAsString()), "0A 02 41 55 12 02 65 6E 18 01");
}

TEST(SearchWireFormsTest, NestedLogSectionsRoundTrip) {
  DebugLogProto log;
  auto* s = log.mutable_root();
  for (int depth = 0; depth < 3; ++depth) {
    s->set_title("level" + std::to_string(depth));
    s->add_line("line");
    s->set_value(-depth);
    s = s->add_section();
  }
  const std::string bytes = log.SerializeAsString();
  DebugLogProto back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  EXPECT_EQ(back.root().section(0).section(0).title(), "level2");
  EXPECT_EQ(back.SerializeAsString(), bytes);
}

TEST(SearchWireFormsTest, DebugDataCarriesTheRectangleOfItsSchema) {
  DebugDataProto data;
  auto* place = data.add_place();
  place->set_feature_type(9);
  place->mutable_viewport()->mutable_lo()->set_latitude_e7(1);
  DebugDataProto copy;
  copy.CopyFrom(data);
  EXPECT_EQ(copy.SerializeAsString(), data.SerializeAsString());
  EXPECT_EQ(copy.GetTypeName(), "carmo_vzd_offline.search.DebugDataProto");
  EXPECT_EQ(InvertedIndexDescriptorProto_Tile_PostingListFormat().GetTypeName(),
            "carmo_vzd_offline.search.InvertedIndexDescriptorProto.Tile.PostingListFormat");
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
