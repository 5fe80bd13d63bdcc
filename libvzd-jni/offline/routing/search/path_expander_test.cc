/*
 * Builds small road graphs in a test store and checks how paths are expanded, how the Dijkstra
 * searcher hands out destinations and how a path reports repeated segments. The store is filled
 * and committed before a graph is opened on it, and that graph feeds the expander or searcher
 * under test. One helper drives the expander to its end and returns the nodes together with the
 * failure flag. Expected costs are added up by hand from the node and arc costs given to the
 * builders.
 */
#include "offline/routing/search/path_expander.h"

#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/search/dijkstra_path_searcher.h"
#include "offline/routing/search/rgraph_path.h"
#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::MakeFlatNetwork;
using testing_support::TestBlock;
using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;

constexpr int32_t kDataset = 7;
// A point in tile (3, 4) at zoom 10, the square of cell (3, 4) at level 10.
constexpr LatLngE5 kInCell{8491276, -17876953};

NodeRef Node(uint32_t n) { return {n, PackCellId(0, 3, 4)}; }

// Owns a store and the graph opened on it. graph_ is declared after store_, so it is destroyed
// first and does not outlive the store. The constructor uses EXPECT because gtest's ASSERT macros
// cannot be used in a constructor.
class Graph {
 public:
  Graph(const wendric::RoutilesForCell& cell, int blocks) {
    EXPECT_TRUE(store_.AddDataset(kDataset, 10, blocks).ok());
    EXPECT_TRUE(store_.AddCell(kDataset, cell, blocks).ok());
    EXPECT_TRUE(store_.Commit().ok());
    graph_ = store_.NewGraphFor(kDataset);
    EXPECT_NE(graph_, nullptr);
  }
  GlobalRGraph* get() { return graph_.get(); }

 private:
  TestGraphStore store_;
  std::unique_ptr<GlobalRGraph> graph_;
};

// Reads current() before each Advance, so nodes emitted ahead of a failure are still returned next
// to the flag. The cap of 100 ends the loop if an expansion does not finish.
std::vector<NodeRef> Expand(GlobalRGraph* graph, const std::vector<NodeRef>& nodes, bool* failed) {
  // Init takes the model by address, so it is declared before the expander and outlives it.
  const RoutingCostModel model;
  PathExpander e;
  e.Init(graph, nodes, &model);
  std::vector<NodeRef> out;
  while (!e.finished() && out.size() < 100) {
    out.push_back(e.current());
    e.Advance();
  }
  *failed = e.failed();
  return out;
}

// Nodes 0..n-1 in blocks of `per_block`, each a segment of its own polyline
// at kInCell, all of cost 10.
TestCellBuilder* NewCell(int n, int per_block, std::vector<TestBlock*>* blocks) {
  TestCellBuilder* cell = new TestCellBuilder(3, 4, 10, n);
  for (int i = 0; i < n; ++i) {
    // A block starts at each multiple of per_block: with n = 6 and per_block = 3 that is at i = 0
    // and i = 3, and nodes 3 to 5 go into the second block.
    if (i % per_block == 0) blocks->push_back(&cell->Block(i / per_block));
    TestBlock* b = blocks->back();
    b->AddSegment(b->AddPolyline({{kInCell.first + i, kInCell.second}, kInCell}));
    b->SetNodeCost(i, 10, 0);
  }
  return cell;
}

TEST(PathExpanderTest, OneAndTwoNodePaths) {
  Graph graph(MakeFlatNetwork(3, 4, 10, {{5, 0}, {5, 0}}, {{0, 1, 1}}, 2), 1);
  bool failed = true;
  EXPECT_EQ(Expand(graph.get(), {Node(1)}, &failed), (std::vector<NodeRef>{Node(1)}));
  EXPECT_FALSE(failed);
  EXPECT_EQ(Expand(graph.get(), {Node(0), Node(1)}, &failed),
            (std::vector<NodeRef>{Node(0), Node(1)}));
  EXPECT_FALSE(failed);
  // An empty path is finished from the start and does not count as a failure.
  EXPECT_TRUE(Expand(graph.get(), {}, &failed).empty());
  EXPECT_FALSE(failed);
  // No arc 1 -> 0 and a node that does not load both fail.
  EXPECT_EQ(Expand(graph.get(), {Node(1), Node(0)}, &failed), (std::vector<NodeRef>{Node(1)}));
  EXPECT_TRUE(failed);
  EXPECT_TRUE(Expand(graph.get(), {Node(9)}, &failed).empty());
  EXPECT_TRUE(failed);
}

