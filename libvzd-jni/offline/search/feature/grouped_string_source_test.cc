/*
 * Builds stored data piece by piece and checks which strings the sources find in it and how they
 * answer damage. The helpers stack up: strings become a group's content, content becomes a stored
 * group, and groups with a header and counts become the whole data, which a source reads through
 * an in-memory reader. Status codes tell causes apart: code 2 with logged code 0 is damaged data,
 * while logged codes such as 77 come from a lower layer and must arrive unchanged. The legacy and
 * tile tests take their data from the tile writer instead.
 */
#include "offline/search/feature/grouped_string_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offline/common/io/mem_blocks.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/feature/group_content.h"
#include "offline/search/feature/testing/wire_tile_writer.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::LittleEndian;
using orv_schema_testing::Varint;

// Over a string; reads at offset fail_at fail with logged code 77, and
// without blocks no block is handed out.
class TestReader : public common::Reader {
 public:
  // The default -1 is no valid offset, so nothing fails unless a test asks for it.
  explicit TestReader(std::string data, int64_t fail_at = -1) : data_(std::move(data)), fail_at_(fail_at) {}
  bool blocks = true;
  common::Status Read(int64_t offset, int64_t length, void* buffer) override {
    // Counts calls of Read() alone, failed ones included; handing out a block leaves it as it is.
    ++reads;
    // Only a read that starts exactly at fail_at_ fails, which lets a test pick a single step,
    // such as the read of N or of one group.
    if (offset == fail_at_) return common::Status(common::kUnknown, 77);
    if (!common::IsValidReadRange(offset, length, Size())) return common::Status(common::kUnknown, 42);
    data_.copy(static_cast<char*>(buffer), static_cast<size_t>(length), static_cast<size_t>(offset));
    return common::Status();
  }
  std::unique_ptr<MemBlock> ReadBlock(int64_t offset, int64_t length) override {
    if (!blocks || !common::IsValidReadRange(offset, length, Size())) return nullptr;
    // Points into data_ without a copy, so the block is good only while this reader lives.
    return common::MakeNoCleanupMemBlock(data_.data() + offset, static_cast<size_t>(length));
  }
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  int reads = 0;

 private:
  std::string data_;
  int64_t fail_at_;
};

// The count, then all lengths, then all bytes: "ab" and "c" give 2, 2, 1 and "abc".
std::string PlainContent(const std::vector<std::string>& strings) {
  std::string out = Varint(strings.size());
  for (const std::string& s : strings) out += Varint(s.size());
  for (const std::string& s : strings) out += s;
  return out;
}

// The length in front is that of the compressed bytes, not of content.
std::string StoredGroup(int32_t compression, const std::string& content) {
  std::string compressed;
  EXPECT_TRUE(group_content::Compress(compression, content, &compressed).ok());
  return Varint(compressed.size()) + compressed;
}

// A varint length and then the message, as ReadGroupedHeader() takes it apart.
std::string HeaderBytes(const GroupedStringSourceHeaderProto& header) {
  const std::string bytes = header.SerializeAsString();
  return Varint(bytes.size()) + bytes;
}

// The header, the groups, the end marker, padding and the footer.
std::string StoredData(const std::string& header, const std::vector<std::string>& groups,
                       const std::vector<uint32_t>& counts) {
  // counts are running totals and need one entry per group: N is written from counts.size() while
  // the offsets come from groups, so a mismatch would shift the footer's words.
  std::string data = header;
  std::vector<uint32_t> offsets;
  for (const std::string& g : groups) {
    // Offsets count from the start of the data, so the first one equals the size of the header.
    offsets.push_back(static_cast<uint32_t>(data.size()));
    data += g;
  }
  // The extra offset is the end of the last group. The marker and the padding behind it belong to
  // no group, which is why the source accepts a gap before the footer.
  offsets.push_back(static_cast<uint32_t>(data.size()));
  data += Varint(0xFFFFFFFF);
  while (data.size() % 4 != 0) data.push_back('\0');
  // For two groups the footer is 2 counts, 3 offsets and the number 2: six words, 24 bytes.
  for (uint32_t c : counts) data += LittleEndian(c, 4);
  for (uint32_t o : offsets) data += LittleEndian(o, 4);
  return data + LittleEndian(counts.size(), 4);
}

