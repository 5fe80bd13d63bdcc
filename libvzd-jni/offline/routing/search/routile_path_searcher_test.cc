#include "offline/routing/search/routile_path_searcher.h"

#include <errno.h>
#include <stddef.h>

#include <map>
#include <memory>
#include <queue>
#include <random>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/routing/store/rgraph_arcs.h"
#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::MakeFlatNetwork;
using testing_support::MakeGrid;
using testing_support::TestArc;
using testing_support::TestBlock;
using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;
using testing_support::TestGrid;

constexpr int32_t kDataset = 7;

// A store holding the given cells of one dataset (tiling level 10).
class StoredGraph {
 public:
  explicit StoredGraph(const std::vector<wendric::RoutilesForCell>& cells, int block_count = 1,
                       int leading_blocks = 0) {
    EXPECT_TRUE(store_.AddDataset(kDataset, 10, block_count, leading_blocks).ok());
    for (const auto& c : cells) EXPECT_TRUE(store_.AddCell(kDataset, c, block_count).ok());
    EXPECT_TRUE(store_.Commit().ok());
  }
  std::unique_ptr<GlobalRGraph> NewGraph(common::Syscalls& sys = common::DefaultSyscalls()) {
    std::unique_ptr<GlobalRGraph> g = store_.NewGraphFor(kDataset, sys);
    EXPECT_NE(g, nullptr);
    return g;
  }

 private:
  TestGraphStore store_;
};

NodeRef Node(uint32_t n, int x = 3, int y = 4) { return {n, PackCellId(0, x, y)}; }

// A fresh searcher's search over `graph` from the start of node `from` to
// the end of node `to`: its answer, path and counters.
struct NodeSearch {
  bool found = false;
  FoundPath path;
  SearchStats stats;
};
NodeSearch SearchNodes(GlobalRGraph* graph, uint32_t from, uint32_t to) {
  RoutilePathSearcher s;
  s.SetGraph(graph);
  s.AddEndpoint(0, {Node(from)}, 0, 0, 0.0);
  s.AddEndpoint(1, {Node(to)}, 0, 0, 1.0);
  NodeSearch r;
  r.found = s.Search(&r.path);
  r.stats = *s.GetStats();
  return r;
}

TEST(FoundPathTest, InitialValuesAndCounterOrder) {
  const FoundPath p;
  EXPECT_EQ(p.cost, 0xFFFFFu);
  EXPECT_TRUE(p.nodes.empty());
  EXPECT_EQ(p.meeting_index, -1);
  EXPECT_EQ(p.origin_fraction, -1.0);
  EXPECT_EQ(p.destination_fraction, -1.0);
  EXPECT_EQ(p.origin_cost, 0xFFFFFu);
  EXPECT_EQ(p.destination_cost, 0xFFFFFu);
  EXPECT_EQ(p.origin_tag, 0xFFFFFFFFu);
  EXPECT_EQ(p.destination_tag, 0xFFFFFFFFu);
  static_assert(sizeof(SearchStats) == 7 * sizeof(uint32_t), "seven counters");
  EXPECT_EQ(offsetof(SearchStats, searches), 0u);
  EXPECT_EQ(offsetof(SearchStats, labels_queued), 4u);
  EXPECT_EQ(offsetof(SearchStats, priority_changes), 8u);
  EXPECT_EQ(offsetof(SearchStats, labels_settled), 12u);
  EXPECT_EQ(offsetof(SearchStats, labels_stalled), 16u);
  EXPECT_EQ(offsetof(SearchStats, meeting_candidates), 20u);
  EXPECT_EQ(offsetof(SearchStats, missing), 24u);
}

// 0 -> 1 -> 2 -> 3 and a dearer 0 -> 3; node costs 10, 20, 30, 40.
class ChainTest : public ::testing::Test {
 protected:
  ChainTest()
      : stored_({MakeFlatNetwork(3, 4, 10, {{10, 0}, {20, 0}, {30, 0}, {40, 0}},
                                 {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {0, 3, 100}}, 4)}),
        graph_(stored_.NewGraph()) {
    searcher_.SetGraph(graph_.get());
  }
  StoredGraph stored_;
  std::unique_ptr<GlobalRGraph> graph_;
  RoutilePathSearcher searcher_;
};

