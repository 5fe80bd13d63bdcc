// What the schema files add beyond the plain field tables: required fields,
// oneofs, pass-through messages, self-nesting limits, arena placement, size
// computation and the defaults that matter to readers.
#include <cmath>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "orvane/log_capture.h"
#include "serix/arena.h"
#include "serix/io/coded_stream.h"
#include "shared/common/geom/camera.sx.h"
#include "shared/common/geom/tile_coordinate.sx.h"
#include "terrast/base/proto/portable/rect.sx.h"
#include "terrast/base/proto/portable/time_schedule.sx.h"
#include "wireless/qestral/proto/alias.sx.h"
#include "wireless/qestral/proto/click_tracking.sx.h"
#include "wireless/qestral/proto/lat_lng.sx.h"
#include "wireless/qestral/proto/location_descriptor.sx.h"
#include "wireless/qestral/proto/logging_params.sx.h"
#include "wireless/qestral/proto/offline_regions.sx.h"
#include "wireless/qestral/proto/paint_parameters.sx.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"
#include "wireless/qestral/proto/suggestion.sx.h"
#include "wireless/qestral/proto/suggest_searchbox_stats.sx.h"
#include "wireless/qestral/proto/summaries.sx.h"
#include "wireless/qestral/proto/transcode_formats.sx.h"

namespace {

using ::zentrik::serix::Arena;
using ::zentrik::serix::MessageLite;
using ::zentrik::serix::io::CodedInputStream;

// The tests build wire bytes by hand and compare them with what the message classes write, size
// and read back. Bytes takes an explicit length because many literals contain zero bytes, at which
// a plain C string would stop. Nest wraps a payload as a submessage field, and nested calls build
// deep structures from the inside out. ParsePartial accepts a message with required fields
// missing, while ParseFromString rejects it, so running both on the same bytes separates malformed
// input from incomplete input. Each test has its own messages and arenas.
std::string Bytes(const char* data, size_t size) { return std::string(data, size); }

bool ParsePartial(MessageLite* message, const std::string& bytes) {
  CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<int>(bytes.size()));
  // Both conditions matter: the merge must succeed and the stream must have ended cleanly.
  // Required fields are not looked at, so a true result can go with IsInitialized() being false.
  return message->MergeFieldsFrom(&input) && input.ConsumedEntireMessage();
}

// A length-delimited field around `payload`.
std::string Nest(int number, const std::string& payload) {
  // The tag is a single byte, which limits `number` to 15: field 4 gives 4 << 3 | 2 = 0x22, while
  // field 16 would need a two-byte tag.
  std::string out(1, static_cast<char>(number << 3 | 2));
  size_t n = payload.size();
  // The length is a varint, low seven bits first, with the high bit marking that more follows. A
  // payload of 200 bytes gets c8 01; one below 128 skips the loop and gets one length byte.
  while (n >= 0x80) {
    out += static_cast<char>((n & 0x7f) | 0x80);
    n >>= 7;
  }
  out += static_cast<char>(n);
  return out + payload;
}

// Tile coordinates: size with and without all identity fields present.
TEST(TileCoordinateTest, SizeFastPathAndPartialSizesAgree) {
  carmo_util::TileCoordinateProto tile;
  EXPECT_EQ(tile.tile_size(), 256);
  EXPECT_FALSE(tile.IsInitialized());
  tile.set_zoom(3);
  tile.set_x(200);
  // With y still missing, the size is summed from the fields present: zoom is 08 03, and x = 200
  // is 10 c8 01 because 200 does not fit in seven bits.
  EXPECT_EQ(tile.ComputeByteSize(), 2u + 3u);
  EXPECT_EQ(tile.SerializeAsString(), Bytes("\x08\x03\x10\xc8\x01", 5));
  tile.set_y(-1);
  EXPECT_TRUE(tile.IsInitialized());
  // A negative int32 is sign-extended to 64 bits before encoding, so y = -1 takes ten varint bytes
  // plus its tag. This is also the first size taken with zoom, x and y present together.
  EXPECT_EQ(tile.ComputeByteSize(), 2u + 3u + 11u);
  EXPECT_EQ(tile.SerializeAsString().size(), 16u);
  tile.set_tile_size(512);
  EXPECT_EQ(tile.ComputeByteSize(), 16u + 3u);
  // Dropping one identity field from a tile that was complete must bring back the field-by-field
  // sum: 3 for x, 11 for y and 3 for the tile size, 17 in total.
  tile.clear_zoom();
  EXPECT_EQ(tile.ComputeByteSize(), 3u + 11u + 3u);
  EXPECT_EQ(tile.SerializeAsString(), Bytes("\x10\xc8\x01\x18\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01\x20\x80\x04", 17));
  // Clearing must restore the declared default of 256, not zero, while the size falls to 0 because
  // presence, not value, decides what is written.
  tile.Clear();
  EXPECT_EQ(tile.zoom(), 0);
  EXPECT_EQ(tile.tile_size(), 256);
  EXPECT_EQ(tile.ComputeByteSize(), 0u);

  // A copy of a message with nothing set has to start from the declared default as well.
  carmo_util::TileCoordinateProto copy(tile);
  EXPECT_EQ(copy.tile_size(), 256);
}

