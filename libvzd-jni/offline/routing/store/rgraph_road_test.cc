// Cells, arcs, segments and notes of converted cells read back through a
// fresh graph.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/rgraph_arcs.h"
#include "offline/routing/store/rgraph_notes.h"
#include "offline/routing/store/rgraph_segment.h"
#include "offline/routing/store/testing/test_graph.h"
#include "alloc/allocation_probe.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::TestBlock;
using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;

constexpr int kDataset = 5;
const std::vector<LatLngE5> kP0 = {{100, 200}, {110, 210}, {120, 230}};
const std::vector<LatLngE5> kP7 = {{-500, 700}, {-480, 760}, {-400, 800}};

wendric::RoutileNote Note(int type) {
  wendric::RoutileNote n;
  n.set_type(static_cast<wendric::RoutileNote_Type>(type));
  return n;
}
wendric::RoutileNote Toll(int value) {
  wendric::RoutileNote n = Note(4);
  n.mutable_toll()->set_toll_type(static_cast<wendric::PDataToll_TollType>(value));
  return n;
}
wendric::RoutileNote FeatureType(int code) {
  wendric::RoutileNote n = Note(23);
  if (code >= 0) n.set_int32_12(code);
  return n;
}
wendric::RoutileNote Named(int type, const std::string& name) {
  wendric::RoutileNote n = Note(type);
  n.mutable_name()->set_text(name);
  return n;
}

// The road cell (3, 4) at level 10, blocks 0-2, local nodes 0-9:
//   block 0: 0/1 the two directions of p0; 2 on p1 and 3 its twin; 4-7;
//   block 1: 8; block 2: 9, reversed on p7, with an arc to 8.
// Node 10 is an external reference to (4, 4) node 0, node 11 one to
// (1023, 4) across the wrap, node 12 one whose row leaves the grid.
class RoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.AddDataset(kDataset, 10, 3).ok());
    TestCellBuilder cell(3, 4, 10, 10);
    TestBlock& b0 = cell.Block(0);
    b0.AddCountry("DE");
    b0.AddCountry("FR");
    const int p0 = b0.AddPolyline(kP0);
    const int p1 = b0.AddPolyline({{200, 300}, {210, 310}}, /*same_group=*/true);
    const int p2 = b0.AddPolyline({{300, 300}, {300, 310}}, false, /*country_index=*/1);
    const int p3 = b0.AddPolyline({{400, 300}, {400, 310}});
    const int p4 = b0.AddPolyline({{500, 300}, {500, 310}}, true);
    const int p5 = b0.AddPolyline({{600, 300}, {600, 310}});
    for (int p = 0; p < 6; ++p) b0.SetFeatureId(p, 0x1000 + p, 0x2000 + p);
    ASSERT_EQ(b0.AddSegment(p0), 0);
    ASSERT_EQ(b0.AddSegment(p0, true), 1);
    ASSERT_EQ(b0.AddSegment(p1), 2);
    ASSERT_EQ(b0.AddSegment(p1, false, /*twin=*/true), 3);
    ASSERT_EQ(b0.AddSegment(p2), 4);
    ASSERT_EQ(b0.AddSegment(p3), 5);
    ASSERT_EQ(b0.AddSegment(p4), 6);
    ASSERT_EQ(b0.AddSegment(p5), 7);
    ASSERT_EQ(b0.AddExternalRef(4, 4, 0), 10);
    ASSERT_EQ(b0.AddExternalRef(1023, 4, 2), 11);
    ASSERT_EQ(b0.AddExternalRef(3, 1024, 0), 12);

    b0.AddArc(0, 2, true);
    b0.AddArc(0, 1, true);  // the way back
    b0.AddArc(0, 3, true);  // a twin
    b0.AddShortcut(0, 4, true, 3, false);
    b0.AddArc(0, 10, true);  // into the next cell
    b0.AddArc(4, 7, false);  // stored at 4 as coming from 7
    b0.AddArc(5, 7, true);
    b0.AddShortcut(5, 6, true, 9, /*second_access=*/false);
    b0.AddShortcut(5, 4, true, 9, /*second_access=*/true);
    b0.AddArc(7, 6, true);
    b0.AddArc(7, 6, false);  // 7's own incoming arc from 6

    const int name = b0.AddNote(Named(1, "Main"));
    const int names = b0.AddNoteSet({name});
    const int tolls =
        b0.AddNoteSet({b0.AddNote(Toll(1)), b0.AddNote(Named(2, "x")), b0.AddNote(Toll(0))});
    b0.SetNoteSets(0, names, -1, tolls);
    b0.SetNoteSets(1, names, -1, -1);
    b0.SetNoteSets(2, -1, b0.AddNoteSet({b0.AddNote(Note(22))}),
                   b0.AddNoteSet({b0.AddNote(FeatureType(-1))}));
    b0.SetNoteSets(4, names, -1,
                   b0.AddNoteSet({b0.AddNote(Note(11)), b0.AddNote(FeatureType(0x11A))}));
    wendric::RoutileNote broken = Note(3);
    broken.mutable_name();  // its required text missing: does not parse
    wendric::RoutileNote forward = Named(2, "ahead");
    forward.add_forward_arc_indices(0);
    b0.SetNoteSets(5, -1, -1,
                   b0.AddNoteSet({b0.AddNote(FeatureType(0x12)), b0.AddNote(broken),
                                  b0.AddNote(Named(3, "border")), b0.AddNote(forward)}));
    wendric::RoutileNote backward = Named(2, "behind");
    backward.add_backward_arc_indices(1);
    wendric::RoutileNote simple = Named(2, "simple");
    simple.add_node_numbers(0);
    simple.add_node_numbers(2);
    b0.SetNoteSets(7, -1, -1, b0.AddNoteSet({b0.AddNote(backward), b0.AddNote(simple)}));

    TestBlock& b1 = cell.Block(1);
    const int p6 = b1.AddPolyline({{700, 300}, {700, 310}});
    b1.SetFeatureId(p6, 7, 7);
    ASSERT_EQ(b1.AddSegment(p6), 8);
    TestBlock& b2 = cell.Block(2);
    const int p7 = b2.AddPolyline(kP7);
    b2.SetFeatureId(p7, 8, 8);
    ASSERT_EQ(b2.AddSegment(p7, true), 9);
    b2.AddArc(9, 8, true);
    ASSERT_TRUE(store_.AddCell(kDataset, cell.Finish(), 3).ok());

    TestCellBuilder next(4, 4, 10, 1);
    TestBlock& n0 = next.Block(0);
    n0.AddSegment(n0.AddPolyline({{0, 0}, {1, 1}}));
    ASSERT_TRUE(store_.AddCell(kDataset, next.Finish(), 3).ok());
    ASSERT_TRUE(store_.Commit().ok());

    graph_ = store_.NewGraph();
    uint32_t slot;
    ASSERT_TRUE(graph_->RegisterDataset(kDataset, &slot).ok());
    cell_ = graph_->GetCell(PackCellId(0, 3, 4));
    ASSERT_NE(cell_, nullptr);
  }
  RGraphSegment Seg(uint32_t i) { return RGraphSegment(cell_, i); }
  // (other end, owner, mode) of every arc of the node.
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> Arcs(uint32_t node, uint32_t direction) {
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> out;
    RGraphArcIterator it;
    for (it.Init(cell_, node, direction); !it.at_end(); it.Next()) {
      out.emplace_back(it.OtherEnd(), it.owner, it.mode);
    }
    return out;
  }

  TestGraphStore store_;
  std::unique_ptr<GlobalRGraph> graph_;
  RCell* cell_ = nullptr;
};

