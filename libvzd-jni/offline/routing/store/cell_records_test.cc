/*
 * Pins down the stored cell formats by building records and blocks in memory, decoding them and
 * comparing the result with the input. Arc, node, segment, external reference, polyline, note and
 * single-word formats each have their own tests, and a last test feeds random blocks through three
 * of the block codecs. Some tests compare the encoded bytes themselves, so a change of layout
 * fails even when encoder and decoder still agree with each other. Many also cut the input short
 * and expect a refusal. Random inputs come from fixed seeds, so a failing round repeats on the
 * next run.
 */
#include "offline/routing/store/cell_records.h"

#include <gtest/gtest.h>

#include <random>

#include "offline/routing/store/testing/store_test_files.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

// The pointer is into the string's own buffer, so the string must outlive it and not be modified
// while it is in use. Decoded arcs and polyline groups point there too, which is why the tests
// keep their blocks in named variables.
const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
const uint8_t* End(const std::string& s) { return U(s) + s.size(); }

// Goes through AppendWord so that the bytes are in the little-endian order LoadWord reads,
// whatever the byte order of the host.
std::string Words(std::initializer_list<uint32_t> words) {
  std::string s;
  for (uint32_t w : words) AppendWord(&s, w);
  return s;
}

// The selector alone decides the inline words: the highest value of a short or medium arc means
// one, while a long arc has selector - 1016 of them. The last case has selector 1019 and bit 0 of
// word 1 set, which gives 8 + 4 * 3 + 4 = 24 bytes. Some records are followed by spare words,
// which must not count towards the length.
TEST(ArcRecordTest, LengthsFollowTheFirstWords) {
  const struct {
    const char* name;
    std::string record;
    int length;
  } kCases[] = {
      {"short, no word", Words({1u | 30u << 3, 0}), 4},
      {"short, inline word", Words({1u | 31u << 3, 0}), 8},
      {"medium, no word", Words({2u | 62u << 8, 0, 0}), 8},
      {"medium, inline word", Words({2u | 63u << 8, 0, 0}), 12},
      {"long, no word", Words({1016u << 2, 0}), 8},
      {"long, 3 inline words and a shortcut", Words({1019u << 2, 1, 0, 0, 0, 0}), 24},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ArcRecordLength(U(c.record), End(c.record)), c.length) << c.name;
    // One byte short of the record is refused.
    EXPECT_EQ(ArcRecordLength(U(c.record), U(c.record) + c.length - 1), 0) << c.name;
    // The index reader and the full decoder must step over the same number of bytes, or a walk
    // with one would lose the record boundaries the other sees.
    ArcIndexFields index;
    EXPECT_EQ(ReadArcIndexFields(U(c.record), End(c.record), &index), c.length) << c.name;
    EXPECT_EQ(ReadArcIndexFields(U(c.record), U(c.record) + c.length - 1, &index), 0) << c.name;
    ArcFields f;
    ASSERT_TRUE(DecodeArcRecord(U(c.record), End(c.record), &f)) << c.name;
    EXPECT_EQ(f.length, c.length) << c.name;
    EXPECT_FALSE(DecodeArcRecord(U(c.record), U(c.record) + c.length - 1, &f)) << c.name;
  }
}

