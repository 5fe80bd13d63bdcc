/*
 * Finds, loads and caches the cells of a routing request, and picks the one dataset that its
 * waypoints will share. A cell id carries a dataset slot, so a dataset must be registered before
 * its cells can be found; AssignWaypointCells registers its choice itself. Ids then go through
 * FindOrLoadCell, which asks LoadCell on a miss and remembers the answer. Lookups that return a
 * pointer record failures through KeepError, while the others hand back a Status. Reset drops the
 * slots and cells together, so ids and pointers obtained earlier must not be used after it.
 */
#include "offline/routing/store/rgraph.h"

#include <functional>

namespace carmo_vzd_offline {
namespace routing {

using common::kUnknown;
using common::Status;

namespace {

constexpr size_t kInitialBuckets = 10;

// With a load factor of 1 and at least 10 buckets, a table takes ten entries before it has to
// rehash.
template <typename Map>
void PrepareTable(Map* map) {
  map->max_load_factor(1.0f);
  map->rehash(kInitialBuckets);
}

}  // namespace

// `sys` is held by reference and must outlive the graph; the store is shared.
GlobalRGraph::GlobalRGraph(const std::string& data_dir, std::shared_ptr<RoutingDB> store,
                           common::Syscalls& sys)
    : data_dir_(data_dir), store_(std::move(store)), sys_(sys) {
  PrepareTable(&open_files_);
  PrepareTable(&slices_);
  PrepareTable(&cells_);
}

Status GlobalRGraph::Create(std::unique_ptr<GlobalRGraph>* out, const std::string& data_dir,
                            std::shared_ptr<RoutingDB> store, common::Syscalls& sys) {
  // The constructor is private, so std::make_unique could not call it.
  out->reset(new GlobalRGraph(data_dir, std::move(store), sys));
  return Status();
}

// Inside a destructor the virtual call runs this class's Reset, not an override.
GlobalRGraph::~GlobalRGraph() { Reset(); }

void GlobalRGraph::KeepError(Status s) {
  if (first_error_.ok() && !s.ok()) first_error_ = std::move(s);
}

void GlobalRGraph::Reset() {
  CloseAllDataFiles();
  datasets_.clear();
  // The shortcut pointer goes before the cells it points into, so GetCell cannot return a freed
  // cell.
  last_cell_id_ = kNoCell;
  last_cell_ = nullptr;
  cells_.clear();
  slices_.clear();
  stats_ = Stats();
}

// ---- Datasets ------------------------------------------------------------------

Status GlobalRGraph::RegisterDataset(int32_t dataset_id, uint32_t* slot) {
  // A slot is an index into datasets_, which only grows until Reset, so registering an id again
  // yields the same slot.
  for (size_t i = 0; i < datasets_.size(); ++i) {
    if (datasets_[i]->dataset_id() == dataset_id) {
      *slot = static_cast<uint32_t>(i);
      return Status();
    }
  }
  *slot = static_cast<uint32_t>(datasets_.size());
  if (datasets_.size() >= 3) return Status(kUnknown, 0);
  auto entry = std::make_unique<DatasetEntry>();
  VZD_RETURN_IF_ERROR(store_->GetDatasetEntry(dataset_id, entry.get()));
  // Added only after the store lookup succeeded, so a failure uses up no slot.
  datasets_.push_back(std::move(entry));
  return Status();
}

// ---- Cells -----------------------------------------------------------------------

Status GlobalRGraph::LoadCell(uint32_t cell_id, std::unique_ptr<RCell>* out) {
  out->reset();
  ++stats_.cells_loaded;
  const uint32_t slot = CellSlot(cell_id);
  if (slot >= datasets_.size()) return Status();
  const DatasetEntry& dataset = *datasets_[slot];
  const RCellHeader* header = nullptr;
  VZD_RETURN_IF_ERROR(store_->FindRCellHeader(CellX(cell_id), CellY(cell_id), dataset.grid_zoom(),
                                              dataset.dataset_id(), &header));
  if (header == nullptr) return Status();
  if (header->version() != kConvertedCellFormat) return Status(kUnknown, 2060);
  *out = std::make_unique<RCell>(header, this, slot);
  return Status();
}

RCell* GlobalRGraph::FindOrLoadCell(uint32_t cell_id) {
  auto found = cells_.find(cell_id);
  if (found == cells_.end()) {
    std::unique_ptr<RCell> cell;
    Status s = LoadCell(cell_id, &cell);
    // A failed load is not cached, so the next request for this cell tries again.
    if (!s.ok()) {
      KeepError(std::move(s));
      return nullptr;
    }
    // An absent cell is cached as null, which spares later requests the store lookup.
    found = cells_.emplace(cell_id, std::move(cell)).first;
  }
  last_cell_id_ = cell_id;
  last_cell_ = found->second.get();
  return last_cell_;
}

RCell* GlobalRGraph::GetCellContaining(uint64_t point, uint32_t slot) {
  const DatasetEntry* dataset = Dataset(slot);
  if (dataset == nullptr) return nullptr;
  // Scales the point from the dataset's zoom to the finest level. With a grid three levels
  // coarser, x = 5 becomes 5 << 3 = 40.
  const int shift = kFinestGridLevel - dataset->grid_zoom();
  if (shift < 0 || shift > kFinestGridLevel) return nullptr;
  const uint32_t x = static_cast<uint32_t>(point) << shift;
  const uint32_t y = static_cast<uint32_t>(point >> 32) << shift;
  bool found = false;
  int cell_x = 0, cell_y = 0;
  Status s = store_->ForEachRCellAtCoordinates(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                               [&](int cx, int cy, int version, int, int) {
                                                 // The `version` given to the callback is compared
                                                 // with dataset ids, so cells of other datasets at
                                                 // this point are passed over.
                                                 if (version != dataset->dataset_id()) return true;
                                                 found = true;
                                                 cell_x = cx;
                                                 cell_y = cy;
                                                 return false;
                                               });
  if (!s.ok()) {
    KeepError(std::move(s));
    return nullptr;
  }
  // No covering cell is no cell, never the unrelated cell (0, 0).
  if (!found) return nullptr;
  return GetCell(PackCellId(slot, cell_x, cell_y));
}

// ---- Waypoints ---------------------------------------------------------------------

Status GlobalRGraph::ChooseWaypointDataset(
    const std::vector<std::vector<WaypointCellRecord>>& lists, int32_t* dataset_id,
    GridPointMap* points, bool* found) {
  *found = false;
  for (const auto& list : lists) {
    if (list.empty()) return Status(kUnknown, 0);
  }
  std::unordered_map<int32_t, DatasetCandidate> candidates;
  PrepareTable(&candidates);
  VZD_RETURN_IF_ERROR(store_->ForEachDataset([&](const DatasetEntry& e) {
    if (!e.has_routile_metadata() || candidates.count(e.dataset_id()) != 0) return true;
    DatasetCandidate& c = candidates[e.dataset_id()];
    c.level = e.routile_metadata().tiling_metadata().level();
    c.expected_block_count = e.routile_metadata().tiling_metadata().int32_3();
    c.counters.assign(lists.size(), 0);
    return true;
  }));
  for (size_t i = 0; i < lists.size(); ++i) {
    for (const WaypointCellRecord& r : lists[i]) {
      if (r.x == -1 && r.y == -1) continue;
      Status failure;
      Status s = store_->ForEachRCellAtCoordinates(
          r.x, r.y, [&](int x, int y, int version, int blocks, int regions) {
            // Tested before the candidate lookup, so an entry without regions is ignored even when
            // its dataset is unknown.
            if (regions == 0) return true;
            auto c = candidates.find(version);
            if (c == candidates.end()) {
              // The callback can return only a bool, so the error leaves through `failure`,
              // checked after the walk.
              failure = Status(kUnknown, 0);
              return false;
            }
            // Only cells with the dataset's expected block count score and are remembered for the
            // point.
            if (blocks == c->second.expected_block_count) {
              ++c->second.counters[i];
              c->second.points[{r.x, r.y}] = {x, y};
            }
            return true;
          });
      VZD_RETURN_IF_ERROR(std::move(s));
      VZD_RETURN_IF_ERROR(std::move(failure));
    }
  }
  const std::pair<const int32_t, DatasetCandidate>* best = nullptr;
  double best_score = 0;
  for (const auto& c : candidates) {
    double score = 1;
    for (uint32_t n : c.second.counters) score *= n;
    // Equal scores go to the higher dataset id, so the result does not depend on the hash table's
    // order.
    if (best == nullptr || score > best_score || (score == best_score && c.first > best->first)) {
      best = &c;
      best_score = score;
    }
  }
  // No dataset matching every list is a normal outcome: OK, with `found` still false.
  if (best == nullptr || best_score == 0) return Status();
  *found = true;
  *dataset_id = best->first;
  *points = std::move(candidates[best->first].points);
  return Status();
}

Status GlobalRGraph::AssignWaypointCells(std::vector<std::vector<WaypointCellRecord>>* lists,
                                         bool* assigned) {
  *assigned = false;
  int32_t dataset_id = 0;
  GridPointMap points;
  bool found = false;
  VZD_RETURN_IF_ERROR(ChooseWaypointDataset(*lists, &dataset_id, &points, &found));
  // Returns before registering anything; the records keep the cell ids they had.
  if (!found) return Status();
  uint32_t slot = 0;
  VZD_RETURN_IF_ERROR(RegisterDataset(dataset_id, &slot));
  for (auto& list : *lists) {
    for (WaypointCellRecord& r : list) {
      auto p = points.find({r.x, r.y});
      if (r.x == -1 && r.y == -1) p = points.end();
      // Points the chosen dataset did not match get no cell, even if another dataset covers them.
      if (p == points.end()) {
        r.cell_id = kNoCell;
      } else if (p->second.first == -1 && p->second.second == -1) {
        // A cell stored at (-1, -1) becomes the bare slot in the top two bits; slot 2 gives
        // 0x80000000.
        r.cell_id = slot << 30;
      } else {
        r.cell_id = PackCellId(slot, p->second.first, p->second.second);
      }
    }
  }
  *assigned = true;
  return Status();
}

}  // namespace routing
}  // namespace carmo_vzd_offline
