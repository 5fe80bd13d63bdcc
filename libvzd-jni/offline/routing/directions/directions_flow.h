// One offline directions or reroute request, from the request checks to the
// assembled response: waypoints resolved and placed, the road graph opened,
// each leg's ends snapped and its path searched, the paths assembled, and a
// reroute spliced into the route being followed.
#ifndef OFFLINE_ROUTING_DIRECTIONS_DIRECTIONS_FLOW_H_
#define OFFLINE_ROUTING_DIRECTIONS_DIRECTIONS_FLOW_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "offline/common/proto/offline_api_common_protos.sx.h"
#include "offline/common/status.h"
#include "offline/routing/directions/endpoint_finder.h"
#include "offline/routing/directions/response_assembler_interface.h"
#include "offline/routing/directions/waypoint_resolver.h"
#include "offline/routing/directions/waypoints.h"
#include "offline/routing/proto/routing_protos.sx.h"
#include "offline/routing/search/path_searcher.h"
#include "offline/routing/store/rgraph.h"
#include "wireless/qestral/proto/directions_wrappers.sx.h"
#include "wireless/qestral/proto/offline_parameters.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// Receives the flow's debug texts.
class DebugTextSink {
 public:
  virtual ~DebugTextSink() = default;
  virtual void Write(const std::string& text) = 0;
};

// Writes client event ids and click tracking into a finished response, from
// the request context's event id and the request's logging parameters.
using ResponseMetadataWriter =
    std::function<void(const std::string& event_id, const carmo_tarvex::LoggingParams& params,
                       vzd::directions::TarvexDirectionsResponseProto* response)>;

using GraphFactory = std::function<common::Status(std::unique_ptr<GlobalRGraph>*)>;
// Nanoseconds of the real-time clock.
using NanosClock = std::function<int64_t()>;

class DirectionsFlow {
 public:
  // An empty factory is a programming error. `sink` may be null; an empty
  // metadata writer adds no metadata.
  DirectionsFlow(GraphFactory graph_factory, DebugTextSink* sink,
                 ResponseMetadataWriter metadata = nullptr, NanosClock clock = nullptr);
  virtual ~DirectionsFlow();
  DirectionsFlow(const DirectionsFlow&) = delete;
  DirectionsFlow& operator=(const DirectionsFlow&) = delete;

  // `resolver` and `stats` may be null.
  virtual common::Status GetDirections(WaypointResolverInterface* resolver,
                                       const common::RequestContext& context,
                                       const vzd::directions::TarvexDirectionsRequestProto& request,
                                       vzd::directions::TarvexDirectionsResponseProto* response,
                                       GetDirectionsStatsProto* stats);
  // Routes from the device to a point ahead on the first leg of trip
  // `trip_index` of `old_response`, and splices the rest of that trip on.
  virtual common::Status GetReroute(const common::RequestContext& context,
                                    const vzd::OfflineReroutingParametersProto& parameters,
                                    const vzd::directions::TarvexDirectionsRequestProto& request,
                                    const vzd::directions::TarvexDirectionsResponseProto& old_response,
                                    int32_t trip_index,
                                    vzd::directions::TarvexDirectionsResponseProto* response,
                                    GetDirectionsStatsProto* stats);

  virtual std::unique_ptr<DirectionsTrace> PrepareRequest(
      const common::RequestContext& context, vzd::directions::TarvexDirectionsResponseProto* response);
  virtual std::unique_ptr<EndpointFinder> CreateEndpointFinder(GlobalRGraph* graph);
  virtual std::unique_ptr<PathSearcher> CreatePathSearcher();
  // The describer's assembler; `route_option` is the request's unit system.
  virtual std::unique_ptr<ResponseAssemblerInterface> CreateResponseAssembler(
      const common::RequestContext& context, const WaypointList& waypoints, int32_t route_option,
      const vzd::directions::Options& options,
      vzd::directions::TarvexDirectionsResponseProto* response, DirectionsTrace* trace,
      GlobalRGraph* graph);

 private:
  class Stopwatch;

  // What both entry operations do around their work: the whole request
  // timed, the trace object held, the stats cleared, the metadata added.
  common::Status RunRequest(const common::RequestContext& context,
                            const vzd::directions::TarvexDirectionsRequestProto& request,
                            vzd::directions::TarvexDirectionsResponseProto* response,
                            GetDirectionsStatsProto* stats,
                            const std::function<common::Status(const Stopwatch&)>& run);

  common::Status RunDirections(WaypointResolverInterface* resolver,
                               const common::RequestContext& context,
                               const vzd::directions::TarvexDirectionsRequestProto& request,
                               vzd::directions::TarvexDirectionsResponseProto* response,
                               const Stopwatch& request_watch);
  common::Status RouteWaypoints(const common::RequestContext& context,
                                const vzd::directions::TarvexDirectionsRequestProto& request,
                                const InternalDirectionsRequestData& internal,
                                vzd::directions::TarvexDirectionsResponseProto* response);
  common::Status RunReroute(const common::RequestContext& context,
                            const vzd::OfflineReroutingParametersProto& parameters,
                            const vzd::directions::TarvexDirectionsRequestProto& request,
                            const vzd::directions::TarvexDirectionsResponseProto& old_response,
                            int32_t trip_index,
                            vzd::directions::TarvexDirectionsResponseProto* response);
  common::Status PrepareGraph(WaypointList* waypoints, std::unique_ptr<GlobalRGraph>* graph,
                              bool* covered);
  common::Status SearchLegs(const WaypointList& waypoints, uint64_t low, uint64_t high,
                            GlobalRGraph* graph, std::vector<FoundPath>* paths);
  common::Status AddLegEndpoints(const std::vector<WaypointPosition>& origins,
                                 const std::vector<WaypointPosition>& destinations,
                                 GlobalRGraph* graph, PathSearcher* searcher,
                                 EndpointFinder* finder);
  common::Status AssembleResponse(const WaypointList& waypoints, GlobalRGraph* graph,
                                  const common::RequestContext& context,
                                  const vzd::directions::TarvexDirectionsRequestProto& request,
                                  const std::vector<FoundPath>& paths,
                                  vzd::directions::TarvexDirectionsResponseProto* response);
  // The graph's read error, else `searched`; then the graph is destroyed.
  common::Status FinishGraph(std::unique_ptr<GlobalRGraph>* graph, common::Status searched);
  std::string LegText(const GlobalRGraph& graph, const std::vector<WaypointPosition>& origins,
                      const std::vector<WaypointPosition>& destinations) const;
  void WriteText(const std::string& text);
  int64_t Now() const;

  GraphFactory graph_factory_;
  DebugTextSink* sink_;
  ResponseMetadataWriter metadata_;
  NanosClock clock_;
  // For the request being run.
  GetDirectionsStatsProto* stats_ = nullptr;
  DirectionsTrace* trace_ = nullptr;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // OFFLINE_ROUTING_DIRECTIONS_DIRECTIONS_FLOW_H_
