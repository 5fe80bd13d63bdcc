// Random cells written as routiles, converted, committed and read back
// give back their nodes, arcs, segments, polylines, feature ids and notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>

#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/rgraph_arcs.h"
#include "offline/routing/store/rgraph_notes.h"
#include "offline/routing/store/rgraph_segment.h"
#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::TestBlock;
using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;

struct ArcAt {
  uint32_t owner;
  uint32_t to;
  bool outgoing;
  uint32_t cost;
};
struct Expected {
  std::vector<uint32_t> block_of;  // per node
  std::vector<bool> reversed;
  std::vector<uint32_t> polyline;
  std::vector<std::vector<LatLngE5>> points;  // per polyline
  std::vector<std::vector<ArcAt>> arcs;       // per owner, in stored order
  std::vector<std::vector<std::string>> names;
  bool feature_ids = false;
};

void Build(std::mt19937* rng, int blocks, TestCellBuilder* cell, Expected* e, int nodes) {
  auto pick = [&](int n) { return static_cast<int>((*rng)() % n); };
  e->feature_ids = pick(2) == 0;
  e->arcs.resize(nodes);
  e->names.resize(nodes);
  int node = 0;
  for (int b = 0; b < blocks; ++b) {
    TestBlock& block = cell->Block(b);
    const int count =
        b + 1 == blocks ? nodes - node : 1 + pick(std::max(1, nodes - node - (blocks - b - 1)));
    for (int k = 0; k < count; ++k, ++node) {
      // Every second segment is the other direction of the previous road.
      const bool back = k % 2 == 1 && pick(2) == 0;
      if (!back) {
        std::vector<LatLngE5> pts;
        LatLngE5 at(pick(20000) - 10000, pick(20000) - 10000);
        for (int i = 0, n = 1 + pick(5); i < n; ++i) {
          pts.push_back(at);
          at.first += pick(300) - 150;
          at.second += pick(300) - 150;
        }
        const int p = block.AddPolyline(pts, pick(2) == 0);
        if (e->feature_ids) block.SetFeatureId(p, 1000 + p, 2000 + p);
        e->points.push_back(pts);
      }
      const uint32_t polyline = static_cast<uint32_t>(e->points.size() - 1);
      const bool reversed = back ? !e->reversed.back() : pick(2) == 0;
      block.AddSegment(static_cast<int>(polyline), reversed);
      e->block_of.push_back(b);
      e->reversed.push_back(reversed);
      e->polyline.push_back(polyline);
      if (pick(3) == 0) {
        const int n = 1 + pick(3);
        std::vector<int> notes;
        for (int i = 0; i < n; ++i) {
          wendric::RoutileNote note;
          note.set_type(wendric::RoutileNote_Type_TYPE_NAME);
          const std::string name = "n" + std::to_string(node) + "." + std::to_string(i);
          note.mutable_name()->set_text(name);
          notes.push_back(block.AddNote(note));
          e->names[node].push_back(name);
        }
        wendric::RoutileNoteSet* set = block.routile()->add_note_sets();
        for (int i : notes) set->add_note_indices(i);
        block.SetNoteSets(node, block.routile()->note_sets_size() - 1, -1, -1);
      }
    }
  }
  // Arcs after all nodes exist, so that they may name later blocks.
  for (int owner = 0; owner < nodes; ++owner) {
    for (int i = 0, n = pick(4); i < n; ++i) {
      const ArcAt a{static_cast<uint32_t>(owner), static_cast<uint32_t>(pick(nodes)), pick(2) == 0,
                    static_cast<uint32_t>(1 + pick(5000))};
      e->arcs[owner].push_back(a);
    }
    // Stored order: outgoing first.
    std::stable_sort(e->arcs[owner].begin(), e->arcs[owner].end(),
                     [](const ArcAt& x, const ArcAt& y) { return x.outgoing && !y.outgoing; });
  }
}

void AddArcs(TestCellBuilder* cell, const Expected& e) {
  wendric::RoutilesForCell& routiles = const_cast<wendric::RoutilesForCell&>(cell->Finish());
  int first = 0;
  for (int r = 0; r < routiles.routiles_size(); ++r) {
    wendric::Routile* routile = routiles.mutable_routiles(r);
    for (int k = 0; k < routile->nodes_size(); ++k) {
      for (const ArcAt& a : e.arcs[first + k]) {
        wendric::RoutileNode* n = routile->mutable_nodes(k);
        wendric::RoutileArc* arc = a.outgoing ? n->add_outgoing_arcs() : n->add_incoming_arcs();
        arc->set_int32_1(static_cast<int>(a.to));
        arc->set_int32_3(static_cast<int>(a.cost));
      }
    }
    first += routile->nodes_size();
  }
}

