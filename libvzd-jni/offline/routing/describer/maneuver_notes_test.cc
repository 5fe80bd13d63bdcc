// Maneuver notes read from a stored road graph.
#include "offline/routing/describer/maneuver_notes.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/stored_cell.h"

namespace wendric {
namespace {


constexpr int kSegments = 14;
constexpr int kAnyMode = -1;
constexpr uint32_t kMask = 2;

struct Attr {
  int start;
  int type = 3;
  uint32_t mask = 3;
  bool silent = false;
  int near = -1;  // border offsets; -1: absent
  int far = -1;
  int end = 0;
};

ManeuverAttributes Make(const Attr& a) {
  ManeuverAttributes m;
  m.set_start_offset(a.start);
  m.set_maneuver_type(static_cast<ManeuverAttributes_ManeuverType>(a.type));
  m.set_travel_mode_mask(a.mask);
  m.set_silent(a.silent);
  if (a.near >= 0) m.set_near_border_offset(a.near);
  if (a.far >= 0) m.set_far_border_offset(a.far);
  if (a.end != 0) m.set_end_offset(a.end);
  return m;
}

// A chain of 14 segments (node i = segment i) carrying maneuver notes at
// segments 0, 3, 6, 8, 9 and 11 and border notes of countries X, Y, Z.
class ManeuverNotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& block = cell_.block();
    block_ = &block;
    for (int i = 0; i < kSegments; ++i) {
      ASSERT_EQ(i, block.AddSegment(block.AddPolyline({{0, 100 * i}, {0, 100 * i + 100}})));
    }
    // two notes of equal length, two start offsets 0 (one per mask)
    Maneuvers(0, {{{0, 1}, {{1, 3, kMask, false, 1, 2}, {0, 8, 1}}}, {{0, 1}, {{0, 4, 3, true}}}});
    // the longest wins whether it comes first or not; a note off the path
    // (node 9 after 4) counts for nothing
    Maneuvers(3, {{{3, 4}, {{0, 5}}},
                  {{3, 4, 5}, {{2, 6}, {1, 7, 3, false, -1, -1, 1}, {1, 8}}},
                  {{3, 4}, {{0, 9}}},
                  {{3, 4, 9, 10}, {{0, 10}}}});
    Maneuvers(6, {{{6, 7}, {{0, 3, 3, false, 0, 1}}}});
    // no far side: found on the note ahead at 9
    Maneuvers(8, {{{8, 9}, {{0, 3, 3, false, 0}}}});
    Maneuvers(9, {{{9, 10}, {{0, 3, 3, true, -1, 1}}}});
    // no near side: no border flag
    Maneuvers(11, {{{11, 12}, {{0, 3, 3, true, -1, 1}}}});
    for (const auto& b : std::vector<std::pair<int, const char*>>{
             {1, "X"}, {2, "Y"}, {6, "X"}, {7, "Y"}, {8, "X"}, {10, "Z"}, {11, "X"}, {12, "Y"}}) {
      RoutileNote note;
      note.set_type(RoutileNote_Type_TYPE_BORDER);
      *note.mutable_border_location_name()->add_country_names() = MakeName(b.second, "en", 1);
      others_[b.first].push_back(block.AddNote(note));
    }
    for (int i = 0; i < kSegments; ++i) {
      block.SetNoteSets(i, -1, Set(maneuvers_[i]), Set(others_[i]));
    }
    ASSERT_TRUE(cell_.Commit());
    std::vector<int> all;
    for (int i = 0; i < kSegments; ++i) all.push_back(i);
    path_ = cell_.PathOf(all);
  }

  struct Note {
    std::vector<int> nodes;
    std::vector<Attr> attributes;
  };
  void Maneuvers(int segment, const std::vector<Note>& notes) {
    for (const Note& n : notes) {
      RoutileNote note;
      note.set_type(RoutileNote_Type_TYPE_MANEUVER_ATTRIBUTES);
      for (int node : n.nodes) note.add_node_numbers(node);
      for (const Attr& a : n.attributes) *note.add_maneuver_attributes() = Make(a);
      maneuvers_[segment].push_back(block_->AddNote(note));
    }
  }
  int Set(const std::vector<int>& notes) {
    if (notes.empty()) return -1;
    wendric::RoutileNoteSet* set = block_->routile()->add_note_sets();
    for (int n : notes) set->add_note_indices(n);
    return block_->routile()->note_sets_size() - 1;
  }
  // "start offset:type:end offset" of each attribute.
  static std::string Texts(const ManeuverAttributeSet& set) {
    std::string out;
    for (const ManeuverAttributes& a : set.attributes) {
      out += (out.empty() ? "" : " ") + std::to_string(a.start_offset()) + ":" +
             std::to_string(a.maneuver_type()) + ":" + std::to_string(a.end_offset());
    }
    return out;
  }

  StoredTestCell cell_;
  carmo_vzd_offline::routing::testing_support::TestBlock* block_ = nullptr;
  std::vector<int> maneuvers_[kSegments];
  std::vector<int> others_[kSegments];
  carmo_vzd_offline::routing::RGraphPath path_;
};

