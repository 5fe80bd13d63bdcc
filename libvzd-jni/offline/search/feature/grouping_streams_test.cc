/*
 * Builds wire tiles in memory, runs them through the grouping and ungrouping streams and checks
 * the results byte for byte or by their footers. Word, ReadFooter and GroupContent take a stored
 * tile apart without the ungrouping streams, so the layout is tested apart from the round trip.
 * The first tests pin down the footer, the group targets and the partitions, the next one the
 * round trips in all string forms, and the last two the inputs that must be refused with code 2.
 */
#include "offline/search/feature/grouping_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offline/common/io/string_reader.h"
#include "offline/common/io/mem_blocks.h"
#include "offline/search/feature/group_content.h"
#include "offline/search/feature/grouped_string_source.h"
#include "offline/search/feature/testing/wire_tile_writer.h"
#include "offline/search/index/testing/wire_index_writer.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::HexBytes;
using orv_schema_testing::LittleEndian;
using orv_schema_testing::Varint;

uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Little-endian, taken from the highest byte down. The uint8_t cast keeps a char of 0x80 or more
  // from being sign-extended over the other bytes.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// The footer of a stored tile: cumulative counts and group offsets.
struct Footer {
  // Running totals, one per group: groups of 2, 2 and 1 strings give 2, 4, 5.
  std::vector<uint32_t> counts;
  // One more than there are groups; the last is the offset of the end marker.
  std::vector<uint32_t> offsets;
};

Footer ReadFooter(const std::string& stored, std::string* data) {
  FeatureSourceDescriptorProto descriptor;
  // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so compiles only
  // in functions returning void.
  EXPECT_TRUE(SplitStoredTile(stored, data, &descriptor).ok());
  // The group count is the last word of the footer, and the footer ends the data.
  const uint32_t n = Word(*data, data->size() - 4);
  // n counts, n + 1 offsets and the count word are 8 * (n + 1) bytes, so 3 groups start the footer
  // 32 bytes before the end.
  const size_t start = data->size() - (size_t{n} + 1) * 8;
  Footer footer;
  for (uint32_t g = 0; g < n; ++g) footer.counts.push_back(Word(*data, start + 4 * g));
  for (uint32_t g = 0; g <= n; ++g) footer.offsets.push_back(Word(*data, start + 4 * (n + g)));
  return footer;
}

// The decompressed content of group g.
std::string GroupContent(const std::string& data, const Footer& footer, size_t g, int32_t compression) {
  // Reaches to the next offset, which for the last group is that of the end marker. The piece
  // still starts with its length varint, which SplitStoredGroup takes off.
  const std::string group = data.substr(footer.offsets[g], footer.offsets[g + 1] - footer.offsets[g]);
  std::string_view compressed;
  EXPECT_TRUE(group_content::SplitStoredGroup(group, &compressed).ok());
  std::string content;
  EXPECT_TRUE(group_content::Decompress(compression, compressed, &content).ok());
  return content;
}

std::vector<std::string> Strings(size_t count, size_t length) {
  std::vector<std::string> out;
  // String i repeats one letter, and the letters start over after 26 strings.
  for (size_t i = 0; i < count; ++i) out.push_back(std::string(length, static_cast<char>('a' + i % 26)));
  return out;
}

// One-byte length prefixes; with skip headers when asked.
UngroupedStringSourceHeaderProto CodedWireHeader(int length_bytes, bool skip_headers) {
  // length_bytes is the width of the prefix written before each string. With a width of 1, a
  // string of 256 bytes can no longer be coded, which a refusal case below relies on.
  UngroupedStringSourceHeaderProto header;
  header.mutable_string_format()->mutable_prefix_length()->mutable_length_format()->mutable_fixed_int()
      ->set_num_bytes(length_bytes);
  header.set_skip_headers(skip_headers);
  return header;
}

void ExpectCode2(const common::StatusOr<std::string>& result) {
  // Leaves just this helper when the result is ok, as there is then no error to look at; the
  // calling test goes on.
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(2, result.status().code());
  EXPECT_EQ(0, result.status().logged_code());
}