// DecodeArcRecord repeats the length arithmetic of ArcRecordLength instead of calling it. This
// test keeps the two copies in step: a change to one of them alone fails here.
TEST(ArcRecordTest, DecodingTakesExactlyTheRecordsThatHaveTheirLength) {
  std::mt19937 rng(5);
  for (int i = 0; i < 20000; ++i) {
    // Random words: the low bits of the first pick the kind.
    // Long records (both low bits clear) mostly with inline words.
    uint32_t first = static_cast<uint32_t>(rng());
    // Replaces the low 12 bits: the kind bits become 00 (long) and the selector lands in
    // 1016..1023, which means 0 to 7 inline words. Left to chance, only 7 of 1024 selectors would
    // have any.
    if (i % 3 == 2) first = (first & ~0xFFFu) | (1016u + static_cast<uint32_t>(rng() % 8)) << 2;
    std::string r;
    AppendWord(&r, first);
    for (int k = 0; k < 10; ++k) AppendWord(&r, static_cast<uint32_t>(rng()));
    // The longest record is a long arc with 7 inline words and a shortcut, 8 + 28 + 4 = 40 bytes.
    // Going up to 44 therefore covers each possible cut and also some room to spare.
    for (int room = 0; room <= 44; ++room) {
      ArcFields f;
      const int length = ArcRecordLength(U(r), U(r) + room);
      ASSERT_EQ(DecodeArcRecord(U(r), U(r) + room, &f), length != 0) << i << " " << room;
      if (length != 0) ASSERT_EQ(f.length, length) << i << " " << room;
    }
  }
}

TEST(ArcRecordTest, LongArcShortcutIsTheWordAfterTheInlineWords) {
  // The shortcut follows three inline words, so it lies at byte 8 + 4 * 3 = 20. Its top 11 bits
  // are set on purpose: the decoder must mask them off and keep the low 21, here 4242.
  const std::string r = Words({1019u << 2 | 77u << 12, 1u | 5u << 12, 11, 12, 13, 0xFFE00000u | 4242});
  ArcFields f;
  ASSERT_TRUE(DecodeArcRecord(U(r), End(r), &f));
  EXPECT_EQ(f.kind, ArcKind::kLong);
  EXPECT_EQ(f.length, 24);
  EXPECT_EQ(f.other_end, 77u);
  EXPECT_EQ(f.cost, 5u);
  EXPECT_EQ(f.inline_word_count, 3);
  EXPECT_EQ(LoadWord(f.inline_words + 8), 13u);
  EXPECT_TRUE(f.has_shortcut);
  EXPECT_EQ(f.shortcut, 4242u);
}

TEST(ArcRecordTest, WrittenArcsReadBackInEveryKind) {
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) {
    // Relies on the enumerators being numbered 0, 1, 2 in declaration order.
    const ArcKind kind = static_cast<ArcKind>(i % 3);
    ArcToWrite w;
    // These widths mirror the shifts in DecodeArcRecord and have to change with them. For a medium
    // arc, other_end is w0 >> 14, which leaves 18 bits, and cost is w1 >> 18, which leaves 14.
    const uint32_t end_bits = kind == ArcKind::kShort ? 16 : kind == ArcKind::kMedium ? 18 : 20;
    const uint32_t cost_bits = kind == ArcKind::kShort ? 8 : kind == ArcKind::kMedium ? 14 : 20;
    const uint32_t no_word = kind == ArcKind::kShort ? 30 : kind == ArcKind::kMedium ? 62 : 1016;
    w.other_end = rng() & ((1u << end_bits) - 1);
    w.cost = rng() & ((1u << cost_bits) - 1);
    w.first_access = rng() & 1;
    w.second_access = rng() & 1;
    // Selectors above no_word count inline words. Short and medium arcs have room for one such
    // value (31 and 63), long arcs for seven (1017 to 1023).
    const uint32_t extra = kind == ArcKind::kLong ? rng() % 8 : rng() % 2;
    w.selector = rng() % 3 == 0 ? rng() % no_word : no_word + extra;
    // The selector and the number of words must agree, because the decoder learns the count from
    // the selector alone.
    for (uint32_t k = w.selector > no_word ? w.selector - no_word : 0; k > 0; --k) {
      w.inline_words.push_back(static_cast<uint32_t>(rng()));
    }
    // A short arc has no field for a shortcut. The medium modulus is 0x3FFFF, not 0x40000, so that
    // the value that stands for "none" is never drawn; a long arc flags its shortcut separately
    // and can use all 21 bits.
    w.shortcut = (kind == ArcKind::kShort || rng() % 2) ? -1
                 : kind == ArcKind::kMedium           ? static_cast<int32_t>(rng() % 0x3FFFF)
                                                      : static_cast<int32_t>(rng() % 0x200000);
    std::string out;
    ASSERT_TRUE(AppendArcRecord(kind, w, &out)) << i;
    ArcFields f;
    ASSERT_TRUE(DecodeArcRecord(U(out), End(out), &f)) << i;
    EXPECT_EQ(f.length, static_cast<int>(out.size()));
    EXPECT_EQ(f.kind, kind);
    EXPECT_EQ(f.other_end, w.other_end);
    EXPECT_EQ(f.cost, w.cost);
    EXPECT_EQ(f.selector, w.selector);
    EXPECT_EQ(f.first_access, w.first_access);
    EXPECT_EQ(f.second_access, w.second_access);
    EXPECT_EQ(f.has_dictionary_word, w.selector < no_word);
    ASSERT_EQ(f.inline_word_count, static_cast<int>(w.inline_words.size()));
    for (size_t k = 0; k < w.inline_words.size(); ++k) {
      EXPECT_EQ(LoadWord(f.inline_words + 4 * k), w.inline_words[k]);
    }
    EXPECT_EQ(f.has_shortcut, w.shortcut >= 0);
    if (w.shortcut >= 0) {
      EXPECT_EQ(f.shortcut, static_cast<uint32_t>(w.shortcut));
    }
    // The reverse index's reading agrees with the whole decoding.
    ArcIndexFields index;
    EXPECT_EQ(ReadArcIndexFields(U(out), End(out), &index), static_cast<int>(out.size())) << i;
    EXPECT_EQ(index.other_end, w.other_end) << i;
    // Only a shortcut without its second access bit stays out of the index.
    EXPECT_EQ(index.indexed, w.shortcut < 0 || w.second_access) << i;
  }
}

