/*
 * Builds one cell in memory, stores it and reads it back through a graph, so that paths run over
 * stored data. Fill the block first, then call Commit, and only then use Segment, PathOf or graph,
 * which depend on the pointers Commit sets.
 */
#include "offline/routing/describer/testing/stored_cell.h"

#include <stdint.h>

namespace wendric {
namespace {

constexpr int kDataset = 5;
constexpr int kX = 3;
constexpr int kY = 4;
constexpr int kLevel = 10;

}  // namespace

StoredTestCell::StoredTestCell(int local_node_count)
    : builder_(kX, kY, kLevel, local_node_count), block_(&builder_.Block(0)) {}

bool StoredTestCell::Commit() {
  // The dataset goes in before its cell; the first failure skips the rest, and no graph is made.
  if (!store_.AddDataset(kDataset, kLevel, 1, 0, has_cost_model_ ? &cost_model_ : nullptr).ok() ||
      !store_.AddCell(kDataset, builder_.Finish(), 1).ok() || !store_.Commit().ok()) {
    return false;
  }
  graph_ = store_.NewGraph();
  uint32_t slot;
  if (!graph_->RegisterDataset(kDataset, &slot).ok()) return false;
  cell_ = graph_->GetCell(carmo_vzd_offline::routing::PackCellId(0, kX, kY));
  return cell_ != nullptr;
}

uint32_t StoredTestCell::cell_id() const {
  return carmo_vzd_offline::routing::PackCellId(0, kX, kY);
}

carmo_vzd_offline::routing::RGraphSegment StoredTestCell::Segment(int i) const {
  return carmo_vzd_offline::routing::RGraphSegment(cell_, static_cast<uint32_t>(i));
}

carmo_vzd_offline::routing::RGraphPath StoredTestCell::PathOf(
    const std::vector<int>& segments) const {
  carmo_vzd_offline::routing::RGraphPath path;
  for (int s : segments) path.Append(Segment(s));
  return path;
}

}  // namespace wendric
