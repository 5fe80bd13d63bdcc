/*
 * Builds small cells in memory, runs them through BuildRCell or BuildSnaptileRCell, and reads the
 * result back from the data files to compare it with the input. The fixture supplies two file
 * sinks in a temporary directory, and the RCellHeader filled by a conversion is what the readers
 * use to find and unpack each block. FullCell feeds the table layout and failure cases, where
 * exact indices and offsets matter. RawCell and Compressible feed the cases on compression and
 * keys, where the exact slice size matters. Changing a value in a builder therefore shifts
 * expectations in several tests.
 */
#include "offline/routing/store/rcell_converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "offline/common/compression/compression.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/routing/store/cell_records.h"
#include "offline/routing/store/testing/stored_cell_reader.h"
#include "offline/routing/store/testing/store_test_files.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using common::testing_support::ScopedTempDir;
using testing_support::ReadBlockForTest;
using testing_support::ReadSliceForTest;

// The pointer refers to the string's own bytes, so the string has to stay alive and unmodified
// while decoded records point into it. Binding Block's result to a named local does this in the
// tests below.
const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
const uint8_t* End(const std::string& s) { return U(s) + s.size(); }

// The returned arc belongs to `node`, so callers can go on filling it but must not free it. The
// arc has no modifiers, links or access values yet; the converter picks the record form from what
// is added and from the size of `other_end`.
wendric::RoutileArc* NewArc(wendric::RoutileNode* node, bool outgoing, int other_end, int cost) {
  wendric::RoutileArc* a = outgoing ? node->add_outgoing_arcs() : node->add_incoming_arcs();
  a->set_int32_1(other_end);
  a->set_int32_3(cost);
  return a;
}

// The three values come back as one attribute word whose arguments run in a different order: flag,
// kind, value. For example (2, 40, true) is expected as MakeAttributeWord(1, 2, 40), and (3, -9,
// false) as MakeAttributeWord(0, 3, -9).
void AddModifier(wendric::RoutileArc* arc, int kind, int value, bool flag) {
  wendric::RoutileCostModifier* m = arc->add_cost_modifiers();
  m->set_int32_1(kind);
  m->set_int32_2(value);
  m->set_bool_4(flag);
}