TEST(FeatureSourceGroupingStreamTest, AnEmptyTileHasAnEightByteFooterAndComesBack) {
  WireTile tile;
  const std::string wire = WriteWireTile(tile);
  // Empty header, the end marker, zero padding to 8.
  EXPECT_EQ("00 FF FF FF FF 0F 00 00", HexBytes(wire.substr(0, 8)));
  for (int32_t compression : {0, 1}) {
    auto stored = GroupTile(compression, wire);
    ASSERT_TRUE(stored.ok());
    GroupedStringSourceHeaderProto header;
    header.set_ungrouped_header("");
    header.set_compression(static_cast<GroupedStringSourceHeaderProto_Compression>(compression));
    const std::string header_bytes = header.SerializeAsString();
    std::string expected = Varint(header_bytes.size()) + header_bytes + Varint(0xFFFFFFFF);
    while (expected.size() % 4 != 0) expected.push_back('\0');
    // Without groups the end marker comes straight after the header, so its offset is the size of
    // the header with its length.
    const uint32_t end_offset = static_cast<uint32_t>(Varint(header_bytes.size()).size() + header_bytes.size());
    // The whole footer of a tile without groups: one offset, then a count of 0, 8 bytes in all.
    expected += LittleEndian(end_offset, 4) + LittleEndian(0, 4);
    // Only the part before the descriptor is compared here.
    EXPECT_EQ(HexBytes(expected), HexBytes(stored.value().substr(0, expected.size())));
    std::string data;
    Footer footer = ReadFooter(stored.value(), &data);
    // Nothing lies between the footer and the descriptor.
    EXPECT_EQ(expected.size(), data.size());
    EXPECT_TRUE(footer.counts.empty());
    auto back = UngroupTile(stored.value());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(HexBytes(wire), HexBytes(back.value()));
  }
}

TEST(FeatureSourceGroupingStreamTest, GroupsCloseAtTheTarget) {
  struct TargetCase {
    const char* name;
    bool has_group_size;
    int32_t group_size;
    std::vector<std::string> strings;
    // The cumulative counts expected in the footer, so {2, 4, 5} means groups of 2, 2 and 1
    // strings.
    std::vector<uint32_t> counts;
  };
  // In the last case "abcdef" costs 7 with its length and closes its group at once; "g" and "h"
  // cost 2 each, reach 4 together and close the second; "i" is left over at the end marker.
  const std::vector<TargetCase> cases = {
      {"group size 0: one string each", true, 0, Strings(3, 4), {1, 2, 3}},
      {"target 10: 2 x (4 + 1) reaches it", true, 10, Strings(5, 4), {2, 4, 5}},
      {"target 11: a third string is needed", true, 11, Strings(5, 4), {3, 5}},
      {"absent: 4096 bytes, 41 x (99 + 1)", false, 0, Strings(100, 99), {41, 82, 100}},
      {"a string above the target alone", true, 3, {"abcdef", "g", "h", "i"}, {1, 3, 4}},
  };
  for (const TargetCase& c : cases) {
    WireTile tile;
    // Left unset, the header falls back to the schema default. Forty strings of 99 bytes cost
    // 4000, below 4096, and the forty-first brings 4100.
    if (c.has_group_size) tile.header.set_group_size(c.group_size);
    tile.strings = c.strings;
    auto stored = GroupTile(0, WriteWireTile(tile));
    ASSERT_TRUE(stored.ok()) << c.name;
    std::string data;
    EXPECT_EQ(c.counts, ReadFooter(stored.value(), &data).counts) << c.name;
  }
  // Coded groups close once their coded bytes reach the target: 3 bytes per
  // string, target 6.
  WireTile coded;
  coded.header = CodedWireHeader(1, false);
  coded.header.set_group_size(6);
  coded.strings = Strings(5, 2);
  auto stored = GroupTile(0, WriteWireTile(coded));
  ASSERT_TRUE(stored.ok());
  std::string data;
  EXPECT_EQ((std::vector<uint32_t>{2, 4, 5}), ReadFooter(stored.value(), &data).counts);
}