TEST(ArcRecordTest, ValuesTooWideForTheirBitsAreRefused) {
  // 65536 is the first value that needs 17 bits, one more than a short arc has for other_end.
  ArcToWrite w{65536, 0, 30, false, false, {}, -1};
  std::string out;
  EXPECT_FALSE(AppendArcRecord(ArcKind::kShort, w, &out));
  // Back in range, so that the shortcut is the only reason left for the next refusal.
  w.other_end = 0;
  w.shortcut = 5;  // a short arc has no shortcut
  EXPECT_FALSE(AppendArcRecord(ArcKind::kShort, w, &out));
  w = ArcToWrite{0, 0, 62, false, false, {}, 0x3FFFF};  // that value means "none"
  EXPECT_FALSE(AppendArcRecord(ArcKind::kMedium, w, &out));
  w = ArcToWrite{0, 1u << 20, 1016, false, false, {}, -1};
  EXPECT_FALSE(AppendArcRecord(ArcKind::kLong, w, &out));
  // A refused arc must leave the output untouched, as a partly written record would shift those
  // appended after it.
  EXPECT_TRUE(out.empty());
}

TEST(AttributeWordTest, FieldsAndTheBlockingWord) {
  // Flag and kind are wider than their fields and are masked: 3 & 1 = 1 and 0x12 & 15 = 2. The
  // value -5 keeps its sign because it sits in the top 27 bits and is read back with a signed
  // shift.
  const uint32_t w = MakeAttributeWord(3, 0x12, -5);
  EXPECT_EQ(w & 1u, 1u);
  EXPECT_EQ(AttributeWordKind(w), 2u);
  EXPECT_EQ(AttributeWordSignedValue(w), -5);
  EXPECT_EQ(AttributeWordValue(w), w);
  const uint32_t blocking = MakeBlockingAttributeWord(w);
  EXPECT_EQ(blocking, 1u | 15u << 1);
  EXPECT_TRUE(AttributeValueFits((1 << 26) - 1));
  EXPECT_FALSE(AttributeValueFits(1 << 26));
  EXPECT_TRUE(AttributeValueFits(-(1 << 26)));
}