// A level-10 cell at (5, 6) with a routile in blocks 0 and 2 of 3.
wendric::RoutilesForCell FullCell() {
  // The counts in the header steer the expectations: one leading block goes to the second file and
  // one block uses zlib. Block 1 has no routile, which exercises an empty block between two filled
  // ones.
  wendric::RoutilesForCell cell;
  wendric::RoutileCellHeader* h = cell.mutable_header();
  h->mutable_cell_id()->set_x(5);
  h->mutable_cell_id()->set_y(6);
  h->set_level(10);
  h->set_local_node_count(4);
  h->set_second_file_block_count(1);
  h->set_zlib_block_count(1);

  wendric::Routile* r = cell.add_routiles();
  r->mutable_header()->set_block_number(0);
  wendric::RoutileNode* n0 = r->add_nodes();
  n0->set_int32_3(7);
  n0->set_int32_4(-3);
  AddModifier(NewArc(n0, true, 1, 5), 2, 40, true);  // short, through the dictionary
  NewArc(n0, true, 70000, 100);                      // medium
  NewArc(n0, false, 300000, 100);                    // long
  wendric::RoutileNode* n1 = r->add_nodes();
  wendric::RoutileArc* two = NewArc(n1, true, 2, 7);  // long, two inline words
  AddModifier(two, 3, -9, false);
  AddModifier(two, 4, 12, true);
  wendric::RoutileNode* n2 = r->add_nodes();
  n2->set_int32_3(1);
  // The shortcut is given one higher than it is stored, so 10 reads back as 9. The value 6 is
  // binary 110, whose bit 0 is clear, so second access is expected to be false. First access is
  // set to 0 explicitly, because the first arc of node 0 leaves that field unset and reads back as
  // accessible.
  wendric::RoutileArc* link = NewArc(n2, true, 2, 3);
  link->set_int32_6(10);  // medium with shortcut 9
  link->set_int32_7(6);   // second access bit 0
  link->set_int32_5(0);   // first access bit 0

  wendric::RoutileSegment* s0 = r->add_segments();
  s0->set_shared_segment_index(0);
  s0->set_int32_5(0);
  s0->set_int32_6(1);
  s0->set_int32_7(0);
  s0->set_bool_8(true);
  // Names the same shared segment as s0 and so becomes its twin, stored with twin index 0. It
  // leaves int32_6 unset, and the stored record is expected to hold -1 for those notes.
  wendric::RoutileSegment* s1 = r->add_segments();
  s1->set_int32_2(0);
  s1->set_shared_segment_index(0);
  s1->set_int32_5(0);
  s1->set_int32_7(1);
  wendric::RoutileSegment* s2 = r->add_segments();
  s2->set_shared_segment_index(1);
  s2->set_reversed(true);
  s2->set_int32_5(2);
  s2->set_int32_6(2);
  s2->set_int32_7(1);

  for (int i = 0; i < 2; ++i) {
    wendric::RoutileSharedSegment* ss = r->add_shared_segments();
    ss->set_country_index(i);
    // Both halves of the id differ between the two shared segments, and the two 32-bit halves of
    // the first number differ as well. A swapped word or record would therefore show up when the
    // table is read back.
    ss->mutable_feature_id()->set_fixed64_1(0x1122334455667788ull + i);
    ss->mutable_feature_id()->set_fixed64_2(99 + i);
  }
  // The stored form is relative to the cell's own position (5, 6), so (6, 6) becomes dx 1, dy 0. A
  // level-10 grid is 1024 cells wide, so for x = 1023 the difference 1018 becomes 1018 - 1024 =
  // -6.
  wendric::RoutileExternalRef* e0 = r->add_external_refs();
  e0->mutable_cell_id()->set_x(6);
  e0->mutable_cell_id()->set_y(6);
  e0->set_node_index(4);
  wendric::RoutileExternalRef* e1 = r->add_external_refs();
  e1->mutable_cell_id()->set_x(1023);  // wraps to dx = -6
  e1->mutable_cell_id()->set_y(7);
  e1->set_node_index(1);

  wendric::RoutileNote* note0 = r->add_notes();
  note0->set_type(wendric::RoutileNote_Type_TYPE_NAME);
  note0->add_node_numbers(0);
  wendric::RoutileNote* note1 = r->add_notes();
  note1->set_type(wendric::RoutileNote_Type_TYPE_MANEUVER_ATTRIBUTES);
  wendric::RoutileNote* note2 = r->add_notes();
  note2->set_type(wendric::RoutileNote_Type_TYPE_NAME);
  note2->set_int32_4(2);  // not stored
  // Three sets cover the cases of one stored note, one stored note beside a dropped one, and no
  // notes. Segments refer to them by position, 0 to 2.
  r->add_note_sets()->add_note_indices(0);
  r->add_note_sets()->add_note_indices(1);
  r->mutable_note_sets(1)->add_note_indices(2);
  r->add_note_sets();  // empty
  r->set_bytes_8("raw bytes");
  wendric::RoutileMultiPolyline* mp = r->add_multi_polylines();
  // The first pair is absolute and the others are deltas, giving the points (100, 200), (101, 201)
  // and (102, 200). The 2 below splits the group at point 2, so polyline 1 holds the last point
  // alone.
  mp->set_bytes_1(testing_support::DeltaPolylineBytes({{100, 200}, {1, 1}, {1, -1}}));
  mp->add_int32_2(2);
  r->add_countries()->set_country_code("DE");

  wendric::Routile* last = cell.add_routiles();
  last->mutable_header()->set_block_number(2);
  last->add_nodes();
  last->add_segments()->set_shared_segment_index(2);  // cell-wide numbering
  wendric::RoutileSharedSegment* ss = last->add_shared_segments();
  ss->mutable_feature_id()->set_fixed64_1(5);
  last->add_countries()->set_country_code("FR");
  return cell;
}

