// RoutingDB: the on-device store of road-graph cells under two roots. The
// first root holds "index" and one "superblock-" file per occupied
// superblock; the second holds the append-only "rgraph-" data files the
// converted cells live in (the two may be one directory).
//
// Every file call goes through the Syscalls the store was opened with. The
// store has no lock: its owner serialises all use. Changes made through the
// entry operations are pending until WriteAll (called by the transaction's
// commit); readers see the pending state.
#ifndef VZD_OFFLINE_ROUTING_STORE_ROUTING_DB_H_
#define VZD_OFFLINE_ROUTING_STORE_ROUTING_DB_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/port/mutex.h"
#include "offline/common/io/syscalls.h"
#include "offline/common/status.h"
#include "offline/common/statusor.h"
#include "offline/routing/proto/routing_protos.sx.h"
#include "serix/arena.h"

namespace carmo_vzd_offline {
namespace routing {

using common::Status;
using common::StatusOr;

// Level of the superblocks when the index does not say.
constexpr int kDefaultSuperblockLevel = 9;
constexpr int kIndexFormatVersion = 8;
// Data format of cells written by the converter.
constexpr int kConvertedCellFormat = 11;
// Grid points of ForEachRCellAtCoordinates are on this level.
constexpr int kFinestGridLevel = 15;

// The most the message of an "index" or a superblock file may hold. Their
// format sets no limit (region ids, dataset metadata and cell headers have
// no fixed length), so these are budgets: a file claiming more is refused
// as damaged (2043) before it is inflated, and a commit that would write
// more fails (2046). The index budget holds about 40,000 superblock
// entries, the superblock budget about a thousand cell headers of 4 KiB.
constexpr uint32_t kMaxIndexBytes = uint32_t{4} << 20;
constexpr uint32_t kMaxSuperblockBytes = uint32_t{4} << 20;
// What parsing such a message may allocate (its parse's allocation budget:
// sub-messages, strings and arrays of numbers; see ParseFromStringWithin).
// A message needing more reads as damaged (2044) and fails before it is
// all made: a message of nothing but empty cell entries would otherwise take
// 80 bytes per byte.
// Real-shaped messages at their byte budget take 19 MiB (index) and 16 to
// 26 MiB (superblocks of 4 and 1 blocks per table).
constexpr size_t kMaxParsedIndexBytes = size_t{48} << 20;
constexpr size_t kMaxParsedSuperblockBytes = size_t{48} << 20;

// The framing of "index" and superblock files: 4-byte big-endian length N of
// the message, then its zlib stream (N = 0: nothing follows).
std::string EncodeLengthPrefixedZlib(const std::string& message);
// Code 2, logged code 2043, on any fault of the framing and on N above
// `max_length` (refused before anything is inflated).
Status DecodeLengthPrefixedZlib(const std::string& framed, uint32_t max_length,
                                std::string* message);

// "<directory>/rgraph-<id>.data"; no "/" is added to an empty directory or
// one that ends in "/".
std::string RGraphDataPath(const std::string& id, const std::string& directory);
// True when the whole path matches ".*/rgraph-(.*)\.data"; sets *id to the group.
bool ParseRGraphDataPath(const std::string& path, std::string* id);
std::string SuperblockPath(const std::string& root, const RCellSuperblockEntry& entry);

// Visits directory + "/" + name for every entry but "." and ".."; a false
// callback ends the scan (OK). Failures: "opendir" or "readdir", 2003.
Status ScanDirectory(common::Syscalls& sys, const std::string& directory,
                     const std::function<bool(const std::string&)>& callback);

class RoutingDB {
 public:
  struct PrimaryKey {
    int32_t x = 0;
    int32_t y = 0;
    int32_t level = 0;
    int32_t version = 0;      // dataset id
    int32_t block_count = 0;  // blocks per table of the stored cell
    bool operator==(const PrimaryKey& o) const {
      return x == o.x && y == o.y && level == o.level && version == o.version &&
             block_count == o.block_count;
    }
    bool operator!=(const PrimaryKey& o) const { return !(*this == o); }
  };
  struct SuperblockCoords {
    int32_t x = 0;
    int32_t y = 0;
    bool operator<(const SuperblockCoords& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const SuperblockCoords& o) const { return x == o.x && y == o.y; }
  };
  struct TimingAccumulator {
    int64_t start_nanos = 0;
    int64_t total_nanos = 0;
  };
  // Handed out whole by the road graph.
  struct Stats {
    TimingAccumulator timers[6];
    int64_t files_parsed = 0;
    int64_t bytes_read = 0;
    int64_t bytes_decompressed = 0;
  };

  using CellCallback = std::function<bool(const PrimaryKey&, const RCellHeader&)>;
  // (key x, key y, version, header block count, number of region ids).
  using CoordinatesCallback = std::function<bool(int, int, int, int, int)>;
  using DatasetCallback = std::function<bool(const DatasetEntry&)>;

  // Opens the store and reads its index. A missing index gives an empty
  // store; a damaged or foreign one wipes both roots and gives an empty store;
  // any other read failure is returned. A root that another live store of
  // this process uses is refused (2, 2045).
  static Status Open(const std::string& first_root, const std::string& second_root,
                     std::shared_ptr<RoutingDB>* out,
                     common::Syscalls& sys = common::DefaultSyscalls());
  ~RoutingDB();
  RoutingDB(const RoutingDB&) = delete;
  RoutingDB& operator=(const RoutingDB&) = delete;

