// The graph's datasets, cells and waypoints over committed cells.
#include "offline/routing/store/rgraph.h"

#include <gtest/gtest.h>

#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/routing/store/store_keys.h"
#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;

// A level-10 cell with one segment on one polyline.
const wendric::RoutilesForCell& OneSegmentCell(TestCellBuilder* cell) {
  testing_support::TestBlock& b = cell->Block(0);
  b.AddSegment(b.AddPolyline({{100, 200}, {110, 210}}));
  return cell->Finish();
}

void AddCell(TestGraphStore* store, int dataset, int x, int y, int blocks = 1,
             const std::string& region = "region") {
  TestCellBuilder cell(x, y, 10, 1);
  ASSERT_TRUE(store->AddCell(dataset, OneSegmentCell(&cell), blocks, region).ok());
}

// The level-15 point inside level-10 cell (x, y).
WaypointCellRecord PointIn(int x, int y) {
  WaypointCellRecord r;
  r.x = x * 32 + 5;
  r.y = y * 32 + 7;
  r.cell_id = 12345;
  return r;
}

TEST(CellIdTest, PackedIdTakesSlotRowAndColumn) {
  EXPECT_EQ(PackCellId(2, 0x7FFF, 1), 0x80000000u | 1u << 15 | 0x7FFFu);
  EXPECT_EQ(PackCellId(3, 0, 0), kNoCell);
  EXPECT_EQ(kNoCell, 0xC0000000u);
  // Coordinates wider than 15 bits are cut, never spill into the slot.
  EXPECT_EQ(PackCellId(0, 0x8001, 0x8002), 2u << 15 | 1u);
  const uint32_t id = PackCellId(1, 300, 400);
  EXPECT_EQ(CellSlot(id), 1u);
  EXPECT_EQ(CellX(id), 300);
  EXPECT_EQ(CellY(id), 400);
  EXPECT_EQ(CellIdText(id), "1-300:400");
}

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int d : {5, 6, 7, 8}) ASSERT_TRUE(store_.AddDataset(d, 10, 1).ok());
  }
  TestGraphStore store_;
};

TEST_F(GraphTest, RegistersAtMostThreeDatasets) {
  ASSERT_TRUE(store_.Commit().ok());
  auto graph = store_.NewGraph();
  uint32_t slot = 99;
  // An unknown dataset: the store's code 5, and no slot is taken.
  common::Status unknown = graph->RegisterDataset(42, &slot);
  EXPECT_EQ(unknown.code(), 5);
  EXPECT_EQ(graph->dataset_count(), 0u);
  for (int d : {5, 6, 7}) {
    ASSERT_TRUE(graph->RegisterDataset(d, &slot).ok());
    EXPECT_EQ(slot, static_cast<uint32_t>(d - 5));
  }
  ASSERT_TRUE(graph->RegisterDataset(6, &slot).ok());
  EXPECT_EQ(slot, 1u);
  common::Status fourth = graph->RegisterDataset(8, &slot);
  EXPECT_EQ(fourth.code(), 2);
  EXPECT_EQ(fourth.logged_code(), 0);
  EXPECT_EQ(slot, 3u);
  EXPECT_EQ(graph->Dataset(0)->grid_zoom(), 10);
}