using Arc = std::tuple<uint32_t, uint32_t, uint32_t>;
constexpr uint32_t P = RGraphArcIterator::kPacked;
constexpr uint32_t R = RGraphArcIterator::kReverseIndex;

TEST_F(RoadTest, TablesSkipEmptyBlocksAndReadBackRecords) {
  EXPECT_EQ(cell_->local_node_count(), 10u);
  EXPECT_EQ(cell_->segments().record_count(), 10u);
  EXPECT_EQ(cell_->nodes().block_records(1), 1u);
  ASSERT_NE(cell_->Segment(9), nullptr);
  EXPECT_EQ(cell_->Segment(9)->polyline_index, 7u);
  EXPECT_EQ(cell_->Segment(9)->reversed, 1);
  EXPECT_EQ(cell_->Segment(3)->has_twin, 1);
  EXPECT_EQ(cell_->Segment(3)->twin_index, 2);
  EXPECT_EQ(cell_->CanonicalSegmentIndex(3), 2);
  EXPECT_EQ(cell_->CanonicalSegmentIndex(2), 2);
  EXPECT_EQ(cell_->Segment(10), nullptr);
  EXPECT_EQ(cell_->Node(10), nullptr);
  EXPECT_EQ(cell_->GetSmallData().countries_size(), 2);
  EXPECT_EQ(cell_->GetSmallData().countries(1).country_code(), "FR");
}