// transcoded stays unset, so no decoder is made and the groups are read as plain lists.
GroupedStringSourceHeaderProto PlainHeader() {
  GroupedStringSourceHeaderProto header;
  header.set_ungrouped_header(UngroupedStringSourceHeaderProto().SerializeAsString());
  return header;
}

// Strings coded with a one-byte length prefix.
GroupedStringSourceHeaderProto CodedHeader(bool skip_headers) {
  // In this format "a" is stored as the bytes 01 61. Below 128 a varint is the same single byte,
  // so the tests can build coded strings with Varint().
  UngroupedStringSourceHeaderProto ungrouped;
  ungrouped.mutable_string_format()->mutable_prefix_length()->mutable_length_format()->mutable_fixed_int()
      ->set_num_bytes(1);
  GroupedStringSourceHeaderProto header;
  header.set_ungrouped_header(ungrouped.SerializeAsString());
  header.set_transcoded(true);
  header.set_skip_headers(skip_headers);
  return header;
}

// The compression is the one field that the sources take from this message.
StringSourceProto_Grouped Grouped(int32_t compression) {
  StringSourceProto_Grouped grouped;
  grouped.set_compression(static_cast<StringSourceProto_Grouped_Compression>(compression));
  return grouped;
}

// A function that returns a value cannot use ASSERT, so a failure is recorded and null returned;
// callers check for null before they go on.
std::unique_ptr<StringSource> MakeSource(const std::string& data, int32_t compression = 0) {
  auto made = MakeGroupedStringSource(Grouped(compression), std::make_unique<TestReader>(data));
  EXPECT_TRUE(made.ok()) << made.status().code();
  return made.ok() ? std::move(made).value() : nullptr;
}

// Reads the strings in index order, then one index past the end. An ASSERT here leaves only this
// helper, not the test that called it.
void ExpectStrings(StringSource* source, const std::vector<std::string>& expected) {
  for (uint32_t i = 0; i < expected.size(); ++i) {
    auto got = source->GetString(i);
    ASSERT_TRUE(got.ok()) << "string " << i;
    EXPECT_EQ(expected[i], got.value()) << "string " << i;
  }
  // With an empty list this is index 0 and the whole check. Logged code 0 shows that the source
  // itself refused the index and no read failed.
  auto past = source->GetString(static_cast<uint32_t>(expected.size()));
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(2, past.status().code());
  EXPECT_EQ(0, past.status().logged_code());
}

TEST(GroupedStringSourceTest, PlainListsFindEveryStringInItsGroupAndSkipEmptyGroups) {
  // Content and expected strings are the same for both compression values, so only the
  // Decompress() step differs between the rounds.
  for (int32_t compression : {0, 1}) {
    SCOPED_TRACE(compression);
    // Group 1 holds no strings: its count equals group 0's.
    const std::string data = StoredData(
        HeaderBytes(PlainHeader()),
        {StoredGroup(compression, PlainContent({"ab", "c"})), StoredGroup(compression, PlainContent({})),
         StoredGroup(compression, PlainContent({"", "def"}))},
        {2, 2, 4});
    auto source = MakeSource(data, compression);
    ASSERT_NE(nullptr, source);
    // 1 is the last of group 0, 2 the first of group 2.
    ExpectStrings(source.get(), {"ab", "c", "", "def"});
  }
}

// With N = 0 the footer is one offset and N. The source can still be made, and the refusal comes
// from Locate() at each lookup.
TEST(GroupedStringSourceTest, AnEmptyFooterAnswersEveryIndexWithCode2) {
  auto source = MakeSource(StoredData(HeaderBytes(PlainHeader()), {}, {}));
  ASSERT_NE(nullptr, source);
  ExpectStrings(source.get(), {});
}

