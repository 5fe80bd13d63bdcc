// The book of the offline search data: which downloaded resources are stored
// in the bulk root, how each is encrypted and in which format, which shards
// exist and which regions use them, and where the saved places are. The book
// is one IndexDescriptorProto, kept in memory and written whole to
// "index_descriptor" in the secure root after every change, so that a crash
// loses at most the change under way. Not thread-safe: the caller
// serialises every call.
#ifndef VZD_OFFLINE_SEARCH_DATA_OFFLINE_SEARCH_DATA_PROCESSOR_H_
#define VZD_OFFLINE_SEARCH_DATA_OFFLINE_SEARCH_DATA_PROCESSOR_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "offline/common/io/file_manager.h"
#include "offline/common/io/syscalls.h"
#include "offline/common/resource/resource_input_stream.h"
#include "offline/common/statusor.h"
#include "offline/search/data/index_descriptor.h"
#include "offline/search/data/resource_processor.h"
#include "offline/search/proto/search_api_protos.sx.h"
#include "wireless/qestral/proto/offline_parameters.sx.h"

namespace carmo_vzd_offline {
namespace search {

using OfflineSearchParameters = vzd::OfflineRizuParametersProto_OfflineSearchParameters;

// The search data format versions this service reads.
constexpr int64_t kSupportedFormatVersion = 5;
// The saved places: this file in this directory of the secure root.
constexpr char kCachedPlacesDirectory[] = "places";
constexpr char kCachedPlacesFileName[] = "data";

// The kinds of search resources, from their resource header.
enum SearchResourceType : int32_t {
  kShardDescriptorResource = 1,
  kInvertedIndexResource = 2,
  kFeatureSourceResource = 3,
};

// How a resource of `type` and format `version` is stored.
int32_t ConversionModeFor(int32_t type, int64_t version);
// How the stored base of a delta of `type` is read back, for a delta stored
// in `mode`.
int32_t BaseConversionMode(int32_t type, int32_t mode, const ResourceMetadata& base);

class OfflineSearchDataProcessor {
 public:
  // Either file manager may be null; the operations that need it then fail.
  // `sys` is what the file managers were built with.
  OfflineSearchDataProcessor(std::unique_ptr<common::FileManager> secure,
                             std::unique_ptr<common::FileManager> bulk,
                             std::string descriptor_file_name,
                             std::unique_ptr<ResourceProcessor> resource_processor,
                             common::Syscalls& sys = common::DefaultSyscalls());
  virtual ~OfflineSearchDataProcessor() = default;
  OfflineSearchDataProcessor(const OfflineSearchDataProcessor&) = delete;
  OfflineSearchDataProcessor& operator=(const OfflineSearchDataProcessor&) = delete;

  // Reads the book when its file exists; a missing file leaves it empty.
  virtual common::Status LoadState();
  virtual common::Status ProcessResourceFile(const std::string& resource_id,
                                             const std::string& path, const std::string& key,
                                             const std::string& verification,
                                             const OfflineSearchParameters& parameters);
  // Stores `bytes` as the saved places; empty bytes delete them. Places off
  // the earth (IsValidPosition) refuse the whole set with (2, 0).
  virtual common::Status ProcessCachedPlacesData(const std::string& bytes);
  virtual common::Status DeleteCachedPlacesData();
  // Records that the region uses the shards among the resources and no
  // others; the total size of the listed resource files.
  virtual common::StatusOr<int64_t> OnRegionProcessed(const std::string& region_id,
                                                      const std::vector<std::string>& resource_ids);
  virtual common::Status DeleteRegion(const std::string& region_id);
  virtual common::Status DeleteResources(const std::vector<std::string>& resource_ids);
  // Drops the shards that no region uses any more.
  virtual common::Status OnProcessingFinished();
  // Removes the store's files from both roots and empties the book.
  virtual common::Status DeleteAllData();
  virtual common::StatusOr<bool> IsEmpty();
  virtual bool HasActiveRegions();
  virtual std::string LogOfflineState(bool verbose);
  virtual common::Status WriteDescriptor();

  // Stores the resource read from `stream` (already open) under `resource_id`.
  common::Status StoreResource(const std::string& resource_id,
                               const OfflineSearchParameters& parameters,
                               common::ResourceInputStream* stream);

  const IndexDescriptorProto& descriptor() const { return descriptor_; }

 private:
  int32_t StorageLocation();
  common::Status StoreDeltaOrWhole(const std::string& resource_id,
                                   const OfflineSearchParameters& parameters,
                                   common::ResourceInputStream* stream, int32_t type,
                                   int32_t mode, common::KeyRecord* key);
  common::Status EmptySecureRoot();
  common::Status EmptyBulkRoot();
  // The shard key set, from the book's shards.
  void RebuildShardKeys();

  std::unique_ptr<common::FileManager> secure_;
  std::unique_ptr<common::FileManager> bulk_;
  std::string descriptor_file_name_;
  std::unique_ptr<ResourceProcessor> resource_processor_;
  IndexDescriptorProto descriptor_;
  std::unordered_set<std::string> shard_keys_;
  std::unordered_set<int64_t> supported_versions_;
  common::Syscalls& sys_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_DATA_OFFLINE_SEARCH_DATA_PROCESSOR_H_