TEST(PathExpanderTest, Value255NamesNodeZeroAsIntermediate) {
  std::vector<TestBlock*> b;
  std::unique_ptr<TestCellBuilder> cell(NewCell(4, 4, &b));
  // Here a value from 255 up names node value - 255: 255 gives node 0, and 258 below gives node 3.
  b[0]->AddShortcut(1, 2, true, 255, false);
  b[0]->AddArc(1, 0, true, 1);
  b[0]->AddArc(0, 2, true, 1);
  // A compound arc naming node 3, which has no way on to node 2.
  b[0]->AddShortcut(2, 1, true, 258, false);
  b[0]->AddArc(2, 3, true, 1);
  Graph graph(cell->Finish(), 1);
  bool failed = true;
  EXPECT_EQ(Expand(graph.get(), {Node(1), Node(2)}, &failed),
            (std::vector<NodeRef>{Node(1), Node(0), Node(2)}));
  EXPECT_FALSE(failed);
  const RoutingCostModel model;
  PathExpander e;
  // Node 3 has no arc on to node 1, so the first Advance fails. finished() holds after a failure
  // as well, so a loop over the nodes ends and has to ask failed() to tell the two apart.
  e.Init(graph.get(), {Node(2), Node(1)}, &model);
  e.Advance();
  EXPECT_TRUE(e.failed());
  EXPECT_TRUE(e.finished());
}

TEST(PathExpanderTest, SearchInsideTheCellUnderItsNodeLimit) {
  // Block 0: nodes 0, 1, 2; block 1: nodes 3, 4, 5. 0 -> 2 is compound
  // (block 0); 0 -> 1 -> 2 costs more than 0 -> 4 -> 2 through block 1.
  std::vector<TestBlock*> b;
  std::unique_ptr<TestCellBuilder> cell(NewCell(6, 3, &b));
  b[0]->AddShortcut(0, 2, true, 0, false);
  b[0]->AddArc(0, 1, true, 20);
  b[0]->AddArc(1, 2, true, 20);
  b[0]->AddArc(0, 4, true, 1);
  b[1]->AddArc(4, 2, true, 1);
  // 3 -> 5 compound for block 1, where the way runs 3 -> 4 -> 5.
  b[1]->AddShortcut(3, 5, true, 1, false);
  b[1]->AddArc(3, 4, true, 1);
  b[1]->AddArc(4, 5, true, 1);
  Graph graph(cell->Finish(), 2);
  bool failed = true;
  // Between the end nodes, the way through node 4 costs 1 + 10 + 1 = 12 against 20 + 10 + 20 = 50
  // through node 1. Node 4 lies in block 1, though, which a search for block 0 may not enter.
  EXPECT_EQ(Expand(graph.get(), {Node(0), Node(2)}, &failed),
            (std::vector<NodeRef>{Node(0), Node(1), Node(2)}));
  EXPECT_FALSE(failed);
  // For block 1 the limit takes in nodes 3 to 5, so node 4 can now be used.
  EXPECT_EQ(Expand(graph.get(), {Node(3), Node(5)}, &failed),
            (std::vector<NodeRef>{Node(3), Node(4), Node(5)}));
  EXPECT_FALSE(failed);
}