// One fixture instance serves one test, but that test may convert several cells. They are all
// appended to the same two files, so later slices do not start at offset 0.
class ConverterTest : public ::testing::Test {
 protected:
  // The names must match `ids_` in text and order, since BuildRCell pairs sink i with id i and the
  // reader finds the files by those ids. ASSERT_TRUE leaves only this function, so a caller still
  // continues after a failed open.
  void OpenSinks() {
    for (const char* id : {"file0", "file1"}) {
      auto sink = FileDataSinkImpl::Create(RGraphDataPath(id, dir_.path()), common::DefaultSyscalls());
      ASSERT_TRUE(sink.ok());
      owned_.push_back(std::move(*sink));
      sinks_.push_back(owned_.back().get());
    }
  }
  common::Status Convert(const wendric::RoutilesForCell& cell, int blocks, int relation,
                         RCellHeader* header) {
    // Opening once keeps the sinks across repeated calls. Creating them again would add two more
    // entries to `sinks_`, which would no longer match the two ids.
    if (sinks_.empty()) OpenSinks();
    return BuildRCell(cell, blocks, relation, ids_, {false, true}, sinks_, header);
  }
  // A failed read is recorded as a test failure and the bytes obtained so far are still returned.
  // Callers therefore assert the size or count before they load words from fixed offsets.
  std::string Block(const RCellHeader& h, int kind, int block, uint32_t* count = nullptr) {
    std::string bytes;
    uint32_t n = 0;
    common::Status s = ReadBlockForTest(h, kind, block, dir_.path(), &bytes, &n);
    EXPECT_TRUE(s.ok()) << "kind " << kind << " block " << block << ": " << s.logged_code();
    if (count != nullptr) *count = n;
    return bytes;
  }

  // Declared before the sinks so that it is destroyed after them: members go in reverse order, and
  // the files are closed before their directory is removed.
  ScopedTempDir dir_;
  std::vector<std::string> ids_ = {"file0", "file1"};
  std::vector<std::unique_ptr<FileDataSinkImpl>> owned_;
  // Borrowed pointers into `owned_`, in the same order as `ids_`.
  std::vector<DataSink*> sinks_;
};