TEST(RectTest, BothCornersWithBothFieldsAreRequired) {
  terrast::RectProto rect;
  // Both coordinates are fixed 32-bit fields, so -1 takes four bytes rather than the ten of a
  // varint. The corner is 5 + 5 = 10 bytes, hence the 0a 0a header.
  rect.mutable_lo()->set_latitude_e7(-1);
  rect.mutable_lo()->set_longitude_e7(2);
  EXPECT_FALSE(rect.IsInitialized());
  const std::string lo_only = rect.SerializeAsString();
  EXPECT_EQ(lo_only, Bytes("\x0a\x0a\x0d\xff\xff\xff\xff\x15\x02\x00\x00\x00", 12));
  terrast::RectProto parsed;
  EXPECT_TRUE(ParsePartial(&parsed, lo_only));
  // Discards what was logged so far, so that the single record expected below belongs to the
  // failed parse that follows.
  orvane_platform::TakeLogRecords();
  EXPECT_FALSE(parsed.ParseFromString(lo_only));
  const auto records = orvane_platform::TakeLogRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].tag, "libserix-native");
  EXPECT_NE(records[0].text.find("terrast.RectProto"), std::string::npos);

  // A corner that is present but half filled must fail just like an absent one, so the check has
  // to descend into the submessage.
  rect.mutable_hi()->set_latitude_e7(5);
  EXPECT_FALSE(rect.IsInitialized());
  EXPECT_FALSE(parsed.ParseFromString(rect.SerializeAsString()));
  rect.mutable_hi()->set_longitude_e7(6);
  EXPECT_TRUE(rect.IsInitialized());
  // The same object failed to parse twice before this, so success here also shows that a failed
  // parse leaves it usable.
  ASSERT_TRUE(parsed.ParseFromString(rect.SerializeAsString()));
  EXPECT_EQ(parsed.lo().latitude_e7(), -1);
  EXPECT_EQ(parsed.hi().longitude_e7(), 6);
}

TEST(EventIdTest, MissingRequiredFieldFailsEveryHolderUpToTheLoggingParameters) {
  // value_3 is left unset on purpose; it is the required field that the four nested messages are
  // tested on.
  EventIdMessage event;
  event.set_time_usec(1);
  event.set_value_2(2);
  EXPECT_FALSE(event.IsInitialized());
  ClientEventIdMessage client;
  *client.mutable_event_id() = event;
  logs::ClickTrackingCGI click;
  *click.mutable_client_event_id() = client;
  carmo_tarvex::LoggingParams params;
  *params.mutable_click_tracking() = click;
  // Serializing does not refuse an incomplete message, which is how the test obtains bytes that
  // lack a required field.
  const std::string bytes = params.SerializeAsString();

  carmo_tarvex::LoggingParams parsed;
  ASSERT_TRUE(ParsePartial(&parsed, bytes));
  EXPECT_FALSE(parsed.IsInitialized());
  EXPECT_FALSE(parsed.click_tracking().IsInitialized());
  EXPECT_FALSE(parsed.ParseFromString(bytes));

  // Filling the one missing field three levels down makes the outermost message complete, so no
  // level may remember an earlier negative answer.
  params.mutable_click_tracking()->mutable_client_event_id()->mutable_event_id()->set_value_3(3);
  EXPECT_TRUE(params.IsInitialized());
  EXPECT_TRUE(parsed.ParseFromString(params.SerializeAsString()));
  EXPECT_EQ(parsed.click_tracking().client_event_id().event_id().value_3(), 3u);
}