TEST(PathExpanderTest, SearchInTheNeighbourCellThePolylineEndsIn) {
  // Node 0 of cell (3, 4) ends in tile (4, 4); its compound arc (block 0)
  // leads to node 1 of cell (4, 4), reached there through node 0.
  constexpr LatLngE5 kInNeighbour{8491276, -17841797};
  TestCellBuilder a(3, 4, 10, 1);
  TestBlock& ab = a.Block(0);
  ab.AddSegment(ab.AddPolyline({kInCell, kInNeighbour}));
  ab.SetNodeCost(0, 10);
  // The returned numbers are what arcs of this block use as targets: b0 and b1 stand for nodes 0
  // and 1 of cell (4, 4).
  const int b0 = ab.AddExternalRef(4, 4, 0), b1 = ab.AddExternalRef(4, 4, 1);
  ab.AddArc(0, b0, true, 1);
  ab.AddShortcut(0, b1, true, 0, false);
  TestCellBuilder b(4, 4, 10, 2);
  TestBlock& bb = b.Block(0);
  for (int i = 0; i < 2; ++i) {
    bb.AddSegment(bb.AddPolyline({{kInNeighbour.first + i, kInNeighbour.second}, kInNeighbour}));
    bb.SetNodeCost(i, 10);
  }
  bb.AddArc(0, 1, true, 1);
  TestGraphStore store;
  ASSERT_TRUE(store.AddDataset(kDataset, 10, 1).ok());
  ASSERT_TRUE(store.AddCell(kDataset, a.Finish(), 1).ok());
  ASSERT_TRUE(store.AddCell(kDataset, b.Finish(), 1).ok());
  ASSERT_TRUE(store.Commit().ok());
  std::unique_ptr<GlobalRGraph> graph = store.NewGraphFor(kDataset);
  ASSERT_NE(graph, nullptr);
  const NodeRef n{0, PackCellId(0, 3, 4)}, m0{0, PackCellId(0, 4, 4)}, m1{1, PackCellId(0, 4, 4)};
  bool failed = true;
  EXPECT_EQ(Expand(graph.get(), {n, m1}, &failed), (std::vector<NodeRef>{n, m0, m1}));
  EXPECT_FALSE(failed);
}

TEST(PathExpanderTest, TileOfPoint) {
  int32_t x = -1, y = -1;
  // Zoom 10 has 1024 columns: (-178.76953 + 180) / 360 * 1024 is about 3.5, which falls in column
  // 3.
  ASSERT_TRUE(TileOfPoint(kInCell, 10, &x, &y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  // The point (0, 0) is the middle of the map, so of 16 columns and rows at zoom 4 it starts
  // number 8.
  ASSERT_TRUE(TileOfPoint({0, 0}, 4, &x, &y));
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 8);
  EXPECT_FALSE(TileOfPoint({9000000, 0}, 4, &x, &y));
  EXPECT_FALSE(TileOfPoint({-9000000, 0}, 4, &x, &y));
}

TEST(DijkstraPathSearcherTest, HandsOutDestinationsInOrderThenFalse) {
  // 0 -> 1 -> 2 and 0 -> 3; node costs 10.
  Graph graph(MakeFlatNetwork(3, 4, 10, {{10, 0}, {10, 0}, {10, 0}, {10, 0}},
                              {{0, 1, 1}, {1, 2, 1}, {0, 3, 50}}, 4),
              1);
  DijkstraPathSearcher s;
  s.SetGraph(graph.get());
  s.AddEndpoint(0, {Node(0)}, 3, 30, 0.5);
  s.AddEndpoint(1, {Node(3)}, 4, 40, 0.5);
  s.AddEndpoint(1, {Node(2)}, 2, 20, 1.0);
  FoundPath p;
  // Node 2 costs 32 and node 3 costs 67, so node 2 comes first although it was added last. Half of
  // node 0 (5) is counted for the origin at 0.5, and all of node 2 (10) for the destination at
  // 1.0.
  ASSERT_TRUE(s.Search(&p));
  EXPECT_EQ(p.nodes, (std::vector<NodeRef>{Node(0), Node(1), Node(2)}));
  EXPECT_EQ(p.cost, 3u + 5u + 1u + 10u + 1u + 10u + 2u);
  EXPECT_EQ(p.meeting_index, 2);
  EXPECT_EQ(p.origin_tag, 30u);
  EXPECT_EQ(p.destination_tag, 20u);
  EXPECT_EQ(p.destination_cost, 2u);
  EXPECT_EQ(p.destination_fraction, 1.0);
  FoundPath q;
  ASSERT_TRUE(s.Search(&q));
  EXPECT_EQ(q.nodes, (std::vector<NodeRef>{Node(0), Node(3)}));
  EXPECT_EQ(q.cost, 3u + 5u + 50u + 5u + 4u);
  EXPECT_EQ(q.destination_tag, 40u);
  FoundPath r;
  EXPECT_FALSE(s.Search(&r));
  // The third call, which found nothing, is counted as well.
  EXPECT_EQ(s.GetStats()->searches, 3u);
  EXPECT_EQ(s.GetStats()->labels_stalled, 0u);
}

TEST(DijkstraPathSearcherTest, WithoutAUsableDestinationNothingIsSearched) {
  // 0 -> 1 -> 2 -> 3; node 3 is closed (base cost 0).
  Graph graph(MakeFlatNetwork(3, 4, 10, {{10, 0}, {10, 0}, {10, 0}, {0, 0}},
                              {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}}, 4),
              1);
  DijkstraPathSearcher s;
  s.SetGraph(graph.get());
  s.AddEndpoint(0, {Node(0)}, 0, 0, 0.0);
  s.AddEndpoint(1, {Node(3)}, 0, 0, 1.0);
  FoundPath p;
  EXPECT_FALSE(s.Search(&p));
  EXPECT_EQ(s.GetStats()->labels_queued, 0u);
  EXPECT_EQ(s.GetStats()->labels_settled, 0u);
  // With a usable destination the same origin is grown.
  s.Reset();
  // Reset keeps the graph, so SetGraph is not called again; the endpoints have to be added anew.
  s.AddEndpoint(0, {Node(0)}, 0, 0, 0.0);
  s.AddEndpoint(1, {Node(2)}, 0, 0, 1.0);
  ASSERT_TRUE(s.Search(&p));
  EXPECT_EQ(p.nodes, (std::vector<NodeRef>{Node(0), Node(1), Node(2)}));
  EXPECT_GT(s.GetStats()->labels_settled, 0u);
}