TEST_F(ConverterTest, TablesReadBackToTheRoutilesContent) {
  const wendric::RoutilesForCell cell = FullCell();
  RCellHeader h;
  ASSERT_TRUE(Convert(cell, 3, kSameRoot, &h).ok());
  EXPECT_EQ(h.data_file_ids_size(), 2);
  EXPECT_EQ(h.bool_14_size(), 2);
  EXPECT_TRUE(h.bool_14(1));
  EXPECT_EQ(h.version(), 11);
  EXPECT_EQ(h.routile_cell_header().level(), 10);
  // The loop stops at the raw bytes table, which leaves out the missing kind 11 and the snaptile
  // table. Every table gets a start and end for each of the three blocks, even where it has no
  // data.
  for (int kind = 0; kind <= kRawBytesTable; ++kind) {
    const MemoryRegionProto* region = TableRegion(h, kind);
    ASSERT_EQ(region->block_start_size(), 3) << kind;
    ASSERT_EQ(region->block_end_size(), 3) << kind;
    EXPECT_EQ(region->block_start(1), region->block_end(1)) << kind;  // block 1 is empty
    EXPECT_EQ(region->block_count_size(), TableHasExplicitCount(kind) ? 3 : 0) << kind;
  }
  // Group A block 0 to file 1, block 2 to file 0; group B to file 0; no
  // slice for the empty block.
  ASSERT_EQ(h.slices_size(), 4);
  EXPECT_EQ(h.slices(0).file_index(), 1);
  EXPECT_EQ(h.slices(1).file_index(), 0);
  EXPECT_EQ(h.external_ref_table().block_source(2), 1);

  // Dictionary: the one single modifier.
  const std::string dictionary = Block(h, kArcDictionaryTable, 0);
  ASSERT_EQ(dictionary.size(), 4u);
  EXPECT_EQ(LoadWord(U(dictionary)), MakeAttributeWord(1, 2, 40));
  EXPECT_TRUE(Block(h, kArcDictionaryTable, 2).empty());  // written once

  // Nodes and arcs.
  uint32_t count;
  const std::string nodes = Block(h, kNodeTable, 0, &count);
  ASSERT_EQ(count, 3u);
  const std::string arcs = Block(h, kArcTable, 0);
  NodeRecord n[3];
  // The node records receive pointers into `arcs`, not copies, which is why the arc block is read
  // first and both strings stay in scope for the rest of the test.
  ASSERT_TRUE(DecodeNodeBlock(U(nodes), End(nodes), 3, U(arcs), End(arcs), n));
  EXPECT_EQ(n[0].a, 7u);
  EXPECT_EQ(n[0].b, -3);
  EXPECT_EQ(n[2].a, 1u);
  ArcFields f;
  // Arc records vary in length, so the walk advances by the length of each decoded record. Node 0
  // has two outgoing arcs; after them the pointer must equal `end_outgoing`, and the next record
  // is the node's incoming arc.
  const uint8_t* p = n[0].first_outgoing;
  ASSERT_TRUE(DecodeArcRecord(p, End(arcs), &f));
  EXPECT_EQ(f.kind, ArcKind::kShort);
  EXPECT_TRUE(f.has_dictionary_word);
  EXPECT_EQ(f.dictionary_index, 0u);
  EXPECT_EQ(f.cost, 5u);
  EXPECT_TRUE(f.first_access);
  p += f.length;
  ASSERT_TRUE(DecodeArcRecord(p, End(arcs), &f));
  // The limit is 65535 for a short arc and 262143 for 18 bits, so 70000 needs the medium form and
  // 300000 the long one.
  EXPECT_EQ(f.kind, ArcKind::kMedium);  // 70000 does not fit 16 bits
  EXPECT_EQ(f.other_end, 70000u);
  EXPECT_FALSE(f.has_shortcut);
  p += f.length;
  EXPECT_EQ(p, n[0].end_outgoing);
  ASSERT_TRUE(DecodeArcRecord(p, End(arcs), &f));
  EXPECT_EQ(f.kind, ArcKind::kLong);  // 300000 does not fit 18 bits
  EXPECT_EQ(f.other_end, 300000u);
  EXPECT_EQ(f.selector, 1016u);
  ASSERT_TRUE(DecodeArcRecord(n[1].first_outgoing, End(arcs), &f));
  EXPECT_EQ(f.kind, ArcKind::kLong);
  ASSERT_EQ(f.inline_word_count, 2);
  EXPECT_EQ(LoadWord(f.inline_words), MakeAttributeWord(0, 3, -9));
  EXPECT_EQ(LoadWord(f.inline_words + 4), MakeAttributeWord(1, 4, 12));
  ASSERT_TRUE(DecodeArcRecord(n[2].first_outgoing, End(arcs), &f));
  EXPECT_EQ(f.kind, ArcKind::kMedium);
  EXPECT_TRUE(f.has_shortcut);
  EXPECT_EQ(f.shortcut, 9u);
  EXPECT_FALSE(f.first_access);
  EXPECT_FALSE(f.second_access);

  // External references, wrapped in x.
  const std::string refs = Block(h, kExternalRefTable, 0, &count);
  ASSERT_EQ(count, 2u);
  ExternalRefRecord e[2];
  ASSERT_TRUE(DecodeExternalRefBlock(U(refs), End(refs), 2, e));
  EXPECT_EQ(e[0].dx, 1);
  EXPECT_EQ(e[0].dy, 0);
  EXPECT_EQ(e[0].node_index, 4u);
  EXPECT_EQ(e[1].dx, -6);
  EXPECT_EQ(e[1].dy, 1);

  // Small data at offset 0 with both routiles' countries, then the notes.
  const std::string notes = Block(h, kNoteByteTable, 0);
  RCellSmallData small;
  ASSERT_TRUE(ParseLengthPrefixedMessage(U(notes), End(notes), &small).ok());
  ASSERT_EQ(small.countries_size(), 2);
  EXPECT_EQ(small.countries(1).country_code(), "FR");
  // Note sets: [note 0], [note 1] (note 2 is not stored), and the empty set.
  const std::string sets = Block(h, kNoteListTable, 0);
  ASSERT_EQ(sets.size(), 12u);
  EXPECT_EQ(LoadWord(U(sets) + 8), kEmptyNoteList);
  wendric::RoutileNote back;
  // The word is a byte offset from the start of the note block, not from the end of the small
  // data. Adding it to the block's first byte gives the record directly.
  const uint32_t first = LoadWord(U(sets));
  ASSERT_TRUE(ParseNoteRecord(U(notes) + first, End(notes), &back).ok());
  EXPECT_EQ(back.type(), wendric::RoutileNote_Type_TYPE_NAME);
  EXPECT_EQ(back.node_numbers(0), 0);
  ASSERT_TRUE(ParseNoteRecord(U(notes) + LoadWord(U(sets) + 4), End(notes), &back).ok());
  EXPECT_EQ(back.type(), wendric::RoutileNote_Type_TYPE_MANEUVER_ATTRIBUTES);

  // Segments: the twin links to segment 0 and shares its type-22 notes.
  const std::string segs = Block(h, kSegmentTable, 0, &count);
  ASSERT_EQ(count, 3u);
  SegmentRecord s[3];
  ASSERT_TRUE(DecodeSegmentBlock(U(segs), End(segs), 3, s));
  EXPECT_EQ(s[0].twin_index, -1);
  EXPECT_EQ(s[0].third_flag, 1);
  EXPECT_EQ(s[0].note_list_1, 0u);
  EXPECT_EQ(s[0].note_list_22, 1);
  EXPECT_EQ(s[1].twin_index, 0);
  EXPECT_EQ(s[1].note_list_22, -1);
  EXPECT_EQ(s[1].note_list_other, 1u);
  EXPECT_EQ(s[2].reversed, 1);
  EXPECT_EQ(s[2].polyline_index, 1u);
  EXPECT_EQ(s[2].note_list_1, 2u);

  // Polylines, countries, feature ids and raw bytes.
  const std::string polylines = Block(h, kPolylineGroupTable, 0, &count);
  ASSERT_EQ(count, 1u);
  std::vector<PolylineGroup> groups;
  ASSERT_TRUE(DecodePolylineGroupBlock(U(polylines), End(polylines), 1, &groups));
  std::vector<LatLngE5> pts;
  // Index 1 selects the second polyline, which starts at the split. Its single point comes out as
  // (102, 200), so the deltas before the split must have been summed too.
  ASSERT_TRUE(groups[0].AppendPolyline(1, &pts));
  EXPECT_EQ(pts, (std::vector<LatLngE5>{{102, 200}}));
  const std::string countries = Block(h, kPolylineCountryTable, 0);
  ASSERT_EQ(countries.size(), 8u);
  // The second shared segment names country 1. That index counts through the cell's merged list,
  // where DE is 0 and FR, from the other routile, is 1.
  EXPECT_EQ(LoadWord(U(countries) + 4), 1u);
  const std::string ids = Block(h, kFeatureIdTable, 0);
  // Each id takes 16 bytes: the first number's low word, its high word, then the second number the
  // same way. Offset 24 is 16 + 8, the low word of the second record's second number, which is 99
  // + 1 = 100.
  ASSERT_EQ(ids.size(), 32u);
  EXPECT_EQ(LoadWord(U(ids)), 0x55667788u);
  EXPECT_EQ(LoadWord(U(ids) + 4), 0x11223344u);
  EXPECT_EQ(LoadWord(U(ids) + 24), 100u);
  EXPECT_EQ(Block(h, kRawBytesTable, 0), "raw bytes");
  EXPECT_EQ(Block(h, kFeatureIdTable, 2).size(), 16u);
}