TEST_F(RoadTest, NodeNumbersResolveThroughExternalReferences) {
  EXPECT_EQ(cell_->ResolveNodeRef(4), NodeRef(4, cell_->id()));
  EXPECT_EQ(cell_->ResolveNodeRef(10), NodeRef(0, PackCellId(0, 4, 4)));
  EXPECT_EQ(cell_->ResolveNodeRef(11), NodeRef(2, PackCellId(0, 1023, 4)));  // columns wrap
  EXPECT_EQ(cell_->ResolveNodeRef(12).second, kNoCell);                      // rows do not
  EXPECT_EQ(cell_->ResolveNodeRef(13), NodeRef(kNone32, kNoCell));
}

// The stored external-reference table lists the references block by block:
// the writer numbers them that way, and refuses what it cannot number so.
TEST(TestGraphWriterTest, ExternalReferencesAreNumberedInBlockOrder) {
  TestCellBuilder cell(3, 4, 10, 3);
  TestBlock& b0 = cell.Block(0);
  b0.AddSegment(b0.AddPolyline({{0, 0}, {0, 10}}));
  b0.AddSegment(b0.AddPolyline({{0, 10}, {0, 20}}));
  TestBlock& b1 = cell.Block(1);
  b1.AddSegment(b1.AddPolyline({{0, 20}, {0, 30}}));
  // Block 1 has no reference yet: block 0 may still take one, ahead of it.
  ASSERT_EQ(b0.AddExternalRef(4, 4, 7), 3);
  ASSERT_EQ(b1.AddExternalRef(5, 4, 8), 4);
  b0.AddArc(0, 3, true);
  b1.AddArc(2, 4, true);
  TestGraphStore store;
  ASSERT_TRUE(store.AddDataset(kDataset, 10, 2).ok());
  ASSERT_TRUE(store.AddCell(kDataset, cell.Finish(), 2).ok());
  ASSERT_TRUE(store.Commit().ok());
  std::unique_ptr<GlobalRGraph> graph = store.NewGraphFor(kDataset);
  ASSERT_NE(graph, nullptr);
  RCell* c = graph->GetCell(PackCellId(0, 3, 4));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ResolveNodeRef(3), NodeRef(7, PackCellId(0, 4, 4)));
  EXPECT_EQ(c->ResolveNodeRef(4), NodeRef(8, PackCellId(0, 5, 4)));
}

TEST(TestGraphWriterDeathTest, RefusesWhatItWouldMisnumber) {
  auto two_blocks = [](TestCellBuilder* cell) {
    TestBlock& b0 = cell->Block(0);
    b0.AddSegment(b0.AddPolyline({{0, 0}, {0, 10}}));
    TestBlock& b1 = cell->Block(1);
    b1.AddSegment(b1.AddPolyline({{0, 10}, {0, 20}}));
    b1.AddExternalRef(4, 4, 0);
    return &b0;
  };
  EXPECT_DEATH(
      {
        TestCellBuilder cell(3, 4, 10, 2);
        two_blocks(&cell)->AddExternalRef(4, 4, 1);
      },
      "external reference");
  EXPECT_DEATH(
      {
        TestCellBuilder cell(3, 4, 10, 2);
        two_blocks(&cell)->AddPolyline({{1, 1}, {2, 2}});
      },
      "polyline");
  EXPECT_DEATH(
      {
        TestCellBuilder cell(3, 4, 10, 2);
        two_blocks(&cell)->AddSegment(0);
      },
      "segment");
}

TEST_F(RoadTest, ArcsOfTheNodeThenThoseNamingItElsewhere) {
  // 7's own incoming arc, then 5's outgoing arc to 7; 4's arc "from 7"
  // is an incoming arc of 4 and so an outgoing one of 7.
  EXPECT_EQ(Arcs(7, kIncoming), (std::vector<Arc>{{6, kNone32, P}, {5, 5, R}}));
  EXPECT_EQ(Arcs(7, kOutgoing), (std::vector<Arc>{{6, kNone32, P}, {4, 4, R}}));
  // The shortcut without its second access bit is 5's own, never in the
  // index; the one with it is.
  EXPECT_EQ(Arcs(5, kOutgoing),
            (std::vector<Arc>{{7, kNone32, P}, {6, kNone32, P}, {4, kNone32, P}}));
  EXPECT_EQ(Arcs(6, kIncoming), (std::vector<Arc>{{7, 7, R}}));
  EXPECT_EQ(Arcs(4, kIncoming), (std::vector<Arc>{{7, kNone32, P}, {5, 5, R}}));
  // 7's incoming arc from 6 is an outgoing arc of 6.
  EXPECT_EQ(Arcs(6, kOutgoing), (std::vector<Arc>{{7, 7, R}}));
  // No outgoing arcs and none elsewhere: at the end at once.
  EXPECT_TRUE(Arcs(1, kOutgoing).empty());
  // An arc stored in a later block is not indexed.
  EXPECT_TRUE(Arcs(8, kIncoming).empty());
  EXPECT_EQ(Arcs(9, kOutgoing), (std::vector<Arc>{{8, kNone32, P}}));
  EXPECT_TRUE(Arcs(8, kIncoming).empty());
  // A node that cannot be read has no arcs.
  EXPECT_TRUE(Arcs(40, kOutgoing).empty());
}