// Node v's arcs in both directions: its own, then those stored at nodes of
// blocks up to `last_block` (but `left_out`) that name it, in node order.
void ExpectArcLists(RCell* c, const Expected& e, int v, uint32_t last_block, int left_out = -1) {
  const int nodes = static_cast<int>(e.block_of.size());
  for (uint32_t direction : {kOutgoing, kIncoming}) {
    std::vector<std::pair<uint32_t, uint32_t>> got, expected;
    for (const ArcAt& a : e.arcs[v]) {
      if (a.outgoing == (direction == kOutgoing)) expected.emplace_back(a.to, kNone32);
    }
    for (int u = 0; u < nodes; ++u) {
      if (e.block_of[u] > last_block || static_cast<int>(e.block_of[u]) == left_out) continue;
      for (const ArcAt& a : e.arcs[u]) {
        if (a.to == static_cast<uint32_t>(v) && a.outgoing == (direction == kIncoming)) {
          expected.emplace_back(u, u);
        }
      }
    }
    RGraphArcIterator it;
    for (it.Init(c, v, direction); !it.at_end(); it.Next()) {
      got.emplace_back(it.OtherEnd(), it.owner);
      ArcFields f;
      ASSERT_TRUE(DecodeArcRecord(it.arc, it.arc_end, &f));
    }
    EXPECT_EQ(got, expected) << "direction " << direction;
  }
}

TEST(RoadGraphPropertyTest, RandomCellsReadBack) {
  std::mt19937 rng(20261226);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    const int blocks = 1 + static_cast<int>(rng() % 3);
    const int nodes = blocks + static_cast<int>(rng() % 12);
    TestCellBuilder cell(7, 9, 10, nodes);
    Expected e;
    Build(&rng, blocks, &cell, &e, nodes);
    AddArcs(&cell, e);
    TestGraphStore store(/*separate_roots=*/round % 2 == 1);
    ASSERT_TRUE(store.AddDataset(3, 10, blocks).ok());
    ASSERT_TRUE(store.AddCell(3, cell.Finish(), blocks).ok());
    ASSERT_TRUE(store.Commit().ok());
    auto graph = store.NewGraph();
    uint32_t slot;
    ASSERT_TRUE(graph->RegisterDataset(3, &slot).ok());
    RCell* c = graph->GetCell(PackCellId(slot, 7, 9));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->segments().record_count(), static_cast<uint32_t>(nodes));
    ASSERT_EQ(c->nodes().record_count(), static_cast<uint32_t>(nodes));

    // A second pass finds the same lists: covering later blocks adds
    // nothing to nodes already covered.
    for (int pass = 0; pass < 2; ++pass) {
      for (int v = 0; v < nodes; ++v) {
        SCOPED_TRACE(v);
        RGraphSegment s(c, v);
        const SegmentRecord* r = s.Record();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->reversed != 0, e.reversed[v]);
        EXPECT_EQ(r->polyline_index, e.polyline[v]);
        std::vector<LatLngE5> points;
        GlobalRGraph::GetArcPolyline(r, c, &points);
        std::vector<LatLngE5> want = e.points[e.polyline[v]];
        if (e.reversed[v]) std::reverse(want.begin(), want.end());
        EXPECT_EQ(points, want);
        uint64_t id[2];
        EXPECT_EQ(s.GetFeatureId(id), e.feature_ids);
        if (e.feature_ids) {
          EXPECT_EQ(id[0], 1000 + e.polyline[v]);
        }
        std::vector<std::string> names;
        for (auto it = s.CreateNoteIterator(1, -1); !it->AtEnd(); it->Next()) {
          names.push_back(it->GetName().text());
        }
        EXPECT_EQ(names, e.names[v]);

        // Walking nodes in order: v's reverse list holds the arcs stored in
        // blocks up to v's own that name it.
        ExpectArcLists(c, e, v, e.block_of[v]);
      }
    }
    EXPECT_TRUE(graph->first_error().ok()) << graph->first_error().logged_code();

    // Walked in a random order on a fresh graph, the index grows by jumps
    // and not at all: a node's list holds the arcs stored in blocks up to
    // the one whose walk first covered it.
    auto shuffled = store.NewGraph();
    ASSERT_TRUE(shuffled->RegisterDataset(3, &slot).ok());
    RCell* d = shuffled->GetCell(PackCellId(slot, 7, 9));
    ASSERT_NE(d, nullptr);
    std::vector<int> order(nodes);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<uint32_t> covered_by(nodes);
    uint32_t covered = 0;
    for (int v : order) {
      SCOPED_TRACE(v);
      if (e.block_of[v] >= covered) {
        for (int u = 0; u < nodes; ++u) {
          if (e.block_of[u] >= covered && e.block_of[u] <= e.block_of[v]) {
            covered_by[u] = e.block_of[v];
          }
        }
        covered = e.block_of[v] + 1;
      }
      ExpectArcLists(d, e, v, covered_by[v]);
    }
    EXPECT_TRUE(shuffled->first_error().ok()) << shuffled->first_error().logged_code();
  }
}