TEST(FeatureSourceGroupingStreamTest, PartitionsCloseOnlyAboveTheLimitAndTheLastIsUnrecorded) {
  // Strings coded in exactly 1024 bytes (2-byte prefix): two fill 2048,
  // which is not above the limit; the third's 3072 are, so a partition of 3
  // closes before the fourth string.
  WireTile tile;
  tile.header = CodedWireHeader(2, true);
  // Far above the 8192 coded bytes of all strings, so that they stay in one group and only the
  // partition limit matters.
  tile.header.set_group_size(100000);
  tile.strings = Strings(8, 1022);
  for (int32_t compression : {0, 1}) {
    auto stored = GroupTile(compression, WriteWireTile(tile));
    ASSERT_TRUE(stored.ok());
    std::string data;
    Footer footer = ReadFooter(stored.value(), &data);
    ASSERT_EQ((std::vector<uint32_t>{8}), footer.counts);
    std::string_view content;
    const std::string group = GroupContent(data, footer, 0, compression);
    // A view into group, which has to stay alive while it is used. ReadSkipHeader moves its start
    // past the skip header.
    content = group;
    SkipHeaderProto skip;
    ASSERT_TRUE(group_content::ReadSkipHeader(&content, &skip).ok());
    // The second partition closes before string 6 is coded. Strings 6 and 7 fill 2048 bytes, and
    // no further string comes to close a third.
    ASSERT_EQ(2, skip.partitions_size());  // strings 6 and 7 have no entry
    for (const SkipHeaderProto_Partition& p : skip.partitions()) {
      EXPECT_EQ(3, p.num_strings());
      EXPECT_EQ(3072, p.num_bytes());
    }
    // The coded strings are all there, those without a partition entry too.
    EXPECT_EQ(8u * 1024, content.size());
  }
}

// Strings of many lengths, the empty one among them, and one longer than a
// group target.
std::vector<std::string> MixedStrings() {
  std::vector<std::string> out;
  for (int i = 0; i < 60; ++i) {
    std::string s;
    // The lengths run 0, 37, 74, 111, 148, 35 and so on, no two alike, as 37 and 150 share no
    // factor. The bytes take values outside ASCII too.
    for (int j = 0; j < (i * 37) % 150; ++j) s.push_back(static_cast<char>((i * 7 + j * 13) & 0xff));
    out.push_back(s);
  }
  out.push_back(std::string(5000, 'q'));
  // Ends the tile with a string that is nothing but its length.
  out.push_back("");
  return out;
}