TEST(NodeBlockTest, RoundTripWalksTheArcs) {
  // Node 0: one short and one long arc out, one medium in; node 1: none;
  // node 2: one short out.
  std::string arcs = Words({1u | 30u << 3}) + Words({1016u << 2, 0}) + Words({2u | 62u << 8, 0}) +
                     Words({1u | 30u << 3});
  // The counts are given per node, while the arcs lie in one run, outgoing before incoming. Node 0
  // takes 4 + 8 bytes out and 8 in, so node 1 starts and ends at byte 20 and node 2 covers 20 to
  // 24.
  const std::vector<NodeToWrite> nodes = {{2, 1, 7, -3}, {0, 0, 7, -3}, {1, 0, 0, 9}};
  std::string block;
  EncodeNodeBlock(nodes, &block);
  NodeRecord out[3];
  ASSERT_TRUE(DecodeNodeBlock(U(block), End(block), 3, U(arcs), End(arcs), out));
  EXPECT_EQ(out[0].first_outgoing, U(arcs));
  EXPECT_EQ(out[0].end_outgoing, U(arcs) + 12);
  EXPECT_EQ(out[0].end_incoming, U(arcs) + 20);
  EXPECT_EQ(out[1].first_outgoing, out[1].end_incoming);
  EXPECT_EQ(out[2].end_incoming, End(arcs));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[i].a, nodes[i].a) << i;
    EXPECT_EQ(out[i].b, nodes[i].b) << i;
  }
  // Node 1 repeats node 0's values: one 0 byte.
  EXPECT_EQ(block[block.size() - 3], 0);
  // The loop leaves out the full size, so each proper prefix must be refused, the empty one
  // included.
  for (size_t cut = 0; cut < block.size(); ++cut) {
    EXPECT_FALSE(DecodeNodeBlock(U(block), U(block) + cut, 3, U(arcs), End(arcs), out)) << cut;
  }
  // Arcs that run past their block are refused as well.
  EXPECT_FALSE(DecodeNodeBlock(U(block), End(block), 3, U(arcs), End(arcs) - 1, out));
}

