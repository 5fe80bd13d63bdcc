// The flat grid both routing benchmarks search (per-label search time and
// the cold first route), stored once in one cell of 4096-node blocks.
#ifndef ORV_BENCH_PATH_SEARCH_STORED_GRID_H_
#define ORV_BENCH_PATH_SEARCH_STORED_GRID_H_

#include <stdint.h>

#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace bench_support {

// The dataset the grid (and the path search benchmark's city) is stored as.
constexpr int32_t kDataset = 1;

// The grid's side: VZD_BENCH_GRID_SIDE (default 1000, about 1M nodes).
int GridSide();

// Node i (row-major) of the stored grid.
NodeRef GridNode(int i);

// Stores the side x side grid (costs up to 9, seed 3) in `store` as dataset
// kDataset and commits it; aborts when that fails. The grid's nodes and
// arcs, numbered as stored.
testing_support::TestGrid StoreGrid(int side, testing_support::TestGraphStore* store);

}  // namespace bench_support
}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // ORV_BENCH_PATH_SEARCH_STORED_GRID_H_
