/*
 * Builds one square test grid and stores it as a single cell for benchmarks to search. GridSide
 * picks the side, StoreGrid generates, stores and commits the grid, and GridNode then refers to a
 * stored node by its index.
 */
#include "stored_grid.h"

#include <stdlib.h>

namespace carmo_vzd_offline {
namespace routing {
namespace bench_support {

namespace {

constexpr int kNodesPerBlock = 4096;

}  // namespace

int GridSide() {
  const char* s = getenv("VZD_BENCH_GRID_SIDE");
  return s == nullptr ? 1000 : atoi(s);
}

NodeRef GridNode(int i) { return {static_cast<uint32_t>(i), PackCellId(0, 1, 1)}; }

testing_support::TestGrid StoreGrid(int side, testing_support::TestGraphStore* store) {
  testing_support::TestGrid grid = testing_support::MakeGrid(side, side, 9, 3);
  // Rounds up so that a partly filled last block counts: side 1000 gives 1,004,095 / 4096 = 245
  // blocks.
  const int blocks = (side * side + kNodesPerBlock - 1) / kNodesPerBlock;
  if (!store->AddDataset(kDataset, 10, blocks).ok() ||
      !store
           ->AddCell(kDataset,
                     testing_support::MakeFlatNetwork(1, 1, 10, grid.nodes, grid.arcs,
                                                      kNodesPerBlock),
                     blocks)
           .ok() ||
      !store->Commit().ok()) {
    abort();
  }
  return grid;
}

}  // namespace bench_support
}  // namespace routing
}  // namespace carmo_vzd_offline