TEST(GroupedStringSourceTest, SkipHeadersEnterAtTheRunOfTheString) {
  // Six strings "0" .. "5" of two bytes each, coded; partitions of 2 and 1
  // strings cover fewer strings than the later positions, which are then
  // skipped one by one.
  std::string coded;
  std::vector<std::string> strings;
  for (int i = 0; i < 6; ++i) {
    strings.push_back(std::string(1, static_cast<char>('0' + i)));
    // Two bytes per string, so string i starts at byte 2 * i of the coded part.
    coded += Varint(1) + strings.back();
  }
  SkipHeaderProto skip;
  auto* p0 = skip.add_partitions();
  // True to the data: 2 strings in 4 bytes here and 1 string in 2 bytes below. Index 3 is then
  // reached by jumps alone (3 - 2 - 1 = 0), index 1 by one skip inside the first partition, and
  // index 5 by both jumps and two skips.
  p0->set_num_strings(2);
  p0->set_num_bytes(4);
  auto* p1 = skip.add_partitions();
  p1->set_num_strings(1);
  p1->set_num_bytes(2);
  const std::string skip_bytes = skip.SerializeAsString();
  // The skip header sits inside the group's content, in front of the coded strings, with its own
  // length prefix.
  const std::string content = Varint(skip_bytes.size()) + skip_bytes + coded;
  auto source = MakeSource(StoredData(HeaderBytes(CodedHeader(true)), {StoredGroup(0, content)}, {6}));
  ASSERT_NE(nullptr, source);
  ExpectStrings(source.get(), strings);

  // The same strings without skip headers.
  auto plain = MakeSource(StoredData(HeaderBytes(CodedHeader(false)), {StoredGroup(0, coded)}, {6}));
  ASSERT_NE(nullptr, plain);
  ExpectStrings(plain.get(), strings);

  // Partitions that lie about their bytes land elsewhere: the skip header is
  // what is followed.
  p0->set_num_bytes(2);
  const std::string lying = skip.SerializeAsString();
  auto misled = MakeSource(StoredData(HeaderBytes(CodedHeader(true)),
                                      {StoredGroup(0, Varint(lying.size()) + lying + coded)}, {6}));
  ASSERT_NE(nullptr, misled);
  // Index 2 uses up the first partition's 2 strings and leaves p = 0, but the view moves on 2
  // bytes instead of 4 and so stands at string 1.
  auto landed = misled->GetString(2);
  ASSERT_TRUE(landed.ok());
  EXPECT_EQ("1", landed.value());
}

// Guards the early end of the skip loop: for index 2^32 - 2 it would otherwise run more than four
// billion times without moving.
TEST(GroupedStringSourceTest, StringsCodedInNoBytesAreFoundAtAnyPosition) {
  // A dictionary of one string with a zero-width index: the footer's 2^32 - 1
  // strings all lie at the start of an empty group content.
  UngroupedStringSourceHeaderProto ungrouped;
  auto* dictionary = ungrouped.mutable_string_format()->mutable_dictionary();
  dictionary->mutable_index_format()->mutable_fixed_int()->set_num_bytes(0);
  dictionary->add_values("same");
  GroupedStringSourceHeaderProto header;
  header.set_ungrouped_header(ungrouped.SerializeAsString());
  header.set_transcoded(true);
  // The content is empty, yet the stored group still has its length prefix, so it does not count
  // as a group of zero bytes.
  auto source = MakeSource(StoredData(HeaderBytes(header), {StoredGroup(0, "")}, {0xFFFFFFFF}));
  ASSERT_NE(nullptr, source);
  for (uint32_t i : {0u, 1u, 0xFFFFFFFEu}) {
    auto got = source->GetString(i);
    ASSERT_TRUE(got.ok()) << i;
    EXPECT_EQ("same", got.value());
  }
}

