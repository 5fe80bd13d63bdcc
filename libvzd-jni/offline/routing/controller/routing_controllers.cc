#include "offline/routing/controller/routing_controllers.h"

#include <utility>

namespace carmo_vzd_offline {
namespace routing {

using common::kUnknown;
using common::Status;
using common::StatusOr;

// ---- Rerouting controller -----------------------------------------------------

Status OfflineReroutingController::Create(std::unique_ptr<common::FileManager> first,
                                          std::unique_ptr<common::FileManager> second,
                                          DirectionsFlowFactory flows,
                                          std::unique_ptr<OfflineReroutingController>* out,
                                          common::Syscalls& sys) {
  out->reset(new OfflineReroutingController(std::move(first), std::move(second), sys));
  (*out)->set_flow_factory(std::move(flows));
  return Status();
}

Status OfflineReroutingController::GetReroute(
    const common::RequestContext& context, const vzd::OfflineReroutingParametersProto& parameters,
    const vzd::directions::TarvexDirectionsRequestProto& request,
    const vzd::directions::TarvexDirectionsResponseProto& previous, int32_t trip_index,
    vzd::directions::TarvexDirectionsResponseProto* response, GetDirectionsStatsProto* stats) {
  return RunReroute(context, parameters, request, previous, trip_index, response, stats);
}

// ---- Routing controller -------------------------------------------------------

OfflineRoutingController::OfflineRoutingController(std::unique_ptr<common::FileManager> first,
                                                   std::unique_ptr<common::FileManager> second,
                                                   WaypointResolverInterface* resolver,
                                                   common::Syscalls& sys)
    : SnaptileProvider(std::move(first), std::move(second), sys),
      resolver_(resolver),
      processing_transaction_(store_holder(), first_root(), second_root(), kRegionProcessingMode,
                              sys) {}

Status OfflineRoutingController::Create(std::unique_ptr<common::FileManager> first,
                                        std::unique_ptr<common::FileManager> second,
                                        WaypointResolverInterface* resolver,
                                        DirectionsFlowFactory flows,
                                        std::unique_ptr<OfflineRoutingController>* out,
                                        common::Syscalls& sys) {
  out->reset();
  if (resolver == nullptr) return Status(kUnknown, 0);
  out->reset(new OfflineRoutingController(std::move(first), std::move(second), resolver, sys));
  (*out)->set_flow_factory(std::move(flows));
  return Status();
}

Status OfflineRoutingController::GetDirections(
    const common::RequestContext& context,
    const vzd::directions::TarvexDirectionsRequestProto& request,
    vzd::directions::TarvexDirectionsResponseProto* response, GetDirectionsStatsProto* stats) {
  return RunFlow([&](DirectionsFlow* flow) {
    return flow->GetDirections(resolver_, context, request, response, stats);
  });
}

Status OfflineRoutingController::GetReroute(
    const common::RequestContext& context, const vzd::OfflineReroutingParametersProto& parameters,
    const vzd::directions::TarvexDirectionsRequestProto& request,
    const vzd::directions::TarvexDirectionsResponseProto& previous, int32_t trip_index,
    vzd::directions::TarvexDirectionsResponseProto* response, GetDirectionsStatsProto* stats) {
  return RunReroute(context, parameters, request, previous, trip_index, response, stats);
}

// ---- Data processing ----------------------------------------------------------

void OfflineRoutingController::SetProcessingParameters(const vzd::OfflineRizuParametersProto&) {}

Status OfflineRoutingController::TransactionBegin() {
  LockWhenInitialized lock(this);
  if (processing_transaction_.is_open()) return Status(kUnknown, 2001);
  return processing_transaction_.Begin();
}

Status OfflineRoutingController::TransactionCommit() {
  LockWhenInitialized lock(this);
  return processing_transaction_.Commit();
}

Status OfflineRoutingController::InAutomaticTransaction(const std::function<Status()>& operation) {
  const bool own = !processing_transaction_.is_open();
  if (own) VZD_RETURN_IF_ERROR(processing_transaction_.Begin());
  Status result = operation();
  if (!own) return result;
  if (!result.ok()) {
    processing_transaction_.Abort();
    return result;
  }
  return processing_transaction_.Commit();
}

Status OfflineRoutingController::ProcessResourceFile(const std::string& resource_id,
                                                     const std::string& file_path,
                                                     const std::string& key,
                                                     const std::string& file_verification) {
  LockWhenInitialized lock(this);
  return InAutomaticTransaction([&] {
    return processing_transaction_.ProcessResourceFile(resource_id, file_path, key,
                                                       file_verification);
  });
}

StatusOr<int64_t> OfflineRoutingController::OnRegionProcessed(
    const std::string& region, const std::vector<std::string>& resource_ids) {
  LockWhenInitialized lock(this);
  int64_t value = 0;
  Status status = InAutomaticTransaction([&] {
    StatusOr<int64_t> processed = processing_transaction_.OnRegionProcessed(region, resource_ids);
    if (!processed.ok()) return std::move(processed).status();
    value = *processed;
    return Status();
  });
  if (!status.ok()) return status;
  return value;
}

Status OfflineRoutingController::DeleteRegion(const std::string& region) {
  LockWhenInitialized lock(this);
  return InAutomaticTransaction([&] { return processing_transaction_.DeleteRegion(region); });
}

Status OfflineRoutingController::DeleteResources(const std::vector<std::string>& resource_ids) {
  LockWhenInitialized lock(this);
  return InAutomaticTransaction(
      [&] { return processing_transaction_.DeleteResources(resource_ids); });
}

Status OfflineRoutingController::OnProcessingFinished() {
  LockWhenInitialized lock(this);
  if (processing_transaction_.is_open()) return Status(kUnknown, 2001);
  return processing_transaction_.ReleaseStore();
}

Status OfflineRoutingController::DeleteAllData() {
  LockWhenInitialized lock(this);
  if (processing_transaction_.is_open()) return Status(kUnknown, 2001);
  std::shared_ptr<RoutingDB> store;
  VZD_RETURN_IF_ERROR(store_holder()->Acquire(&store));
  return store->DeleteAllData();
}

StatusOr<bool> OfflineRoutingController::IsEmpty() {
  LockWhenInitialized lock(this);
  std::shared_ptr<RoutingDB> store;
  VZD_RETURN_IF_ERROR(store_holder()->Acquire(&store));
  bool empty = false;
  VZD_RETURN_IF_ERROR(store->IsEmpty(&empty));
  return empty;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