TEST_F(ChainTest, FindsTheCheapestPathAndRepeatsItWithoutSearching) {
  EXPECT_EQ(RoutilePathSearcher().node_index_buckets(), 16384u);
  EXPECT_EQ(searcher_.node_index_buckets(), 4u);  // after SetGraph's Reset
  searcher_.AddEndpoint(0, {Node(0)}, 5, 11, 0.5);
  searcher_.AddEndpoint(1, {Node(3)}, 7, 22, 0.25);
  FoundPath p;
  ASSERT_TRUE(searcher_.Search(&p));
  EXPECT_EQ(p.nodes, (std::vector<NodeRef>{Node(0), Node(1), Node(2), Node(3)}));
  // 5 + (10 - 5) + 1 + 20 + 1 + 30 + 1 + 40 * 0.25 + 7
  EXPECT_EQ(p.cost, 80u);
  EXPECT_EQ(p.origin_fraction, 0.5);
  EXPECT_EQ(p.destination_fraction, 0.25);
  EXPECT_EQ(p.origin_cost, 5u);
  EXPECT_EQ(p.destination_cost, 7u);
  EXPECT_EQ(p.origin_tag, 11u);
  EXPECT_EQ(p.destination_tag, 22u);
  EXPECT_GE(p.meeting_index, 0);
  EXPECT_LT(p.meeting_index, 4);
  const SearchStats first = *searcher_.GetStats();
  EXPECT_EQ(first.searches, 1u);
  EXPECT_GT(first.labels_settled, 0u);
  EXPECT_GT(first.meeting_candidates, 0u);
  EXPECT_EQ(first.missing, 0u);

  FoundPath again;
  ASSERT_TRUE(searcher_.Search(&again));
  EXPECT_EQ(again.nodes, p.nodes);
  EXPECT_EQ(again.cost, p.cost);
  EXPECT_EQ(searcher_.GetStats()->searches, 2u);
  EXPECT_EQ(searcher_.GetStats()->labels_settled, first.labels_settled);

  searcher_.Reset();
  EXPECT_EQ(searcher_.GetStats()->searches, 0u);
  FoundPath none;
  EXPECT_FALSE(searcher_.Search(&none));
}

// Both sides reach nodes 0 to 3; the label settled first at a node meets
// the other side's labels there whichever of them was made first, and so
// does the one settled second: six candidates from the eight settled
// labels (all but the origin's and node 1's forward label, which settle
// alone at their nodes). The last of the equal-cost ones, at the origin's
// node, is the best.
TEST_F(ChainTest, EveryLabelSettledAtANodeTheOtherSideReachedMeetsThere) {
  searcher_.AddEndpoint(0, {Node(0)}, 0, 0, 0.0);
  searcher_.AddEndpoint(1, {Node(3)}, 0, 0, 1.0);
  FoundPath p;
  ASSERT_TRUE(searcher_.Search(&p));
  EXPECT_EQ(p.nodes, (std::vector<NodeRef>{Node(0), Node(1), Node(2), Node(3)}));
  EXPECT_EQ(p.cost, 10u + 1u + 20u + 1u + 30u + 1u + 40u);
  EXPECT_EQ(p.meeting_index, 0);
  EXPECT_EQ(searcher_.GetStats()->labels_settled, 8u);
  EXPECT_EQ(searcher_.GetStats()->meeting_candidates, 6u);
}

TEST_F(ChainTest, NoDestinationsNeverMeet) {
  searcher_.AddEndpoint(0, {Node(0)}, 0, 0, 0.0);
  FoundPath p;
  EXPECT_FALSE(searcher_.Search(&p));
  EXPECT_TRUE(p.nodes.empty());
  EXPECT_EQ(searcher_.GetStats()->meeting_candidates, 0u);
}