TEST_F(RoadTest, FindArcToSkipsShortcuts) {
  EXPECT_EQ(FindArcTo(cell_, 5, {6, cell_->id()}, kOutgoing).first, nullptr);
  EXPECT_EQ(FindArcTo(cell_, 5, {6, cell_->id()}, kOutgoing).second, kNone32);
  auto packed = FindArcTo(cell_, 7, {6, cell_->id()}, kOutgoing);
  EXPECT_NE(packed.first, nullptr);
  EXPECT_EQ(packed.second, kNone32);
  auto reverse = FindArcTo(cell_, 7, {4, cell_->id()}, kOutgoing);
  EXPECT_NE(reverse.first, nullptr);
  EXPECT_EQ(reverse.second, 4u);
  EXPECT_NE(FindArcTo(cell_, 0, {0, PackCellId(0, 4, 4)}, kOutgoing).first, nullptr);
  EXPECT_EQ(FindArcTo(cell_, 0, {0, cell_->id()}, kOutgoing).first, nullptr);
  EXPECT_EQ(NthPlainArcNeighbor(cell_, 5, kOutgoing, 0), 7);
  EXPECT_EQ(NthPlainArcNeighbor(cell_, 5, kOutgoing, 1), -1);
  EXPECT_EQ(NthPlainArcNeighbor(cell_, 7, kIncoming, 1), 5);
}

TEST_F(RoadTest, PolylinesInTravelDirection) {
  std::vector<LatLngE5> points = {{1, 1}};
  GlobalRGraph::GetArcPolyline(cell_->Segment(9), cell_, &points);
  EXPECT_EQ(points, (std::vector<LatLngE5>{{1, 1}, kP7[2], kP7[1], kP7[0]}));
  points.clear();
  GlobalRGraph::GetArcPolyline(cell_->Segment(2), cell_, &points);  // second of its group
  EXPECT_EQ(points, (std::vector<LatLngE5>{{200, 300}, {210, 310}}));
  std::vector<std::pair<double, double>> radians;
  Seg(0).GetPolyline(&radians);
  ASSERT_EQ(radians.size(), 3u);
  EXPECT_EQ(radians[1].first, 110 * 1e-5 * 0.017453292519943295);
  EXPECT_EQ(radians[1].second, 210 * 1e-5 * 0.017453292519943295);
  cell_->FindPolyline(99, &points);  // beyond the table: nothing
  EXPECT_EQ(points.size(), 2u);
}

TEST_F(RoadTest, LengthIsTheHaversineSumOnTheEarthRadius) {
  double expected = 0;
  for (size_t i = 1; i < kP0.size(); ++i) {
    const double la = E5ToRadians(kP0[i - 1].first), lb = E5ToRadians(kP0[i].first);
    const double dlat = lb - la;
    const double dlng = E5ToRadians(kP0[i].second) - E5ToRadians(kP0[i - 1].second);
    const double h =
        sin(dlat / 2) * sin(dlat / 2) + cos(la) * cos(lb) * sin(dlng / 2) * sin(dlng / 2);
    expected += 2 * asin(sqrt(fmin(1, h))) * 6371010.0;
  }
  RGraphSegment s = Seg(0);
  EXPECT_FLOAT_EQ(s.GetLength(), static_cast<float>(expected));
  EXPECT_GT(s.GetLength(), 20.0f);
  EXPECT_EQ(RGraphSegment::ComputePolylineLength({{5, 5}}), 0.0);
}

TEST_F(RoadTest, FeatureIdsCountriesAndNameKeys) {
  uint64_t a[2] = {0, 0}, b[2] = {0, 0};
  ASSERT_TRUE(Seg(0).GetFeatureId(a));
  ASSERT_TRUE(Seg(1).GetFeatureId(b));  // the other direction: the same road
  EXPECT_EQ(a[0], 0x1000u);
  EXPECT_EQ(a[1], 0x2000u);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  RCell* next = graph_->GetCell(PackCellId(0, 4, 4));
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(RGraphSegment(next, 0).GetFeatureId(a));  // a cell without feature ids

  EXPECT_EQ(Seg(0).GetCountryCode(), "DE");
  EXPECT_EQ(Seg(4).GetCountryCode(), "FR");
  EXPECT_EQ(Seg(0).GetNameKey(), Seg(1).GetNameKey());
  EXPECT_NE(Seg(0).GetNameKey(), Seg(4).GetNameKey());  // same names, other country
  const uint64_t n = cell_->Segment(0)->note_list_1;
  EXPECT_EQ(Seg(0).GetNameKey(), ((n << 32) | cell_->id()) * 16 + 0);
  EXPECT_EQ(Seg(4).GetNameKey(), ((n << 32) | cell_->id()) * 16 + 1);
}

