#include "offline/routing/search/routing_cost_model.h"

#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/store/rgraph_arcs.h"
#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::TestBlock;
using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;

constexpr int32_t kDataset = 7;

// One arc per case, from node 0 to node 1 + case index; all arcs cost 3.
struct ArcCase {
  const char* name;
  std::vector<std::vector<int>> entries;  // kind, value, flag
  bool allowed[2];                        // mode 0, mode 1
  int32_t cost[2];
};

const ArcCase kArcCases[] = {
    {"no entries (inline count 0)", {}, {true, true}, {3, 3}},
    {"cost entry", {{15, 4, 0}}, {true, true}, {7, 7}},
    {"penalty entry", {{15, 4, 1}}, {true, true}, {7, 3}},
    {"negative cost entry", {{15, -2, 0}}, {true, true}, {1, 1}},
    {"cost entry 0 forbids in both modes", {{15, 0, 0}}, {false, false}, {kInfiniteCost, kInfiniteCost}},
    {"penalty entry 0 forbids in mode 0 only", {{15, 0, 1}}, {false, true}, {kInfiniteCost, 3}},
    {"other kinds are ignored", {{3, 0, 0}, {14, 9, 1}}, {true, true}, {3, 3}},
    {"entries in order, the forbidding one ends",
     {{15, 5, 0}, {15, 2, 1}, {15, 0, 0}}, {false, false}, {kInfiniteCost, kInfiniteCost}},
    {"seven inline entries", {{15, 1, 0}, {15, 1, 1}, {15, 1, 0}, {15, 1, 1}, {15, 1, 0},
                              {15, 1, 1}, {15, 1, 0}}, {true, true}, {10, 7}},
};
constexpr int kCases = sizeof(kArcCases) / sizeof(kArcCases[0]);

class RoutingCostModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestCellBuilder cell(3, 4, 10, kCases + 4);
    TestBlock& b = cell.Block(0);
    for (int i = 0; i < kCases + 4; ++i) b.AddSegment(b.AddPolyline({{100, 200 + i}, {110, 210}}));
    b.SetNodeCost(0, 10, 5);
    b.SetNodeCost(1, 5, 0);
    b.SetNodeCost(2, 7, 0);
    // Node 3 keeps base cost 0.
    for (int i = 0; i < kCases; ++i) {
      wendric::RoutileArc* arc = b.AddArc(0, 1 + i, true, 3);
      for (const std::vector<int>& e : kArcCases[i].entries) {
        TestBlock::AddAttributeEntry(arc, e[0], e[1], e[2] != 0);
      }
    }
    const int x = kCases + 1, y = kCases + 2, z = kCases + 3;
    // x -> y twice (9, then 2) and once forbidden; y <- x stored at y (4).
    // Each node's arcs also hold those stored at the other end.
    b.AddArc(x, y, true, 9);
    b.AddArc(x, y, true, 2);
    TestBlock::AddAttributeEntry(b.AddArc(x, y, true, 1), 15, 0);
    b.AddArc(y, x, false, 4);
    // x -> z (5) and z <- x (5): the tie goes to x's outgoing arc.
    b.AddArc(x, z, true, 5);
    b.AddArc(z, x, false, 5);
    ASSERT_TRUE(store_.AddDataset(kDataset, 10, 1).ok());
    const common::Status added = store_.AddCell(kDataset, cell.Finish(), 1);
    ASSERT_TRUE(added.ok()) << added.code() << "/" << added.logged_code();
    ASSERT_TRUE(store_.Commit().ok());
    graph_ = store_.NewGraphFor(kDataset);
    ASSERT_NE(graph_, nullptr);
    cell_ = graph_->GetCell(PackCellId(0, 3, 4));
    ASSERT_NE(cell_, nullptr);
  }
  NodeRef Ref(uint32_t n) const { return {n, cell_->id()}; }

  TestGraphStore store_;
  std::unique_ptr<GlobalRGraph> graph_;
  RCell* cell_ = nullptr;
};

TEST_F(RoutingCostModelTest, NodeCostInBothModes) {
  const RoutingCostModel routing(RoutingCostModel::kRoutingCost), plain(RoutingCostModel::kPlainCost);
  int32_t c = 0;
  EXPECT_TRUE(routing.NodeCost(cell_, 0, &c));
  EXPECT_EQ(c, 15);
  EXPECT_TRUE(plain.NodeCost(cell_, 0, &c));
  EXPECT_EQ(c, 10);
  EXPECT_FALSE(routing.NodeCost(cell_, 3, &c));
  EXPECT_EQ(c, kInfiniteCost);
  EXPECT_FALSE(plain.NodeCost(cell_, 3, &c));
  EXPECT_FALSE(routing.NodeCost(cell_, 100000, &c));  // no record
}