TEST_F(ConverterTest, FailuresOfInconsistentOrOversizedContent) {
  // Each case makes its change to a fresh FullCell, so one failure cannot hide another. The code
  // is 2 throughout, and the logged code tells the groups apart: 2030 for values too large for
  // their record, 2024 for content that does not agree, 2040 for a level or position outside the
  // grid, and 0 for the rest.
  const struct {
    const char* name;
    void (*change)(wendric::RoutilesForCell*);
    int code;
    int logged;
  } kCases[] = {
      {"eight modifiers",
       [](wendric::RoutilesForCell* c) {
         // The arc already has two modifiers, so six more make eight.
         wendric::RoutileArc* a = c->mutable_routiles(0)->mutable_nodes(1)->mutable_outgoing_arcs(0);
         for (int i = 0; i < 6; ++i) AddModifier(a, 1, i, false);
       },
       2, 2030},
      {"float modifier",
       [](wendric::RoutilesForCell* c) {
         c->mutable_routiles(0)->mutable_nodes(1)->mutable_outgoing_arcs(0)->mutable_cost_modifiers(0)->set_float_3(1);
       },
       2, 0},
      {"modifier value over 27 bits",
       [](wendric::RoutilesForCell* c) {
         // 1 << 26 is 67108864, one more than the largest signed 27-bit value, 67108863.
         c->mutable_routiles(0)->mutable_nodes(1)->mutable_outgoing_arcs(0)->mutable_cost_modifiers(0)->set_int32_2(1 << 26);
       },
       2, 2030},
      {"both links", [](wendric::RoutilesForCell* c) {
         // This arc already carries a shortcut through int32_6; setting int32_2 as well gives it
         // both kinds of link.
         c->mutable_routiles(0)->mutable_nodes(2)->mutable_outgoing_arcs(0)->set_int32_2(1);
       }, 2, 2024},
      {"country over 4 bits",
       [](wendric::RoutilesForCell* c) {
         // Four bits hold 0 to 15, so 16 is the first value that does not fit.
         c->mutable_routiles(0)->mutable_shared_segments(1)->set_country_index(16);
       },
       2, 2030},
      {"feature id on some shared segments only",
       [](wendric::RoutilesForCell* c) {
         // The shared segments of the other routile keep their ids, so the rule is checked across
         // the whole cell and not per routile.
         c->mutable_routiles(1)->mutable_shared_segments(0)->clear_feature_id();
       },
       2, 2024},
      {"more nodes than segments",
       [](wendric::RoutilesForCell* c) { c->mutable_routiles(1)->add_nodes(); }, 2, 2024},
      {"note set out of range",
       [](wendric::RoutilesForCell* c) { c->mutable_routiles(0)->mutable_segments(0)->set_int32_5(9); },
       2, 2024},
      {"twin without a partner",
       [](wendric::RoutilesForCell* c) {
         c->mutable_routiles(0)->mutable_segments(1)->set_shared_segment_index(5);
       },
       2, 0},
      {"segment pair met twice",
       [](wendric::RoutilesForCell* c) {
         // After these changes four segments across both routiles name shared segment 0, one pair
         // more than it can have.
         c->mutable_routiles(1)->mutable_segments(0)->set_shared_segment_index(0);
         c->mutable_routiles(0)->mutable_segments(2)->set_shared_segment_index(0);
         c->mutable_routiles(0)->mutable_segments(2)->set_reversed(false);
       },
       2, 2024},
      {"routile beyond the blocks",
       [](wendric::RoutilesForCell* c) { c->mutable_routiles(1)->mutable_header()->set_block_number(5); },
       2, 2024},
      {"level 16", [](wendric::RoutilesForCell* c) { c->mutable_header()->set_level(16); }, 2, 2040},
      {"cell outside its grid",
       [](wendric::RoutilesForCell* c) { c->mutable_header()->mutable_cell_id()->set_x(1024); }, 2,
       2040},
      {"no cell header", [](wendric::RoutilesForCell* c) { c->clear_header(); }, 2, 0},
  };
  for (const auto& c : kCases) {
    wendric::RoutilesForCell cell = FullCell();
    c.change(&cell);
    RCellHeader h;
    common::Status s = Convert(cell, 3, kSameRoot, &h);
    EXPECT_EQ(s.code(), c.code) << c.name;
    EXPECT_EQ(s.logged_code(), c.logged) << c.name;
  }
  RCellHeader h;
  // Relies on the loop above having opened the sinks. The cell itself is valid, so the error comes
  // from the mismatch of list lengths.
  common::Status s = BuildRCell(FullCell(), 3, kSameRoot, ids_, {}, {sinks_[0]}, &h);
  EXPECT_EQ(s.logged_code(), 2000);  // one sink for two ids
}