TEST_F(RoadTest, FeatureTypesFollowTheHierarchy) {
  EXPECT_TRUE(Seg(2).IsOfFeatureType(17));  // no field 12: 17
  EXPECT_TRUE(Seg(4).IsOfFeatureType(17));  // 0x11A
  EXPECT_TRUE(Seg(4).IsOfFeatureType(0x11A));
  EXPECT_FALSE(Seg(5).IsOfFeatureType(0x11));  // 0x12
  EXPECT_TRUE(Seg(5).IsOfFeatureType(0x12));
  EXPECT_FALSE(Seg(6).IsOfFeatureType(17));  // no type-23 note
  EXPECT_FALSE(Seg(0).ReservedQuery11());
  EXPECT_FALSE(Seg(0).ReservedQuery12());
  EXPECT_FALSE(Seg(0).ReservedQuery14());
}

TEST_F(RoadTest, SuccessorsDropTheWayBackTwinsAndShortcuts) {
  auto next = Seg(0).GetSuccessors();
  ASSERT_EQ(next.size(), 2u);
  const auto* first = static_cast<const RGraphSegment*>(next[0].get());
  const auto* second = static_cast<const RGraphSegment*>(next[1].get());
  EXPECT_EQ(first->PackedId(), uint64_t{2} << 32 | cell_->id());
  EXPECT_EQ(second->PackedId(), uint64_t{0} << 32 | PackCellId(0, 4, 4));
  EXPECT_TRUE(Seg(1).GetSuccessors().empty());  // dead end
  ASSERT_EQ(Seg(6).GetSuccessors().size(), 1u);
  // Through the reverse index: 7 leads to 4 as well as to 6.
  auto from7 = Seg(7).GetSuccessors();
  ASSERT_EQ(from7.size(), 2u);
  EXPECT_EQ(static_cast<const RGraphSegment*>(from7[1].get())->index(), 4u);
}

TEST_F(RoadTest, NoteKindsMapToStoredTypes) {
  const int kTypes[] = {-1, 1, 2, 3, 4, 6, 7, 8, 12, 16, 22};
  for (int kind = 0; kind <= 10; ++kind) {
    EXPECT_EQ(ToStoredNoteType(kind), kTypes[kind]);
    if (kind > 0) {
      EXPECT_EQ(FromStoredNoteType(kTypes[kind]), kind);
    }
  }
  EXPECT_EQ(ToStoredNoteType(11), 11);
  EXPECT_EQ(ToStoredNoteType(23), 23);
  EXPECT_EQ(FromStoredNoteType(23), 0);
  EXPECT_EQ(FromStoredNoteType(-1), 0);
}

std::vector<std::string> NotesOf(const RGraphSegment& s, int kind) {
  std::vector<std::string> names;
  for (auto it = s.CreateNoteIterator(kind, -1); !it->AtEnd(); it->Next()) {
    names.push_back(it->GetToll().has_toll_type()
                        ? "toll " + std::to_string(it->GetToll().toll_type())
                        : it->GetName().text());
  }
  return names;
}

TEST_F(RoadTest, NoteIteratorsWalkOneKind) {
  // Three entries, the second of another type.
  EXPECT_EQ(NotesOf(Seg(0), 4), (std::vector<std::string>{"toll 1", "toll 0"}));
  EXPECT_EQ(NotesOf(Seg(0), 1), (std::vector<std::string>{"Main"}));
  EXPECT_TRUE(NotesOf(Seg(0), 0).empty());    // type -1 matches nothing
  EXPECT_EQ(NotesOf(Seg(4), 11).size(), 1u);  // stored type 11 asked directly
  // The note that does not parse is passed over.
  EXPECT_EQ(NotesOf(Seg(5), 3), (std::vector<std::string>{"border"}));
  // The twin reads the type-22 notes of its canonical segment.
  EXPECT_EQ(NotesOf(Seg(3), 10).size(), 1u);
  EXPECT_EQ(NotesOf(Seg(2), 10).size(), 1u);
  EXPECT_TRUE(NotesOf(Seg(0), 10).empty());

  auto it = Seg(0).CreateNoteIterator(1, -1);
  ASSERT_FALSE(it->AtEnd());
  EXPECT_EQ(it->GetType(), 1);
  EXPECT_EQ(it->GetByteValue(), 255);
  EXPECT_EQ(&it->GetSign(), &wendric::PDataSign::default_instance());
  const uint64_t key = it->GetNoteKey();
  EXPECT_EQ(it->GetSubNoteKey(0), key + (uint64_t{1} << 36));
  EXPECT_EQ(key & 0xF, 0u);  // country 0
  EXPECT_EQ((key >> 4) & 0xFFFFFFFF, cell_->id());
  EXPECT_TRUE(Seg(0).GetAttribute(4, -1));
  EXPECT_FALSE(Seg(2).GetAttribute(4, -1));
}