TEST_F(ChainTest, UnloadableAndUnusableEndpointsAreDropped) {
  searcher_.AddEndpoint(0, {}, 0, 0, 0.0);
  searcher_.AddEndpoint(0, {Node(0, 9, 9)}, 0, 0, 0.0);  // no such cell
  searcher_.AddEndpoint(0, {Node(77)}, 0, 0, 0.0);       // no such node
  EXPECT_EQ(searcher_.GetStats()->missing, 2u);
  searcher_.AddEndpoint(1, {Node(3)}, 0, 0, 1.0);
  FoundPath p;
  EXPECT_FALSE(searcher_.Search(&p));
}

TEST_F(ChainTest, OneNodeWithTheOriginBeforeTheDestination) {
  searcher_.AddEndpoint(0, {Node(2)}, 1, 1, 0.2);
  searcher_.AddEndpoint(1, {Node(2)}, 2, 2, 0.7);
  FoundPath p;
  ASSERT_TRUE(searcher_.Search(&p));
  EXPECT_EQ(p.nodes, (std::vector<NodeRef>{Node(2)}));
  EXPECT_EQ(p.meeting_index, 0);
  EXPECT_EQ(p.cost, 1u + 2u + 21u - 6u);  // 30 * 0.7 - 30 * 0.2
}

TEST(RoutilePathSearcherTest, AnOriginBeyondItsDestinationLeavesThroughUnadmittedArcs) {
  // 0 -> 1 is not admitted; 1 -> 0 is.
  TestCellBuilder cell(3, 4, 10, 2);
  TestBlock& b = cell.Block(0);
  for (int i = 0; i < 2; ++i) {
    b.AddSegment(b.AddPolyline({{i, 0}, {i, 1}}));
    b.SetNodeCost(i, 10, 0);
  }
  TestBlock::SetNotAdmitted(b.AddArc(0, 1, true, 1));
  b.AddArc(1, 0, true, 1);
  StoredGraph stored({cell.Finish()});
  std::unique_ptr<GlobalRGraph> graph = stored.NewGraph();
  for (const bool overlapping : {true, false}) {
    RoutilePathSearcher s;
    s.SetGraph(graph.get());
    s.AddEndpoint(0, {Node(0)}, 0, 0, overlapping ? 0.8 : 0.3);
    s.AddEndpoint(1, {Node(0)}, 0, 0, overlapping ? 0.3 : 0.8);
    FoundPath p;
    ASSERT_TRUE(s.Search(&p)) << overlapping;
    if (overlapping) {
      EXPECT_EQ(p.nodes, (std::vector<NodeRef>{Node(0), Node(1), Node(0)}));
      EXPECT_EQ(p.cost, 2u + 2u + 10u + 3u);  // 10 - 8, 1, 10, 1, 3 - 10 + 10... see below
    } else {
      EXPECT_EQ(p.nodes, (std::vector<NodeRef>{Node(0)}));
      EXPECT_EQ(p.cost, 5u);
    }
  }
}

TEST(RoutilePathSearcherTest, PathCostAboveTheLimitIsNotFound) {
  for (const int second : {548574, 548575}) {
    StoredGraph stored(
        {MakeFlatNetwork(3, 4, 10, {{500000, 0}, {second, 0}}, {{0, 1, 0}}, 2)});
    std::unique_ptr<GlobalRGraph> graph = stored.NewGraph();
    const NodeSearch r = SearchNodes(graph.get(), 0, 1);
    EXPECT_EQ(r.found, second == 548574) << second;
    EXPECT_EQ(r.path.nodes.empty(), second != 548574) << second;
  }
}

TEST(RoutilePathSearcherTest, CostsBeyond21BitsAreUnreachable) {
  // 0 -> 1 -> 2 would cost 1,400,000 up to node 2.
  StoredGraph stored({MakeFlatNetwork(3, 4, 10, {{700000, 0}, {700000, 0}, {1, 0}},
                                      {{0, 1, 0}, {1, 2, 0}}, 3)});
  std::unique_ptr<GlobalRGraph> graph = stored.NewGraph();
  const NodeSearch r = SearchNodes(graph.get(), 0, 2);
  EXPECT_FALSE(r.found);
  EXPECT_TRUE(r.path.nodes.empty());
}

