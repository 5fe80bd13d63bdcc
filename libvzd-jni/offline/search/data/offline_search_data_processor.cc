#include "offline/search/data/offline_search_data_processor.h"

#include <errno.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <utility>

#include "base/logging.h"
#include "offline/common/io/file_util.h"
#include "offline/search/data/index_descriptor.h"
#include "offline/search/request/position_range.h"
#include "ovra/strings/escaping.h"
#include "ovra/strings/path.h"

namespace carmo_vzd_offline {
namespace search {

using common::KeyRecord;
using common::Status;
using common::StatusOr;

namespace {

constexpr int kNoFileManager = 3000;
constexpr int kResourceNotStored = 3003;
constexpr int kMixedFormatVersions = 3004;
constexpr int kRegionVersionUnsupported = 3005;
constexpr int kNoShardInRegion = 3006;
constexpr int kDeletingActiveShard = 3008;
constexpr int kResourceNotDeleted = 3009;
constexpr int kNoSearchHeader = 3010;
constexpr int kResourceVersionUnsupported = 3011;
constexpr int kBulkRootNotEmptied = 3012;
constexpr int kSecureRootNotEmptied = 3014;
constexpr int kStoredFileMissing = 3021;

// Indexes of this format version on are stored in disk form.
constexpr int64_t kFirstDiskFormVersion = 6;

Status Failure(int logged_code) { return Status(common::kUnknown, logged_code); }

// Codes the retry rule hands back at once.
bool IsFinal(int code) { return code == common::kInvalidArgument || code == common::kUnimplemented; }

int CodeOf(const Status& status) { return status.code(); }
int CodeOf(const StatusOr<int64_t>& result) { return result.status().code(); }

// A failed step is run once more, unless its code is final; the second
// result stands.
template <typename Step>
auto WithRetry(const Step& step) -> decltype(step()) {
  auto first = step();
  if (first.ok() || IsFinal(CodeOf(first))) return first;
  return step();
}

std::string Base64(const std::string& bytes) {
  std::string text;
  ovra::EncodeBase64(bytes.data(), static_cast<int64_t>(bytes.size()), &text);
  return text;
}

bool IsUnsafeRootPath(const std::string& path) {
  return path.empty() || path.find_first_not_of('/') == std::string::npos;
}

// `base` itself or a temporary of its atomic write (`base` + ".XXXXXX").
bool IsFileOrItsTemporary(const std::string& name, const std::string& base) {
  if (name == base) return true;
  return name.size() == base.size() + 7 && name.compare(0, base.size() + 1, base + ".") == 0;
}

bool AllSafe(const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    if (!common::IsSafePathComponent(id)) return false;
  }
  return true;
}

// Removes one occurrence of `value`; the last element takes its place.
bool RemoveSwappingLast(const std::string& value,
                        zentrik::serix::RepeatedPtrField<std::string>* list) {
  for (int i = 0; i < list->size(); ++i) {
    if ((*list)[i] != value) continue;
    list->SwapElements(i, list->size() - 1);
    list->RemoveLast();
    return true;
  }
  return false;
}

// Whether every saved place of the bytes lies on the earth. Bytes that do not
// parse are stored as they come: shard loading reports them.
bool PlacesOnTheEarth(const std::string& bytes) {
  CachedPlacesProto places;
  if (!places.ParseFromString(bytes)) return true;
  for (const CachedPlaceProto& place : places.places()) {
    if (!IsValidPosition(place.latitude_degrees(), place.longitude_degrees())) {
      LOG(WARNING) << "search: saved places refused for a place at latitude " << place.latitude_degrees()
                   << ", longitude " << place.longitude_degrees();
      return false;
    }
  }
  return true;
}

}  // namespace

int32_t ConversionModeFor(int32_t type, int64_t version) {
  if (type == kFeatureSourceResource) return kGroupedFeatureSource;
  if (type == kInvertedIndexResource) {
    return version >= kFirstDiskFormVersion ? kDiskFormInvertedIndex : kStoredAsReceived;
  }
  return kStoredAsReceived;
}

int32_t BaseConversionMode(int32_t type, int32_t mode, const ResourceMetadata& base) {
  if (type == kInvertedIndexResource) {
    return base.format_version() < kFirstDiskFormVersion ? kStoredAsReceived : mode;
  }
  if (type == kFeatureSourceResource) {
    return base.legacy_grouping() ? kLegacyGroupedFeatureSource : mode;
  }
  return mode;
}

OfflineSearchDataProcessor::OfflineSearchDataProcessor(
    std::unique_ptr<common::FileManager> secure, std::unique_ptr<common::FileManager> bulk,
    std::string descriptor_file_name, std::unique_ptr<ResourceProcessor> resource_processor,
    common::Syscalls& sys)
    : secure_(std::move(secure)),
      bulk_(std::move(bulk)),
      descriptor_file_name_(std::move(descriptor_file_name)),
      resource_processor_(std::move(resource_processor)),
      shard_keys_(10),
      supported_versions_(1),
      sys_(sys) {
  shard_keys_.max_load_factor(1.0f);
  supported_versions_.max_load_factor(1.0f);
  supported_versions_.insert(kSupportedFormatVersion);
}

Status OfflineSearchDataProcessor::WriteDescriptor() {
  if (secure_ == nullptr) return Failure(kNoFileManager);
  const std::string bytes = descriptor_.SerializeAsString();
  return common::WriteFileAtomically(sys_, secure_->Resolve(descriptor_file_name_), bytes.data(),
                                     bytes.size());
}

Status OfflineSearchDataProcessor::LoadState() {
  if (secure_ == nullptr) return Failure(kNoFileManager);
  if (!secure_->Exists(descriptor_file_name_)) return Status();
  StatusOr<IndexDescriptorProto> read = ReadIndexDescriptor(descriptor_file_name_, *secure_);
  if (!read.ok()) return std::move(read).status();
  descriptor_ = std::move(read).value();
  RebuildShardKeys();
  return Status();
}

Status OfflineSearchDataProcessor::ProcessResourceFile(const std::string& resource_id,
                                                       const std::string& path,
                                                       const std::string& key,
                                                       const std::string& verification,
                                                       const OfflineSearchParameters& parameters) {
  if (bulk_ == nullptr) return Failure(kNoFileManager);
  if (!common::IsSafePathComponent(resource_id)) return Failure(0);
  common::ResourceInputStream stream(path, key, verification);
  return StoreResource(resource_id, parameters, &stream);
}

int32_t OfflineSearchDataProcessor::StorageLocation() {
  return bulk_->BasePath() == secure_->BasePath() ? kBulkIsSecureRoot : kBulkElsewhere;
}

Status OfflineSearchDataProcessor::StoreResource(const std::string& resource_id,
                                                 const OfflineSearchParameters& parameters,
                                                 common::ResourceInputStream* stream) {
  if (bulk_ == nullptr || secure_ == nullptr) return Failure(kNoFileManager);
  if (!common::IsSafePathComponent(resource_id)) return Failure(0);
  if (FindResource(resource_id, descriptor_) != nullptr) {
    return bulk_->Exists(resource_id) ? Status() : Failure(kStoredFileMissing);
  }
  VZD_RETURN_IF_ERROR(stream->status());
  const ResourceResponseHeader& header = stream->header();
  if (!header.has_search_header()) return Failure(kNoSearchHeader);
  const SearchResourceFileHeader& search_header = header.search_header();
  const int64_t version = search_header.format().format_version();
  if (supported_versions_.count(version) == 0) return Failure(kResourceVersionUnsupported);
  const int32_t type = search_header.kind();

  if (type == kShardDescriptorResource && shard_keys_.count(resource_id) == 0) {
    IndexDescriptorProto_Shard* shard = descriptor_.add_shard();
    shard->set_name(resource_id);
    shard->set_resource_id(resource_id);
    shard->set_active(false);
    shard->set_shard_version(search_header.shard_value());
    Status written = WriteDescriptor();
    if (!written.ok()) {
      descriptor_.mutable_shard()->RemoveLast();
      return written;
    }
    shard_keys_.insert(resource_id);
  }

  const int32_t mode = ConversionModeFor(type, version);
  KeyRecord key;
  VZD_RETURN_IF_ERROR(StoreDeltaOrWhole(resource_id, parameters, stream, type, mode, &key));

  ResourceMetadata* entry = FindOrAddResource(resource_id, &descriptor_);
  entry->set_format_version(static_cast<int32_t>(version));
  if (type == kFeatureSourceResource) entry->set_legacy_grouping(false);
  Status recorded = SetResourceKey(key, entry);
  if (recorded.ok()) recorded = WriteDescriptor();
  if (!recorded.ok()) RemoveResource(resource_id, &descriptor_);
  return recorded;
}

Status OfflineSearchDataProcessor::StoreDeltaOrWhole(const std::string& resource_id,
                                                     const OfflineSearchParameters& parameters,
                                                     common::ResourceInputStream* stream,
                                                     int32_t type, int32_t mode, KeyRecord* key) {
  ResourceWriteInfo info;
  info.resource_id = resource_id;
  info.storage_location = StorageLocation();
  info.conversion_mode = mode;
  info.grouping_parameter = parameters.mode();

  const std::string& base_id = stream->header().delta_base_id();
  StatusOr<KeyRecord> written = Status(common::kUnknown, 0);
  if (base_id.empty()) {
    written = resource_processor_->WriteResource(info, stream, bulk_.get());
  } else {
    const ResourceMetadata* base_entry = FindResource(base_id, descriptor_);
    if (base_entry == nullptr) return Status(common::kNotFound, 0);
    ResourceWriteInfo base;
    base.resource_id = base_id;
    base.storage_location = info.storage_location;
    base.conversion_mode = BaseConversionMode(type, mode, *base_entry);
    base.grouping_parameter = info.grouping_parameter;
    written = resource_processor_->WriteDeltaResource(base, GetKeyRecord(*base_entry), info,
                                                      stream, bulk_.get());
  }
  if (!written.ok()) return std::move(written).status();
  *key = std::move(written).value();
  return Status();
}

Status OfflineSearchDataProcessor::ProcessCachedPlacesData(const std::string& bytes) {
  if (secure_ == nullptr) return Failure(kNoFileManager);
  if (bytes.empty()) return DeleteCachedPlacesData();
  // A place off the earth would come back as a result at a NaN or wrapped
  // position: the whole set is refused and the stored one kept.
  if (!PlacesOnTheEarth(bytes)) return Failure(0);
  const std::string relative = JoinPath(kCachedPlacesDirectory, kCachedPlacesFileName);
  if (!descriptor_.has_cached_places_path()) {
    VZD_RETURN_IF_ERROR(secure_->CreateDirectories(kCachedPlacesDirectory));
  }
  VZD_RETURN_IF_ERROR(common::WriteFileAtomically(sys_, secure_->Resolve(relative), bytes.data(),
                                                  bytes.size()));
  if (!descriptor_.has_cached_places_path()) descriptor_.set_cached_places_path(relative);
  return WriteDescriptor();
}

Status OfflineSearchDataProcessor::DeleteCachedPlacesData() {
  if (secure_ == nullptr) return Failure(kNoFileManager);
  if (descriptor_.has_cached_places_path()) {
    descriptor_.clear_cached_places_path();
    const std::string relative = JoinPath(kCachedPlacesDirectory, kCachedPlacesFileName);
    if (secure_->Exists(relative)) secure_->DeleteFile(relative);
  }
  return WriteDescriptor();
}

StatusOr<int64_t> OfflineSearchDataProcessor::OnRegionProcessed(
    const std::string& region_id, const std::vector<std::string>& resource_ids) {
  if (bulk_ == nullptr) return Failure(kNoFileManager);
  if (!AllSafe(resource_ids)) return Failure(0);
  LOG(INFO) << "Marking region " << Base64(region_id) << " as processed";

  std::set<std::string> shard_ids;
  bool have_version = false;
  int32_t last_version = 0;
  for (const std::string& id : resource_ids) {
    if (shard_keys_.count(id) != 0) shard_ids.insert(id);
    const ResourceMetadata* entry = FindResource(id, descriptor_);
    if (entry == nullptr) return Failure(kResourceNotStored);
    if (!entry->has_format_version()) continue;
    const int32_t version = entry->format_version();
    if (have_version && version != last_version) return Failure(kMixedFormatVersions);
    if (supported_versions_.count(version) == 0) return Failure(kRegionVersionUnsupported);
    have_version = true;
    last_version = version;
  }
  if (shard_ids.empty()) return Failure(kNoShardInRegion);

  for (int i = 0; i < descriptor_.shard_size(); ++i) {
    IndexDescriptorProto_Shard& shard = *descriptor_.mutable_shard(i);
    const bool collected = shard_ids.count(shard.resource_id()) != 0;
    bool listed = false;
    for (const std::string& region : shard.region_id()) listed = listed || region == region_id;
    if (collected && !listed) {
      shard.add_region_id(region_id);
      shard.set_active(true);
    } else if (!collected && listed) {
      RemoveSwappingLast(region_id, shard.mutable_region_id());
      if (shard.region_id_size() == 0) shard.set_active(false);
    }
  }
  VZD_RETURN_IF_ERROR(WithRetry([this] { return WriteDescriptor(); }));

  int64_t total = 0;
  for (const std::string& id : resource_ids) {
    StatusOr<int64_t> size = WithRetry([this, &id] { return bulk_->FileSize(id); });
    if (!size.ok()) return std::move(size).status();
    total += *size;
  }
  return total;
}

Status OfflineSearchDataProcessor::DeleteRegion(const std::string& region_id) {
  if (bulk_ == nullptr) return Failure(kNoFileManager);
  LOG(INFO) << "Deleting region: " << Base64(region_id);
  for (int i = 0; i < descriptor_.shard_size(); ++i) {
    IndexDescriptorProto_Shard& shard = *descriptor_.mutable_shard(i);
    if (RemoveSwappingLast(region_id, shard.mutable_region_id()) && shard.region_id_size() == 0) {
      shard.set_active(false);
    }
  }
  return WriteDescriptor();
}

Status OfflineSearchDataProcessor::DeleteResources(const std::vector<std::string>& resource_ids) {
  if (bulk_ == nullptr) return Failure(kNoFileManager);
  if (!AllSafe(resource_ids)) return Failure(0);
  std::map<std::string, int> active_shards;
  for (int i = 0; i < descriptor_.shard_size(); ++i) {
    const IndexDescriptorProto_Shard& shard = descriptor_.shard(i);
    if (shard.active()) active_shards.emplace(shard.resource_id(), i);
  }
  for (const std::string& id : resource_ids) {
    auto active = active_shards.find(id);
    if (active == active_shards.end()) continue;
    std::string regions;
    for (const std::string& region : descriptor_.shard(active->second).region_id()) {
      if (!regions.empty()) regions += ",";
      regions += Base64(region);
    }
    LOG(INFO) << "Attempting to delete active shard " << id << " which belongs to region(s) ["
              << regions << "]";
    return Failure(kDeletingActiveShard);
  }
  for (const std::string& id : resource_ids) RemoveResource(id, &descriptor_);
  VZD_RETURN_IF_ERROR(WriteDescriptor());
  bool all_deleted = true;
  for (const std::string& id : resource_ids) {
    if (bulk_->Exists(id) && !bulk_->DeleteFile(id)) all_deleted = false;
  }
  return all_deleted ? Status() : Failure(kResourceNotDeleted);
}

Status OfflineSearchDataProcessor::OnProcessingFinished() {
  if (bulk_ == nullptr) return Failure(kNoFileManager);
  auto* shards = descriptor_.mutable_shard();
  for (int i = 0; i < shards->size();) {
    if ((*shards)[i].region_id_size() != 0) {
      ++i;
      continue;
    }
    shards->SwapElements(i, shards->size() - 1);
    shards->RemoveLast();
  }
  // Rebuilt rather than erased one by one: a book read from disk may name a
  // shard twice, and the survivor must stay known.
  RebuildShardKeys();
  return WriteDescriptor();
}

// Only regular files directly in the root are resources; directories and
// links there are not the store's and stay.
void OfflineSearchDataProcessor::RebuildShardKeys() {
  shard_keys_.clear();
  for (const IndexDescriptorProto_Shard& shard : descriptor_.shard()) {
    shard_keys_.insert(shard.resource_id());
  }
}

Status OfflineSearchDataProcessor::EmptyBulkRoot() {
  const std::string root = bulk_->BasePath();
  if (IsUnsafeRootPath(root)) return Failure(kBulkRootNotEmptied);
  std::vector<std::string> names;
  Status listed = common::ListDirectory(sys_, root, &names);
  if (!listed.ok()) return listed.code() == common::kNotFound ? Status() : Failure(kBulkRootNotEmptied);
  bool ok = true;
  for (const std::string& name : names) {
    const std::string path = JoinPath(root, name);
    struct stat st;
    if (common::LStatRetryingEintr(sys_, path.c_str(), &st) != 0) {
      ok = ok && errno == ENOENT;
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    if (common::UnlinkRetryingEintr(sys_, path.c_str()) != 0 && errno != ENOENT) ok = false;
  }
  return ok ? Status() : Failure(kBulkRootNotEmptied);
}

// The descriptor and its temporaries, and the saved places with theirs. A
// link of one of those names is removed itself, never followed.
Status OfflineSearchDataProcessor::EmptySecureRoot() {
  const std::string root = secure_->BasePath();
  if (IsUnsafeRootPath(root)) return Failure(kSecureRootNotEmptied);
  std::vector<std::string> names;
  Status listed = common::ListDirectory(sys_, root, &names);
  if (!listed.ok()) {
    return listed.code() == common::kNotFound ? Status() : Failure(kSecureRootNotEmptied);
  }
  bool ok = true;
  auto remove = [this, &ok](const std::string& path) {
    if (common::UnlinkRetryingEintr(sys_, path.c_str()) != 0 && errno != ENOENT) ok = false;
  };
  for (const std::string& name : names) {
    const bool descriptor_file = IsFileOrItsTemporary(name, descriptor_file_name_);
    if (!descriptor_file && name != kCachedPlacesDirectory) continue;
    const std::string path = JoinPath(root, name);
    struct stat st;
    if (common::LStatRetryingEintr(sys_, path.c_str(), &st) != 0) {
      ok = ok && errno == ENOENT;
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      remove(path);
      continue;
    }
    if (descriptor_file) continue;
    std::vector<std::string> places;
    if (!common::ListDirectory(sys_, path, &places).ok()) {
      ok = false;
      continue;
    }
    for (const std::string& place : places) {
      const std::string place_path = JoinPath(path, place);
      if (!IsFileOrItsTemporary(place, kCachedPlacesFileName)) continue;
      if (common::LStatRetryingEintr(sys_, place_path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        remove(place_path);
      }
    }
    // Anything else in there is not ours and keeps the directory.
    if (common::RmDirRetryingEintr(sys_, path.c_str()) != 0 && errno != ENOTEMPTY &&
        errno != EEXIST && errno != ENOENT) {
      ok = false;
    }
  }
  return ok ? Status() : Failure(kSecureRootNotEmptied);
}

Status OfflineSearchDataProcessor::DeleteAllData() {
  // Refused before either root is touched.
  if (bulk_ != nullptr && IsUnsafeRootPath(bulk_->BasePath())) return Failure(kBulkRootNotEmptied);
  if (secure_ != nullptr && IsUnsafeRootPath(secure_->BasePath())) {
    return Failure(kSecureRootNotEmptied);
  }
  if (bulk_ != nullptr) {
    VZD_RETURN_IF_ERROR(EmptyBulkRoot());
    VZD_RETURN_IF_ERROR(bulk_->CreateDirectories(""));
  }
  if (secure_ != nullptr) {
    VZD_RETURN_IF_ERROR(EmptySecureRoot());
    VZD_RETURN_IF_ERROR(secure_->CreateDirectories(""));
  }
  descriptor_.Clear();
  shard_keys_.clear();
  return Status();
}

StatusOr<bool> OfflineSearchDataProcessor::IsEmpty() {
  return descriptor_.shard_size() == 0 && descriptor_.resource_metadata_size() == 0;
}

bool OfflineSearchDataProcessor::HasActiveRegions() {
  for (const IndexDescriptorProto_Shard& shard : descriptor_.shard()) {
    if (shard.active()) return true;
  }
  return false;
}

std::string OfflineSearchDataProcessor::LogOfflineState(bool /*verbose*/) { return std::string(); }

}  // namespace search
}  // namespace carmo_vzd_offline