// A cell whose one group-B slice is the small data (4 bytes with padding)
// and `raw` as its raw bytes.
wendric::RoutilesForCell RawCell(const std::string& raw) {
  wendric::RoutilesForCell cell;
  cell.mutable_header()->set_level(9);
  cell.mutable_header()->set_zlib_block_count(1);
  // Nothing goes into the nodes, arcs or external references, so group A yields no slice and the
  // test can take slice 0 as the group-B slice.
  wendric::Routile* r = cell.add_routiles();
  r->mutable_header()->set_block_number(0);
  r->set_bytes_8(raw);
  return cell;
}

// `random` pseudo-random bytes, then `zeros` zero bytes.
std::string Compressible(size_t random, size_t zeros) {
  // The random part hardly compresses and the zeros nearly vanish, so `random` roughly sets the
  // packed size. The generator is seeded with a constant, which keeps the result the same on every
  // run.
  std::string s;
  uint32_t x = 12345;
  for (size_t i = 0; i < random; ++i) {
    x = x * 1103515245u + 12345u;
    // Takes the top byte because the low bits of such a generator repeat after short periods and
    // would compress.
    s.push_back(static_cast<char>(x >> 24));
  }
  return s + std::string(zeros, '\0');
}

TEST_F(ConverterTest, SlicesAreCompressedOnlyWhereItPays) {
  // Both the saving and the share count. 1000 bytes to 150 saves about 850 and is compressed; 600
  // to 150 saves 450 and 10000 to 9600 saves 400, and neither is. 520 lies under the minimum of
  // 500 / 0.95, about 526.3, so its packed size does not matter.
  const struct {
    const char* name;
    size_t slice;
    size_t random;
    bool compressed;
  } kCases[] = {
      {"1000 to about 150", 1000, 135, true},
      {"600 to about 150", 600, 135, false},
      {"520, however small it packs", 520, 0, false},
      {"10000 to about 9600", 10000, 9575, false},
  };
  for (const auto& c : kCases) {
    // The 4 bytes subtracted are the padded small data ahead of the raw bytes. For the first case
    // 135 random and 861 zero bytes plus 4 make 1000.
    const std::string raw = Compressible(c.random, c.slice - 4 - c.random);
    RCellHeader h;
    ASSERT_TRUE(Convert(RawCell(raw), 1, kSameRoot, &h).ok()) << c.name;
    ASSERT_EQ(h.slices_size(), 1) << c.name;
    const RCellSliceProto& slice = h.slices(0);
    std::string plain;
    ASSERT_TRUE(ReadSliceForTest(h, 0, dir_.path(), &plain).ok()) << c.name;
    ASSERT_EQ(plain.size(), c.slice) << c.name;
    const size_t packed = common::ZlibCompress(plain.data(), plain.size()).size();
    if (c.slice >= 600) {
      // The fixture shows the case: roughly 150 or 9600 bytes packed.
      EXPECT_NEAR(static_cast<double>(packed), c.slice == 10000 ? 9600.0 : 150.0, 40) << c.name;
    }
    EXPECT_EQ(slice.kind() == 1, c.compressed) << c.name << " packs to " << packed;
    EXPECT_EQ(slice.has_int64_5(), c.compressed) << c.name;
    EXPECT_EQ(slice.has_fixed32_6(), !c.compressed) << c.name;
    if (!c.compressed) {
      EXPECT_EQ(slice.fixed32_6(), common::Crc32(plain.data(), plain.size())) << c.name;
    }
    // Encryption with one root adds no bytes, so the stored length equals the packed or plain
    // length exactly. The difference of the offsets is used because earlier cases have already
    // filled part of the file.
    EXPECT_EQ(slice.end_offset() - slice.start_offset(),
              static_cast<int64_t>(c.compressed ? packed : c.slice))
        << c.name;
  }
}

