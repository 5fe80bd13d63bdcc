// The two controllers behind the routing JNI classes: the rerouting
// controller (road-graph tiles, snaptiles, reroutes) and the routing
// controller (directions, reroutes, snaptiles and the processing of
// downloaded routing data).
#ifndef VZD_OFFLINE_ROUTING_CONTROLLER_ROUTING_CONTROLLERS_H_
#define VZD_OFFLINE_ROUTING_CONTROLLER_ROUTING_CONTROLLERS_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "offline/common/offline_data_processor_interface.h"
#include "offline/routing/controller/snaptile_controller.h"

namespace carmo_vzd_offline {
namespace routing {

class OfflineReroutingController : public SnaptileController, public GetRerouteInterface {
 public:
  // Always OK.
  static common::Status Create(std::unique_ptr<common::FileManager> first,
                               std::unique_ptr<common::FileManager> second,
                               DirectionsFlowFactory flows,
                               std::unique_ptr<OfflineReroutingController>* out,
                               common::Syscalls& sys = common::DefaultSyscalls());

  common::Status GetReroute(const common::RequestContext& context,
                            const vzd::OfflineReroutingParametersProto& parameters,
                            const vzd::directions::TarvexDirectionsRequestProto& request,
                            const vzd::directions::TarvexDirectionsResponseProto& previous,
                            int32_t trip_index,
                            vzd::directions::TarvexDirectionsResponseProto* response,
                            GetDirectionsStatsProto* stats) override;

 private:
  OfflineReroutingController(std::unique_ptr<common::FileManager> first,
                             std::unique_ptr<common::FileManager> second,
                             common::Syscalls& sys)
      : SnaptileController(std::move(first), std::move(second), sys) {}
};

class OfflineRoutingController : public SnaptileProvider,
                                 public GetRerouteInterface,
                                 public common::OfflineDataProcessorInterface {
 public:
  // `resolver` is borrowed; null gives code 2 and no controller.
  static common::Status Create(std::unique_ptr<common::FileManager> first,
                               std::unique_ptr<common::FileManager> second,
                               WaypointResolverInterface* resolver, DirectionsFlowFactory flows,
                               std::unique_ptr<OfflineRoutingController>* out,
                               common::Syscalls& sys = common::DefaultSyscalls());

  common::Status GetDirections(const common::RequestContext& context,
                               const vzd::directions::TarvexDirectionsRequestProto& request,
                               vzd::directions::TarvexDirectionsResponseProto* response,
                               GetDirectionsStatsProto* stats);
  common::Status GetReroute(const common::RequestContext& context,
                            const vzd::OfflineReroutingParametersProto& parameters,
                            const vzd::directions::TarvexDirectionsRequestProto& request,
                            const vzd::directions::TarvexDirectionsResponseProto& previous,
                            int32_t trip_index,
                            vzd::directions::TarvexDirectionsResponseProto* response,
                            GetDirectionsStatsProto* stats) override;

  // ---- Data processing ----
  void SetProcessingParameters(const vzd::OfflineRizuParametersProto& parameters) override;
  common::Status TransactionBegin() override;
  common::Status TransactionCommit() override;
  common::Status ProcessResourceFile(const std::string& resource_id, const std::string& file_path,
                                     const std::string& key,
                                     const std::string& file_verification) override;
  common::StatusOr<int64_t> OnRegionProcessed(const std::string& region,
                                              const std::vector<std::string>& resource_ids) override;
  common::Status DeleteRegion(const std::string& region) override;
  common::Status DeleteResources(const std::vector<std::string>& resource_ids) override;
  common::Status OnProcessingFinished() override;
  common::Status DeleteAllData() override;
  common::StatusOr<bool> IsEmpty() override;

 private:
  OfflineRoutingController(std::unique_ptr<common::FileManager> first,
                           std::unique_ptr<common::FileManager> second,
                           WaypointResolverInterface* resolver, common::Syscalls& sys);

  // Runs `operation` in the open processing transaction, or in one of its
  // own: committed when the operation succeeds, dropped when it fails.
  common::Status InAutomaticTransaction(const std::function<common::Status()>& operation);

  WaypointResolverInterface* resolver_;
  RegionConverter processing_transaction_;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_CONTROLLER_ROUTING_CONTROLLERS_H_
