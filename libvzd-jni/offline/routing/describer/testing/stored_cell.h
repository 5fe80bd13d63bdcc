// A test-only road graph of one stored cell: the test adds roads and notes
// to its block, commits, and reads paths over the stored segments.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_STORED_CELL_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_STORED_CELL_H_

#include <memory>
#include <vector>

#include "offline/routing/search/rgraph_path.h"
#include "offline/routing/store/rgraph_segment.h"
#include "offline/routing/store/testing/test_graph.h"
#include "wendric/offline/client/proto/routile_dataset_metadata.sx.h"

namespace wendric {

class StoredTestCell {
 public:
  // Node numbers from `local_node_count` on name other cells.
  explicit StoredTestCell(int local_node_count = 64);
  // The cell's one block (every TestCellBuilder::Block call adds another).
  carmo_vzd_offline::routing::testing_support::TestBlock& block() { return *block_; }
  // Stores the cell as the one cell of a dataset and reads it back; false
  // when any of that fails.
  bool Commit();
  // The dataset's cost-model entry; none unless set before Commit.
  void SetCostModel(const RoutileCostModelMetadata& model) {
    cost_model_ = model;
    has_cost_model_ = true;
  }
  carmo_vzd_offline::routing::RGraphSegment Segment(int i) const;
  carmo_vzd_offline::routing::RGraphPath PathOf(const std::vector<int>& segments) const;
  // The graph read back by Commit.
  carmo_vzd_offline::routing::GlobalRGraph* graph() const { return graph_.get(); }
  uint32_t cell_id() const;

 private:
  carmo_vzd_offline::routing::testing_support::TestCellBuilder builder_;
  carmo_vzd_offline::routing::testing_support::TestBlock* block_;
  carmo_vzd_offline::routing::testing_support::TestGraphStore store_;
  std::unique_ptr<carmo_vzd_offline::routing::GlobalRGraph> graph_;
  carmo_vzd_offline::routing::RCell* cell_ = nullptr;
  RoutileCostModelMetadata cost_model_;
  bool has_cost_model_ = false;
};

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_STORED_CELL_H_