TEST(DijkstraPathSearcherTest, OneNodeAndTheRestriction) {
  Graph graph(MakeFlatNetwork(3, 4, 10, {{10, 0}, {10, 0}, {10, 0}},
                              {{0, 1, 1}, {1, 2, 1}, {0, 2, 9}}, 3),
              1);
  DijkstraPathSearcher s;
  s.SetGraph(graph.get());
  s.AddEndpoint(0, {Node(1)}, 0, 0, 0.25);
  s.AddEndpoint(1, {Node(1)}, 0, 0, 0.75);
  FoundPath p;
  ASSERT_TRUE(s.Search(&p));
  EXPECT_EQ(p.nodes, (std::vector<NodeRef>{Node(1)}));
  EXPECT_EQ(p.cost, 6u);  // 7.5 rounds to 8, 2.5 to 2 (ties to even)
  // Node 1 is outside a limit of 1: only 0 -> 2 is left.
  s.RestrictToCell(Node(0).second, 1);
  s.Reset();
  s.AddEndpoint(0, {Node(0)}, 0, 0, 0.0);
  s.AddEndpoint(1, {Node(2)}, 0, 0, 0.0);
  ASSERT_TRUE(s.Search(&p));
  EXPECT_EQ(p.nodes, (std::vector<NodeRef>{Node(0), Node(2)}));
}

TEST(RGraphPathTest, RepeatedSegmentCheck) {
  TestCellBuilder cell(3, 4, 10, 3);
  TestBlock& b = cell.Block(0);
  // Segments 0 and 1 share this polyline in opposite directions; segment 2 has its own.
  const int p = b.AddPolyline({{0, 0}, {0, 1}});
  b.AddSegment(p);
  b.AddSegment(p, /*reversed=*/true);
  b.AddSegment(b.AddPolyline({{1, 0}, {1, 1}}));
  Graph graph(cell.Finish(), 1);
  RCell* c = graph.get()->GetCell(Node(0).second);
  ASSERT_NE(c, nullptr);
  struct Case {
    std::vector<uint32_t> segments;
    bool same, other;
  } cases[] = {
      {{0, 2}, false, false}, {{0, 2, 0}, true, false}, {{0, 1}, false, true},
      {{0, 1, 2, 1}, true, true}, {{}, false, false},
  };
  // In {0, 1, 2, 1} the first 1 repeats the polyline of 0 in the other direction, and the second 1
  // repeats it in the same direction, so both flags are set.
  for (const Case& k : cases) {
    RGraphPath path;
    for (uint32_t s : k.segments) path.Append(RGraphSegment(c, s));
    // Both flags start as the opposite of what is expected, so a flag that is not written makes
    // the case fail.
    bool same = !k.same, other = !k.other;
    path.CheckRepeatedSegments(&same, &other);
    EXPECT_EQ(same, k.same) << k.segments.size();
    EXPECT_EQ(other, k.other) << k.segments.size();
  }
  RGraphPath path;
  path.Append(RGraphSegment(c, 0));
  path.set_fractions(0.25, 0.5);
  path.Clear();
  EXPECT_EQ(path.num_segments(), 0);
  EXPECT_EQ(path.start_fraction(), 0.0);
  EXPECT_EQ(path.end_fraction(), 1.0);
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