TEST_F(ConverterTest, OneRootSharesFileKeysAndTwoRootsKeyEverySlice) {
  RCellHeader a, b;
  ASSERT_TRUE(Convert(RawCell("first"), 1, kSameRoot, &a).ok());
  ASSERT_TRUE(Convert(RawCell("second"), 1, kSameRoot, &b).ok());
  ASSERT_EQ(a.bytes_16_size(), 2);
  // The key belongs to the file, so two cells written to the same files must carry equal keys. The
  // second cell's slice has to start at or after the end of the first.
  EXPECT_EQ(a.bytes_16(0), b.bytes_16(0));
  EXPECT_EQ(a.bytes_16(1), b.bytes_16(1));
  EXPECT_EQ(a.bytes_16(0).size(), 16u);
  EXPECT_LE(a.slices(0).end_offset(), b.slices(0).start_offset());
  EXPECT_TRUE(a.slices(0).bytes_7().empty());
  std::string plain;
  ASSERT_TRUE(ReadSliceForTest(b, 0, dir_.path(), &plain).ok());
  // A cell without countries still starts its note bytes with its (empty)
  // small data, so that no note record sits at offset 0.
  EXPECT_EQ(plain.substr(0, 4), std::string(4, '\0'));
  EXPECT_EQ(plain.substr(4), "second");

  RCellHeader c, d;
  ASSERT_TRUE(Convert(RawCell("third"), 1, kSeparateRoots, &c).ok());
  ASSERT_TRUE(Convert(RawCell(Compressible(0, 3000)), 1, kSeparateRoots, &d).ok());
  EXPECT_EQ(c.bytes_16_size(), 0);
  EXPECT_EQ(c.slices(0).bytes_7().size(), 16u);
  EXPECT_NE(c.slices(0).bytes_7(), d.slices(0).bytes_7());
  EXPECT_FALSE(c.slices(0).has_fixed32_6());
  // Small data, the five letters of "third" and the tag make 25 bytes. The tag also detects
  // changed data, and no CRC is stored beside it.
  EXPECT_EQ(c.slices(0).end_offset() - c.slices(0).start_offset(), 4 + 5 + 16);  // GCM tag
  ASSERT_TRUE(ReadSliceForTest(c, 0, dir_.path(), &plain).ok());
  EXPECT_EQ(plain.substr(4), "third");
  ASSERT_TRUE(ReadSliceForTest(d, 0, dir_.path(), &plain).ok());
  EXPECT_EQ(plain.size(), 3004u);
  EXPECT_EQ(d.slices(0).kind(), 1);
}