// Guards the byte-wise loading of the footer's words, which must not depend on where the block
// lies in memory.
TEST(GroupedStringSourceTest, AFooterAtAnOddAddressIsRead) {
  const std::string data =
      StoredData(HeaderBytes(PlainHeader()), {StoredGroup(0, PlainContent({"x", "yz"}))}, {2});
  // The byte in front shifts the data by one. The block made from it does not own the memory, so
  // buffer has to outlive the source.
  std::string buffer = "." + data;
  auto reader = std::make_unique<common::StringReader>(common::MakeNoCleanupMemBlock(buffer.data() + 1, data.size()));
  const char* footer = buffer.data() + 1 + data.size() - 24;
  // The data's size and the distance back from its end are both multiples of four, so this address
  // has the same remainder as every footer word. The check makes sure the shift really left them
  // unaligned.
  ASSERT_NE(0u, reinterpret_cast<uintptr_t>(footer) % 4);
  auto source = MakeGroupedStringSource(Grouped(0), std::move(reader));
  ASSERT_TRUE(source.ok());
  ExpectStrings(source.value().get(), {"x", "yz"});
}

struct MakeCase {
  const char* name;
  std::string data;
};

// Each case breaks one rule that is checked while the source is made, so no lookup is needed to
// see the refusal.
TEST(GroupedStringSourceTest, RefusesDamagedFootersAndHeaders) {
  const std::string header = HeaderBytes(PlainHeader());
  const std::string group = StoredGroup(0, PlainContent({"a"}));
  GroupedStringSourceHeaderProto skip_without_format = PlainHeader();
  skip_without_format.set_skip_headers(true);
  GroupedStringSourceHeaderProto coded_without_format = PlainHeader();
  coded_without_format.set_transcoded(true);
  GroupedStringSourceHeaderProto bad_format = CodedHeader(false);
  UngroupedStringSourceHeaderProto wide;
  wide.mutable_string_format()->mutable_prefix_length()->mutable_length_format()->mutable_fixed_int()
      ->set_num_bytes(9);
  bad_format.set_ungrouped_header(wide.SerializeAsString());
  GroupedStringSourceHeaderProto bad_ungrouped;
  // The two bytes announce a field of five bytes with nothing behind them, so the inner message
  // cannot be parsed although the outer header can.
  bad_ungrouped.set_ungrouped_header("\x0A\x05");
  std::string good = StoredData(header, {group, group}, {1, 2});
  // Replaces one footer word of good, counted from the end: 1 is N, 2 the end offset, 3 and 4 the
  // starts of groups 1 and 0, 5 and 6 the counts of groups 1 and 0.
  auto with_word = [&](size_t word_from_end, uint32_t value) {
    std::string d = good;
    d.replace(d.size() - 4 * word_from_end, 4, LittleEndian(value, 4));
    return d;
  };
  // The second case is 8 bytes long but states N = 1, which needs a footer of 16. In the case of
  // the long header the data is 16 bytes, far less than the 100 it announces.
  const std::vector<MakeCase> cases = {
      {"seven bytes", std::string(7, '\0')},
      {"footer larger than the data", std::string(4, '\0') + LittleEndian(1, 4)},
      {"decreasing counts", with_word(6, 3)},          // counts 3, 2
      {"decreasing offsets", with_word(3, 2)},         // offsets ..., 2, then less
      {"groups reaching into the footer", with_word(2, static_cast<uint32_t>(good.size()))},
      {"header varint malformed", StoredData(std::string(5, '\xFF'), {}, {})},
      {"header longer than the data", StoredData(Varint(100), {}, {})},
      {"header message unparsable", StoredData(Varint(2) + "\x0A\x05", {}, {})},
      {"wire header unparsable", StoredData(HeaderBytes(bad_ungrouped), {}, {})},
      {"skip headers without format", StoredData(HeaderBytes(skip_without_format), {}, {})},
      {"coded without format", StoredData(HeaderBytes(coded_without_format), {}, {})},
      {"format the decoder refuses", StoredData(HeaderBytes(bad_format), {}, {})},
  };
  // The unchanged data is accepted, so the footer cases made from it fail because of the replaced
  // word and nothing else.
  ASSERT_TRUE(MakeGroupedStringSource(Grouped(0), std::make_unique<TestReader>(good)).ok());
  for (const MakeCase& c : cases) {
    auto made = MakeGroupedStringSource(Grouped(0), std::make_unique<TestReader>(c.data));
    ASSERT_FALSE(made.ok()) << c.name;
    EXPECT_EQ(2, made.status().code()) << c.name;
    EXPECT_EQ(0, made.status().logged_code()) << c.name;
  }
  // Read() still works here, so N is known and only the fetch of the whole footer comes back null.
  auto no_blocks = std::make_unique<TestReader>(good);
  no_blocks->blocks = false;
  auto without_footer = MakeGroupedStringSource(Grouped(0), std::move(no_blocks));
  ASSERT_FALSE(without_footer.ok());
  EXPECT_EQ(2, without_footer.status().code());
  // Errors of the reader are passed on.
  auto failing = MakeGroupedStringSource(Grouped(0), std::make_unique<TestReader>(good, static_cast<int64_t>(good.size()) - 4));
  // The reader fails at the last four bytes, where N is read first of all. Its own code must come
  // through and not be turned into code 2.
  ASSERT_FALSE(failing.ok());
  EXPECT_EQ(77, failing.status().logged_code());
}

