/*
 * Turns routing resources and tiles into stored cells: the bytes go to data files through sinks,
 * and a header per cell goes to the routing database as a pending change. Callers wrap their work
 * in Begin and then Commit or Abort, and a failed operation leaves the transaction open for the
 * caller to end. Cells are converted first and then marked with the regions that use them.
 * Deletions touch only the database. A dirty flag carries the need for file removal across
 * transactions until a commit has scanned the data directory successfully.
 */
#include "offline/routing/store/region_converter.h"

#include <unordered_set>

#include "offline/common/columnar/columnar_decoder.h"
#include "offline/common/resource/resource_input_stream.h"
#include "offline/routing/store/rcell_converter.h"
#include "offline/routing/store/store_keys.h"

namespace carmo_vzd_offline {
namespace routing {

using common::kInvalidArgument;
using common::kNotFound;
using common::kUnknown;

namespace {

// One code serves both directions: an operation outside a transaction, and ReleaseStore inside
// one.
Status NotOpen() { return Status(kUnknown, 2001); }
// For input that parses but whose parts contradict each other or are missing.
Status Inconsistent() { return Status(kUnknown, 2024); }

// Level, version and block count are shared by the whole group, and only x and y differ per cell.
// The caller keeps i below cell_ids_size().
RoutingDB::PrimaryKey GroupCellKey(const RoutileGroupIdentifier& group, int i) {
  RoutingDB::PrimaryKey key;
  key.x = group.cell_ids(i).x();
  key.y = group.cell_ids(i).y();
  key.level = group.int_2();
  key.version = group.int_3();
  key.block_count = group.int_4();
  return key;
}

// An identifier with no field set still parses, so callers must also handle the case where neither
// kind of request is present.
bool ParseIdentifier(const std::string& bytes, RoutingResourceIdentifier* identifier) {
  return identifier->ParseFromString(bytes);
}

}  // namespace

// The roots are compared as text, so two spellings of one directory count as separate. The holder
// and sys are not owned and must outlive the converter.
RegionConverter::RegionConverter(RoutingStoreHolder* holder, const std::string& first_root,
                                 const std::string& second_root, int mode, common::Syscalls& sys)
    : data_dir_(second_root),
      mode_(mode),
      holder_(holder),
      roots_relation_(first_root == second_root ? kSameRoot : kSeparateRoots),
      sys_(sys) {}

// ---- Transactions -------------------------------------------------------------

Status RegionConverter::Begin() {
  // The store stays held after Commit and Abort, until ReleaseStore, so later transactions reuse
  // it.
  if (db_ == nullptr) VZD_RETURN_IF_ERROR(holder_->Acquire(&db_));
  // dirty_ stays: it is cleared only once the unreferenced data files are
  // gone, so that neither a second Begin nor an aborted or failed
  // transaction leaves files behind.
  open_ = true;
  return Status();
}

Status RegionConverter::Commit() {
  if (!open_) return NotOpen();
  // Cleared before any step can fail: whatever Commit returns, the transaction is over and needs a
  // new Begin.
  open_ = false;
  // Moved to a local so that an early return destroys the remaining sinks and the next transaction
  // starts with none.
  std::map<std::string, std::unique_ptr<DataSink>> writers = std::move(writers_);
  writers_.clear();
  for (auto& w : writers) {
    Status closed = w.second->Close();
    if (!closed.ok()) {
      // Slices that never reached the disk must not be recorded by a later
      // commit.
      db_->ClearPending();
      // Sinks closed before the failing one may have left files that no header names.
      dirty_ = true;
      return closed;
    }
  }
  writers.clear();
  // The sync must come before WriteAll, otherwise a crash could leave an index that points at data
  // which never reached the disk.
  if (common::SyncDirectory(sys_, data_dir_.c_str()) != 0) {
    Status status = common::MakeNamedErrnoStatus(data_dir_, "dirsync", 2004);
    db_->ClearPending();
    dirty_ = true;
    return status;
  }
  Status written = db_->WriteAll();
  if (!written.ok()) {
    dirty_ = true;  // the dropped changes may have left data files nothing names
    return written;
  }
  // By now the index is written, so an error from here does not undo the commit. dirty_ then stays
  // set and the next commit tries again.
  if (dirty_) VZD_RETURN_IF_ERROR(DeleteUnusedFiles());
  return Status();
}

Status RegionConverter::Abort() {
  if (!open_) return NotOpen();
  open_ = false;
  writers_.clear();
  db_->ClearPending();
  // Set even if nothing was written. The price is one directory scan in the next commit.
  dirty_ = true;
  return Status();
}

// Refused while a transaction is open, because its pending changes live in the store. Calling it
// with no store held succeeds.
Status RegionConverter::ReleaseStore() {
  if (open_) return NotOpen();
  db_.reset();
  return Status();
}

// Collects the ids named by the cell headers, then unlinks data files whose id is not among them.
// Several cells can share a file, so only this full pass can tell that a file is free. The store
// must be held.
Status RegionConverter::DeleteUnusedFiles() {
  std::unordered_set<std::string> used;
  VZD_RETURN_IF_ERROR(db_->ForEachRCell([&](const RoutingDB::PrimaryKey&, const RCellHeader& h) {
    for (const std::string& id : h.data_file_ids()) used.insert(id);
    return true;
  }));
  Status unlink_failure;
  Status scan = ScanDirectory(sys_, data_dir_, [&](const std::string& path) {
    std::string id;
    // Names that do not parse as data files are left alone.
    if (!ParseRGraphDataPath(path, &id) || used.count(id) > 0) return true;
    if (common::UnlinkRetryingEintr(sys_, path.c_str()) != 0) {
      // The callback can only return a bool, so the error leaves through this variable.
      unlink_failure = common::MakeNamedErrnoStatus(path, "unlink", 2002);
      return false;
    }
    return true;
  });
  if (!scan.ok()) return scan;
  // A failed scan or unlink keeps the flag, so the work is repeated later.
  if (unlink_failure.ok()) dirty_ = false;
  return unlink_failure;
}

// ---- Resources ------------------------------------------------------------------

Status RegionConverter::ProcessResourceFile(const std::string& identifier_bytes,
                                            const std::string& resource_path,
                                            const std::string& key,
                                            const std::string& verification) {
  if (!open_) return NotOpen();
  RoutingResourceIdentifier identifier;
  if (!ParseIdentifier(identifier_bytes, &identifier)) return Status(kUnknown, 2021);
  common::ResourceInputStream stream(resource_path, key, verification);
  VZD_RETURN_IF_ERROR(stream.status());
  RoutingResource resource;
  // A plain payload is parsed straight from the stream. The columnar decoder takes one string, so
  // that payload is gathered in memory first.
  if (!stream.header().payload_encoding().columnar()) {
    if (!resource.ParseFromZeroCopyStream(&stream)) {
      // A broken stream also makes the parse fail, so its own error is reported first. 2021 is
      // left for bytes that were read intact but are not a resource.
      VZD_RETURN_IF_ERROR(stream.status());
      return Status(kUnknown, 2021);
    }
  } else {
    std::string payload;
    const void* data;
    int size;
    while (stream.Next(&data, &size)) payload.append(static_cast<const char*>(data), size);
    // Next returns false at the end and on an error alike, and only the status tells them apart.
    VZD_RETURN_IF_ERROR(stream.status());
    std::string message;
    if (!common::DecodeColumnarMessage(payload, &message)) return Status(kUnknown, 2020);
    if (!resource.ParseFromString(message)) return Status(kUnknown, 2021);
  }
  // Checked once more before anything is stored, since a message can parse although the stream
  // failed.
  VZD_RETURN_IF_ERROR(stream.status());
  return ProcessRoutingResource(identifier, resource);
}

Status RegionConverter::ProcessRoutingResource(const RoutingResourceIdentifier& identifier,
                                               const RoutingResource& resource) {
  if (!open_) return NotOpen();
  bool accepted = false;
  // One 18 anywhere is enough, while -1 counts only when it stands alone: {17, 18} and {-1} pass,
  // {17}, {-1, -1} and an empty list do not.
  for (int32_t f : resource.int_3()) accepted |= f == 18;
  if (resource.int_3_size() == 1 && resource.int_3(0) == -1) accepted = true;
  if (!accepted) return Status(kInvalidArgument, 2023);
  if (identifier.has_metadata_request()) {
    if (!resource.has_metadata()) return Inconsistent();
    return AddRoutileDataset(identifier.metadata_request(), resource.metadata().dataset_metadata());
  }
  if (identifier.has_routile_group()) {
    const RoutileGroupIdentifier& group = identifier.routile_group();
    // Ids and routiles are paired by position, so unequal counts are refused before the first cell
    // is converted.
    if (resource.routiles_size() == 0 || group.cell_ids_size() != resource.routiles_size()) {
      return Inconsistent();
    }
    for (int i = 0; i < group.cell_ids_size(); ++i) {
      // Time stamp 0 means no intake time, and it also clears one already stored for the cell.
      // Cells converted before a failure stay pending until the caller aborts.
      VZD_RETURN_IF_ERROR(ConvertRoutilesForCell(GroupCellKey(group, i), resource.routiles(i), 0));
    }
    return Status();
  }
  return Inconsistent();
}

// The answer must be for the dataset asked for: a request for 4 with metadata for 5 is refused.
Status RegionConverter::AddRoutileDataset(const RoutingMetadataRequest& request,
                                          const wendric::RoutileDatasetMetadata& metadata) {
  if (request.int_1() != metadata.dataset_id()) return Inconsistent();
  return db_->AddRoutileDataset(metadata);
}

// ---- Cells ------------------------------------------------------------------------

Status RegionConverter::UpdateRCellTimestamp(const RoutingDB::PrimaryKey& key, int64_t t) {
  const RCellHeader* found;
  VZD_RETURN_IF_ERROR(db_->FindRCellEntryHeader(key, &found));
  // This is a signal rather than a failure: both converters take kNotFound to mean that the cell
  // has yet to be built.
  if (found == nullptr) return Status(kNotFound, 0);
  // An unchanged time adds no pending change.
  if (found->intake_time() != t) {
    RCellHeader copy(*found);
    // Zero is stored as an absent field, which matches how the converters leave it out of new
    // headers.
    if (t == 0) {
      copy.clear_intake_time();
    } else {
      copy.set_intake_time(t);
    }
    VZD_RETURN_IF_ERROR(db_->SetRCellHeader(key, copy));
  }
  return Status();
}

// Both callers pass empty vectors, and ids and sinks line up by index. The sinks stay owned by
// writers_.
Status RegionConverter::OpenCellSinks(const RoutingDB::PrimaryKey& key,
                                      std::vector<std::string>* ids,
                                      std::vector<bool>* read_ahead,
                                      std::vector<DataSink*>* sinks) {
  CellDataFileIds(key, mode_, ids, read_ahead);
  for (const std::string& id : *ids) {
    StatusOr<DataSink*> sink = OpenDataSink(id);
    if (!sink.ok()) return std::move(sink).status();
    sinks->push_back(*sink);
  }
  return Status();
}

Status RegionConverter::ConvertRoutilesForCell(const RoutingDB::PrimaryKey& key,
                                               const wendric::RoutilesForCell& routiles,
                                               int64_t t) {
  Status touched = UpdateRCellTimestamp(key, t);
  // Success means the key is already stored, so only its time stamp was touched and the routiles
  // are not read.
  if (touched.ok()) return touched;
  if (touched.code() != kNotFound) return touched;
  // Block numbers must rise strictly within 0 to block_count - 1. Starting at -1 admits block 0.
  // With a count of 3, {0, 2} passes and {0, 2, 2} fails at the repeat. The check precedes the
  // sinks, so a refused cell opens no file.
  int previous = -1;
  for (const wendric::Routile& r : routiles.routiles()) {
    const int b = r.header().block_number();
    if (b <= previous || b < 0 || b >= key.block_count) return Inconsistent();
    previous = b;
  }
  std::vector<std::string> ids;
  std::vector<bool> read_ahead;
  std::vector<DataSink*> sinks;
  VZD_RETURN_IF_ERROR(OpenCellSinks(key, &ids, &read_ahead, &sinks));
  RCellHeader header;
  VZD_RETURN_IF_ERROR(
      BuildRCell(routiles, key.block_count, roots_relation_, ids, read_ahead, sinks, &header));
  if (t != 0) header.set_intake_time(t);
  // Recorded only after the build succeeded, so a failed build leaves no header behind.
  return db_->SetRCellHeader(key, header);
}

// Follows the same path as ConvertRoutilesForCell, without the block number check.
Status RegionConverter::ConvertSnaptile(const RoutingDB::PrimaryKey& key,
                                        const wendric::Snaptile& snaptile, int64_t t) {
  Status touched = UpdateRCellTimestamp(key, t);
  if (touched.ok()) return touched;
  if (touched.code() != kNotFound) return touched;
  std::vector<std::string> ids;
  std::vector<bool> read_ahead;
  std::vector<DataSink*> sinks;
  VZD_RETURN_IF_ERROR(OpenCellSinks(key, &ids, &read_ahead, &sinks));
  RCellHeader header;
  VZD_RETURN_IF_ERROR(BuildSnaptileRCell(snaptile, roots_relation_, ids, read_ahead, sinks, &header));
  if (t != 0) header.set_intake_time(t);
  return db_->SetRCellHeader(key, header);
}

// One sink per id, so cells that share a file append through the same object. The pointer is valid
// until Commit or Abort.
StatusOr<DataSink*> RegionConverter::OpenDataSink(const std::string& id) {
  auto open = writers_.find(id);
  if (open != writers_.end()) return open->second.get();
  if (id.empty()) return Status(kUnknown, 2000);
  auto sink = FileDataSinkImpl::Create(RGraphDataPath(id, data_dir_), sys_);
  if (!sink.ok()) {
    Status failed = std::move(sink).status();
    // Keeps the error text but replaces the code, so callers see 2010 whatever the cause of the
    // failed creation.
    return Status(kUnknown, 2010, failed.error());
  }
  DataSink* raw = sink->get();
  writers_[id] = std::move(*sink);
  return raw;
}

// ---- Regions ------------------------------------------------------------------------

StatusOr<int64_t> RegionConverter::OnRegionProcessed(const std::string& region_id,
                                                     const std::vector<std::string>& identifiers) {
  if (!open_) return NotOpen();
  // An empty list means the region no longer uses anything, so it is deleted and its size is 0.
  if (identifiers.empty()) {
    VZD_RETURN_IF_ERROR(DeleteRegion(region_id));
    return int64_t{0};
  }
  // Old marks go first so that cells missing from the new list lose the region. If a later step
  // fails, the marks are already dropped in this transaction, and Abort restores them.
  VZD_RETURN_IF_ERROR(db_->RemoveRegionFromRCells(region_id));
  StatusOr<int32_t> dataset = MarkRegionResources(region_id, identifiers);
  if (!dataset.ok()) return std::move(dataset).status();
  VZD_RETURN_IF_ERROR(db_->SetRegionDataVersion(region_id, *dataset));
  return FindRegionDataSize(region_id);
}

// Returns the one dataset that all identifiers agree on. A metadata request names it in int_1, a
// group in int_3.
StatusOr<int32_t> RegionConverter::MarkRegionResources(const std::string& region_id,
                                                       const std::vector<std::string>& identifiers) {
  // have_id says that some dataset number was seen, which keeps 0 usable as a number. have_dataset
  // says that a metadata request was among the identifiers; groups alone are not enough.
  bool have_dataset = false, have_id = false;
  int32_t dataset = 0;
  auto same_dataset = [&](int32_t id) {
    if (have_id && id != dataset) return false;
    have_id = true;
    dataset = id;
    return true;
  };
  for (const std::string& bytes : identifiers) {
    RoutingResourceIdentifier identifier;
    if (!ParseIdentifier(bytes, &identifier)) return Status(kUnknown, 2021);
    if (identifier.has_metadata_request()) {
      if (!same_dataset(identifier.metadata_request().int_1())) return Inconsistent();
      have_dataset = true;
    } else if (identifier.has_routile_group()) {
      const RoutileGroupIdentifier& group = identifier.routile_group();
      if (!same_dataset(group.int_3())) return Inconsistent();
      for (int i = 0; i < group.cell_ids_size(); ++i) {
        // Fails for a cell that is not stored, so cells must be converted before their region is
        // processed.
        VZD_RETURN_IF_ERROR(db_->UpdateEntryString(region_id, GroupCellKey(group, i)));
      }
    } else {
      return Inconsistent();
    }
  }
  if (!have_dataset) return Inconsistent();
  return dataset;
}

// The cells keep their data and lose only this region's mark.
Status RegionConverter::DeleteRegion(const std::string& region_id) {
  if (!open_) return NotOpen();
  VZD_RETURN_IF_ERROR(db_->DeleteRegionDataVersion(region_id));
  return db_->RemoveRegionFromRCells(region_id);
}

Status RegionConverter::DeleteResources(const std::vector<std::string>& identifiers) {
  if (!open_) return NotOpen();
  // Set before the loop, because a failure halfway may follow cells that were already deleted.
  dirty_ = true;
  for (const std::string& bytes : identifiers) {
    RoutingResourceIdentifier identifier;
    if (!ParseIdentifier(bytes, &identifier)) return Status(kUnknown, 2021);
    if (identifier.has_routile_group()) {
      const RoutileGroupIdentifier& group = identifier.routile_group();
      for (int i = 0; i < group.cell_ids_size(); ++i) {
        VZD_RETURN_IF_ERROR(db_->DeleteRCell(GroupCellKey(group, i)));
      }
    } else if (identifier.has_metadata_request()) {
      VZD_RETURN_IF_ERROR(db_->DeleteDataset(identifier.metadata_request().int_1()));
    } else {
      return Inconsistent();
    }
  }
  return Status();
}

Status RegionConverter::DeleteTile(const RoutingDB::PrimaryKey& key) {
  if (!open_) return NotOpen();
  dirty_ = true;
  return db_->DeleteRCell(key);
}

// Adds up slice lengths: slices 0 to 100 and 100 to 250 give 250. A cell shared by two regions
// counts in full for both. Needs only a held store, not an open transaction.
StatusOr<int64_t> RegionConverter::FindRegionDataSize(const std::string& region_id) {
  int64_t size = 0;
  VZD_RETURN_IF_ERROR(
      db_->ForEachRCellInRegion(region_id, [&](const RoutingDB::PrimaryKey&, const RCellHeader& h) {
        for (const RCellSliceProto& s : h.slices()) size += s.end_offset() - s.start_offset();
        return true;
      }));
  return size;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