// Forward from node 0 to node 3: node 2 is reached through 1 -> 2 at cost
// 50, while an arc into 2 costing 1 that its tail's relaxing may not use
// (admitted only where it is found from node 2) lets a forward label
// beat 2's by one arc, so 2's label is stalled when settled, before the
// backward search (behind 2 -> 3 at cost 100) gets there. The beating
// label is 2's own parent, or that of a node of its own.
TEST(RoutilePathSearcherTest, ALabelBeatenByOneArcOfItsSideIsStalled) {
  struct Case {
    const char* name;
    int beating_tail;  // 1: 2's parent
  };
  for (const Case& c : {Case{"parent", 1}, Case{"another node", 4}}) {
    TestCellBuilder cell(3, 4, 10, 5);
    TestBlock& b = cell.Block(0);
    for (int i = 0; i < 5; ++i) {
      b.AddSegment(b.AddPolyline({{i, 0}, {i, 1}}));
      b.SetNodeCost(i, 10, 0);
    }
    auto arc = [&](int from, int to, int cost) {
      wendric::RoutileArc* a = b.AddArc(from, to, true, cost);
      TestBlock::SetAdmittedFromOtherEnd(a);
      return a;
    };
    arc(0, 1, 1);
    arc(0, 4, 1);
    arc(1, 2, 50);
    arc(2, 3, 100);
    TestBlock::SetNotAdmitted(arc(c.beating_tail, 2, 1));
    StoredGraph stored({cell.Finish()});
    std::unique_ptr<GlobalRGraph> graph = stored.NewGraph();
    const NodeSearch r = SearchNodes(graph.get(), 0, 3);
    ASSERT_TRUE(r.found) << c.name;
    EXPECT_EQ(r.stats.labels_stalled, 1u) << c.name;
    // The stalled label takes no part in meetings; the path is the one the
    // backward search finds through the cheap arc.
    const std::vector<NodeRef> expected{Node(0), Node(c.beating_tail), Node(2), Node(3)};
    EXPECT_EQ(r.path.nodes, expected) << c.name;
    EXPECT_EQ(r.path.cost, 10u + 1u + 10u + 1u + 10u + 100u + 10u) << c.name;
  }
}

TEST(RoutilePathSearcherTest, EqualMeetingsPreferEndpointsInsideTheirNodes) {
  // From node 0 to node 3 through 1 or 2 at equal cost; an origin at the
  // very end of node 3 itself meets the destination there at the same cost.
  StoredGraph stored({MakeFlatNetwork(3, 4, 10, {{4, 0}, {3, 0}, {3, 0}, {5, 0}},
                                      {{0, 1, 1}, {1, 3, 1}, {0, 2, 1}, {2, 3, 1}}, 4)});
  std::unique_ptr<GlobalRGraph> graph = stored.NewGraph();
  RoutilePathSearcher s;
  s.SetGraph(graph.get());
  s.AddEndpoint(0, {Node(3)}, 14, 4, 1.0);  // 14 - 5 + 5 + 0
  s.AddEndpoint(0, {Node(0)}, 2, 0, 0.5);   // 2 - 2 + 4 + 1 + 3 + 1 + 5 + 0
  s.AddEndpoint(1, {Node(3)}, 0, 3, 1.0);
  FoundPath p;
  ASSERT_TRUE(s.Search(&p));
  EXPECT_EQ(p.cost, 14u);
  EXPECT_EQ(p.origin_tag, 0u);
  EXPECT_EQ(p.destination_tag, 3u);
  // Through 1, whose reference orders before 2.
  EXPECT_EQ(p.nodes, (std::vector<NodeRef>{Node(0), Node(1), Node(3)}));
  EXPECT_GE(s.GetStats()->meeting_candidates, 2u);
}

TEST(RoutilePathSearcherTest, AGraphReadErrorEndsTheSearch) {
  const TestGrid g = MakeGrid(20, 20, 9, 5);
  StoredGraph stored({MakeFlatNetwork(3, 4, 10, g.nodes, g.arcs, 40)}, 10);
  bool failed_somewhere = false;
  for (int nth = 0; nth < 12; ++nth) {
    common::testing_support::FaultInjectingSyscalls sys;
    sys.FailCall(common::testing_support::Op::kPRead, nth, EIO);
    std::unique_ptr<GlobalRGraph> graph = stored.NewGraph(sys);
    RoutilePathSearcher s;
    s.SetGraph(graph.get());
    s.AddEndpoint(0, {Node(0)}, 0, 0, 0.0);
    s.AddEndpoint(1, {Node(399)}, 0, 0, 1.0);
    FoundPath p;
    const bool found = s.Search(&p);
    if (!graph->first_error().ok()) {
      failed_somewhere = true;
      EXPECT_FALSE(found) << nth;
      EXPECT_TRUE(p.nodes.empty()) << nth;
    } else {
      EXPECT_TRUE(found) << nth;
    }
  }
  EXPECT_TRUE(failed_somewhere);
}