// Damage inside a group does not show when the source is made, only when a string of that group is
// asked for; strings in other groups are not affected.
TEST(GroupedStringSourceTest, RefusesDamagedGroupsAndStaysUsable) {
  const std::string plain = HeaderBytes(PlainHeader());
  const std::string coded = HeaderBytes(CodedHeader(false));
  const std::string skipping = HeaderBytes(CodedHeader(true));
  const std::string good = StoredGroup(0, PlainContent({"ok"}));
  SkipHeaderProto far;
  // One string in 50 bytes, while just 4 bytes of coded strings follow the skip header.
  far.add_partitions()->set_num_strings(1);
  far.mutable_partitions(0)->set_num_bytes(50);
  SkipHeaderProto backwards;
  // A negative byte count would become a huge unsigned one, so it has to be refused before the
  // view is moved.
  backwards.add_partitions()->set_num_strings(1);
  backwards.mutable_partitions(0)->set_num_bytes(-1);
  struct GroupCase {
    const char* name;
    std::string header;
    std::string group;
  };
  // Literals such as "\x01" "a" are split on purpose: 'a' is a hex digit, and joined they would be
  // one escape for a single byte.
  const std::vector<GroupCase> cases = {
      {"length prefix short of the group", plain, good + "x"},
      {"length prefix beyond the group", plain, good.substr(0, good.size() - 1)},
      {"no length prefix", plain, std::string(1, '\x80')},
      {"not a zipko block", plain, Varint(3) + "\xFF\xFF\xFF"},
      {"fewer strings than the footer counts", plain, StoredGroup(0, PlainContent({}))},
      {"lengths past the content", plain, StoredGroup(0, Varint(2) + Varint(1) + Varint(9) + "ab")},
      {"cut list of lengths", plain, StoredGroup(0, Varint(2) + Varint(1))},
      {"cut coded string", coded, StoredGroup(0, Varint(5) + "ab")},
      {"skip header longer than the group", skipping, StoredGroup(0, Varint(40) + "\x01" "a")},
      {"skip header unparsable", skipping, StoredGroup(0, Varint(2) + "\x0A\x05" "\x01" "a")},
      {"partition past the group", skipping,
       StoredGroup(0, Varint(far.ComputeByteSize()) + far.SerializeAsString() + "\x01" "a" "\x01" "b")},
      {"partition of negative bytes", skipping,
       StoredGroup(0, Varint(backwards.ComputeByteSize()) + backwards.SerializeAsString() + "\x01" "a" "\x01" "b")},
  };
  for (const GroupCase& c : cases) {
    // String 1 sits in the damaged group; string 0 reads on.
    const std::string first_group = c.header == plain      ? PlainContent({"ok"})
                                    : c.header == coded    ? std::string("\x02ok", 3)
                                                           : std::string("\x00\x02ok", 4);
    // Counts 1 and 3 put string 0 in the intact group and strings 1 and 2 in the damaged one.
    const std::string data = StoredData(c.header, {StoredGroup(0, first_group), c.group}, {1, 3});
    auto source = MakeSource(data);
    ASSERT_NE(nullptr, source) << c.name;
    // Plain lists are asked for position 0 and coded groups for position 1. At position 0 the
    // partition cases would stop before the byte count is looked at, and so would miss the damage.
    auto got = source->GetString(c.header == plain ? 1 : 2);
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(2, got.status().code()) << c.name;
    EXPECT_EQ(0, got.status().logged_code()) << c.name;
    // Read after the failure, to show that a failed lookup leaves nothing behind in the source.
    auto first = source->GetString(0);
    ASSERT_TRUE(first.ok()) << c.name;
    EXPECT_EQ("ok", first.value()) << c.name;
  }
  // A failed group read is passed on.
  const std::string data = StoredData(plain, {good}, {1});
  auto source = MakeGroupedStringSource(
      Grouped(0), std::make_unique<TestReader>(data, static_cast<int64_t>(plain.size())));
  // The failing offset is where the first group starts. The footer and header reads start
  // elsewhere, so the source is made and the error comes from GetString().
  ASSERT_TRUE(source.ok());
  EXPECT_EQ(77, source.value()->GetString(0).status().logged_code());
}

