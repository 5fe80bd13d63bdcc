// The processing of downloaded offline data, implemented alike by the routing
// controller, the search controller and the tile-store client. The JNI
// natives of those controllers turn their Java arguments into these calls.
#ifndef VZD_OFFLINE_COMMON_OFFLINE_DATA_PROCESSOR_INTERFACE_H_
#define VZD_OFFLINE_COMMON_OFFLINE_DATA_PROCESSOR_INTERFACE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "offline/common/status.h"
#include "offline/common/statusor.h"
#include "wireless/qestral/proto/offline_parameters.sx.h"

namespace carmo_vzd_offline {
namespace common {

class OfflineDataProcessorInterface {
 public:
  OfflineDataProcessorInterface() = default;
  OfflineDataProcessorInterface(const OfflineDataProcessorInterface&) = delete;
  OfflineDataProcessorInterface& operator=(const OfflineDataProcessorInterface&) = delete;
  virtual ~OfflineDataProcessorInterface() = default;

  virtual void SetProcessingParameters(const vzd::OfflineRizuParametersProto& parameters) = 0;
  virtual Status TransactionBegin() = 0;
  virtual Status TransactionCommit() = 0;
  // `file_path`, `key` and `file_verification` are what the resource stream
  // opens the downloaded file with.
  virtual Status ProcessResourceFile(const std::string& resource_id, const std::string& file_path,
                                     const std::string& key,
                                     const std::string& file_verification) = 0;
  virtual StatusOr<int64_t> OnRegionProcessed(const std::string& region,
                                              const std::vector<std::string>& resource_ids) = 0;
  virtual Status DeleteRegion(const std::string& region) = 0;
  virtual Status DeleteResources(const std::vector<std::string>& resource_ids) = 0;
  virtual Status OnProcessingFinished() = 0;
  virtual Status DeleteAllData() = 0;
  virtual StatusOr<bool> IsEmpty() = 0;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_OFFLINE_DATA_PROCESSOR_INTERFACE_H_
