// The base of both routing controllers: the two root directories, the
// shared routing store, one lock for every caller, the one-time start-up
// that every query waits for, and the snaptile queries of a road-graph
// tile-work period.
#ifndef VZD_OFFLINE_ROUTING_CONTROLLER_SNAPTILE_PROVIDER_H_
#define VZD_OFFLINE_ROUTING_CONTROLLER_SNAPTILE_PROVIDER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/port/mutex.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/status.h"
#include "offline/common/statusor.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/directions/directions_flow.h"
#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/routing_db.h"
#include "wendric/offline/client/proto/routile_snaptile.sx.h"
#include "wendric/offline/client/proto/routile_tiles.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// What the JNI layer reaches of both controllers for snaptiles and tile work.
class SnaptileProviderInterface {
 public:
  virtual ~SnaptileProviderInterface() = default;
  virtual common::Status BeginRoadGraphTileWork() = 0;
  virtual common::Status EndRoadGraphTileWork() = 0;
  // (x, y) on the level-15 grid.
  virtual common::Status GetAvailableVersionsForSnaptile(int32_t x, int32_t y,
                                                         std::vector<int32_t>* versions) = 0;
  // A null snaptile: no cell at the position.
  virtual common::StatusOr<std::unique_ptr<wendric::Snaptile>> GetSnaptile(int32_t x, int32_t y,
                                                                          int32_t version) = 0;
  virtual common::StatusOr<std::unique_ptr<wendric::Snaptile>> GetLocalizedSnaptile(
      const std::string& language_tag, const std::string& region, int32_t x, int32_t y,
      int32_t version) = 0;
  virtual common::StatusOr<std::unique_ptr<wendric::SnaptileDatasetMetadata>> GetSnaptileMetadata(
      int32_t version) = 0;
};

// Reroutes, answered alike by both controllers.
class GetRerouteInterface {
 public:
  virtual ~GetRerouteInterface() = default;
  virtual common::Status GetReroute(const common::RequestContext& context,
                                    const vzd::OfflineReroutingParametersProto& parameters,
                                    const vzd::directions::TarvexDirectionsRequestProto& request,
                                    const vzd::directions::TarvexDirectionsResponseProto& previous,
                                    int32_t trip_index,
                                    vzd::directions::TarvexDirectionsResponseProto* response,
                                    GetDirectionsStatsProto* stats) = 0;
};

// Makes the flow of one directions or reroute request.
using DirectionsFlowFactory =
    std::function<std::unique_ptr<DirectionsFlow>(GraphFactory graphs, DebugTextSink* sink)>;

class SnaptileProvider : public SnaptileProviderInterface {
 public:
  // Every store file call goes through `sys`.
  SnaptileProvider(std::unique_ptr<common::FileManager> first,
                   std::unique_ptr<common::FileManager> second,
                   common::Syscalls& sys = common::DefaultSyscalls());
  ~SnaptileProvider() override;
  SnaptileProvider(const SnaptileProvider&) = delete;
  SnaptileProvider& operator=(const SnaptileProvider&) = delete;

  // Runs once: creates both roots, opens the store, resets it when it holds
  // data of another format, and tells whether it is empty. A second call,
  // after success or failure, gives code 2.
  common::Status PerformExpensiveInitialization(bool* store_empty);

  common::Status BeginRoadGraphTileWork() override;
  common::Status EndRoadGraphTileWork() override;
  common::Status GetAvailableVersionsForSnaptile(int32_t x, int32_t y,
                                                 std::vector<int32_t>* versions) override;
  common::StatusOr<std::unique_ptr<wendric::Snaptile>> GetSnaptile(int32_t x, int32_t y,
                                                                  int32_t version) override;
  common::StatusOr<std::unique_ptr<wendric::Snaptile>> GetLocalizedSnaptile(
      const std::string& language_tag, const std::string& region, int32_t x, int32_t y,
      int32_t version) override;
  common::StatusOr<std::unique_ptr<wendric::SnaptileDatasetMetadata>> GetSnaptileMetadata(
      int32_t version) override;

  virtual common::Status CreateGlobalRGraph(std::unique_ptr<GlobalRGraph>* out);

  const std::string& first_root() const { return first_root_; }
  const std::string& second_root() const { return second_root_; }
  common::Syscalls& syscalls() const { return sys_; }

 protected:
  // Holds the controller lock once start-up has run.
  class LockWhenInitialized {
   public:
    explicit LockWhenInitialized(SnaptileProvider* provider);
    ~LockWhenInitialized();
    LockWhenInitialized(const LockWhenInitialized&) = delete;
    LockWhenInitialized& operator=(const LockWhenInitialized&) = delete;

   private:
    SnaptileProvider* provider_;
  };

  // Called when the last tile-work period ends, with the lock held.
  virtual common::Status OnRoadGraphTileWorkFinished() { return common::Status(); }

  // A request's flow over this controller's graphs.
  common::Status RunFlow(const std::function<common::Status(DirectionsFlow*)>& run);
  // What GetReroute does in both controllers.
  common::Status RunReroute(const common::RequestContext& context,
                            const vzd::OfflineReroutingParametersProto& parameters,
                            const vzd::directions::TarvexDirectionsRequestProto& request,
                            const vzd::directions::TarvexDirectionsResponseProto& previous,
                            int32_t trip_index,
                            vzd::directions::TarvexDirectionsResponseProto* response,
                            GetDirectionsStatsProto* stats);

  RoutingStoreHolder* store_holder() { return &store_holder_; }
  RoutingDB* held_store() const { return held_store_.get(); }
  int tile_work_count() const { return tile_work_count_; }
  // Without one, no flow can be made and requests fail with code 2.
  void set_flow_factory(DirectionsFlowFactory factory) { flow_factory_ = std::move(factory); }

 private:
  common::StatusOr<std::unique_ptr<wendric::Snaptile>> GetSnaptileLocked(int32_t x, int32_t y,
                                                                        int32_t version);

  std::string first_root_;
  std::string second_root_;
  common::Syscalls& sys_;
  RoutingStoreHolder store_holder_;
  base::Mutex mutex_;
  bool initialized_ = false;
  base::ConditionVariable initialized_condition_;
  std::unique_ptr<common::FileManager> first_;
  std::unique_ptr<common::FileManager> second_;
  std::shared_ptr<RoutingDB> held_store_;
  int32_t tile_work_count_ = 0;
  std::unique_ptr<OfflineLocalization> localizer_;
  DirectionsFlowFactory flow_factory_;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_CONTROLLER_SNAPTILE_PROVIDER_H_