TEST_F(ManeuverNotesTest, CollectsTheLongestMatchingNotes) {
  ManeuverAttributeSet at0 = CollectManeuverAttributes(&path_, 0, kAnyMode, kMask);
  EXPECT_EQ(0, at0.start_index);
  EXPECT_EQ((std::vector<uint32_t>{0, 1}), at0.segment_ids);
  // the other mask's attribute at offset 0 is not taken; end offsets
  // default to the subpath's last segment
  EXPECT_EQ("0:4:1 1:3:1", Texts(at0));
  // both attributes at offset 0 qualify for mask 1; one is kept
  EXPECT_EQ(1u, CollectManeuverAttributes(&path_, 0, kAnyMode, 1).attributes.size());

  ManeuverAttributeSet at3 = CollectManeuverAttributes(&path_, 3, kAnyMode, kMask);
  EXPECT_EQ(3, at3.start_index);
  EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), at3.segment_ids);
  ASSERT_EQ(2u, at3.attributes.size());
  EXPECT_EQ(1, at3.attributes[0].start_offset());
  EXPECT_EQ("2:6:2", Texts({{at3.attributes[1]}, {}, 0}));

  ManeuverAttributeSet none = CollectManeuverAttributes(&path_, 2, kAnyMode, kMask);
  EXPECT_EQ(-1, none.start_index);
  EXPECT_TRUE(none.attributes.empty());
  EXPECT_TRUE(none.segment_ids.empty());
  EXPECT_EQ(-1, CollectManeuverAttributes(&path_, kSegments, kAnyMode, kMask).start_index);

  // a path ending inside the subpath does not match it
  auto short_path = cell_.PathOf({3, 4});
  EXPECT_EQ("0:5:1", Texts(CollectManeuverAttributes(&short_path, 0, kAnyMode, kMask)));
}

TEST_F(ManeuverNotesTest, BorderFlags) {
  const SegmentNameSet no_names;
  struct Row {
    int segment;
    uint32_t flags;
  } rows[] = {
      {0, 0},                                                  // first attribute: no near side
      {6, kManeuverNotSilent | kManeuverCrossesCountry},       // X to Y, both sides given
      {8, kManeuverNotSilent | kManeuverCrossesCountry},       // far side from the note ahead
      {11, 0},                                                 // countries differ, no near side
  };
  for (const Row& r : rows) {
    const ManeuverAttributeSet set = CollectManeuverAttributes(&path_, r.segment, kAnyMode, kMask);
    ASSERT_FALSE(set.attributes.empty()) << r.segment;
    EXPECT_EQ(r.flags, ManeuverNoteFlags(&path_, set, 0, no_names, no_names, kAnyMode, kMask))
        << r.segment;
  }
  // the note at 0: its second attribute reads the first one's border sides
  // (segments 1 and 2, X and Y)
  const ManeuverAttributeSet at0 = CollectManeuverAttributes(&path_, 0, kAnyMode, 1 | kMask);
  ASSERT_EQ(2u, at0.attributes.size());
  EXPECT_EQ(kManeuverNotSilent,
            ManeuverNoteFlags(&path_, at0, 1, no_names, no_names, kAnyMode, kMask));
}

TEST_F(ManeuverNotesTest, GroupingFlags) {
  TestNames names;
  const SegmentNameSet main = NameSetOf({names.Make("Main St")}, 1);
  const SegmentNameSet main_too = NameSetOf({names.Make("Main St")}, 2);
  const SegmentNameSet oak = NameSetOf({names.Make("Oak St")}, 3);
  const SegmentNameSet not_local = NameSetOf({names.Make("Oak St", 0x200)}, 4);
  struct Row {
    bool silent;
    int grouping;
    const SegmentNameSet* end;
    uint32_t flags;
  } rows[] = {
      {false, 1, &oak, kManeuverNotSilent},
      {true, 1, &oak, 0},
      {true, 3, &main_too, kManeuverFolds},
      {false, 3, &oak, kManeuverNotSilent | kManeuverFolds},
      // on a name change: folded when the names differ
      {true, 2, &oak, kManeuverFolds},
      {true, 2, &main_too, 0},
      {true, 2, &not_local, 0},
  };
  for (const Row& r : rows) {
    ManeuverAttributeSet set;
    set.start_index = 0;
    set.segment_ids = {0, 1};
    set.attributes.push_back(Make({0, 3, 3, r.silent}));
    set.attributes[0].set_grouping(static_cast<ManeuverAttributes_Grouping>(r.grouping));
    EXPECT_EQ(r.flags, ManeuverNoteFlags(&path_, set, 0, main, *r.end, kAnyMode, kMask))
        << r.silent << " " << r.grouping;
  }
  EXPECT_EQ(0u, ManeuverNoteFlags(&path_, ManeuverAttributeSet(), 0, main, oak, kAnyMode, kMask));
}

TEST_F(ManeuverNotesTest, FindManeuverEnd) {
  struct Row {
    int segment;
    int limit;
    int end;
    uint32_t id;
  } rows[] = {
      {0, 20, 1, 1},
      // the nearer of two spoken notes
      {3, 20, 4, 4},
      {3, 3, -1, 0},
      {3, 4, 4, 4},
      {6, 20, 7, 7},
      // every attribute silent
      {11, 20, -1, 0},
      {2, 20, -1, 0},
  };
  for (const Row& r : rows) {
    uint32_t id = 0;
    EXPECT_EQ(r.end, FindManeuverEnd(&path_, kAnyMode, r.segment, r.limit, &id)) << r.segment;
    EXPECT_EQ(r.id, id) << r.segment;
  }
  EXPECT_EQ(1, FindManeuverEnd(&path_, kAnyMode, 0, 20, nullptr));
  // a subpath running past the path's end is not taken
  auto short_path = cell_.PathOf({6});
  EXPECT_EQ(-1, FindManeuverEnd(&short_path, kAnyMode, 0, 20, nullptr));
}

}  // namespace
}  // namespace wendric