TEST(ClickTrackingTest, MinusOneDefaultsAreNotWrittenUntilSet) {
  logs::ClickTrackingCGI click;
  // A getter that returned zero for an unset field would look like a real position 0 to readers,
  // so these six must give -1.
  for (int v : {click.position(), click.value_5(), click.value_6(), click.value_9(),
                click.value_11(), click.value_14()}) {
    EXPECT_EQ(v, -1);
  }
  EXPECT_EQ(click.item_kind(), 0);
  EXPECT_EQ(click.SerializeAsString(), "");
  // Setting a field to its own default still marks it present. The output is the tag 08 and the
  // ten-byte varint of -1, eleven bytes in total.
  click.set_position(-1);
  EXPECT_EQ(click.SerializeAsString(), Bytes("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11));
  click.set_value_14(5);
  click.Clear();
  EXPECT_EQ(click.value_14(), -1);
  EXPECT_FALSE(click.has_position());
}

TEST(SuggestionTest, DisplayTextAndTermPositionsAreRequired) {
  vzd::SuggestionProto suggestion;
  suggestion.set_secondary_text("b");
  EXPECT_FALSE(suggestion.IsInitialized());
  suggestion.set_display_text("a");
  EXPECT_TRUE(suggestion.IsInitialized());
  // Zero counts as set when it is assigned explicitly; the term is incomplete because of its
  // missing end position, and that makes the whole suggestion incomplete.
  suggestion.add_display_text_terms()->set_begin_position(0);
  EXPECT_FALSE(suggestion.IsInitialized());
  suggestion.mutable_display_text_terms(0)->set_end_position(1);
  EXPECT_TRUE(suggestion.IsInitialized());
  // The same term check must reach through the optional formatting info, this time with the begin
  // position as the missing half.
  suggestion.mutable_extra_formatting_info()->add_tertiary_text_terms()->set_end_position(1);
  EXPECT_FALSE(suggestion.IsInitialized());
  suggestion.mutable_extra_formatting_info()->mutable_tertiary_text_terms(0)->set_begin_position(0);
  EXPECT_TRUE(suggestion.IsInitialized());
  // The map point is optional, but once it exists both of its coordinates are required.
  suggestion.mutable_efficient_map_point()->set_latitude_e6(1);
  EXPECT_FALSE(suggestion.IsInitialized());
  vzd::SuggestionProto parsed;
  EXPECT_TRUE(ParsePartial(&parsed, suggestion.SerializeAsString()));
  EXPECT_FALSE(parsed.ParseFromString(suggestion.SerializeAsString()));
  suggestion.mutable_efficient_map_point()->set_longitude_e6(2);
  EXPECT_TRUE(parsed.ParseFromString(suggestion.SerializeAsString()));
}

TEST(OfflineRegionsTest, BoxCornerWithOneCoordinateFailsRequestAndResponse) {
  vzd::OfflineRegionProto region;
  // Touching the corner creates every message on the way to it. With the latitude alone set, the
  // corner lacks its longitude, and that gap must surface five levels up in the request and the
  // response.
  region.mutable_offline_region_descriptor()
      ->mutable_offline_region_geometry()
      ->mutable_bounding_box()
      ->mutable_corner_1()
      ->set_latitude_e6(1);
  vzd::OfflineUpdateRequestProto request;
  *request.add_offline_regions() = region;
  vzd::OfflineUpdateResponseProto response;
  *response.add_offline_regions() = region;
  vzd::OfflineUpdateRequestProto parsed_request;
  vzd::OfflineUpdateResponseProto parsed_response;
  EXPECT_TRUE(ParsePartial(&parsed_request, request.SerializeAsString()));
  EXPECT_FALSE(parsed_request.IsInitialized());
  EXPECT_FALSE(parsed_request.ParseFromString(request.SerializeAsString()));
  EXPECT_FALSE(parsed_response.ParseFromString(response.SerializeAsString()));
  // The same box inside the implicit region's oneof geometry.
  vzd::ImplicitRegionProto implicit;
  // Merely asking for the mutable corner creates it, empty, so its two required coordinates are
  // missing although nothing was assigned.
  implicit.mutable_offline_region_geometry()->mutable_bounding_box()->mutable_corner_2();
  EXPECT_FALSE(implicit.IsInitialized());
  // Setting the flag switches the oneof and drops the geometry, and the incomplete corner goes
  // with it.
  implicit.set_flag_5(true);
  EXPECT_TRUE(implicit.IsInitialized());
}

TEST(OfflineRegionsTest, DefaultRegionReadsThroughDefaultInstances) {
  vzd::OfflineRegionProto region;
  // Reading through unset submessages yields shared default instances rather than null, so a chain
  // of getters needs no presence checks. Comparing addresses proves that no new message was
  // created on the way.
  const vzd::EfficientMapPointProto& corner =
      region.offline_region_descriptor().offline_region_geometry().bounding_box().corner_1();
  EXPECT_EQ(&corner, &vzd::EfficientMapPointProto::default_instance());
  EXPECT_FALSE(corner.has_latitude_e6());
  EXPECT_EQ(&vzd::PaintFormatProto::default_instance().native_client_properties(),
            &carmo_paint::NativeClientProperties::default_instance());
}

TEST(OfflineRegionsTest, ImplicitRegionGeometryOneof) {
  // Built from the inside out: corner 1, bounding box, geometry, then field 4 of the region. The
  // coordinates are zigzag varints, so the bytes 02 and 04 stand for 1 and 2.
  const std::string geometry = Nest(4, Nest(1, Nest(1, Bytes("\x08\x02\x10\x04", 4))));
  const std::string flag = Bytes("\x28\x01", 2);
  vzd::ImplicitRegionProto region;
  ASSERT_TRUE(ParsePartial(&region, geometry + flag));
  // Both members were in the input; the one that comes last wins and the earlier one is discarded.
  // The reversed order below must give the opposite result.
  EXPECT_EQ(region.geometry_case(), vzd::ImplicitRegionProto::kFlag5);
  EXPECT_FALSE(region.has_offline_region_geometry());
  EXPECT_TRUE(region.flag_5());

  region.Clear();
  ASSERT_TRUE(ParsePartial(&region, flag + geometry));
  EXPECT_EQ(region.geometry_case(), vzd::ImplicitRegionProto::kOfflineRegionGeometry);
  EXPECT_EQ(region.offline_region_geometry().bounding_box().corner_1().latitude_e6(), 1);
  EXPECT_FALSE(region.flag_5());

  // Two occurrences of field 4 merge into one geometry.
  region.Clear();
  // A geometry with corner 2 alone, at zigzag 06 and 08, that is 3 and 4. Since it is the same
  // oneof member as before, corner 1 must survive the merge.
  const std::string second = Nest(4, Nest(1, Nest(2, Bytes("\x08\x06\x10\x08", 4))));
  ASSERT_TRUE(ParsePartial(&region, geometry + second));
  EXPECT_TRUE(region.offline_region_geometry().bounding_box().has_corner_1());
  EXPECT_EQ(region.offline_region_geometry().bounding_box().corner_2().longitude_e6(), 4);
  EXPECT_EQ(region.SerializeAsString(),
            Nest(4, Nest(1, Nest(1, Bytes("\x08\x02\x10\x04", 4)) + Nest(2, Bytes("\x08\x06\x10\x08", 4)))));

  region.clear_geometry();
  EXPECT_EQ(region.geometry_case(), vzd::ImplicitRegionProto::GEOMETRY_NOT_SET);
  EXPECT_EQ(region.SerializeAsString(), "");
}

TEST(TranscodeFormatTest, OneofKeepsTheLastMemberAndMergesLikeMembers) {
  namespace tc = carmo_vzd_offline::search::transcode;
  const std::string fixed = Nest(1, Bytes("\x08\x02", 2));
  const std::string dictionary = Nest(2, Bytes("\x18\x05", 2));
  tc::IntFormat format;
  // The fixed-int member is parsed first and then displaced, so writing the message back yields
  // the dictionary bytes and no trace of the other member.
  ASSERT_TRUE(format.ParseFromString(fixed + dictionary));
  EXPECT_EQ(format.format_case(), tc::IntFormat::kDictionary);
  EXPECT_EQ(format.SerializeAsString(), dictionary);
  ASSERT_TRUE(format.ParseFromString(dictionary + fixed));
  EXPECT_EQ(format.format_case(), tc::IntFormat::kFixedInt);
  EXPECT_EQ(format.fixed_int().num_bytes(), 2);

  // Merging another member replaces; the same member merges field by field.
  tc::IntFormat source;
  source.mutable_dictionary()->add_values(7);
  // The format holds a fixed int here, so the merge must drop it before building the dictionary,
  // which starts with one value. The second merge finds a dictionary already in place and appends,
  // giving two.
  format.MergeFrom(source);
  EXPECT_EQ(format.format_case(), tc::IntFormat::kDictionary);
  EXPECT_EQ(format.dictionary().values_size(), 1);
  format.MergeFrom(source);
  EXPECT_EQ(format.dictionary().values_size(), 2);

  tc::StringFormat_Message_Field field;
  // Field 1 lies outside the oneof and keeps its 3. Fields 2 and 4 arrive as empty submessages,
  // and an empty member still selects the case, so the later one counts.
  ASSERT_TRUE(field.ParseFromString(Bytes("\x08\x03", 2) + Nest(2, "") + Nest(4, "")));
  EXPECT_EQ(field.field_number(), 3);
  EXPECT_EQ(field.coding_case(), tc::StringFormat_Message_Field::kLengthDelimited);
  EXPECT_FALSE(field.has_varint());

  tc::StringFormat empty;
  EXPECT_EQ(empty.format_case(), tc::StringFormat::FORMAT_NOT_SET);
  EXPECT_EQ(&empty.prefix_length(), &tc::StringFormat_PrefixLength::default_instance());
  EXPECT_EQ(empty.prefix_length().length_format().format_case(), tc::IntFormat::FORMAT_NOT_SET);
}

TEST(SearchEncodingsTest, NonZeroDefaultsAndUndeclaredEnumValues) {
  namespace s = carmo_vzd_offline::search;
  s::HitRankEncodingProto_MinFixed min_fixed;
  // Exact comparison works because both sides are the same decimal constant rounded to float;
  // without the f suffix the right side would be a double and differ.
  EXPECT_EQ(min_fixed.min_rank(), 0.5104f);
  EXPECT_EQ(min_fixed.max_rank(), 0.91f);
  EXPECT_EQ(min_fixed.SerializeAsString(), "");
  min_fixed.set_num_bits(4);
  EXPECT_EQ(min_fixed.SerializeAsString(), Bytes("\x18\x04", 2));

  s::ViewportEncodingProto viewport;
  // The value 2 is not declared for this enum. The field reads as unset and returns its default,
  // yet the raw bytes are kept and written back, so a newer writer's data is not lost.
  ASSERT_TRUE(viewport.ParseFromString(Bytes("\x08\x02", 2)));
  EXPECT_EQ(viewport.encoding(), s::ViewportEncodingProto::DELTA_CENTER);
  EXPECT_FALSE(viewport.has_encoding());
  EXPECT_EQ(viewport.SerializeAsString(), Bytes("\x08\x02", 2));

  s::ConflatedAddressEncodingProto_AsPackedConflatedAddressProto packed;
  EXPECT_TRUE(packed.delta_center());
  // With a default of true, false is the value that must reach the wire; skipping it as a zero
  // would turn it back into true at the reader.
  packed.set_delta_center(false);
  EXPECT_EQ(packed.SerializeAsString(), Bytes("\x08\x00", 2));
  packed.Clear();
  EXPECT_TRUE(packed.delta_center());

  s::UngroupedStringSourceHeaderProto header;
  EXPECT_EQ(header.group_size(), 4096);
  header.set_group_size(4096);
  EXPECT_EQ(header.SerializeAsString(), Bytes("\x20\x80\x20", 3));

  // Not a oneof: both string sources are kept.
  s::StringSourceProto source;
  // Creating the ungrouped source without filling it is enough to write it, as the tag 1a with
  // length 0.
  source.mutable_ungrouped();
  source.mutable_grouped()->set_compression(s::StringSourceProto_Grouped::ZLIB_STREAMS);
  EXPECT_EQ(source.SerializeAsString(), Bytes("\x1a\x00\x22\x02\x20\x01", 6));
  source.clear_ungrouped();
  EXPECT_TRUE(source.has_grouped());
}

// Repeated scalars accept a mix of packed blocks and single values, keep
// input order and are written one value per tag.
TEST(RepeatedScalarTest, PackedAndUnpackedInputMix) {
  vzd::OfflineResourceProto resource;
  // Tag 32 is field 6 as a packed block holding 1 and 2; tag 30 is the same field as a single
  // value, 3. Both forms append to one list.
  ASSERT_TRUE(resource.ParseFromString(Bytes("\x32\x02\x01\x02\x30\x03", 6)));
  ASSERT_EQ(resource.values_6_size(), 3);
  EXPECT_EQ(resource.values_6(2), 3u);
  EXPECT_EQ(resource.SerializeAsString(), Bytes("\x30\x01\x30\x02\x30\x03", 6));

  vzd::SuggestSearchboxStatsProto stats;
  // Field 18 needs a two-byte tag: 18 << 3 = 144, encoded as 90 01, or 92 01 for the packed form.
  // The single 9 comes first here, so the order must be 9, 7, 8.
  ASSERT_TRUE(stats.ParseFromString(Bytes("\x90\x01\x09\x92\x01\x02\x07\x08", 8)));
  ASSERT_EQ(stats.values_18_size(), 3);
  EXPECT_EQ(stats.values_18(0), 9u);
  EXPECT_EQ(stats.values_18(2), 8u);
  EXPECT_EQ(stats.SerializeAsString(), Bytes("\x90\x01\x09\x90\x01\x07\x90\x01\x08", 9));

  carmo_paint::NativeClientProperties properties;
  // Field 3 is not known to this message; its bytes 18 01 are stored apart and written after the
  // known fields.
  ASSERT_TRUE(properties.ParseFromString(Bytes("\x50\x05\x52\x01\x06\x18\x01", 7)));
  ASSERT_EQ(properties.values_10_size(), 2);
  EXPECT_EQ(properties.values_10(1), 6);
  EXPECT_EQ(properties.unknown_fields(), Bytes("\x18\x01", 2));
  EXPECT_EQ(properties.SerializeAsString(), Bytes("\x50\x05\x50\x06\x18\x01", 6));
}

TEST(TimeScheduleTest, PassesAnyContentThrough) {
  // One field of each common kind: varint 150 in field 1, the string abc in field 2, four fixed
  // bytes in field 3, and field 500, whose tag 500 << 3 = 4000 is encoded as a0 1f.
  const std::string stored = Bytes("\x08\x96\x01\x12\x03\x61\x62\x63\x1d\x01\x02\x03\x04\xa0\x1f\x07", 16);
  terrast::TimeScheduleProto schedule;
  ASSERT_TRUE(schedule.ParseFromString(stored));
  EXPECT_EQ(schedule.ComputeByteSize(), stored.size());
  EXPECT_EQ(schedule.SerializeAsString(), stored);
  terrast::TimeScheduleProto merged;
  // With no declared fields to combine, merging appends the raw bytes, so two merges give the
  // content twice.
  merged.MergeFrom(schedule);
  merged.MergeFrom(schedule);
  EXPECT_EQ(merged.SerializeAsString(), stored + stored);
  merged.Clear();
  EXPECT_EQ(merged.ComputeByteSize(), 0u);
  // Passing content through still requires well-formed fields: 96 has its continuation bit set and
  // nothing follows it.
  EXPECT_FALSE(schedule.ParseFromString(Bytes("\x08\x96", 2)));

  Arena arena;
  terrast::TimeScheduleProto* on_arena = terrast::TimeScheduleProto::Create(&arena);
  EXPECT_EQ(on_arena->GetArena(), &arena);
  ASSERT_TRUE(on_arena->ParseFromString(stored));
  EXPECT_EQ(on_arena->SerializeAsString(), stored);
}

// Summary quotes contain themselves; each level takes one unit of the
// stream's recursion budget of 100.
TEST(SummaryQuoteTest, HundredNestedLevelsParseAndOneMoreFails) {
  auto nested = [](int levels) {
    // The innermost quote is text "x" in field 2, and every pass wraps it in one more field 4. One
    // level gives 22 03 12 01 78.
    std::string bytes = Bytes("\x12\x01x", 3);
    for (int i = 0; i < levels; ++i) bytes = Nest(4, bytes);
    return bytes;
  };
  carmo_tarvex::SummaryQuote quote;
  ASSERT_TRUE(quote.ParseFromString(nested(100)));
  const carmo_tarvex::SummaryQuote* level = &quote;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(level->summary_quotes_size(), 1);
    level = &level->summary_quotes(0);
  }
  EXPECT_EQ(level->text(), "x");
  EXPECT_EQ(quote.SerializeAsString(), nested(100));
  EXPECT_FALSE(quote.ParseFromString(nested(101)));
  // Running out of the recursion budget must not carry over: the same object parses a shallower
  // input afterwards, with nothing left from the failed one.
  ASSERT_TRUE(quote.ParseFromString(nested(10)));
  EXPECT_EQ(quote.SerializeAsString(), nested(10));
}

TEST(AliasTest, KindDefaultsToMinusOneAndKeepsUndeclaredValuesUnknown) {
  carmo_tarvex::AliasId id;
  EXPECT_EQ(id.kind(), carmo_tarvex::AliasId::KIND_UNSPECIFIED);
  EXPECT_EQ(static_cast<int>(id.kind()), -1);
  // Minus one is a declared value here, so when it arrives explicitly the field becomes present,
  // even though the getter returns the same number as before.
  ASSERT_TRUE(id.ParseFromString(Bytes("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11)));
  EXPECT_TRUE(id.has_kind());
  EXPECT_EQ(static_cast<int>(id.kind()), -1);
  // The kind was present from the previous parse; has_kind() being false afterwards shows that
  // parsing clears first and that the undeclared 4 goes to the unknown fields.
  ASSERT_TRUE(id.ParseFromString(Bytes("\x08\x04", 2)));
  EXPECT_FALSE(id.has_kind());
  EXPECT_EQ(id.unknown_fields(), Bytes("\x08\x04", 2));
  id.set_kind(carmo_tarvex::AliasId::KIND_3);
  id.Clear();
  EXPECT_EQ(static_cast<int>(id.kind()), -1);

  carmo_tarvex::Alias alias;
  // The largest 32-bit unsigned value needs five varint bytes, 7 × 4 + 4 bits, with no sign
  // extension to ten.
  alias.set_value_5(4294967295u);
  EXPECT_EQ(alias.SerializeAsString(), Bytes("\x28\xff\xff\xff\xff\x0f", 6));
}

TEST(GeometryTest, CameraWithOnlySizeAndFixedWidthFields) {
  carmo_shared::geom::Camera camera;
  camera.mutable_size()->set_width(3);
  EXPECT_EQ(camera.SerializeAsString(), Bytes("\x1a\x02\x08\x03", 4));
  EXPECT_EQ(&camera.location(), &carmo_shared::geom::Location::default_instance());
  EXPECT_EQ(camera.location().lat_degrees(), 0.0);
  EXPECT_EQ(camera.fov_degrees(), 0.0f);
  // The size was set first but is written third, because output follows field numbers. The pieces
  // are 11, 7, 4 and 5 bytes, 27 in total; 1.5 is 3ff8000000000000 as a double and 3fc00000 as a
  // float.
  camera.mutable_location()->set_lat_degrees(1.5);
  camera.mutable_rotation()->set_tilt_degrees(1.5f);
  camera.set_fov_degrees(1.5f);
  EXPECT_EQ(camera.SerializeAsString(),
            Bytes("\x0a\x09\x19\x00\x00\x00\x00\x00\x00\xf8\x3f"
                  "\x12\x05\x15\x00\x00\xc0\x3f"
                  "\x1a\x02\x08\x03"
                  "\x25\x00\x00\xc0\x3f",
                  27));
}

TEST(LatLngTest, FixedPointAndDegreesRoundTrip) {
  location::unified::LatLng point;
  // Degrees times ten million: -45 and 120. The negative value is e52d8b80 in two's complement,
  // stored low byte first.
  point.set_latitude_e7(-450000000);
  point.set_longitude_e7(1200000000);
  const std::string bytes = point.SerializeAsString();
  EXPECT_EQ(bytes, Bytes("\x0d\x80\x8b\x2d\xe5\x15\x00\x8c\x86\x47", 10));
  location::unified::LatLng parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_EQ(parsed.latitude_e7(), -450000000);
  EXPECT_EQ(parsed.longitude_e7(), 1200000000);

  carmo_tarvex::LatLng degrees;
  // Negative zero compares equal to zero, so a presence test by value would drop it. It must be
  // written as a tag plus eight bytes, and signbit is needed to see that the sign survived.
  degrees.set_lat_degrees(-0.0);
  carmo_tarvex::LatLng back;
  ASSERT_TRUE(back.ParseFromString(degrees.SerializeAsString()));
  EXPECT_TRUE(back.has_lat_degrees());
  EXPECT_TRUE(std::signbit(back.lat_degrees()));
  EXPECT_FALSE(back.has_lng_degrees());
  EXPECT_EQ(degrees.SerializeAsString().size(), 9u);

  location::unified::LocationDescriptor descriptor;
  EXPECT_EQ(descriptor.value_8(), 100);
  descriptor.set_value_8(1);
  descriptor.Clear();
  EXPECT_EQ(descriptor.value_8(), 100);
}

TEST(ArenaTest, ArenaMessagesKeepTheirPartsOnTheArenaAndWriteLikeHeapOnes) {
  Arena arena;
  // Messages created on the arena are held by raw pointers and not deleted here; they live as long
  // as the arena does.
  auto* response = carmo_paint::PaintParameterResponse::Create(&arena);
  EXPECT_EQ(response->GetArena(), &arena);
  auto* mapping = response->mutable_epoch_resources()->add_style_table_mappings();
  EXPECT_EQ(response->epoch_resources().GetArena(), &arena);
  EXPECT_EQ(mapping->GetArena(), &arena);
  mapping->set_style_table(carmo_paint::StyleTableMapping::STYLE_TABLE_19);
  mapping->set_text_2("t");
  // Created without an arena, the message is on the heap and its owner must delete it, hence the
  // unique_ptr.
  std::unique_ptr<carmo_paint::PaintParameterResponse> heap(
      carmo_paint::PaintParameterResponse::Create(nullptr));
  EXPECT_EQ(heap->GetArena(), nullptr);
  // The copy must be deep: its parts belong on the heap too, since sharing the arena's would leave
  // the copy pointing into memory it does not control.
  heap->CopyFrom(*response);
  EXPECT_EQ(heap->mutable_epoch_resources()->GetArena(), nullptr);
  EXPECT_EQ(heap->SerializeAsString(), response->SerializeAsString());

  // Merging creates the absent epoch resources and appends the mappings.
  carmo_paint::PaintParameterResponse target;
  target.MergeFrom(*response);
  target.MergeFrom(*response);
  EXPECT_EQ(target.epoch_resources().style_table_mappings_size(), 2);

  auto* descriptor = location::unified::LocationDescriptor::Create(&arena);
  descriptor->mutable_lat_lng()->set_latitude_e7(5);
  descriptor->mutable_location_attributes()->set_heading(90);
  EXPECT_EQ(descriptor->lat_lng().GetArena(), &arena);
  // Copy construction from an arena message gives an independent stack object with equal content.
  location::unified::LocationDescriptor on_heap(*descriptor);
  EXPECT_EQ(on_heap.SerializeAsString(), descriptor->SerializeAsString());
}

}  // namespace