TEST(NodeBlockTest, AllZeroValuesEndWithOneZeroBytePerNode) {
  std::string block;
  EncodeNodeBlock({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, &block);
  EXPECT_EQ(block, std::string(9, '\0'));
}

TEST(SegmentBlockTest, GroupsByPolylineAndDeltas) {
  // The second record is given 9 as its type-22 list but also a twin index, so MakeSegmentRecord
  // drops the 9 and stores -1.
  const std::vector<SegmentRecord> s = {
      MakeSegmentRecord(false, true, 5, -1, 100, 7, 200),
      MakeSegmentRecord(true, false, 5, 0, 98, 9, 205),
      MakeSegmentRecord(false, false, 7, -1, 300, 11, 400),
  };
  EXPECT_EQ(s[1].note_list_22, -1);  // a twin shares its partner's type-22 notes
  EXPECT_EQ(s[1].has_twin, 1);
  EXPECT_TRUE(StartsSegmentGroup(s.data(), 0));
  EXPECT_FALSE(StartsSegmentGroup(s.data(), 1));
  EXPECT_TRUE(StartsSegmentGroup(s.data(), 2));
  std::string block;
  // Within a group the later note lists are stored as zigzag differences from the segment before:
  // 98 - 100 = -2 becomes 3, and 205 - 200 = 5 becomes 10. Segment 2 has another polyline, so it
  // starts a group and its lists are stored whole.
  EncodeSegmentBlock(s, &block);
  // flags, polyline deltas 5 0 2, one twin index, group lists (100 300)
  // (200 400), type-22 lists 7 11, then deltas -2 and 5 of segment 1.
  const std::string expected("\x04\x03\x00"
                             "\x0a\x00\x04"
                             "\x00"
                             "\x64\xac\x04"
                             "\x88\x03\x90\x06"
                             "\x07\x0b"
                             "\x03\x0a",
                             18);
  EXPECT_EQ(block, expected);
  SegmentRecord out[3];
  ASSERT_TRUE(DecodeSegmentBlock(U(block), End(block), 3, out));
  // A bytewise comparison works because the four one-byte and five four-byte fields fill the 24
  // bytes without padding. It also checks the zero byte.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(memcmp(&out[i], &s[i], sizeof(SegmentRecord)), 0) << i;
  EXPECT_EQ(CanonicalSegmentRecord(out, 3, 1), &out[0]);
  EXPECT_EQ(CanonicalSegmentRecord(out, 3, 2), &out[2]);
  for (size_t cut = 0; cut < block.size(); ++cut) {
    EXPECT_FALSE(DecodeSegmentBlock(U(block), U(block) + cut, 3, out)) << cut;
  }
}

TEST(ExternalRefBlockTest, ChangesOfOffsetStartGroups) {
  const std::vector<ExternalRefRecord> refs = {{4, 1, 0}, {9, 1, 0}, {2, 0, -1}};
  std::string block;
  // Node numbers are differences within a group and start over in the next one: node 2 is stored
  // as 2, not as -7 from node 9.
  EncodeExternalRefBlock(refs, &block);
  // (1, 0) with 2 records: nodes 4, +5; (0, -1) with 1 record: node 2.
  EXPECT_EQ(block, std::string("\x02\x00\x01\x08\x0a\x00\x01\x00\x04", 9));
  ExternalRefRecord out[3];
  ASSERT_TRUE(DecodeExternalRefBlock(U(block), End(block), 3, out));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[i].node_index, refs[i].node_index);
    EXPECT_EQ(out[i].dx, refs[i].dx);
    EXPECT_EQ(out[i].dy, refs[i].dy);
  }
  for (size_t cut = 0; cut < block.size(); ++cut) {
    EXPECT_FALSE(DecodeExternalRefBlock(U(block), U(block) + cut, 3, out)) << cut;
  }
  // A group that holds more records than asked for is refused, never written.
  std::string one_group;
  // All three records share one offset and so form a single group. The array below holds two, so
  // the decoder has to compare the group's count with the room left before it writes.
  EncodeExternalRefBlock({{1, 5, 5}, {2, 5, 5}, {3, 5, 5}}, &one_group);
  ExternalRefRecord two[2];
  EXPECT_FALSE(DecodeExternalRefBlock(U(one_group), End(one_group), 2, two));
}

using testing_support::DeltaPolylineBytes;

TEST(PolylineGroupTest, GroupsRoundTripAndSplitIntoPolylines) {
  wendric::RoutileMultiPolyline one, three;
  one.set_bytes_1(DeltaPolylineBytes({{10, 20}, {1, 1}}));
  // Five steps of (1, 1) give the points (1, 1) to (5, 5). The counts 2 and 1 cover the first
  // three, and the last polyline has no stored count: it takes what remains, points 3 and 4
  // counted from 0.
  three.set_bytes_1(DeltaPolylineBytes({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}));
  three.add_int32_2(2);
  three.add_int32_2(1);
  std::string block;
  EncodePolylineGroupBlock({&one, &three}, &block);
  std::vector<PolylineGroup> groups;
  ASSERT_TRUE(DecodePolylineGroupBlock(U(block), End(block), 2, &groups));
  ASSERT_EQ(groups.size(), 2u);
  std::vector<LatLngE5> pts;
  // A group of one polyline has an empty count list: all its points.
  ASSERT_TRUE(groups[0].AppendPolyline(0, &pts));
  EXPECT_EQ(pts, (std::vector<LatLngE5>{{10, 20}, {11, 21}}));
  // AppendPolyline adds to the vector, so the earlier points have to go first.
  pts.clear();
  ASSERT_TRUE(groups[1].AppendPolyline(2, &pts));
  EXPECT_EQ(pts, (std::vector<LatLngE5>{{4, 4}, {5, 5}}));
  EXPECT_FALSE(groups[1].AppendPolyline(3, &pts));
  std::string bytes;
  std::vector<int32_t> counts;
  groups[1].ToMultiPolyline(&bytes, &counts);
  EXPECT_EQ(bytes, three.bytes_1());
  EXPECT_EQ(counts, (std::vector<int32_t>{2, 1}));
  // Starts at 1 because an empty block is accepted, as checked further down.
  for (size_t cut = 1; cut < 3; ++cut) {  // a header cut short
    std::vector<PolylineGroup> g;
    EXPECT_FALSE(DecodePolylineGroupBlock(U(block), U(block) + cut, 2, &g)) << cut;
  }
  // No bytes means no groups, even with a group count.
  std::vector<PolylineGroup> g;
  EXPECT_TRUE(DecodePolylineGroupBlock(U(block), U(block), 2, &g));
  EXPECT_TRUE(g.empty());
  EXPECT_FALSE(DecodePolylineGroupBlock(U(block), End(block) - 1, 2, &g));
  // More polylines than the count list can hold is no block: refused
  // before anything is built for them.
  std::string huge;
  PrefixVarint::Append32(&huge, 0xFFFFFFF0u);  // c - 1
  // The explicit length is needed: without it the literal would end at its first zero byte and add
  // nothing.
  huge += std::string("\x00\x00", 2);                 // no points, no counts
  EXPECT_FALSE(DecodePolylineGroupBlock(U(huge), End(huge), 1, &g));
}