TEST(FeatureSourceGroupingStreamTest, RoundTripsAreByteIdentical) {
  struct FormCase {
    const char* name;
    UngroupedStringSourceHeaderProto header;
  };
  UngroupedStringSourceHeaderProto plain;
  plain.set_group_size(300);
  UngroupedStringSourceHeaderProto coded = CodedWireHeader(2, false);
  coded.set_group_size(300);
  UngroupedStringSourceHeaderProto skipping = CodedWireHeader(2, true);
  // Above the partition limit of 2048, so that a group can hold recorded partitions; at 300 a
  // group would close before the first.
  skipping.set_group_size(6000);
  const std::vector<FormCase> forms = {{"plain lists", plain}, {"coded", coded}, {"skip headers", skipping}};
  for (const FormCase& form : forms) {
    for (int32_t compression : {0, 1}) {
      for (int piece : {7, 1 << 16}) {
        SCOPED_TRACE(std::string(form.name) + " compression " + std::to_string(compression) + " piece " +
                     std::to_string(piece));
        WireTile tile;
        tile.header = form.header;
        tile.strings = MixedStrings();
        const std::string wire = WriteWireTile(tile);
        auto stored = GroupTile(compression, wire, piece);
        ASSERT_TRUE(stored.ok());
        auto back = UngroupTile(stored.value(), piece);
        ASSERT_TRUE(back.ok());
        // Compared as a bool, so a failure does not print two binary tiles.
        EXPECT_TRUE(wire == back.value());
        // The stored form's descriptor carries the wire descriptor verbatim.
        std::string data;
        FeatureSourceDescriptorProto descriptor;
        ASSERT_TRUE(SplitStoredTile(stored.value(), &data, &descriptor).ok());
        const StringSourceProto& source = descriptor.format().message_feature_source().string_source();
        // The string source is in one form at a time: grouping takes out the ungrouped one.
        EXPECT_FALSE(source.has_ungrouped());
        EXPECT_EQ(compression, source.grouped().compression());
        EXPECT_EQ(tile.descriptor.SerializeAsString(), source.grouped().descriptor_before_grouping());
        // Every string reads back through the grouped source.
        auto strings = MakeTileStringSource(source, nullptr,
                                            std::make_unique<common::StringReader>(
                                                std::make_unique<StringDataMemBlock>(data)),
                                            nullptr);
        ASSERT_TRUE(strings.ok());
        // Reads by index across all groups, which uses the footer counts and offsets that the
        // ungrouping stream does not need.
        for (uint32_t i = 0; i < tile.strings.size(); ++i) {
          auto got = strings.value()->GetString(i);
          ASSERT_TRUE(got.ok()) << i;
          EXPECT_TRUE(tile.strings[i] == got.value()) << i;
        }
        // The legacy stream reads each group as a plain list, so coded forms have no legacy tile
        // to test.
        if (form.header.has_string_format()) continue;
        auto legacy = MakeLegacyTile(stored.value(), LegacyTestKey());
        ASSERT_TRUE(legacy.ok());
        auto legacy_back = UngroupLegacyTile(legacy.value(), LegacyTestKey(), piece);
        ASSERT_TRUE(legacy_back.ok());
        EXPECT_TRUE(wire == legacy_back.value());
      }
    }
  }
}