// The search reads node blocks ahead but no segment blocks: those of the
// found path are read once it ends, and a block that only the search walked
// (past the path's last one) has its segments left unread.
TEST(RoutilePathSearcherTest, SegmentsAreReadForThePathNotForTheSearch) {
  const TestGrid g = MakeGrid(20, 20, 9, 5);
  StoredGraph stored({MakeFlatNetwork(3, 4, 10, g.nodes, g.arcs, 40)}, 10);
  std::unique_ptr<GlobalRGraph> graph = stored.NewGraph();
  // Rows 0 and 5, column 10 (blocks 0 and 2, of two rows each).
  const NodeSearch r = SearchNodes(graph.get(), 10, 110);
  ASSERT_TRUE(r.found);
  const FoundPath& p = r.path;
  RCell* cell = graph->GetCell(Node(0).second);
  ASSERT_NE(cell, nullptr);
  uint32_t last = 0;
  for (const NodeRef& n : p.nodes) last = std::max(last, cell->nodes().BlockOf(n.first));
  // Every node has arcs coming in, so a walked block's nodes have lists.
  uint32_t walked = 0;
  for (uint32_t b = 0; b < cell->nodes().block_count(); ++b) {
    const uint32_t first = cell->nodes().records_before(b);
    if (cell->ReverseHead(first, 0) != kNone32 || cell->ReverseHead(first, 1) != kNone32) {
      walked = b;
    }
  }
  EXPECT_GT(walked, last);
  EXPECT_TRUE(graph->segment_prefetch());
  EXPECT_EQ(cell->prefetch_position(1), last + 1);
  EXPECT_TRUE(graph->first_error().ok());
}

// When every endpoint of one side was dropped the other side has nothing to
// meet: the search ends before settling a label, where it used to grow the
// other side over the whole graph.
TEST(RoutilePathSearcherTest, ASideWithoutUsableEndpointsIsNotFoundAtOnce) {
  TestGrid g = MakeGrid(20, 20, 9, 5);
  g.nodes[399] = {0, 0};  // a closed segment: base cost 0
  StoredGraph stored({MakeFlatNetwork(3, 4, 10, g.nodes, g.arcs, 40)}, 10);
  std::unique_ptr<GlobalRGraph> graph = stored.NewGraph();
  struct Case {
    const char* what;
    std::vector<NodeRef> origin, destination;
    uint32_t missing;
    bool searches;
  } cases[] = {
      {"unusable destination", {Node(0)}, {Node(399)}, 0, false},
      {"unusable origin", {Node(399)}, {Node(0)}, 0, false},
      {"destination in no cell", {Node(0)}, {Node(0, 9, 9)}, 1, false},
      {"destination beyond the node table", {Node(0)}, {Node(400)}, 1, false},
      {"no destination references", {Node(0)}, {}, 0, false},
      {"a usable pair over the same graph", {Node(0)}, {Node(398)}, 0, true},
  };
  for (const Case& c : cases) {
    RoutilePathSearcher s;
    s.SetGraph(graph.get());
    s.AddEndpoint(0, c.origin, 0, 0, 0.0);
    s.AddEndpoint(1, c.destination, 0, 0, 1.0);
    FoundPath p;
    EXPECT_EQ(s.Search(&p), c.searches) << c.what;
    EXPECT_EQ(p.nodes.empty(), !c.searches) << c.what;
    EXPECT_EQ(s.GetStats()->missing, c.missing) << c.what;
    EXPECT_EQ(s.GetStats()->searches, 1u) << c.what;
    if (c.searches) {
      EXPECT_GT(s.GetStats()->labels_settled, 20u) << c.what;
      continue;
    }
    EXPECT_EQ(s.GetStats()->labels_queued, 0u) << c.what;
    EXPECT_EQ(s.GetStats()->labels_settled, 0u) << c.what;
    EXPECT_FALSE(s.Search(&p)) << c.what;  // and again, still without searching
    EXPECT_EQ(s.GetStats()->labels_settled, 0u) << c.what;
  }
}

