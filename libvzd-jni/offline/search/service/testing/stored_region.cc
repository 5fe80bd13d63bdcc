/*
 * Puts a fixture region on disk the way a download would arrive. Make sets up the directories and
 * the processor, then Store turns the fixture into resources, sends each through the processor as
 * a downloaded file and finally reports the region as processed. Readers get separate file
 * managers over the same secure and bulk directories. A failure at any step is returned in place
 * of a region.
 */
#include "offline/search/service/testing/stored_region.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "offline/search/data/index_descriptor.h"
#include "offline/search/data/testing/search_resources.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

constexpr char StoredRegion::kRegionId[];

// These names serve as resource ids and as file names in the bulk directory: shard 1 has "shard1",
// "shard1-index" and "shard1-tile0".
std::string StoredRegion::ShardName(uint16_t shard) { return "shard" + std::to_string(shard); }
std::string StoredRegion::IndexName(uint16_t shard) { return ShardName(shard) + "-index"; }
std::string StoredRegion::TileName(uint16_t shard, int tile) {
  return ShardName(shard) + "-tile" + std::to_string(tile);
}

StatusOr<std::unique_ptr<StoredRegion>> StoredRegion::Create(int extra_places_per_tile) {
  return Make(RegionFixture::Create(extra_places_per_tile));
}

StatusOr<std::unique_ptr<StoredRegion>> StoredRegion::Create(std::vector<RegionFeature> features) {
  return Make(RegionFixture::Create(std::move(features)));
}

StatusOr<std::unique_ptr<StoredRegion>> StoredRegion::Make(StatusOr<std::unique_ptr<RegionFixture>> fixture) {
  if (!fixture.ok()) return std::move(fixture).status();
  std::unique_ptr<StoredRegion> region(new StoredRegion());
  // Without this check the paths below would become "/secure", "/bulk" and "/downloads" at the
  // root of the file system.
  if (region->dir_.path().empty()) return Status(common::kUnknown, 0);
  region->secure_path_ = region->dir_.path() + "/secure";
  region->bulk_path_ = region->dir_.path() + "/bulk";
  region->downloads_path_ = region->dir_.path() + "/downloads";
  for (const std::string& d : {region->secure_path_, region->bulk_path_, region->downloads_path_}) {
    std::error_code ec;
    // create_directories also returns false when the directory already exists, so each of the
    // three must be new.
    if (!std::filesystem::create_directories(d, ec)) return Status(common::kUnknown, 0);
  }
  // Has to be set before Store, which reads the fixture. Likewise the file managers below are made
  // only after the paths are known.
  region->fixture_ = std::move(*fixture);
  region->processor_ = std::make_unique<OfflineSearchDataProcessor>(
      region->SecureFiles(), region->BulkFiles(), kIndexDescriptorFileName, std::make_unique<ResourceProcessor>());
  VZD_RETURN_IF_ERROR(region->Store());
  return region;
}

std::unique_ptr<common::FileManager> StoredRegion::SecureFiles() const {
  return std::make_unique<common::PosixFileManager>(secure_path_);
}

std::unique_ptr<common::FileManager> StoredRegion::BulkFiles() const {
  return std::make_unique<common::PosixFileManager>(bulk_path_);
}

Status StoredRegion::StoreDownload(const std::string& id, int32_t kind, uint16_t shard,
                                   const std::string& payload) {
  const data_testing::Download download = data_testing::WriteDownload(
      downloads_path_, id, data_testing::SearchHeader(kind, kSupportedFormatVersion, shard + 1), payload);
  return processor_->ProcessResourceFile(id, download.path, "", download.verification, OfflineSearchParameters());
}

Status StoredRegion::Store() {
  VZD_ASSIGN_OR_RETURN(std::vector<RegionResource> resources, RegionResources(*fixture_));
  // Collected in storing order and reported once, after every resource has gone through; the first
  // failure returns before the region is reported.
  std::vector<std::string> ids;
  for (const RegionResource& r : resources) {
    VZD_RETURN_IF_ERROR(StoreDownload(r.id, r.kind, r.shard, r.payload));
    ids.push_back(r.id);
  }
  StatusOr<int64_t> size = processor_->OnRegionProcessed(kRegionId, ids);
  // The size is dropped, as callers only need to know whether the step succeeded.
  return size.ok() ? Status() : std::move(size).status();
}

StatusOr<std::vector<RegionResource>> RegionResources(const RegionFixture& fixture,
                                                       const std::string& prefix) {
  std::vector<RegionResource> out;
  for (const RegionDownload& d : fixture.downloads()) {
    // Tile downloads are passed on with their payload as it is. A negative tile marks the shard's
    // index download, whose content is read as the plain file "index" from the fixture's shard
    // files.
    if (d.tile >= 0) {
      out.push_back({prefix + StoredRegion::TileName(d.shard, d.tile), kFeatureSourceResource,
                     d.shard, d.payload});
      continue;
    }
    VZD_ASSIGN_OR_RETURN(std::string index, ReadWholeFile("index", *fixture.ShardFiles(d.shard),
                                                          common::MakeEmptyKeyRecord()));
    out.push_back({prefix + StoredRegion::IndexName(d.shard), kInvertedIndexResource, d.shard,
                   std::move(index)});
  }
  for (uint16_t shard = 0; shard < RegionFixture::kShards; ++shard) {
    ShardDescriptorProto descriptor;
    // The prefix goes on the listed names too, since the files are stored under prefixed ids. With
    // prefix "x-", shard 0 lists "x-shard0-index" and is itself stored as "x-shard0".
    descriptor.mutable_inverted_index()->add_file_name(prefix + StoredRegion::IndexName(shard));
    for (int tile = 0; tile < RegionFixture::kTilesPerShard; ++tile) {
      descriptor.add_feature_source_tile()->add_file_name(prefix +
                                                          StoredRegion::TileName(shard, tile));
    }
    out.push_back({prefix + StoredRegion::ShardName(shard), kShardDescriptorResource, shard,
                   descriptor.SerializeAsString()});
  }
  return out;
}

}  // namespace search
}  // namespace carmo_vzd_offline
