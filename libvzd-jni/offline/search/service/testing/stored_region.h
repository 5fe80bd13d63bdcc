// Test-only: the region fixture as the search service keeps it after a
// download: every index and feature-source tile, plus one shard descriptor
// per shard, processed by the data processor into fresh secure and bulk
// roots (encrypted, tiles regrouped), and the region's shards made active.
//
// Resource ids: "shard0" and "shard1" (the shard descriptors),
// "shard<s>-index", "shard<s>-tile<t>".
#ifndef VZD_OFFLINE_SEARCH_SERVICE_TESTING_STORED_REGION_H_
#define VZD_OFFLINE_SEARCH_SERVICE_TESTING_STORED_REGION_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/statusor.h"
#include "offline/search/data/offline_search_data_processor.h"
#include "offline/search/feature/testing/region_fixture.h"

namespace carmo_vzd_offline {
namespace search {

class StoredRegion {
 public:
  static constexpr char kRegionId[] = "region";

  // `extra_places_per_tile` as RegionFixture::Create.
  static common::StatusOr<std::unique_ptr<StoredRegion>> Create(int extra_places_per_tile = 0);
  // The region of these features (RegionFixture::Create).
  static common::StatusOr<std::unique_ptr<StoredRegion>> Create(std::vector<RegionFeature> features);

  static std::string ShardName(uint16_t shard);
  static std::string IndexName(uint16_t shard);
  static std::string TileName(uint16_t shard, int tile);

  const RegionFixture& fixture() const { return *fixture_; }
  // The book as the processor keeps it (and wrote it).
  const IndexDescriptorProto& descriptor() const { return processor_->descriptor(); }
  OfflineSearchDataProcessor* processor() { return processor_.get(); }
  const std::string& secure_path() const { return secure_path_; }
  const std::string& bulk_path() const { return bulk_path_; }
  std::unique_ptr<common::FileManager> SecureFiles() const;
  std::unique_ptr<common::FileManager> BulkFiles() const;

 private:
  StoredRegion() = default;
  static common::StatusOr<std::unique_ptr<StoredRegion>> Make(
      common::StatusOr<std::unique_ptr<RegionFixture>> fixture);
  common::Status Store();
  common::Status StoreDownload(const std::string& id, int32_t kind, uint16_t shard, const std::string& payload);

  common::testing_support::ScopedTempDir dir_;
  std::string secure_path_;
  std::string bulk_path_;
  std::string downloads_path_;
  std::unique_ptr<RegionFixture> fixture_;
  std::unique_ptr<OfflineSearchDataProcessor> processor_;
};

// One of the region's resources as it is downloaded.
struct RegionResource {
  std::string id;
  int32_t kind;  // a ResourceKind
  uint16_t shard;
  std::string payload;
};

// The fixture's resources under StoredRegion's ids, in download order: its
// indexes (already in the form this format version stores) and feature-source
// tiles, then one shard descriptor per shard naming them. With a `prefix`
// every id (and every name in the shard descriptors) starts with it, so that
// one store can hold the region several times over as distinct regions.
common::StatusOr<std::vector<RegionResource>> RegionResources(const RegionFixture& fixture,
                                                              const std::string& prefix = "");

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_TESTING_STORED_REGION_H_