TEST_F(GraphTest, ChoosesTheDatasetCoveringAllWaypointsWithTheTieToTheGreaterId) {
  // Dataset 5 holds the cells of A, B, C; dataset 6 those of A, C, D.
  for (int x : {1, 2, 3}) AddCell(&store_, 5, x, 1);
  for (int x : {1, 3, 4}) AddCell(&store_, 6, x, 1);
  AddCell(&store_, 7, 2, 1, 2);      // wrong block count: not counted
  AddCell(&store_, 8, 2, 1, 1, "");  // in no region: not counted
  ASSERT_TRUE(store_.Commit().ok());
  auto graph = store_.NewGraph();
  WaypointCellRecord none;  // no point
  std::vector<std::vector<WaypointCellRecord>> lists = {{PointIn(1, 1), PointIn(2, 1), none},
                                                        {PointIn(3, 1), PointIn(4, 1)}};
  bool assigned = false;
  ASSERT_TRUE(graph->AssignWaypointCells(&lists, &assigned).ok());
  ASSERT_TRUE(assigned);
  // Counts (2, 1) against (1, 2): equal products, dataset 6 wins.
  ASSERT_EQ(graph->dataset_count(), 1u);
  EXPECT_EQ(graph->Dataset(0)->dataset_id(), 6);
  EXPECT_EQ(lists[0][0].cell_id, PackCellId(0, 1, 1));
  EXPECT_EQ(lists[0][1].cell_id, kNoCell);  // dataset 6 has no cell there
  EXPECT_EQ(lists[0][2].cell_id, kNoCell);  // no point
  EXPECT_EQ(lists[1][0].cell_id, PackCellId(0, 3, 1));
  EXPECT_EQ(lists[1][1].cell_id, PackCellId(0, 4, 1));
}

TEST_F(GraphTest, WaypointFailuresAndMisses) {
  AddCell(&store_, 5, 1, 1);
  AddCell(&store_, 9, 2, 1);  // a dataset the store does not know
  ASSERT_TRUE(store_.Commit().ok());
  auto graph = store_.NewGraph();
  bool assigned = true;
  // An empty list fails before any scan: the point outside the grid
  // would give 2040 if it were looked up.
  WaypointCellRecord outside;
  outside.x = 40000;
  outside.y = 1;
  std::vector<std::vector<WaypointCellRecord>> empty = {{outside}, {}};
  common::Status s = graph->AssignWaypointCells(&empty, &assigned);
  EXPECT_EQ(s.code(), 2);
  EXPECT_EQ(s.logged_code(), 0);
  EXPECT_FALSE(assigned);

  std::vector<std::vector<WaypointCellRecord>> unknown = {{PointIn(2, 1)}};
  s = graph->AssignWaypointCells(&unknown, &assigned);
  EXPECT_EQ(s.code(), 2);
  EXPECT_EQ(s.logged_code(), 0);

  // Nobody covers (3, 1): false, nothing changed, nothing registered.
  std::vector<std::vector<WaypointCellRecord>> uncovered = {{PointIn(1, 1)}, {PointIn(3, 1)}};
  ASSERT_TRUE(graph->AssignWaypointCells(&uncovered, &assigned).ok());
  EXPECT_FALSE(assigned);
  EXPECT_EQ(uncovered[0][0].cell_id, 12345u);
  EXPECT_EQ(graph->dataset_count(), 0u);

  // Only points without a point: every product is 0.
  std::vector<std::vector<WaypointCellRecord>> pointless = {{WaypointCellRecord()}};
  ASSERT_TRUE(graph->AssignWaypointCells(&pointless, &assigned).ok());
  EXPECT_FALSE(assigned);
}

TEST_F(GraphTest, CellContainingAPoint) {
  AddCell(&store_, 5, 1, 1);
  AddCell(&store_, 6, 0, 0);
  ASSERT_TRUE(store_.Commit().ok());
  auto graph = store_.NewGraph();
  uint32_t slot = 0;
  ASSERT_TRUE(graph->RegisterDataset(5, &slot).ok());
  RCell* cell = graph->GetCellContaining(uint64_t{1} << 32 | 1, slot);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->id(), PackCellId(0, 1, 1));
  EXPECT_EQ(graph->GetCell(PackCellId(0, 1, 1)), cell);
  // No cell of dataset 5 at (0, 0): none, not a cell of another dataset
  // and not the cell (slot, 0, 0) by default.
  EXPECT_EQ(graph->GetCellContaining(0, slot), nullptr);
  EXPECT_EQ(graph->GetCellContaining(uint64_t{3} << 32 | 3, slot), nullptr);
  EXPECT_EQ(graph->GetCellContaining(0, 2), nullptr);  // unregistered slot
  EXPECT_TRUE(graph->first_error().ok());
  // A point outside the grid: the store's failure is kept.
  EXPECT_EQ(graph->GetCellContaining(uint64_t{1} << 32 | 5000, slot), nullptr);
  EXPECT_EQ(graph->first_error().logged_code(), 2040);
}

