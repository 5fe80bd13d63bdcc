// The road graph's cell access as the searchers use it: the cell cache,
// the last record of a table, references across the grid's edges.
#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/search/routile_path_searcher.h"
#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::TestBlock;
using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;

constexpr int32_t kDataset = 7;

// Cell (0, 0) at level 10: nodes 0-2 in two blocks; node 3 names node 0 of
// (1023, 0) (dx = -1), node 4 node 0 of row -1, off the grid.
class CellAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestCellBuilder a(0, 0, 10, 3);
    TestBlock& b0 = a.Block(0);
    for (int i = 0; i < 2; ++i) {
      b0.AddSegment(b0.AddPolyline({{i, 0}, {i, 1}}));
      b0.SetNodeCost(i, 5);
    }
    TestBlock& b1 = a.Block(1);
    b1.AddSegment(b1.AddPolyline({{2, 0}, {2, 1}}));
    b1.SetNodeCost(2, 5);
    ASSERT_EQ(b1.AddExternalRef(1023, 0, 0), 3);
    ASSERT_EQ(b1.AddExternalRef(0, -1, 0), 4);
    b1.AddArc(2, 3, true, 1);
    b1.AddArc(2, 4, true, 1);
    TestCellBuilder c(1023, 0, 10, 1);
    TestBlock& cb = c.Block(0);
    cb.AddSegment(cb.AddPolyline({{5, 5}, {5, 6}}));
    cb.SetNodeCost(0, 5);
    ASSERT_TRUE(store_.AddDataset(kDataset, 10, 2).ok());
    ASSERT_TRUE(store_.AddCell(kDataset, a.Finish(), 2).ok());
    ASSERT_TRUE(store_.AddCell(kDataset, c.Finish(), 2).ok());
    ASSERT_TRUE(store_.Commit().ok());
    graph_ = store_.NewGraphFor(kDataset);
    ASSERT_NE(graph_, nullptr);
  }
  TestGraphStore store_;
  std::unique_ptr<GlobalRGraph> graph_;
};

TEST_F(CellAccessTest, CacheRecordsAndReferences) {
  RCell* cell = graph_->GetCell(PackCellId(0, 0, 0));
  ASSERT_NE(cell, nullptr);
  const int64_t loads = graph_->stats().cells_loaded;
  EXPECT_EQ(graph_->GetCell(PackCellId(0, 0, 0)), cell);
  EXPECT_EQ(graph_->stats().cells_loaded, loads);
  // The last record of the last block, then nothing.
  EXPECT_NE(cell->nodes().Get(2), nullptr);
  EXPECT_EQ(cell->nodes().BlockOf(2), 1u);
  EXPECT_EQ(cell->nodes().Get(3), nullptr);
  // The local count names the first external reference.
  EXPECT_EQ(cell->ResolveNodeRef(3), (NodeRef{0, PackCellId(0, 1023, 0)}));
  EXPECT_EQ(cell->ResolveNodeRef(4).second, kNoCell);
  EXPECT_EQ(cell->ResolveNodeRef(9).second, kNoCell);  // beyond the table
}

TEST_F(CellAccessTest, TheSearchCountsAReferenceOffTheGridAsMissing) {
  RoutilePathSearcher s;
  s.SetGraph(graph_.get());
  s.AddEndpoint(0, {{2, PackCellId(0, 0, 0)}}, 0, 0, 0.0);
  s.AddEndpoint(1, {{0, PackCellId(0, 1023, 0)}}, 0, 0, 1.0);
  FoundPath p;
  ASSERT_TRUE(s.Search(&p));
  EXPECT_EQ(p.nodes, (std::vector<NodeRef>{{2, PackCellId(0, 0, 0)}, {0, PackCellId(0, 1023, 0)}}));
  EXPECT_EQ(p.cost, 5u + 1u + 5u);
  EXPECT_EQ(s.GetStats()->missing, 1u);
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