// Node-cost Dijkstra over the same network, cost to the end of `to`.
int64_t ReferenceCost(const std::vector<std::pair<int, int>>& nodes,
                      const std::vector<TestArc>& arcs, int from, int to) {
  std::vector<std::vector<const TestArc*>> out(nodes.size());
  for (const TestArc& a : arcs) out[a.from].push_back(&a);
  std::vector<int64_t> dist(nodes.size(), INT64_MAX);
  using Item = std::pair<int64_t, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
  dist[from] = 0;
  q.push({0, from});
  while (!q.empty()) {
    const Item it = q.top();
    q.pop();
    if (it.first != dist[it.second]) continue;
    const int64_t through = it.first + nodes[it.second].first + nodes[it.second].second;
    for (const TestArc* a : out[it.second]) {
      if (through + a->cost < dist[a->to]) {
        dist[a->to] = through + a->cost;
        q.push({dist[a->to], a->to});
      }
    }
  }
  return dist[to] == INT64_MAX ? -1 : dist[to] + nodes[to].first + nodes[to].second;
}

TEST(RoutilePathSearcherPropertyTest, MatchesAPlainDijkstraOnRandomNetworks) {
  std::mt19937 rng(31);
  for (int round = 0; round < 12; ++round) {
    const int n = 5 + static_cast<int>(rng() % 60);
    std::vector<std::pair<int, int>> nodes;
    for (int i = 0; i < n; ++i) {
      nodes.push_back({1 + static_cast<int>(rng() % 50), static_cast<int>(rng() % 4)});
    }
    std::vector<TestArc> arcs;
    const int m = n * (1 + static_cast<int>(rng() % 3));
    for (int k = 0; k < m; ++k) {
      arcs.push_back({static_cast<int>(rng() % n), static_cast<int>(rng() % n),
                      static_cast<int>(rng() % 30)});
    }
    const int per_block = 1 + static_cast<int>(rng() % n);
    const int blocks = (n + per_block - 1) / per_block;
    // No leading blocks: a flat network has no upper level.
    StoredGraph stored({MakeFlatNetwork(3, 4, 10, nodes, arcs, per_block)}, blocks);
    std::unique_ptr<GlobalRGraph> graph = stored.NewGraph();
    RoutilePathSearcher s;
    s.SetGraph(graph.get());
    const RoutingCostModel model;
    for (int query = 0; query < 8; ++query) {
      const int from = static_cast<int>(rng() % n), to = static_cast<int>(rng() % n);
      s.Reset();
      s.AddEndpoint(0, {Node(from)}, 0, 0, 0.0);
      s.AddEndpoint(1, {Node(to)}, 0, 0, 1.0);
      FoundPath p;
      const bool found = s.Search(&p);
      const int64_t expected = ReferenceCost(nodes, arcs, from, to);
      ASSERT_EQ(found, expected >= 0) << round << " " << from << " -> " << to;
      if (!found) continue;
      EXPECT_EQ(int64_t{p.cost}, expected) << round << " " << from << " -> " << to;
      ASSERT_FALSE(p.nodes.empty());
      EXPECT_EQ(p.nodes.front(), Node(from));
      EXPECT_EQ(p.nodes.back(), Node(to));
      // A walk through the stored arcs whose cost is the path's.
      int64_t walk = 0;
      RCell* cell = graph->GetCell(Node(0).second);
      for (size_t i = 0; i < p.nodes.size(); ++i) {
        int32_t c;
        ASSERT_TRUE(model.NodeCost(cell, p.nodes[i].first, &c));
        walk += c;
        if (i + 1 == p.nodes.size()) break;
        int32_t arc_cost;
        ASSERT_TRUE(model.CheapestArc(cell, p.nodes[i].first, p.nodes[i + 1], kOutgoing, &arc_cost))
            << i;
        walk += arc_cost;
      }
      EXPECT_EQ(walk, expected) << round << " " << from << " -> " << to;
    }
  }
}