// The cell's header with the arc words of block `block` moved to a copy of
// their slice in data file `id`, which does not exist yet: the arc words
// fail to read (so the node block cannot be decoded) until that file is
// made, while the node bytes and everything the prefetch reads stay where
// they were. *source is the id of the file the copy is to be made of.
RCellHeader WithArcWordsIn(const RCellHeader& stored, int block, const std::string& id,
                           std::string* source) {
  RCellHeader h(stored);
  const int slice =
      block < h.region_3().block_source_size() ? h.region_3().block_source(block) : 0;
  RCellSliceProto* copy = h.add_slices();
  *copy = h.slices(slice);
  *source = h.data_file_ids(copy->file_index());
  h.add_bytes_16(h.bytes_16(copy->file_index()));
  copy->set_file_index(h.data_file_ids_size());
  h.add_data_file_ids(id);
  MemoryRegionProto* arcs = h.mutable_region_3();
  while (arcs->block_source_size() <= block) arcs->add_block_source(0);
  arcs->set_block_source(block, h.slices_size() - 1);
  return h;
}

// A node block that fails to read (its arc words) while the reverse index
// first covers it is read again when the index next grows: its arcs then come
// after those of later blocks read before, and the lists of the blocks
// covered now still hold every arc in block and record order. Nodes
// covered while it failed lack its arcs.
TEST(RoadGraphPropertyTest, NodeBlockReadAgainAfterFailingKeepsListsInOrder) {
  std::mt19937 rng(20261227);
  constexpr int kBlocks = 4;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const int nodes = kBlocks + static_cast<int>(rng() % 16);
    TestCellBuilder cell(7, 9, 10, nodes);
    Expected e;
    Build(&rng, kBlocks, &cell, &e, nodes);
    const auto first_of = [&](uint32_t block) {
      return static_cast<uint32_t>(std::find(e.block_of.begin(), e.block_of.end(), block) -
                                   e.block_of.begin());
    };
    // Every node names the first of block 3 both ways, so that its lists
    // hold arcs of every block.
    for (uint32_t owner = 0; owner < static_cast<uint32_t>(nodes); ++owner) {
      for (bool outgoing : {true, false}) e.arcs[owner].push_back({owner, first_of(3), outgoing, 7});
      std::stable_sort(e.arcs[owner].begin(), e.arcs[owner].end(),
                       [](const ArcAt& x, const ArcAt& y) { return x.outgoing && !y.outgoing; });
    }
    AddArcs(&cell, e);
    TestGraphStore store;
    ASSERT_TRUE(store.AddDataset(3, 10, kBlocks).ok());
    ASSERT_TRUE(store.AddCell(3, cell.Finish(), kBlocks).ok());
    ASSERT_TRUE(store.Commit().ok());
    const RCellHeader* stored = store.Header(7, 9, 10, 3);
    ASSERT_NE(stored, nullptr);
    // Blocks 0 and 1 take turns failing; block 2 is walked first, block 3
    // next.
    const int failing = round % 2;
    const std::string id = "00000000feedf00d";
    std::string source;
    const RCellHeader h = WithArcWordsIn(*stored, failing, id, &source);
    auto graph = store.NewGraph();
    uint32_t slot;
    ASSERT_TRUE(graph->RegisterDataset(3, &slot).ok());
    RCell c(&h, graph.get(), slot);
    ExpectArcLists(&c, e, static_cast<int>(first_of(2)), 2, failing);
    EXPECT_EQ(graph->first_error().code(), 5);

    // The file made: the copied slice reads as the original.
    std::filesystem::copy_file(RGraphDataPath(source, store.data_dir()),
                               RGraphDataPath(id, store.data_dir()));
    for (int v = 0; v < nodes; ++v) {
      SCOPED_TRACE(v);
      if (e.block_of[v] == 3) {
        ExpectArcLists(&c, e, v, 3);
      } else {
        ExpectArcLists(&c, e, v, 2, failing);
      }
    }
  }
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