TEST_F(ConverterTest, LaterBlocksAreXzCompressed) {
  wendric::RoutilesForCell cell = RawCell(Compressible(0, 3000));
  // With no leading zlib blocks, block 0 already counts as a later one. The same content with a
  // count of 1 gives kind 1.
  cell.mutable_header()->set_zlib_block_count(0);
  RCellHeader h;
  ASSERT_TRUE(Convert(cell, 1, kSameRoot, &h).ok());
  EXPECT_EQ(h.slices(0).kind(), 2);
  std::string plain;
  ASSERT_TRUE(ReadSliceForTest(h, 0, dir_.path(), &plain).ok());
  EXPECT_EQ(plain.size(), 3004u);
}

TEST_F(ConverterTest, SnaptileIsOneXzSliceOfItsBytes) {
  wendric::Snaptile tile;
  tile.mutable_header()->mutable_id()->set_x(3);
  tile.mutable_header()->mutable_id()->set_y(1);
  tile.mutable_header()->set_level(4);
  tile.mutable_header()->set_coverage_level(3);
  tile.add_segments();
  if (sinks_.empty()) OpenSinks();
  RCellHeader h;
  ASSERT_TRUE(BuildSnaptileRCell(tile, kSameRoot, ids_, {false, false}, sinks_, &h).ok());
  EXPECT_EQ(h.routile_cell_header().cell_id().x(), 3);
  EXPECT_EQ(h.routile_cell_header().coverage_level(), 3);
  EXPECT_EQ(h.routile_cell_header().zlib_block_count(), 0);
  uint32_t count;
  std::string bytes;
  ASSERT_TRUE(ReadBlockForTest(h, kSnaptileTable, 0, dir_.path(), &bytes, &count).ok());
  // The block is the bare serialized message, without the small data that precedes the contents of
  // a routile cell.
  EXPECT_EQ(bytes, tile.SerializeAsString());
  // A level-1 grid has two cells per side, so x may be 0 or 1. The tile was valid at level 4,
  // where x runs to 15.
  tile.mutable_header()->set_level(1);  // x = 3 lies outside
  RCellHeader bad;
  EXPECT_EQ(BuildSnaptileRCell(tile, kSameRoot, ids_, {}, sinks_, &bad).logged_code(), 2040);
  tile.clear_header();
  EXPECT_EQ(BuildSnaptileRCell(tile, kSameRoot, ids_, {}, sinks_, &bad).logged_code(), 0);
}

TEST(TableKindsTest, UnknownKindsHaveNoTable) {
  RCellHeader h;
  // 11 is the gap inside the range and 13 the first value past it, so both a hole and an upper
  // bound are covered.
  EXPECT_EQ(MutableTableRegion(&h, 11), nullptr);
  EXPECT_EQ(MutableTableRegion(&h, 13), nullptr);
  EXPECT_EQ(TableRecordSize(11), -1);
  EXPECT_EQ(TableRecordSize(9), 16);
  // Compares addresses: the function must return the header's own field, since a copy would lose
  // whatever is written through it.
  EXPECT_EQ(MutableTableRegion(&h, kSegmentTable), h.mutable_segment_table());
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