TEST(FeatureSourceGroupingStreamTest, RefusesWhatItCannotStore) {
  WireTile good;
  good.strings = {"ab", "cd"};
  // The base tile has to pass, or the refusals below could come from something other than the one
  // change each case makes.
  ASSERT_TRUE(GroupTile(0, WriteWireTile(good)).ok());

  WireTile skip_without_format = good;
  skip_without_format.header.set_skip_headers(true);
  WireTile bad_format = good;
  // MakeStringEncoder refuses this width, so the stream fails at the header.
  bad_format.header = CodedWireHeader(9, false);
  // A dictionary of one string with a zero-width index codes it in no bytes.
  WireTile empty_coding = good;
  auto* dictionary = empty_coding.header.mutable_string_format()->mutable_dictionary();
  dictionary->mutable_index_format()->mutable_fixed_int()->set_num_bytes(0);
  dictionary->add_values("ab");
  empty_coding.strings = {"ab"};
  WireTile unencodable = good;
  unencodable.header = CodedWireHeader(1, false);
  // One byte more than a one-byte length prefix can state. The header is fine, so the failure
  // comes only when the string is coded.
  unencodable.strings = {std::string(256, 'x')};
  WireTile ungrouped_missing = good;
  ungrouped_missing.descriptor.mutable_format()->mutable_message_feature_source()->mutable_string_source()
      ->clear_ungrouped();
  WireTile no_string_source = good;
  no_string_source.descriptor.mutable_format()->mutable_message_feature_source()->clear_string_source();
  const std::string wire = WriteWireTile(good);
  std::string long_descriptor = wire;
  // The length at the end still states the old size, so counting back from it covers the new byte
  // and leaves the first byte of the descriptor over.
  long_descriptor.insert(long_descriptor.size() - 4, std::string(1, '\x08'));  // a byte the length leaves out
  // Ends after the "c" of "cd": the empty header takes 1 byte, "ab" with its length 3, and the
  // next length announces 2 bytes where one is left.
  std::string cut = wire.substr(0, 6);

  struct RefusalCase {
    const char* name;
    int32_t compression;
    std::string wire;
    bool nothing_out;  // refused at the first fill
  };
  // The two huge lengths fail in different places. 0xFFFFFFFE is one below the end marker and
  // above kMaxLength, so the range check refuses it; 0x7FFFFFFF equals kMaxLength, passes that
  // check and fails in ReadString for lack of input.
  const std::vector<RefusalCase> cases = {
      {"compression 2", 2, wire, true},
      {"skip headers without string format", 0, WriteWireTile(skip_without_format), true},
      {"string format the encoder refuses", 0, WriteWireTile(bad_format), true},
      {"header length past the input", 0, Varint(50) + "\x10", true},
      {"header unparsable", 0, Varint(2) + "\x0A\x05", true},
      {"string coded in no bytes", 0, WriteWireTile(empty_coding), false},
      {"string the format cannot code", 0, WriteWireTile(unencodable), false},
      {"cut inside the strings", 0, cut, false},
      {"descriptor without ungrouped form", 1, WriteWireTile(ungrouped_missing), false},
      {"descriptor without string source", 1, WriteWireTile(no_string_source), false},
      {"a byte before the descriptor", 0, long_descriptor, false},
      {"no descriptor", 0, wire.substr(0, 16), false},
      // Lengths that no input could fill are refused before anything is sized by them.
      {"string of 4 GiB - 2 bytes", 0, Varint(0) + Varint(0xFFFFFFFE) + "abc", false},
      {"string of 2 GiB - 1 bytes", 0, Varint(0) + Varint(0x7FFFFFFF) + "abc", false},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    zentrik::serix::io::ArrayInputStream input(c.wire.data(), static_cast<int>(c.wire.size()));
    FeatureSourceGroupingStream stream(c.compression, &input);
    const void* data;
    int size;
    bool any = false;
    while (stream.Next(&data, &size)) any = true;
    // Next returns false at the end and on failure alike; failed() tells them apart.
    ASSERT_TRUE(stream.failed());
    EXPECT_EQ(2, stream.fill_status().code());
    EXPECT_EQ(0, stream.fill_status().logged_code());
    // The other cases fail after the header stage, which may have handed out its chunk by then.
    if (c.nothing_out) {
      EXPECT_FALSE(any);
    }
  }

  // Offsets are 32-bit words: an offset (here the end marker's, the last)
  // reaching the limit is refused.
  WireTile many;
  // Each string gets its own group, so the footer holds 5 offsets for 4 groups.
  many.header.set_group_size(0);
  many.strings = Strings(4, 10);
  const std::string many_wire = WriteWireTile(many);
  auto stored = GroupTile(0, many_wire);
  ASSERT_TRUE(stored.ok());
  std::string data;
  const uint32_t last_offset = ReadFooter(stored.value(), &data).offsets.back();
  // A limit equal to the last offset refuses the end marker, as positions have to stay below the
  // limit; one more lets the same tile pass.
  for (uint64_t limit : {uint64_t{last_offset}, uint64_t{last_offset} + 1}) {
    zentrik::serix::io::ArrayInputStream input(many_wire.data(), static_cast<int>(many_wire.size()));
    FeatureSourceGroupingStream stream(0, &input, limit);
    bool failed = false;
    DrainStream(&stream, &failed);
    EXPECT_EQ(limit == last_offset, failed) << limit;
  }
}