// A tile of plain lists from the grouping stream (groups of 8 bytes), its
// data in the stored and the legacy form, and its descriptor.
struct Tiles {
  std::string data;
  std::string legacy_data;
  FeatureSourceDescriptorProto descriptor;
};

// Returns void and fills an out-parameter because ASSERT can only be used in functions without a
// return value.
void MakeTiles(const std::vector<std::string>& strings, int32_t compression, Tiles* tiles) {
  WireTile tile;
  tile.header.set_group_size(8);
  tile.strings = strings;
  auto stored = GroupTile(compression, WriteWireTile(tile));
  ASSERT_TRUE(stored.ok());
  auto legacy = MakeLegacyTile(stored.value(), LegacyTestKey());
  ASSERT_TRUE(legacy.ok());
  ASSERT_TRUE(SplitStoredTile(stored.value(), &tiles->data, &tiles->descriptor).ok());
  // Both splits write to the same descriptor, so the one from the legacy tile is what remains and
  // is used with either form of the data.
  ASSERT_TRUE(SplitStoredTile(legacy.value(), &tiles->legacy_data, &tiles->descriptor).ok());
}

TEST(LegacyGroupedStringSourceTest, ReadsTheFooterInTheClearAndDecryptsEachGroup) {
  const std::vector<std::string> strings = {"alpha", "", "beta", "gamma delta", "e"};
  for (int32_t compression : {0, 1}) {
    SCOPED_TRACE(compression);
    Tiles tiles;
    MakeTiles(strings, compression, &tiles);
    const std::string& plain_data = tiles.data;
    const std::string& legacy_data = tiles.legacy_data;
    const FeatureSourceDescriptorProto& descriptor = tiles.descriptor;
    const size_t footer = (3 + 1) * 8;  // three groups: "alpha", "", "beta"; "gamma delta"; "e"
    // The length is given because the bytes hold zeros, at the first of which a plain literal
    // would end.
    ASSERT_EQ(std::string("\x03\0\0\0", 4), plain_data.substr(plain_data.size() - 4));
    // Equal footers but different first bytes show that the legacy data is encrypted in front and
    // clear at the end.
    EXPECT_EQ(plain_data.substr(plain_data.size() - footer), legacy_data.substr(legacy_data.size() - footer));
    EXPECT_NE(plain_data.substr(0, 10), legacy_data.substr(0, 10));
    auto source = MakeLegacyGroupedStringSource(descriptor.format().message_feature_source().string_source().grouped(),
                                                LegacyTestKey(), std::make_unique<TestReader>(legacy_data));
    ASSERT_TRUE(source.ok());
    ExpectStrings(source.value().get(), strings);

    // Read with another key, the groups do not decompress.
    common::KeyRecord other = LegacyTestKey();
    other.key[0] = 'X';
    auto wrong = MakeLegacyGroupedStringSource(Grouped(compression), other,
                                               std::make_unique<TestReader>(legacy_data));
    // The footer needs no key, so a wrong one goes unnoticed until the first group is read.
    ASSERT_TRUE(wrong.ok());
    EXPECT_EQ(2, wrong.value()->GetString(0).status().code());
  }
  // The decryptor factory's refusal is passed on.
  common::KeyRecord none = LegacyTestKey();
  none.type = common::kKeyRecordNone;
  Tiles tiles;
  MakeTiles(strings, 0, &tiles);
  // The data has a valid footer, so the call gets past that check and fails at the decryptor.
  // MakeTileStringSource() sorts out such a key record earlier and answers code 2 without asking
  // the factory.
  auto refused = MakeLegacyGroupedStringSource(Grouped(0), none, std::make_unique<TestReader>(tiles.data));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(322, refused.status().logged_code());
  // Seven bytes cannot hold a footer, and that is refused although the key is good.
  auto short_data = MakeLegacyGroupedStringSource(Grouped(0), LegacyTestKey(), std::make_unique<TestReader>("1234567"));
  EXPECT_EQ(2, short_data.status().code());
}