TEST_F(RoadTest, TollValues) {
  EXPECT_TRUE(carmo_directions::HasNoteWithValue(Seg(0), -2, -1));
  EXPECT_TRUE(carmo_directions::HasNoteWithValue(Seg(0), 0, -1));
  EXPECT_TRUE(carmo_directions::HasNoteWithValue(Seg(0), 1, -1));
  EXPECT_FALSE(carmo_directions::HasNoteWithValue(Seg(0), 2, -1));
  EXPECT_FALSE(carmo_directions::HasNoteWithValue(Seg(2), -2, -1));
  EXPECT_FALSE(carmo_directions::HasNoteWithValue(Seg(2), 0, -1));
}

RGraphNoteIterator::Subpath* SubpathNamed(RGraphPDataNoteIterator* it, const std::string& name) {
  for (; !it->AtEnd(); it->Next()) {
    if (it->GetName().text() == name) return it->state()->subpath();
  }
  return nullptr;
}

TEST_F(RoadTest, CompactSubpathsResolveOutwardFromTheAnchor) {
  RGraphPDataNoteIterator behind(Seg(7), 2);
  auto* back = static_cast<RGraphNoteIterator::CompactSubpath*>(SubpathNamed(&behind, "behind"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->size(), 2);
  EXPECT_EQ(back->anchor(), 1);
  EXPECT_EQ(back->NodeAt(1), 7);
  EXPECT_EQ(back->NodeAt(0), 5);  // the second plain incoming arc of 7
  EXPECT_EQ(back->NodeAt(2), -1);

  RGraphPDataNoteIterator ahead(Seg(5), 2);
  RGraphNoteIterator::Subpath* fwd = SubpathNamed(&ahead, "ahead");
  ASSERT_NE(fwd, nullptr);
  EXPECT_EQ(fwd->NodeAt(0), 5);
  EXPECT_EQ(fwd->NodeAt(1), 7);

  using Sub = RGraphNoteIterator::Subpath;
  const std::vector<RGraphSegment> path = {Seg(5), Seg(7)};
  EXPECT_TRUE(Sub::MatchesPath(fwd, path, 1, -1, false));  // last element at position 1
  EXPECT_TRUE(Sub::MatchesPath(fwd, path, 0, 0, false));
  EXPECT_FALSE(Sub::MatchesPath(fwd, {Seg(4), Seg(7)}, 1, -1, false));
  // Running past the end of the path.
  EXPECT_FALSE(Sub::MatchesPath(fwd, path, 1, 0, false));
  EXPECT_TRUE(Sub::MatchesPath(fwd, path, 1, 0, true));
  EXPECT_FALSE(Sub::MatchesPath(fwd, {Seg(5), Seg(6)}, 0, 0, true));
}

TEST_F(RoadTest, SimpleSubpathsNameNodes) {
  RGraphPDataNoteIterator it(Seg(7), 2);
  RGraphNoteIterator::Subpath* simple = SubpathNamed(&it, "simple");
  ASSERT_NE(simple, nullptr);
  EXPECT_EQ(simple->size(), 2);
  EXPECT_EQ(simple->NodeAt(1), 2);
  using Sub = RGraphNoteIterator::Subpath;
  EXPECT_TRUE(Sub::MatchesPath(simple, {Seg(0), Seg(2)}, 0, 0, false));
  // Segment 3 is 2's twin: its canonical record is 2's.
  EXPECT_TRUE(Sub::MatchesPath(simple, {Seg(0), Seg(3)}, 0, 0, false));
  EXPECT_FALSE(Sub::MatchesPath(simple, {Seg(0), Seg(4)}, 0, 0, false));
  RGraphNoteIterator::SimpleSubpath empty;
  EXPECT_TRUE(Sub::MatchesPath(&empty, {Seg(4)}, 0, 0, false));
}

// ---- Cells from crafted headers ----------------------------------------------------------

MemoryRegionProto Region(std::initializer_list<std::pair<uint32_t, uint32_t>> blocks) {
  MemoryRegionProto r;
  for (const auto& b : blocks) {
    r.add_block_start(b.first);
    r.add_block_end(b.second);
  }
  return r;
}

TEST_F(RoadTest, CraftedCellShapes) {
  RCellHeader h;
  wendric::RoutileCellHeader* c = h.mutable_routile_cell_header();
  c->mutable_cell_id()->set_x(8);
  c->mutable_cell_id()->set_y(8);
  c->set_level(12);
  // 64-byte blocks without counts: 2 nodes, 16 arc words; empty blocks
  // hold nothing.
  *h.mutable_node_table() = Region({{0, 64}, {64, 64}, {64, 128}});
  *h.mutable_region_3() = Region({{0, 64}});
  RCell plain(&h, graph_.get(), 0);
  EXPECT_EQ(plain.nodes().record_count(), 4u);
  EXPECT_EQ(plain.nodes().block_records(1), 0u);
  EXPECT_EQ(plain.nodes().BlockOf(2), 2u);
  EXPECT_EQ(plain.arc_words().record_count(), 16u);
  EXPECT_EQ(plain.segments().record_count(), 0u);  // no field 5
  EXPECT_EQ(plain.Segment(0), nullptr);
  EXPECT_EQ(plain.GetSmallData().countries_size(), 0);
  // Without coverage level the cell covers its own square: at tiling level
  // 10 the cell (8, 8) of level 12 spans 2^3 level-15 points.
  EXPECT_EQ(plain.GetLevel(), 12);
  EXPECT_TRUE(CellRect::FromCellId(plain) == (CellRect{256, 256, 264, 264}));
  EXPECT_TRUE(plain.ContainsGridPoint(8, 8));
  EXPECT_FALSE(plain.ContainsGridPoint(9, 8));

  c->set_coverage_level(10);  // span 4
  RCell wide(&h, graph_.get(), 0);
  EXPECT_EQ(wide.GetLevel(), 10);
  EXPECT_TRUE(wide.ContainsGridPoint(11, 11));
  EXPECT_FALSE(wide.ContainsGridPoint(12, 8));
  EXPECT_FALSE(wide.ContainsGridPoint(7, 8));
  EXPECT_TRUE(CellRect::FromCellId(wide) == (CellRect{256, 256, 288, 288}));
  c->set_coverage_level(20);
  RCell odd(&h, graph_.get(), 0);
  EXPECT_TRUE(CellRect::FromCellId(odd) == CellRect());
}

// The block of every record (and of the first indexes past the table) is
// the first block whose running count exceeds it, whatever the layout:
// equal power-of-two blocks (with a shorter, an equal or a longer last one),
// equal blocks of another size, and uneven or empty blocks.
TEST_F(RoadTest, BlockOfEveryRecordInAnyLayout) {
  const std::vector<std::vector<uint32_t>> layouts = {
      {4, 4, 4, 1}, {4, 4, 4, 4}, {4, 4, 4, 5}, {8}, {3, 3, 2}, {4, 0, 4, 2},
      {0, 4, 4}, {2, 4, 4}, {1, 1, 1}, {4, 4, 8},
  };
  for (const auto& counts : layouts) {
    RCellHeader h;
    wendric::RoutileCellHeader* c = h.mutable_routile_cell_header();
    c->mutable_cell_id()->set_x(8);
    c->mutable_cell_id()->set_y(8);
    c->set_level(12);
    // Nodes take 32 bytes each in a block without a count.
    MemoryRegionProto* nodes = h.mutable_node_table();
    uint32_t offset = 0;
    for (const uint32_t n : counts) {
      nodes->add_block_start(offset);
      offset += 32 * n;
      nodes->add_block_end(offset);
    }
    RCell cell(&h, graph_.get(), 0);
    const LazyBlockTable& table = cell.nodes();
    uint32_t total = 0;
    std::string layout;
    for (const uint32_t n : counts) {
      total += n;
      layout += std::to_string(n) + " ";
    }
    ASSERT_EQ(table.record_count(), total);
    for (uint32_t i = 0; i < total + 3; ++i) {
      uint32_t expected = 0;
      while (expected < table.block_count() && table.cumulative(expected) <= i) ++expected;
      EXPECT_EQ(table.BlockOf(i), expected) << "record " << i << " of blocks " << layout;
    }
  }
}

TEST_F(RoadTest, HeaderIndexesAreChecked) {
  // The real header with more node blocks than arc-word blocks, counts
  // beyond the bytes, and a block past its slice.
  RCellHeader h(cell_->header());
  MemoryRegionProto* nodes = h.mutable_node_table();
  nodes->add_block_start(0);
  nodes->add_block_end(0);
  nodes->add_block_count(0);
  nodes->add_block_start(0);
  nodes->add_block_end(3);
  nodes->add_block_count(1);
  h.mutable_region_9()->add_block_count(1 << 30);  // note bytes cannot hold it
  h.mutable_segment_table()->set_block_end(0, 1 << 30);
  RCell cell(&h, graph_.get(), 0);
  EXPECT_NE(cell.Node(0), nullptr);
  EXPECT_EQ(cell.Node(10), nullptr);  // block 4 has no decoded slot
  EXPECT_EQ(graph_->first_error().logged_code(), 2000);
  EXPECT_EQ(cell.note_bytes().GetRecord1(0), nullptr);
  EXPECT_EQ(cell.Segment(0), nullptr);
  EXPECT_EQ(cell.GetSmallData().countries_size(), 0);
  const uint8_t *begin, *end;
  int kind = 0;
  EXPECT_TRUE(cell.GetRegionBlob(0, &kind, &begin, &end));
  EXPECT_EQ(kind, 3);
  EXPECT_FALSE(cell.GetRegionBlob(3, &kind, &begin, &end));
  EXPECT_FALSE(cell.GetRegionBlob(-1, &kind, &begin, &end));
  EXPECT_FALSE(cell.GetHeaderBlob(&begin, &end));  // no field 19
}

// The region with an empty block before its own, of `count` records when
// given (source and count lists name the first blocks, so both shift).
MemoryRegionProto WithEmptyBlockFirst(const MemoryRegionProto& r, int count) {
  MemoryRegionProto out;
  out.add_block_start(0);
  out.add_block_end(0);
  out.add_block_source(0);
  if (count >= 0) out.add_block_count(count);
  for (int b = 0; b < r.block_start_size(); ++b) out.add_block_start(r.block_start(b));
  for (int b = 0; b < r.block_end_size(); ++b) out.add_block_end(r.block_end(b));
  for (int b = 0; b < r.block_source_size(); ++b) out.add_block_source(r.block_source(b));
  for (int b = 0; b < r.block_count_size(); ++b) out.add_block_count(r.block_count(b));
  return out;
}

// A node block without bytes claims nodes before the real ones: a few (the
// heads stay indexed by node) or 2^27. The real nodes still decode and keep
// their stored arcs, and walking them takes what they hold, not 8 bytes of
// reverse-index heads for every node named.
TEST_F(RoadTest, NodesAfterAClaimOfMillionsIndexOnlyTheBlocksThatDecode) {
  for (const uint32_t claimed : {1000u, 1u << 27}) {
    RCellHeader h(cell_->header());
    *h.mutable_node_table() =
        WithEmptyBlockFirst(cell_->header().node_table(), static_cast<int>(claimed));
    *h.mutable_region_3() = WithEmptyBlockFirst(cell_->header().region_3(), -1);
    RCell cell(&h, graph_.get(), 0);
    const uint32_t real = cell_->nodes().record_count();
    ASSERT_EQ(cell.nodes().record_count(), claimed + real);
    EXPECT_EQ(cell.Node(0), nullptr);
    // Stored arcs of each node and direction, in both cells.
    auto stored = [](RCell* c, uint32_t node, uint32_t direction) {
      std::vector<uint32_t> ends;
      RGraphArcIterator it;
      for (it.Init(c, node, direction); !it.at_end(); it.Next()) {
        if (it.mode == RGraphArcIterator::kPacked) ends.push_back(it.OtherEnd());
      }
      return ends;
    };
    orv_testing::AllocationProbe probe;
    size_t arcs = 0;
    for (uint32_t v = 0; v < real; ++v) {
      ASSERT_NE(cell.Node(claimed + v), nullptr) << claimed << " " << v;
      for (uint32_t direction : {kOutgoing, kIncoming}) {
        const std::vector<uint32_t> ends = stored(&cell, claimed + v, direction);
        EXPECT_EQ(ends, stored(cell_, v, direction)) << claimed << " " << v << " " << direction;
        arcs += ends.size();
      }
    }
    EXPECT_GT(arcs, 0u);
    if (orv_testing::AllocationProbe::Available()) {
      EXPECT_LT(probe.peak_bytes(), 1 << 20) << claimed;
    }
  }
}

TEST_F(RoadTest, SmallDataThatDoesNotParseIsEmpty) {
  RCellHeader h(cell_->header());
  // Block 0 of the note bytes starts one byte later: the length prefix is
  // now message bytes.
  MemoryRegionProto* notes = h.mutable_region_9();
  notes->set_block_start(0, notes->block_start(0) + 1);
  RCell cell(&h, graph_.get(), 0);
  EXPECT_EQ(cell.GetSmallData().countries_size(), 0);
  EXPECT_TRUE(cell.GetSmallData().SerializeAsString().empty());
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
