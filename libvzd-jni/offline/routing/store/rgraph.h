// GlobalRGraph: the road graph of one routing request. It registers the
// datasets the request needs (at most three), loads cells from the store's
// entries and the rgraph data files on demand, keeps every slice it read
// for the rest of the request, and keeps the first failure it met.
//
// Reading reports failure as a null or false result; the details are in
// first_error(). A graph lives on the one thread of its request.
#ifndef VZD_OFFLINE_ROUTING_STORE_RGRAPH_H_
#define VZD_OFFLINE_ROUTING_STORE_RGRAPH_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "offline/common/encryption/key_record.h"
#include "offline/common/io/syscalls.h"
#include "offline/common/status.h"
#include "offline/routing/proto/routing_protos.sx.h"
#include "offline/routing/store/rcell.h"
#include "offline/routing/store/routing_db.h"
#include "offline/routing/store/slice_payload.h"

namespace carmo_vzd_offline {
namespace routing {

// The bytes of one slice, read, decrypted and decompressed.
struct SliceBuffer {
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(bytes.data()); }

  std::string bytes;
  int64_t length = 0;  // bytes.size()
  bool read = false;
  bool used = false;
};

// What the graph reads and writes of an endpoint candidate: its grid point
// at level 15 (both -1: no point) and the packed id of its cell.
struct WaypointCellRecord {
  int32_t x = -1;
  int32_t y = -1;
  uint32_t cell_id = kNoCell;
};

// Grid points ordered by x, then y.
struct GridPointLess {
  bool operator()(const std::pair<int32_t, int32_t>& a,
                  const std::pair<int32_t, int32_t>& b) const {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  }
};
using GridPointMap =
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>, GridPointLess>;

// Files kept open at once.
constexpr size_t kMaxOpenDataFiles = 255;

class GlobalRGraph {
 public:
  struct Stats {
    RoutingDB::TimingAccumulator timers[5];
    int64_t cells_loaded = 0;
    int64_t bytes_read = 0;
    int64_t plain_bytes_delivered = 0;
    int64_t direct_reads = 0;
    int64_t read_ahead_files = 0;
    int64_t read_ahead_unread = 0;
    int64_t prefetched_unused = 0;
  };
  struct DatasetCandidate {
    int32_t level = 0;
    int32_t expected_block_count = 0;
    std::vector<uint32_t> counters;
    GridPointMap points;
  };

  // Always OK.
  static common::Status Create(std::unique_ptr<GlobalRGraph>* out, const std::string& data_dir,
                               std::shared_ptr<RoutingDB> store,
                               common::Syscalls& sys = common::DefaultSyscalls());
  virtual ~GlobalRGraph();
  GlobalRGraph(const GlobalRGraph&) = delete;
  GlobalRGraph& operator=(const GlobalRGraph&) = delete;

  // ---- Datasets, cells and waypoints ----
  virtual common::Status AssignWaypointCells(std::vector<std::vector<WaypointCellRecord>>* lists,
                                             bool* assigned);
  virtual common::Status RegisterDataset(int32_t dataset_id, uint32_t* slot);
  // Forgets everything loaded; first_error() stays.
  virtual void Reset();
  // ---- Slices ----
  virtual SliceBuffer* GetSlice(RCell* cell, int slice_index, uint32_t block);
  virtual const RoutingDB::Stats* GetStoreStats() const { return &store_->stats(); }

  // Appends the segment's polyline in travel direction.
  static void GetArcPolyline(const SegmentRecord* segment, RCell* cell,
                             std::vector<LatLngE5>* points);

  common::Status LoadCell(uint32_t cell_id, std::unique_ptr<RCell>* out);
  // The cached cell, loading it on a miss; null when none is stored or the
  // load failed (the failure is kept).
  RCell* GetCell(uint32_t cell_id) {
    // A search asks for the same cell over and over.
    if (cell_id == last_cell_id_ && last_cell_ != nullptr) return last_cell_;
    return FindOrLoadCell(cell_id);
  }
  // The cell GetCell gave last when it is `cell_id`, else null; loads nothing.
  RCell* LastCell(uint32_t cell_id) const { return cell_id == last_cell_id_ ? last_cell_ : nullptr; }
  // (x, y) at the slot's tiling level, x in the low half.
  RCell* GetCellContaining(uint64_t point, uint32_t slot);

  common::Status OpenDataFile(const std::string& id, bool read_ahead, int* fd);
  void CloseAllDataFiles();
  common::Status ReadSlice(const RCellHeader& header, int slice_index, SliceBuffer* out);
  bool Prefetch(RCell* cell, int skip, uint32_t last_block, int stream,
                const MemoryRegionProto& region);
  bool PrefetchSegmentsForNodes(const std::vector<std::pair<uint32_t, uint32_t>>& nodes);
  void StopSegmentPrefetch() { segment_prefetch_ = 0; }

  const DatasetEntry* Dataset(uint32_t slot) const {
    return slot < datasets_.size() ? datasets_[slot].get() : nullptr;
  }
  size_t dataset_count() const { return datasets_.size(); }
  const Stats& stats() const { return stats_; }
  bool segment_prefetch() const { return segment_prefetch_ != 0; }
  const common::Status& first_error() const { return first_error_; }
  // Keeps `s` when it is the first failure.
  void KeepError(common::Status s);
  size_t open_file_count() const { return open_files_.size(); }
  size_t cached_slice_count() const;

 private:
  GlobalRGraph(const std::string& data_dir, std::shared_ptr<RoutingDB> store,
               common::Syscalls& sys);
  using SliceKey = std::tuple<std::string, int64_t, int64_t>;
  struct SliceKeyHash {
    size_t operator()(const SliceKey& k) const;
  };
  // The cache entry of a slice; null (and code 2 kept) for an index outside
  // the header.
  SliceBuffer* SliceEntry(const RCellHeader& header, int slice_index);
  common::Status MakeSliceDecryptor(const RCellHeader& header, const RCellSliceProto& slice,
                                    int64_t read_length,
                                    std::unique_ptr<common::Decryptor>* decryptor,
                                    bool* counter_mode);
  common::Status ChooseWaypointDataset(const std::vector<std::vector<WaypointCellRecord>>& lists,
                                       int32_t* dataset_id, GridPointMap* points, bool* found);

  std::vector<std::unique_ptr<DatasetEntry>> datasets_;
  std::string data_dir_;
  std::shared_ptr<RoutingDB> store_;
  common::Syscalls& sys_;
  std::unordered_map<std::string, int> open_files_;
  std::unordered_map<SliceKey, SliceBuffer, SliceKeyHash> slices_;
  std::unordered_map<uint32_t, std::unique_ptr<RCell>> cells_;
  RCell* FindOrLoadCell(uint32_t cell_id);

  // The cell GetCell gave last.
  uint32_t last_cell_id_ = kNoCell;
  RCell* last_cell_ = nullptr;
  Stats stats_;
  uint32_t segment_prefetch_ = 1;
  common::Status first_error_;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_RGRAPH_H_
