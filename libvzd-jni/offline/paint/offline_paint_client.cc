#include "offline/paint/offline_paint_client.h"

#include <errno.h>
#include <sys/stat.h>

#include <set>
#include <utility>

#include "base/logging.h"
#include "offline/paint/file_naming.h"
#include "offline/paint/frustum_tile_index.h"

namespace carmo_vzd_offline {
namespace paint {

using common::Status;
using common::StatusOr;

namespace {

// The suffix mkstemp gives the temporaries of whole-file writes.
constexpr size_t kAtomicSuffixLength = 7;  // "." and six characters

Status Error(int logged_code) { return Status(common::kUnknown, logged_code); }

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Zoom 0 to the deepest zoom a frustum can list, x and y inside its grid.
bool InTileGrid(const carmo_util::TileCoordinateProto& tile) {
  if (tile.zoom() < 0 || tile.zoom() > FrustumTileIndex::kMaxZoom) return false;
  const int64_t side = int64_t{1} << tile.zoom();
  return tile.x() >= 0 && tile.x() < side && tile.y() >= 0 && tile.y() < side;
}

}  // namespace

bool IsStoreFileName(const std::string& name) {
  std::string stem = name;
  if (stem.size() > kAtomicSuffixLength && stem[stem.size() - kAtomicSuffixLength] == '.') {
    bool random = true;
    for (size_t i = stem.size() - kAtomicSuffixLength + 1; i < stem.size(); ++i) {
      random = random && IsAlnum(stem[i]);
    }
    if (random) stem.resize(stem.size() - kAtomicSuffixLength);
  }
  return stem == kRegionListFileName || stem == kResourceListFileName || IsKeyFileName(stem);
}

size_t OfflinePaintClient::TileCoordinateProtoHash::operator()(
    const carmo_util::TileCoordinateProto& tile) const {
  const uint32_t product = 29791u * static_cast<uint32_t>(tile.zoom()) *
                           static_cast<uint32_t>(tile.x()) * static_cast<uint32_t>(tile.y());
  return static_cast<size_t>(static_cast<int64_t>(static_cast<int32_t>(product)));
}

bool OfflinePaintClient::TileCoordinateProtoEq::operator()(
    const carmo_util::TileCoordinateProto& a, const carmo_util::TileCoordinateProto& b) const {
  return a.zoom() == b.zoom() && a.x() == b.x() && a.y() == b.y();
}

OfflinePaintClient::OfflinePaintClient(std::unique_ptr<common::FileManager> a,
                                       std::unique_ptr<common::FileManager> b,
                                       common::Syscalls& sys, int32_t cache_units,
                                       uint32_t neighbour_budget)
    : a_(std::move(a)),
      b_(std::move(b)),
      sys_(sys),
      tile_cache_(cache_units),
      neighbour_budget_(neighbour_budget) {
  region_database_ = std::make_unique<PaintRegionDatabase>(a_.get(), b_.get(), sys_);
  archive_database_ = std::make_unique<ResourceArchiveDatabase>(a_.get(), sys_);
  frustum_database_ =
      std::make_unique<PaintFrustumDatabase>(b_.get(), a_->BasePath() != b_->BasePath());
}

OfflinePaintClient::~OfflinePaintClient() {
  {
    base::MutexLock lock(&mutex_);
    tile_cache_.Clear();
  }
  region_database_.reset();
  frustum_database_.reset();
  archive_database_.reset();
  a_.reset();
  b_.reset();
}

void OfflinePaintClient::SetProcessingParameters(const vzd::OfflineRizuParametersProto&) {}

Status OfflinePaintClient::TransactionBegin() {
  if (transaction_open_) return Error(1073);
  transaction_open_ = true;
  return Status();
}

Status OfflinePaintClient::TransactionCommit() {
  if (!transaction_open_) return Error(1006);
  transaction_open_ = false;
  VZD_RETURN_IF_ERROR(region_database_->Commit());
  return archive_database_->Commit();
}

Status OfflinePaintClient::ProcessResourceFile(const std::string& resource_key,
                                               const std::string& path, const std::string& key,
                                               const std::string& file_verification) {
  common::ResourceInputStream input(path, key, file_verification);
  VZD_RETURN_IF_ERROR(input.status());
  if (!input.header().has_paint_header()) return Error(1005);
  switch (input.header().paint_header().resource_type()) {
    case PaintResourceHeader::REGION:
      VZD_RETURN_IF_ERROR(region_database_->AddRegion(resource_key, &input));
      return transaction_open_ ? Status() : region_database_->Commit();
    case PaintResourceHeader::RESOURCE_ARCHIVE:
      VZD_RETURN_IF_ERROR(archive_database_->AddArchive(resource_key, &input));
      return transaction_open_ ? Status() : archive_database_->Commit();
    case PaintResourceHeader::TILE_FRUSTUM:
      return ImportFrustum(resource_key, &input);
    default:
      return Status();
  }
}

Status OfflinePaintClient::ImportFrustum(const std::string& key,
                                         common::ResourceInputStream* input) {
  const TileFrustumId& frustum = input->header().paint_header().frustum_id();
  StatusOr<OfflinePaintFrustumResource> existing =
      region_database_->FindFrustumResource(key, frustum);
  if (existing.ok()) return Status();
  if (existing.status().code() != common::kNotFound) return std::move(existing).status();
  std::unique_ptr<OfflinePaintFrustumResource> base;
  const std::string& base_key = input->header().delta_base_id();
  if (!base_key.empty()) {
    StatusOr<OfflinePaintFrustumResource> found =
        region_database_->FindFrustumResource(base_key, frustum);
    if (!found.ok()) {
      if (found.status().code() == common::kNotFound) return Error(1072);
      return std::move(found).status();
    }
    base = std::make_unique<OfflinePaintFrustumResource>(std::move(found).value());
  }
  VZD_ASSIGN_OR_RETURN(const OfflinePaintFrustumResource record,
                       frustum_database_->WriteFrustum(base.get(), key, input));
  VZD_RETURN_IF_ERROR(region_database_->AddUnassignedFrustum(record));
  return transaction_open_ ? Status() : region_database_->Commit();
}

StatusOr<int64_t> OfflinePaintClient::OnRegionProcessed(const std::string& region_id,
                                                        const std::vector<std::string>& keys) {
  VZD_ASSIGN_OR_RETURN(const int64_t frustum_bytes,
                       region_database_->OnRegionProcessed(region_id, keys));
  {
    base::MutexLock lock(&mutex_);
    tile_cache_.Clear();
  }
  VZD_ASSIGN_OR_RETURN(const int64_t archive_bytes, archive_database_->TotalArchiveBytes(keys));
  return frustum_bytes + archive_bytes;
}

Status OfflinePaintClient::DeleteRegion(const std::string& region_id) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(region_database_->DeleteRegion(region_id));
  tile_cache_.Clear();
  return Status();
}

// The region list drops its records first, so that no list on disk names a
// frustum file deleted here; a frustum that a complete region still serves
// keeps its file.
Status OfflinePaintClient::DeleteResources(const std::vector<std::string>& keys) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(region_database_->DeleteResources(keys));
  VZD_ASSIGN_OR_RETURN(const std::set<std::string> in_use,
                       region_database_->FrustumKeysInUse(keys));
  for (const std::string& key : keys) {
    if (in_use.count(key) == 0) VZD_RETURN_IF_ERROR(frustum_database_->DeleteFrustum(key));
  }
  return archive_database_->DeleteResources(keys);
}