// The grid city: cells, turns across their borders through external
// references, turn costs in all three arc formats and forbidden turns.
TEST(RoutilePathSearcherPropertyTest, MatchesAPlainDijkstraOnAGridCity) {
  const testing_support::TestCity city = testing_support::MakeGridCity(14, 5, 16, 9);
  ASSERT_EQ(city.cells.size(), 9u);
  TestGraphStore store;
  ASSERT_TRUE(store.AddDataset(kDataset, 10, city.block_count).ok());
  for (const auto& cell : city.cells) {
    ASSERT_TRUE(store.AddCell(kDataset, cell, city.block_count).ok());
  }
  ASSERT_TRUE(store.Commit().ok());
  std::unique_ptr<GlobalRGraph> graph = store.NewGraphFor(kDataset);
  ASSERT_NE(graph, nullptr);
  // The stored arcs come in all three formats, and some are forbidden.
  const RoutingCostModel model;
  int kinds[3] = {0, 0, 0}, forbidden = 0;
  for (const NodeRef& r : city.refs) {
    RCell* cell = graph->GetCell(r.second);
    ASSERT_NE(cell, nullptr);
    RGraphArcIterator it;
    for (it.Init(cell, r.first, kOutgoing); !it.at_end(); it.Next()) {
      ArcFields f;
      ASSERT_TRUE(DecodeArcRecord(it.arc, it.arc_end, &f));
      ++kinds[static_cast<int>(f.kind)];
      int32_t cost;
      if (!model.ArcCost(cell, f, &cost)) ++forbidden;
    }
  }
  EXPECT_GT(kinds[0], 0);
  EXPECT_GT(kinds[1], 0);
  EXPECT_GT(kinds[2], 0);
  EXPECT_GT(forbidden, 0);
  RoutilePathSearcher s;
  s.SetGraph(graph.get());
  std::mt19937 rng(3);
  const int n = static_cast<int>(city.refs.size());
  int found_count = 0;
  for (int query = 0; query < 60; ++query) {
    const int from = static_cast<int>(rng() % n), to = static_cast<int>(rng() % n);
    s.Reset();
    s.AddEndpoint(0, {city.refs[from]}, 0, 0, 0.0);
    s.AddEndpoint(1, {city.refs[to]}, 0, 0, 1.0);
    FoundPath p;
    const bool found = s.Search(&p);
    const int64_t expected = ReferenceCost(city.nodes, city.arcs, from, to);
    ASSERT_EQ(found, expected >= 0) << from << " -> " << to;
    if (!found) continue;
    ++found_count;
    EXPECT_EQ(int64_t{p.cost}, expected) << from << " -> " << to;
    ASSERT_FALSE(p.nodes.empty());
    EXPECT_EQ(p.nodes.front(), city.refs[from]);
    EXPECT_EQ(p.nodes.back(), city.refs[to]);
  }
  EXPECT_GT(found_count, 50);
}

TEST(SearchRectTest, CircularColumnsAndLinearRows) {
  struct Case {
    SearchRect search;
    CellRect cell;
    bool meets;
  } cases[] = {
      {{0, 0, 32768, 32768}, {5, 5, 6, 6}, true},
      {{10, 10, 20, 20}, {19, 19, 21, 21}, true},
      {{10, 10, 20, 20}, {20, 10, 21, 11}, false},   // half open in x
      {{10, 10, 20, 20}, {10, 20, 11, 21}, false},   // half open in y
      {{32000, 0, 100, 10}, {50, 5, 60, 6}, true},   // the search wraps
      {{32000, 0, 100, 10}, {200, 5, 300, 6}, false},
      {{10, 0, 10, 10}, {10, 5, 11, 6}, false},      // empty x interval
      {{0, 0, 5, 5}, {0, 0, 32768, 32768}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.search.Intersects(c.cell), c.meets)
        << c.search.x0 << "," << c.search.y0 << " " << c.cell.x0 << "," << c.cell.y0;
  }
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