TEST_F(RoutingCostModelTest, EndpointCosts) {
  const RoutingCostModel model;
  struct Case {
    int side;
    uint32_t node;
    double f;
    bool usable;
    int32_t cost;  // from 100
  } cases[] = {
      {0, 0, 0.0, true, 100},  {0, 0, 1.0, true, 85},  {1, 0, 1.0, true, 100},
      {1, 0, 0.0, true, 85},   {0, 1, 0.5, true, 98},  // 2.5 rounds to 2
      {0, 2, 0.5, true, 96},                            // 3.5 rounds to 4
      {1, 2, 0.5, true, 97},   {0, 3, 0.5, false, 100}, {1, 3, 0.0, false, 100},
  };
  for (const Case& c : cases) {
    int32_t cost = 100;
    EXPECT_EQ(model.EndpointCost(c.side, cell_, c.node, &cost, c.f), c.usable)
        << c.side << " " << c.node << " " << c.f;
    EXPECT_EQ(cost, c.cost) << c.side << " " << c.node << " " << c.f;
  }
}

TEST_F(RoutingCostModelTest, ArcCostsWithTheirEntries) {
  for (uint32_t mode = 0; mode < 2; ++mode) {
    const RoutingCostModel model(mode);
    for (int i = 0; i < kCases; ++i) {
      const ArcCase& c = kArcCases[i];
      int32_t cost = -1;
      const FoundArc arc = model.CheapestArc(cell_, 0, Ref(1 + i), kOutgoing, &cost);
      ASSERT_TRUE(arc) << c.name;
      EXPECT_EQ(arc.cell, cell_);
      EXPECT_EQ(cost, c.cost[mode]) << c.name << " mode " << mode;
      int32_t again = -1;
      EXPECT_EQ(model.ArcCost(arc, &again), c.allowed[mode]) << c.name << " mode " << mode;
      EXPECT_EQ(again, c.cost[mode]) << c.name << " mode " << mode;
    }
  }
}

TEST_F(RoutingCostModelTest, CheapestConnectingAndTurnArcs) {
  const RoutingCostModel model;
  const uint32_t x = kCases + 1, y = kCases + 2, z = kCases + 3;
  int32_t cost = 0;
  EXPECT_TRUE(model.CheapestArc(cell_, x, Ref(y), kOutgoing, &cost));
  EXPECT_EQ(cost, 2);
  EXPECT_TRUE(model.CheapestArc(cell_, y, Ref(x), kIncoming, &cost));
  EXPECT_EQ(cost, 2);
  EXPECT_FALSE(model.CheapestArc(cell_, y, Ref(z), kOutgoing, &cost));
  EXPECT_EQ(cost, kInfiniteCost);
  EXPECT_FALSE(model.CheapestArc(cell_, 0, Ref(z), kOutgoing));  // cost output omitted

  // x -> y: the cheapest both ways cost 2; x's outgoing one is taken.
  FoundArc arc = model.ConnectingArc(graph_.get(), Ref(x), Ref(y));
  ASSERT_TRUE(arc);
  ASSERT_TRUE(model.ArcCost(arc, &cost));
  EXPECT_EQ(cost, 2);
  EXPECT_EQ(arc.arc, model.CheapestArc(cell_, x, Ref(y), kOutgoing).arc);
  // x -> z: equal costs keep x's outgoing arc.
  arc = model.ConnectingArc(graph_.get(), Ref(x), Ref(z));
  EXPECT_EQ(arc.arc, model.CheapestArc(cell_, x, Ref(z), kOutgoing).arc);
  // y -> z: no arc either way.
  EXPECT_FALSE(model.ConnectingArc(graph_.get(), Ref(y), Ref(z)));

  // The first arc x -> y (9) counts, not the cheapest.
  const RGraphSegment sx(cell_, x), sy(cell_, y), sz(cell_, z);
  EXPECT_TRUE(model.TurnCost(sx, sy, &cost));
  EXPECT_EQ(cost, 9);
  EXPECT_FALSE(model.TurnCost(sy, sz, &cost));
  EXPECT_EQ(cost, kInfiniteCost);
  // 0 -> node of case 4 is forbidden.
  EXPECT_FALSE(model.TurnCost(RGraphSegment(cell_, 0), RGraphSegment(cell_, 5)));
  EXPECT_TRUE(model.TurnCost(RGraphSegment(cell_, 0), RGraphSegment(cell_, 1)));
}

TEST(NodeRefLessTest, OrdersByLevelXYThenNode) {
  const std::vector<NodeRef> ordered = {
      {9, PackCellId(0, 0, 1)}, {2, PackCellId(0, 1, 0)}, {3, PackCellId(0, 1, 0)},
      {0, PackCellId(1, 0, 0)}, {0, PackCellId(2, 0, 0)}, kUnsetNode};
  for (size_t i = 0; i < ordered.size(); ++i) {
    for (size_t j = 0; j < ordered.size(); ++j) {
      EXPECT_EQ(NodeRefLess(ordered[i], ordered[j]), i < j) << i << " " << j;
    }
  }
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