  const std::string& first_root() const { return first_root_; }
  const std::string& second_root() const { return second_root_; }
  common::Syscalls& syscalls() const { return sys_; }
  const Stats& stats() const { return stats_; }
  const RCellIndex& index() const { return index_; }

  // ---- Files and index ----
  StatusOr<RCellSuperblock*> LoadSuperblock(const SuperblockCoords& coords);
  Status CleanupUnusedFiles();
  Status DeleteAllData();
  Status IsEmpty(bool* empty) const;
  void ClearPending();

  // ---- Commit ----
  // Writes the modified superblocks and the index, then removes files
  // nothing references. On failure every pending change is dropped.
  Status WriteAll();
  Status WriteSuperblocksAndIndex(RCellIndex* new_index);

  // ---- Queries ----
  Status ForEachRCell(const CellCallback& f);
  Status ForEachRCellInRegion(const std::string& region_id, const CellCallback& f);
  Status ForEachRCellNeedingConversion(const CellCallback& f);
  // (x, y) on the level-15 grid.
  Status ForEachRCellAtCoordinates(int x, int y, const CoordinatesCallback& g);
  Status ForEachDataset(const DatasetCallback& f);
  // The header of the cell (x, y, version) with the most blocks; null when
  // none is stored. Stays valid while the store lives.
  Status FindRCellHeader(int x, int y, int level, int version, const RCellHeader** out);
  Status FindRCellEntryHeader(const PrimaryKey& key, const RCellHeader** out);
  Status GetDatasetEntry(int32_t dataset_id, DatasetEntry* out);

  // ---- Changes (pending until commit) ----
  StatusOr<RCellSuperblock*> GetModifiableSuperblock(const SuperblockCoords& coords);
  Status FindOrCreateRCellEntry(const PrimaryKey& key, bool create, RCellEntry** out);
  Status SetRCellHeader(const PrimaryKey& key, const RCellHeader& header);
  Status UpdateEntryString(const std::string& region_id, const PrimaryKey& key);
  Status DeleteRCell(const PrimaryKey& key);
  Status RemoveRegionFromRCells(const std::string& region_id);
  Status AddRoutileDataset(const wendric::RoutileDatasetMetadata& metadata);
  Status AddSnaptileDataset(const wendric::SnaptileDatasetMetadata& metadata);
  Status DeleteDataset(int32_t dataset_id);
  Status SetRegionDataVersion(const std::string& region_id, int32_t dataset_id);
  Status DeleteRegionDataVersion(const std::string& region_id);

  SuperblockCoords ToSuperblockCoords(int x, int y, int level) const;
  int superblock_level() const {
    return index_.has_int_2() ? index_.int_2() : kDefaultSuperblockLevel;
  }

 private:
  RoutingDB(const std::string& first_root, const std::string& second_root,
            common::Syscalls& sys);
  Status ReadIndex();
  // Reads and decodes "index"; code 5 when missing, (2, 2043) or (2, 2044)
  // when damaged, the read's own failure otherwise.
  Status LoadIndexFile(RCellIndex* index, int64_t* read_bytes, int64_t* plain_bytes);
  // After a failed index write: whatever "index" now holds becomes current,
  // so that no later commit overwrites a superblock file it names.
  void ReloadIndexAfterFailedWrite();
  // Unlinks the superblock files the failed commit wrote that the index on
  // disk does not name.
  void RemoveFilesOfFailedCommit();
  // Unlinks every entry of `root`; the first failed unlink goes into
  // *unlink_failure.
  Status WipeDirectory(const std::string& root, Status* unlink_failure);

  using EntryFilter = std::function<bool(const RCellSuperblockEntry&)>;
  using CoordsFilter = std::function<bool(const SuperblockCoords&)>;
  using CellFilter = std::function<bool(const RCellEntry&)>;
  using EntryCallback = std::function<bool(const RCellEntry&)>;
  Status ForEachRCellFiltered(const EntryFilter& p, const CoordsFilter& q, const CellFilter& r,
                              const EntryCallback& c);

  std::string first_root_;
  std::string second_root_;
  common::Syscalls& sys_;
  // The resolved roots this store holds in the process-wide registry.
  std::vector<std::string> registered_roots_;
  Stats stats_;
  RCellIndex index_;
  zentrik::serix::Arena arena_;
  std::map<SuperblockCoords, RCellSuperblock*> superblock_cache_;
  // The last superblock whose parse failed, parsed into by the next load:
  // cleared, it reuses what that parse made on the arena, which frees
  // nothing before the store goes, so that a damaged file queried again and
  // again costs its parse budget once.
  RCellSuperblock* damaged_superblock_ = nullptr;
  std::map<int32_t, std::unique_ptr<DatasetEntry>> pending_datasets_;
  std::map<std::string, std::optional<int32_t>> pending_regions_;
  std::map<SuperblockCoords, RCellSuperblock*> modified_superblocks_;
  // The superblock files the running commit has written (or tried to).
  std::vector<std::string> commit_files_;
};

// The routing controller's way to the store: one shared store per pair of
// roots while anybody holds it, reopened after it is gone.
class RoutingStoreHolder {
 public:
  RoutingStoreHolder(const std::string& first_root, const std::string& second_root,
                     common::Syscalls& sys = common::DefaultSyscalls())
      : first_root_(first_root), second_root_(second_root), sys_(sys) {}
  Status Acquire(std::shared_ptr<RoutingDB>* out);

 private:
  std::string first_root_;
  std::string second_root_;
  common::Syscalls& sys_;
  base::Mutex mutex_;
  std::weak_ptr<RoutingDB> store_;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_ROUTING_DB_H_