TEST_F(GraphTest, LoadCellOfUnregisteredSlotsAndOtherFormats) {
  AddCell(&store_, 5, 1, 1);
  ASSERT_TRUE(store_.Commit().ok());
  auto graph = store_.NewGraph();
  std::unique_ptr<RCell> cell;
  ASSERT_TRUE(graph->LoadCell(kNoCell, &cell).ok());
  EXPECT_EQ(cell, nullptr);
  ASSERT_TRUE(graph->LoadCell(PackCellId(1, 1, 1), &cell).ok());
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(graph->stats().cells_loaded, 2);
  uint32_t slot = 0;
  ASSERT_TRUE(graph->RegisterDataset(5, &slot).ok());
  ASSERT_TRUE(graph->LoadCell(PackCellId(0, 2, 1), &cell).ok());  // nothing stored there
  EXPECT_EQ(cell, nullptr);
  ASSERT_TRUE(graph->LoadCell(PackCellId(0, 1, 1), &cell).ok());
  ASSERT_NE(cell, nullptr);

  // The same cell stored in format 10.
  RoutingDB::PrimaryKey key{1, 1, 10, 5, 1};
  RCellHeader old(*store_.Header(1, 1, 10, 5));
  old.set_version(10);
  ASSERT_TRUE(store_.store()->SetRCellHeader(key, old).ok());
  auto fresh = store_.NewGraph();
  ASSERT_TRUE(fresh->RegisterDataset(5, &slot).ok());
  common::Status s = fresh->LoadCell(PackCellId(0, 1, 1), &cell);
  EXPECT_EQ(s.code(), 2);
  EXPECT_EQ(s.logged_code(), 2060);
  EXPECT_EQ(cell, nullptr);
  // Through the cache the failure is kept and the next call tries again.
  EXPECT_EQ(fresh->GetCell(PackCellId(0, 1, 1)), nullptr);
  EXPECT_EQ(fresh->first_error().logged_code(), 2060);
  EXPECT_EQ(fresh->GetCell(PackCellId(0, 1, 1)), nullptr);
  EXPECT_EQ(fresh->stats().cells_loaded, 3);
}

TEST_F(GraphTest, ResetForgetsEverythingButTheFirstError) {
  AddCell(&store_, 5, 1, 1);
  ASSERT_TRUE(store_.Commit().ok());
  auto graph = store_.NewGraph();
  uint32_t slot = 0;
  ASSERT_TRUE(graph->RegisterDataset(5, &slot).ok());
  RCell* cell = graph->GetCell(PackCellId(0, 1, 1));
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->Segment(0), nullptr);
  EXPECT_GT(graph->cached_slice_count(), 0u);
  EXPECT_GT(graph->open_file_count(), 0u);
  graph->GetCellContaining(uint64_t{1} << 32 | 5000, slot);  // keeps 2040
  graph->StopSegmentPrefetch();
  graph->Reset();
  EXPECT_EQ(graph->dataset_count(), 0u);
  EXPECT_EQ(graph->cached_slice_count(), 0u);
  EXPECT_EQ(graph->open_file_count(), 0u);
  EXPECT_EQ(graph->stats().bytes_read, 0);
  EXPECT_EQ(graph->stats().cells_loaded, 0);
  EXPECT_EQ(graph->first_error().logged_code(), 2040);
  EXPECT_FALSE(graph->segment_prefetch());
  EXPECT_EQ(graph->GetStoreStats(), &store_.store()->stats());
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