TEST(FeatureSourceUngroupingStreamTest, RefusesDamagedStoredTiles) {
  WireTile tile;
  // One group per string, so that offsets[0] to offsets[2] mark the groups and offsets[3] the end
  // marker.
  tile.header.set_group_size(0);
  tile.strings = {"abc", "de", "f"};
  auto stored_or = GroupTile(0, WriteWireTile(tile));
  ASSERT_TRUE(stored_or.ok());
  const std::string stored = stored_or.value();
  std::string data;
  const Footer footer = ReadFooter(stored, &data);
  ASSERT_EQ(3u, footer.counts.size());

  std::string wrong_count = stored;
  const size_t count_at = data.size() - 4;
  // The stream skips the footer by the 3 groups it read, so it finds the right word and sees a 2
  // there.
  wrong_count.replace(count_at, 4, LittleEndian(2, 4));
  // A coded header with a zero-width dictionary index over a group of one
  // byte: decoding would never get through the content.
  UngroupedStringSourceHeaderProto stuck_format;
  auto* dictionary = stuck_format.mutable_string_format()->mutable_dictionary();
  dictionary->mutable_index_format()->mutable_fixed_int()->set_num_bytes(0);
  dictionary->add_values("z");
  GroupedStringSourceHeaderProto stuck;
  stuck.set_ungrouped_header(stuck_format.SerializeAsString());
  // Marks the groups as coded, so that a decoder is made and the byte "x" goes through it.
  stuck.set_transcoded(true);
  std::string stuck_group;
  ASSERT_TRUE(group_content::Compress(0, "x", &stuck_group).ok());
  const std::string stuck_header = stuck.SerializeAsString();
  const std::string stuck_tile = Varint(stuck_header.size()) + stuck_header + Varint(stuck_group.size()) + stuck_group;
  GroupedStringSourceHeaderProto skip_only;
  skip_only.set_ungrouped_header("");
  // Skip headers belong to coded groups, and transcoded is not set here.
  skip_only.set_skip_headers(true);
  const std::string skip_only_header = skip_only.SerializeAsString();
  GroupedStringSourceHeaderProto coded_without_format;
  // Says the groups are coded, yet the kept wire header names no string format to decode them
  // with.
  coded_without_format.set_transcoded(true);
  const std::string coded_header = coded_without_format.SerializeAsString();
  std::string damaged_group = stored;
  // One past the offset skips the length varint, a single byte for a group under 128 bytes, and so
  // damages the compressed bytes themselves.
  damaged_group[footer.offsets[0] + 1] ^= 0x55;

  struct RefusalCase {
    const char* name;
    std::string stored;
  };
  // The cuts go by footer offsets: data.size() - 2 leaves half of the count word, and offsets[1] -
  // 1 takes the last byte off the first group. The two huge groups follow directly after an intact
  // header.
  const std::vector<RefusalCase> cases = {
      {"footer count 2 for 3 groups", wrong_count},
      {"cut in the footer", stored.substr(0, data.size() - 2)},
      {"group never ending", stuck_tile},
      {"skip headers without coding", Varint(skip_only_header.size()) + skip_only_header},
      {"coded without string format", Varint(coded_header.size()) + coded_header},
      {"damaged group", damaged_group},
      {"cut group", stored.substr(0, footer.offsets[1] - 1)},
      {"descriptor followed by a byte", stored + "x"},
      {"group of 2 GiB - 1 bytes", stored.substr(0, footer.offsets[0]) + Varint(0x7FFFFFFF) + "abc"},
      {"group of 4 GiB - 2 bytes", stored.substr(0, footer.offsets[0]) + Varint(0xFFFFFFFE) + "abc"},
  };
  for (const RefusalCase& c : cases) {
    ExpectCode2(UngroupTile(c.stored));
  }
  // The legacy stream refuses the same footer, and a chunked key.
  auto legacy = MakeLegacyTile(wrong_count, LegacyTestKey());
  ASSERT_TRUE(legacy.ok());
  ExpectCode2(UngroupLegacyTile(legacy.value(), LegacyTestKey()));
  common::KeyRecord chunked = LegacyTestKey();
  // The factory can make a decryptor for this key, but it is a chunked one and is refused before
  // the tile is read.
  chunked.type = common::kKeyRecordAesGcmChunked;
  chunked.nonce = std::string(8, '\x01');
  chunked.chunk_size = 4096;
  ExpectCode2(UngroupLegacyTile(legacy.value(), chunked));
  common::KeyRecord none = LegacyTestKey();
  none.type = common::kKeyRecordNone;
  auto refused = UngroupLegacyTile(legacy.value(), none);
  // This error comes from the decryptor factory and is passed on unchanged, so it carries a logged
  // code where the refusals above have 0.
  EXPECT_EQ(322, refused.status().logged_code());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
