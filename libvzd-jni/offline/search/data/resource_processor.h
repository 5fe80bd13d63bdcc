// Turns one downloaded search resource into the encrypted file that the
// search index reads from the bulk root: the payload is converted into its
// stored form, encrypted under a fresh random key and written; the key is
// handed back for the caller to record. A resource that arrives as a delta
// first gets its base rebuilt, in download form, from the base's stored file.
#ifndef VZD_OFFLINE_SEARCH_DATA_RESOURCE_PROCESSOR_H_
#define VZD_OFFLINE_SEARCH_DATA_RESOURCE_PROCESSOR_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "offline/common/encryption/key_record.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/io/syscalls.h"
#include "offline/common/resource/resource_input_stream.h"
#include "offline/common/statusor.h"
#include "serix/io/zero_copy_stream.h"

namespace carmo_vzd_offline {
namespace search {

// How a resource is stored.
enum ConversionMode : int32_t {
  kStoredAsReceived = 0,
  // Feature sources of the older grouped form: only ever read back as a
  // delta base, never written.
  kLegacyGroupedFeatureSource = 1,
  // Regrouped when written, ungrouped when read back.
  kGroupedFeatureSource = 2,
  // Wire form to disk form when written, back when read.
  kDiskFormInvertedIndex = 3,
};

// Where the bulk root lies.
enum StorageLocation : int32_t {
  kBulkIsSecureRoot = 1,
  kBulkElsewhere = 2,
};

// The chunk of the chunked GCM encryption of resources stored elsewhere.
constexpr int32_t kStoredChunkSize = 4080;
// Blocks in which a base file is read.
constexpr int kBaseBlockSize = 65536;

struct ResourceWriteInfo {
  // Also the file name in the bulk root.
  std::string resource_id;
  int32_t storage_location = kBulkElsewhere;
  int32_t conversion_mode = kStoredAsReceived;
  // The compression the feature-source grouping uses.
  int32_t grouping_parameter = 0;
};

class ResourceProcessor {
 public:
  explicit ResourceProcessor(common::Syscalls& sys = common::DefaultSyscalls()) : sys_(sys) {}
  virtual ~ResourceProcessor() = default;
  ResourceProcessor(const ResourceProcessor&) = delete;
  ResourceProcessor& operator=(const ResourceProcessor&) = delete;

  // Writes `info.resource_id` in the bulk root from `stream` and returns the
  // key it was encrypted with, once the file and the bulk root are synced.
  // A failed write leaves no file.
  virtual common::StatusOr<common::KeyRecord> WriteResource(const ResourceWriteInfo& info,
                                                            common::ResourceInputStream* stream,
                                                            common::FileManager* bulk);
  // Hands `stream` the base rebuilt from the stored file of `base` (its id and
  // conversion mode), read with `base_key`, then writes as WriteResource.
  virtual common::StatusOr<common::KeyRecord> WriteDeltaResource(
      const ResourceWriteInfo& base, const common::KeyRecord& base_key,
      const ResourceWriteInfo& info, common::ResourceInputStream* stream,
      common::FileManager* bulk);

 private:
  common::StatusOr<common::KeyRecord> WriteData(const ResourceWriteInfo& info,
                                                common::ResourceInputStream* stream,
                                                std::unique_ptr<common::Writer> file,
                                                common::FileManager* bulk);
  common::StatusOr<std::unique_ptr<common::StreamChain>> OpenBase(
      const ResourceWriteInfo& base, const common::KeyRecord& base_key,
      common::FileManager* bulk);

  common::Syscalls& sys_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_DATA_RESOURCE_PROCESSOR_H_