TEST(TileStringSourceTest, TheDescriptorAndKeyRecordChooseTheSource) {
  const std::vector<std::string> strings = {"one", "two", "three"};
  Tiles tiles;
  MakeTiles(strings, 0, &tiles);
  const std::string& data = tiles.data;
  const std::string& legacy_data = tiles.legacy_data;
  const StringSourceProto grouped = tiles.descriptor.format().message_feature_source().string_source();
  ASSERT_TRUE(grouped.has_grouped());

  auto plain = MakeTileStringSource(grouped, nullptr, std::make_unique<TestReader>(data), nullptr);
  ASSERT_TRUE(plain.ok());
  ExpectStrings(plain.value().get(), strings);
  const common::KeyRecord key = LegacyTestKey();
  auto decrypting = MakeTileStringSource(grouped, &key, std::make_unique<TestReader>(legacy_data), nullptr);
  ASSERT_TRUE(decrypting.ok());
  ExpectStrings(decrypting.value().get(), strings);

  // With a cache, a string read again does not touch the reader.
  StringSourceCache cache(1 << 20);
  auto reader = std::make_unique<TestReader>(data);
  // Taken before the move. The source owns the reader from then on, so this pointer is good as
  // long as cached lives.
  TestReader* counted = reader.get();
  auto cached = MakeTileStringSource(grouped, nullptr, std::move(reader), &cache);
  ASSERT_TRUE(cached.ok());
  ASSERT_EQ("two", cached.value()->GetString(1).value());
  // Noted after the first lookup, which has to read the group; the second one must leave the
  // number unchanged.
  const int reads = counted->reads;
  ASSERT_EQ("two", cached.value()->GetString(1).value());
  EXPECT_EQ(reads, counted->reads);

  StringSourceProto ungrouped;
  // Touching the field is enough to mark it as present, so this descriptor has the ungrouped form
  // and no grouped one.
  ungrouped.mutable_ungrouped();
  common::KeyRecord empty_key = LegacyTestKey();
  empty_key.key.clear();
  common::KeyRecord no_type = LegacyTestKey();
  no_type.type = common::kKeyRecordNone;
  struct RuleCase {
    const char* name;
    const StringSourceProto* descriptor;
    const common::KeyRecord* key;
  };
  const StringSourceProto neither;
  // The first two cases fail on the descriptor and the last two on the key record, whose
  // descriptor is fine. A record that cannot be used must not lead to the source for unencrypted
  // data.
  for (const RuleCase& c : std::vector<RuleCase>{{"ungrouped only", &ungrouped, nullptr},
                                                 {"neither form", &neither, nullptr},
                                                 {"empty key", &grouped, &empty_key},
                                                 {"key type 0", &grouped, &no_type}}) {
    auto made = MakeTileStringSource(*c.descriptor, c.key, std::make_unique<TestReader>(legacy_data), &cache);
    ASSERT_FALSE(made.ok()) << c.name;
    EXPECT_EQ(2, made.status().code()) << c.name;
    EXPECT_EQ(0, made.status().logged_code()) << c.name;
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
