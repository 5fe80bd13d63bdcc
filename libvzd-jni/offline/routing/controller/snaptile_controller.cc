/*
 * Stores serialized road-graph tiles in the routing store, and later removes tile entries by age
 * or to bring the data files under a byte budget. Public operations take the provider's lock and
 * are refused unless a tile-work period is open, since they use the store held for that period.
 * The first operation with something to write begins the shared transaction, later ones join it,
 * and the end of the outermost period commits it. Expiry and trimming read the whole store first,
 * decide what goes, and delete after that.
 */
#include "offline/routing/controller/snaptile_controller.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "offline/routing/controller/road_graph_tile_key.h"
#include "wendric/offline/client/proto/encoded_payload.h"

namespace carmo_vzd_offline {
namespace routing {

using common::kUnknown;
using common::Status;

namespace {

Status Failure() { return Status(kUnknown, 0); }

// The key is looked up anew on each call, so a key set between two tiles applies to the second. A
// missing key and damaged data both come back as false, and the callers turn that into the same
// Failure().
bool Decode(const wendric::RoadGraphTileProto::EncodedPayload& payload,
            zentrik::serix::MessageLite* target) {
  return wendric::DecodeEncodedPayload(payload, RoadGraphTileKey(), target) ==
         wendric::PayloadDecodeResult::kOk;
}

// t - t0 for t >= t0, as a double: the difference of any two 64-bit times
// fits in 64 unsigned bits, so no time that Java passes overflows it.
double Age(int64_t t, int64_t t0) {
  // The unsigned subtraction wraps to the right distance even across zero: t = 10 and t0 = -5 give
  // 15. The same subtraction on signed values could overflow, which C++ leaves undefined.
  return static_cast<double>(static_cast<uint64_t>(t) - static_cast<uint64_t>(t0));
}

// One data file of the second root as TrimToSize sees it.
struct DataFile {
  std::string id;
  int64_t size = 0;
  // Sum of age times byte length over the slices that point into this file; a file that no slice
  // uses stays at 0.
  double weight = 0.0;
};

}  // namespace

// The base class is built before tile_transaction_, so the store holder and the roots passed here
// already exist, and they outlive the transaction on destruction.
SnaptileController::SnaptileController(std::unique_ptr<common::FileManager> first,
                                       std::unique_ptr<common::FileManager> second,
                                       common::Syscalls& sys)
    : SnaptileProvider(std::move(first), std::move(second), sys),
      tile_transaction_(store_holder(), first_root(), second_root(), kTileIntakeMode, sys) {}

SnaptileController::~SnaptileController() = default;

// Callers hold the lock. An open transaction is joined, so all changes of one period end up in a
// single commit.
Status SnaptileController::EnsureTransaction() {
  if (tile_transaction_.is_open()) return Status();
  return tile_transaction_.Begin();
}

// Called by EndRoadGraphTileWork with the lock already held, so it takes none itself. A period
// that wrote nothing has no open transaction and ends with an ok status.
Status SnaptileController::OnRoadGraphTileWorkFinished() {
  if (!tile_transaction_.is_open()) return Status();
  // The status is kept rather than returned at once, so that the store is released after a failed
  // commit too.
  Status committed = tile_transaction_.Commit();
  // The transaction keeps no store between periods.
  tile_transaction_.ReleaseStore();
  return committed;
}

// ---- Intake -------------------------------------------------------------------

Status SnaptileController::AddRoadGraphTile(const std::string& bytes, int32_t version,
                                            int64_t time) {
  wendric::RoadGraphTileProto tile;
  // Parsing touches no shared state, so bytes that do not parse are refused before the lock is
  // taken or a transaction begun.
  if (!tile.ParseFromString(bytes)) return Failure();
  LockWhenInitialized lock(this);
  if (tile_work_count() < 1) return Failure();
  VZD_RETURN_IF_ERROR(EnsureTransaction());
  switch (tile.payload_type()) {
    case 1: return AddRoutilesForCell(tile, version, time);
    case 2: return AddSnaptile(tile, version, time);
    default: return Failure();
  }
}

// Version 7 gives the entry the string "reroutiles-7". Called after the conversion of the same
// key, so the entry it names has been stored by then.
Status SnaptileController::AddResourceName(const RoutingDB::PrimaryKey& key, int32_t version) {
  return held_store()->UpdateEntryString("reroutiles-" + std::to_string(version), key);
}

// The tile part and the metadata part are independent: either may be absent, and a message with
// neither succeeds without storing anything.
Status SnaptileController::AddRoutilesForCell(const wendric::RoadGraphTileProto& tile,
                                              int32_t version, int64_t time) {
  if (tile.has_tile()) {
    wendric::RoutilesForCell body;
    if (!Decode(tile.tile(), &body)) return Failure();
    const wendric::RoutileCellHeader& header = body.header();
    RoutingDB::PrimaryKey key;
    key.x = header.cell_id().x();
    key.y = header.cell_id().y();
    key.level = header.level();
    key.version = version;
    // Block numbers start at 0, so a last block of 6 means 7 blocks; an empty list counts as 1.
    // Just the last routile is looked at, so the list must end with its highest block number. The
    // count is part of the key, so a lookup needs the same value.
    key.block_count = body.routiles().empty()
                          ? 1
                          : body.routiles(body.routiles_size() - 1).header().block_number() + 1;
    VZD_RETURN_IF_ERROR(tile_transaction_.ConvertRoutilesForCell(key, body, time));
    VZD_RETURN_IF_ERROR(AddResourceName(key, version));
  }
  if (tile.has_metadata()) {
    wendric::RoutileDatasetMetadata metadata;
    if (!Decode(tile.metadata(), &metadata)) return Failure();
    VZD_RETURN_IF_ERROR(held_store()->AddRoutileDataset(metadata));
  }
  return Status();
}

Status SnaptileController::AddSnaptile(const wendric::RoadGraphTileProto& tile, int32_t version,
                                       int64_t time) {
  if (tile.has_tile()) {
    wendric::Snaptile body;
    if (!Decode(tile.tile(), &body)) return Failure();
    RoutingDB::PrimaryKey key;
    key.x = body.header().id().x();
    key.y = body.header().id().y();
    key.level = body.header().level();
    key.version = version;
    // A snaptile carries no routile list to count, so its key has a fixed block count of 1.
    key.block_count = 1;
    VZD_RETURN_IF_ERROR(tile_transaction_.ConvertSnaptile(key, body, time));
    VZD_RETURN_IF_ERROR(AddResourceName(key, version));
  }
  if (tile.has_metadata()) {
    wendric::SnaptileDatasetMetadata metadata;
    if (!Decode(tile.metadata(), &metadata)) return Failure();
    VZD_RETURN_IF_ERROR(held_store()->AddSnaptileDataset(metadata));
  }
  return Status();
}

// ---- Expiry -------------------------------------------------------------------

Status SnaptileController::ExpireAllRoadGraphTilesOlderThan(int64_t cutoff) {
  LockWhenInitialized lock(this);
  if (tile_work_count() < 1) return Failure();
  RoutingDB* store = held_store();
  // Starts with every dataset and loses those that still have a live entry. What is left includes
  // datasets that had metadata but no tiles at all.
  std::set<int32_t> unused;
  VZD_RETURN_IF_ERROR(store->ForEachDataset([&](const DatasetEntry& e) {
    unused.insert(e.dataset_id());
    return true;
  }));
  // Keys are gathered here and deleted once the walk has ended, so the store is not changed while
  // it is being iterated.
  std::vector<RoutingDB::PrimaryKey> expired;
  VZD_RETURN_IF_ERROR(
      store->ForEachRCell([&](const RoutingDB::PrimaryKey& key, const RCellHeader& header) {
        // The cutoff itself expires. With cutoff 10, times 5 and 10 of dataset 7 go and 15 of
        // dataset 8 stays, which takes 8 out of the unused set and leaves 7 in it.
        if (header.intake_time() <= cutoff) {
          expired.push_back(key);
        } else {
          unused.erase(key.version);
        }
        return true;
      }));
  // With nothing to remove no transaction is begun.
  if (expired.empty() && unused.empty()) return Status();
  VZD_RETURN_IF_ERROR(EnsureTransaction());
  for (const RoutingDB::PrimaryKey& key : expired) {
    VZD_RETURN_IF_ERROR(tile_transaction_.DeleteTile(key));
  }
  // Datasets go after the tiles, when no remaining entry refers to them.
  for (int32_t version : unused) VZD_RETURN_IF_ERROR(store->DeleteDataset(version));
  return Status();
}

// ---- Trimming -----------------------------------------------------------------

Status SnaptileController::TrimToSize(int64_t limit, int64_t t0) {
  if (limit < 0) return Failure();
  LockWhenInitialized lock(this);
  if (tile_work_count() < 1) return Failure();
  RoutingDB* store = held_store();

  std::vector<DataFile> files;
  int64_t total = 0;
  // The scan callback can return no more than a bool, so a stat error is kept here and checked
  // once the scan is over.
  Status failed_stat;
  Status listed = ScanDirectory(syscalls(), second_root(), [&](const std::string& path) {
    std::string id;
    // Other files in the directory are passed over and do not count toward the total.
    if (!ParseRGraphDataPath(path, &id)) return true;
    struct stat st;
    if (common::StatRetryingEintr(syscalls(), path.c_str(), &st) != 0) {
      failed_stat = common::MakeNamedErrnoStatus(path, "stat", 2005);
      return false;
    }
    files.push_back({id, static_cast<int64_t>(st.st_size), 0.0});
    total += st.st_size;
    return true;
  });
  VZD_RETURN_IF_ERROR(std::move(listed));
  VZD_RETURN_IF_ERROR(std::move(failed_stat));
  if (total <= limit) return Status();
  // Sorted by id for the binary search below. From here on the order must not change, because
  // positions and scores refer to files by index.
  std::sort(files.begin(), files.end(),
            [](const DataFile& a, const DataFile& b) { return a.id < b.id; });

  // An entry's files are the part of positions from the previous entry's end up to its own. Two
  // entries with 2 files and 1 file have ends 2 and 3, so the second owns index 2.
  struct EntryRecord {
    RoutingDB::PrimaryKey key;
    size_t end;
  };
  std::vector<EntryRecord> entries;
  std::vector<size_t> positions;
  int64_t t_max = std::numeric_limits<int64_t>::min();
  Status bad_entry;
  VZD_RETURN_IF_ERROR(
      store->ForEachRCell([&](const RoutingDB::PrimaryKey& key, const RCellHeader& header) {
        // Times before t0 are raised to t0: such entries get age 0, and Age() gets the order it
        // requires.
        const int64_t t = std::max(header.intake_time(), t0);
        t_max = std::max(t_max, t);
        const size_t first = entries.empty() ? 0 : entries.back().end;
        for (const std::string& id : header.data_file_ids()) {
          auto it = std::lower_bound(files.begin(), files.end(), id,
                                     [](const DataFile& f, const std::string& v) { return f.id < v; });
          if (it == files.end() || it->id != id) {
            bad_entry = Status(kUnknown, 2000);
            return false;
          }
          positions.push_back(static_cast<size_t>(it - files.begin()));
        }
        entries.push_back({key, positions.size()});
        const size_t count = positions.size() - first;
        for (const RCellSliceProto& slice : header.slices()) {
          // A slice naming a file its entry does not list is damage.
          if (slice.file_index() < 0 || static_cast<size_t>(slice.file_index()) >= count) {
            bad_entry = Status(kUnknown, 2000);
            return false;
          }
          // The slice's index counts within its entry's own list, so it is shifted by first and
          // then mapped to the index in files.
          DataFile& file = files[positions[first + slice.file_index()]];
          // A slice without a start offset is weighed as the whole file.
          const int64_t length = slice.has_start_offset()
                                     ? slice.end_offset() - slice.start_offset()
                                     : file.size;
          file.weight += Age(t, t0) * static_cast<double>(length);
        }
        return true;
      }));
  VZD_RETURN_IF_ERROR(std::move(bad_entry));
  // Over the limit with no entries, there is nothing whose removal could free bytes.
  if (entries.empty() || t_max < t0) return Failure();
  // The newest age is at least 1.
  const double newest = t_max == t0 ? 1.0 : Age(t_max, t0);
  std::vector<std::pair<double, size_t>> scores;
  for (size_t i = 0; i < files.size(); ++i) {
    // A file of size 0 frees nothing: it comes last.
    const double score = files[i].size == 0
                             ? std::numeric_limits<double>::infinity()
                             : files[i].weight / (newest * static_cast<double>(files[i].size));
    scores.emplace_back(score, i);
  }
  // Lowest score first. With ages 5 and 15 and files covered once in full, the scores are 1/3 and
  // 1. Equal scores fall back to the index, which is id order.
  std::sort(scores.begin(), scores.end());
  std::vector<bool> chosen(files.size(), false);
  bool any = false;
  int64_t remaining = total;
  for (const auto& s : scores) {
    // Stops as soon as the rest fits. Files of 100, 100 and 50 bytes in score order under a limit
    // of 100 go from 250 to 150 to 50, and the third is kept.
    if (remaining <= limit) break;
    chosen[s.second] = true;
    any = true;
    remaining -= files[s.second].size;
  }
  if (!any) return Failure();

  VZD_RETURN_IF_ERROR(EnsureTransaction());
  size_t first = 0;
  // One chosen file is enough to drop an entry, and the break keeps it from being deleted twice.
  // Entries are deleted here, not the files themselves.
  for (const EntryRecord& e : entries) {
    for (size_t p = first; p < e.end; ++p) {
      if (!chosen[positions[p]]) continue;
      VZD_RETURN_IF_ERROR(tile_transaction_.DeleteTile(e.key));
      break;
    }
    // Needed after the break as well, or the next entry would be checked against this one's files.
    first = e.end;
  }
  return Status();
}

}  // namespace routing
}  // namespace carmo_vzd_offline