TEST(DeltaPolylineTest, EndsAndWrapsLongitude) {
  std::vector<LatLngE5> out;
  EXPECT_TRUE(DecodeDeltaPolyline(std::string(), &out));
  EXPECT_TRUE(out.empty());
  // One varint is a latitude without its longitude, so the input does not end after a pair.
  EXPECT_FALSE(DecodeDeltaPolyline(std::string("\x02", 1), &out));
  out.clear();
  // The second sum is 17999999 + 2 = 18000001, above the limit, and wraps by 36000000 to
  // -17999999. The third goes a full turn west to -53999999 and wraps back to the same longitude.
  ASSERT_TRUE(DecodeDeltaPolyline(DeltaPolylineBytes({{0, 17999999}, {0, 2}, {0, -36000000}}), &out));
  EXPECT_EQ(out, (std::vector<LatLngE5>{{0, 17999999}, {0, -17999999}, {0, -17999999}}));
  out.clear();
  // Adds a complete latitude followed by the first byte of a two-byte varint whose second byte is
  // missing.
  std::string damaged = DeltaPolylineBytes({{1, 1}}) + "\x02\x80";
  EXPECT_FALSE(DecodeDeltaPolyline(damaged, &out));
  EXPECT_EQ(out, (std::vector<LatLngE5>{{1, 1}}));  // pairs so far stay
}

TEST(NoteRecordTest, TypeByteThenTheNoteWithoutItsType) {
  wendric::RoutileNote note;
  note.set_type(wendric::RoutileNote_Type_TYPE_MANEUVER_ATTRIBUTES);
  note.add_node_numbers(3);
  note.add_node_numbers(4);
  std::string record;
  ASSERT_TRUE(EncodeNoteRecord(note, &record).ok());
  EXPECT_EQ(record[0], 22);
  wendric::RoutileNote without;
  // Skips the type byte to look at the stored message alone. The type must not be in it as well;
  // ParseNoteRecord puts it back from the byte.
  ASSERT_TRUE(ParseLengthPrefixedMessage(U(record) + 1, End(record), &without).ok());
  EXPECT_FALSE(without.has_type());
  wendric::RoutileNote back;
  ASSERT_TRUE(ParseNoteRecord(U(record), End(record), &back).ok());
  EXPECT_EQ(back.SerializeAsString(), note.SerializeAsString());
  for (size_t cut = 0; cut < record.size(); ++cut) {
    common::Status s = ParseNoteRecord(U(record), U(record) + cut, &back);
    EXPECT_EQ(s.code(), common::kUnknown) << cut;
    EXPECT_EQ(s.logged_code(), 0) << cut;
  }
  // 200 is above 127, the highest type the leading byte may hold.
  note.set_type(static_cast<wendric::RoutileNote_Type>(200));
  common::Status s = EncodeNoteRecord(note, &record);
  EXPECT_EQ(s.code(), common::kUnknown);
  EXPECT_EQ(s.logged_code(), 0);
}