Status OfflinePaintClient::OnProcessingFinished() { return Status(); }

Status OfflinePaintClient::ResetRoot(common::FileManager& files) {
  const std::string root = files.BasePath();
  // Never the whole file system, whatever Java hands in.
  if (root.empty() || root.find_first_not_of('/') == std::string::npos) return Error(1007);
  if (DIR* dir = sys_.OpenDir(root.c_str(), /*follow_symlink=*/true)) {
    bool ok = true;
    std::vector<std::string> doomed;
    for (;;) {
      errno = 0;
      const struct dirent* entry = sys_.ReadDir(dir);
      if (entry == nullptr) {
        ok = errno == 0;
        break;
      }
      if (IsStoreFileName(entry->d_name)) doomed.push_back(entry->d_name);
    }
    sys_.CloseDir(dir);
    for (const std::string& name : doomed) {
      const std::string path = files.Resolve(name);
      struct stat st;
      if (common::LStatRetryingEintr(sys_, path.c_str(), &st) != 0) {
        ok = ok && errno == ENOENT;
        continue;
      }
      if (S_ISDIR(st.st_mode)) continue;  // not one of ours
      // A link is removed itself, never followed.
      ok = common::UnlinkRetryingEintr(sys_, path.c_str()) == 0 && ok;
    }
    if (!ok) return Error(1007);
  } else if (errno != ENOENT) {
    return Error(1007);
  }
  return files.CreateDirectories(std::string());
}