TEST(RecordWordsTest, CountriesAndEmptyNoteList) {
  EXPECT_EQ(MakeCountryRecord(13), 13u);
  EXPECT_EQ(CountryIndexOfRecord(0xFFFFFFF3u), 3u);
  // The marker has the "more" bit clear and all offset bits set, so it looks like a last entry
  // with offset 0x7FFFFFFF. A reader has to compare with kEmptyNoteList before using the entry as
  // an offset.
  EXPECT_EQ(kEmptyNoteList & kNoteListMore, 0u);
  EXPECT_EQ(kEmptyNoteList & kNoteOffsetMask, kEmptyNoteList);
}

TEST(GeneratedBlocksTest, RandomBlocksOfEveryKindRoundTrip) {
  std::mt19937 rng(11);
  for (int round = 0; round < 50; ++round) {
    const uint32_t n = 1 + rng() % 40;
    std::vector<SegmentRecord> segs;
    std::vector<ExternalRefRecord> refs;
    std::vector<NodeToWrite> nodes;
    uint32_t polyline = rng() % 100;
    for (uint32_t i = 0; i < n; ++i) {
      // The index changes in fewer than a third of the rounds, so runs of segments share a
      // polyline and the delta path inside a group is used too.
      if (rng() % 3 == 0) polyline += rng() % 5;
      // Twins are drawn independently and need not point back at each other; the block format
      // stores the index as given.
      const int32_t twin = rng() % 2 ? -1 : static_cast<int32_t>(rng() % n);
      segs.push_back(MakeSegmentRecord(rng() & 1, rng() & 1, polyline, twin, rng(),
                                       static_cast<int32_t>(rng() >> 1), rng()));
      // Offsets from -1 to 1 give only nine pairs, so neighbours sometimes share a group. Node
      // numbers span all 32 bits, so a difference can exceed the signed 32-bit range and must
      // still read back exactly.
      refs.push_back({static_cast<uint32_t>(rng()), static_cast<int32_t>(rng() % 3) - 1,
                      static_cast<int32_t>(rng() % 3) - 1});
      nodes.push_back({0, 0, rng() % 4 == 0 ? 0 : static_cast<uint32_t>(rng()) - 1,
                       static_cast<int32_t>(rng())});
    }
    std::string sb, rb, nb;
    EncodeSegmentBlock(segs, &sb);
    EncodeExternalRefBlock(refs, &rb);
    EncodeNodeBlock(nodes, &nb);
    std::vector<SegmentRecord> so(n);
    std::vector<ExternalRefRecord> ro(n);
    std::vector<NodeRecord> no(n);
    ASSERT_TRUE(DecodeSegmentBlock(U(sb), End(sb), n, so.data()));
    ASSERT_TRUE(DecodeExternalRefBlock(U(rb), End(rb), n, ro.data()));
    // Null arc bounds will do here because both counts of each node are 0 and there is no arc to
    // walk.
    ASSERT_TRUE(DecodeNodeBlock(U(nb), End(nb), n, nullptr, nullptr, no.data()));
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ(memcmp(&so[i], &segs[i], sizeof(SegmentRecord)), 0) << round << " " << i;
      EXPECT_EQ(memcmp(&ro[i], &refs[i], sizeof(ExternalRefRecord)), 0) << round << " " << i;
      // Nodes are compared field by field, as a decoded NodeRecord holds arc pointers where
      // NodeToWrite has counts.
      EXPECT_EQ(no[i].a, nodes[i].a);
      EXPECT_EQ(no[i].b, nodes[i].b);
    }
  }
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