Status OfflinePaintClient::DeleteAllData() {
  base::MutexLock lock(&mutex_);
  transaction_open_ = false;
  tile_cache_.Clear();
  region_database_->Clear();
  frustum_database_->ClearMetadataCache();
  archive_database_->Clear();
  Status result;
  for (common::FileManager* files : {a_.get(), b_.get()}) {
    Status status = ResetRoot(*files);
    if (!status.ok()) result = std::move(status);
  }
  return result;
}

StatusOr<bool> OfflinePaintClient::IsEmpty() {
  if (!emptiness_checked_) {
    emptiness_checked_ = true;
    if (region_database_->LoadFailed() || archive_database_->LoadFailed()) DeleteAllData();
  }
  VZD_ASSIGN_OR_RETURN(const bool no_regions, region_database_->IsEmpty());
  VZD_ASSIGN_OR_RETURN(const bool no_archives, archive_database_->IsEmpty());
  return no_regions && no_archives;
}

StatusOr<std::unique_ptr<std::string>> OfflinePaintClient::FetchTile(
    const carmo_util::TileCoordinateProto& tile) {
  // No frustum holds a tile outside the grid of its zoom, however the
  // wrapping of a group's columns would place it.
  if (!InTileGrid(tile)) {
    LOG(WARNING) << "tile store: tile outside the grid of its zoom";
    return std::unique_ptr<std::string>();
  }
  base::MutexLock lock(&mutex_);
  if (std::string* cached = tile_cache_.Lookup(tile)) {
    std::unique_ptr<std::string> result;
    if (!cached->empty()) result = std::make_unique<std::string>(*cached);
    tile_cache_.Release(tile, cached);
    return result;
  }
  StatusOr<OfflinePaintFrustumResource> record = region_database_->FindFrustumForTile(tile);
  if (!record.ok()) {
    if (record.status().code() != common::kNotFound) return std::move(record).status();
    tile_cache_.Insert(tile, new std::string(), 1);
    return std::unique_ptr<std::string>();
  }
  std::vector<TileEntry> entries;
  VZD_RETURN_IF_ERROR(frustum_database_->LoadTileGroup(*record, tile, &entries));
  const TileCoordinateProtoEq same;
  size_t hit = 0;
  while (hit < entries.size() && !same(entries[hit].first, tile)) ++hit;
  if (hit == entries.size()) return Error(1009);
  std::unique_ptr<std::string> result;
  if (!entries[hit].second.empty()) result = std::make_unique<std::string>(entries[hit].second);
  PrefetchNeighbours(hit, &entries);
  return result;
}

void OfflinePaintClient::PrefetchNeighbours(size_t hit, std::vector<TileEntry>* entries) {
  const size_t n = entries->size();
  uint32_t bytes = static_cast<uint32_t>((*entries)[hit].second.size());
  auto insert = [&](size_t j, int64_t units) {
    tile_cache_.Insert((*entries)[j].first, new std::string(std::move((*entries)[j].second)),
                       units);
  };
  insert(hit, bytes);
  const size_t reach = std::max(n - hit - 1, hit);
  for (size_t d = 1; d <= reach; ++d) {
    for (int side = 0; side < 2; ++side) {
      if (side == 0 ? hit + d >= n : d > hit) continue;
      const size_t j = side == 0 ? hit + d : hit - d;
      bytes += static_cast<uint32_t>((*entries)[j].second.size());
      if (bytes > neighbour_budget_) return;
      insert(j, 1);
    }
  }
}

std::unique_ptr<std::string> OfflinePaintClient::CachedTile(
    const carmo_util::TileCoordinateProto& tile) {
  base::MutexLock lock(&mutex_);
  std::string* cached = tile_cache_.Lookup(tile, /*count_as_use=*/false);
  if (cached == nullptr) return nullptr;
  auto copy = std::make_unique<std::string>(*cached);
  tile_cache_.Release(tile, cached, /*count_as_use=*/false);
  return copy;
}

int64_t OfflinePaintClient::TileCacheUnits() {
  base::MutexLock lock(&mutex_);
  return tile_cache_.total_units();
}

}  // namespace paint
}  // namespace carmo_vzd_offline
