// Turns the paths found for a directions request into the trips of its
// response: legs joined into pieces between stops, each piece expanded into
// road segments and described, then the trip's summary, notices, polyline,
// countries and requery token.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_RESPONSE_ASSEMBLER_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_RESPONSE_ASSEMBLER_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "offline/common/proto/offline_api_common_protos.sx.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/path_describer.h"
#include "offline/routing/describer/route_titles.h"
#include "offline/routing/directions/response_assembler_interface.h"
#include "offline/routing/search/routing_cost_model.h"
#include "wendric/shared/describer/proto/describer_protos.sx.h"
#include "wireless/qestral/proto/directions_wrappers.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// Seconds since 1970.
using SecondsClock = std::function<int64_t()>;

// The part of a trip between two consecutive stops.
struct PathPiece {
  std::vector<NodeRef> nodes;
  double start_fraction = -1.0;
  double end_fraction = -1.0;
  std::unique_ptr<carmo_tarvex::directions::Address> destination;
};

class ResponseAssembler;

class TripAssembler : public TripAssemblerInterface {
 public:
  explicit TripAssembler(ResponseAssembler* owner) : owner_(owner) {}

  void AddPath(const FoundPath& path) override;
  bool FinishPath(const carmo_tarvex::directions::WaypointResult& result) override;
  // Describes the trip and moves it into the response; false, appending
  // nothing, when a piece cannot be expanded.
  bool AppendToResponse(vzd::directions::TarvexDirectionsResponseProto* response);

  const std::vector<PathPiece>& pieces() const { return pieces_; }

 private:
  bool DescribePiece(const PathPiece& piece, carmo_tarvex::directions::Path* path,
                     SegmentTotals* totals, wendric::RouteNoticeList* notices,
                     wendric::TripRequeryToken_Version3_Path* token_path,
                     TripPolylineWriter* polyline, std::set<std::string>* countries);

  ResponseAssembler* owner_;
  carmo_tarvex::directions::Trip trip_;
  std::vector<PathPiece> pieces_;
  bool piece_finished_ = true;
};

class ResponseAssembler : public ResponseAssemblerInterface {
 public:
  // Every pointer is borrowed; `context` and `trace` may be null. The clock
  // stamps the requery tokens (the system clock when null).
  ResponseAssembler(GlobalRGraph* graph, const common::RequestContext* context,
                    const WaypointList* waypoints, uint32_t unit_system,
                    const vzd::directions::Options* options,
                    vzd::directions::TarvexDirectionsResponseProto* response,
                    DirectionsTrace* trace, SecondsClock clock = nullptr);
  ~ResponseAssembler() override;

  TripAssemblerInterface* AddTrip() override;
  int Assemble() override;
  virtual std::unique_ptr<TripAssembler> NewTripAssembler();

 private:
  friend class TripAssembler;

  GlobalRGraph* graph_;
  const common::RequestContext* context_;
  const WaypointList* waypoints_;
  vzd::directions::TarvexDirectionsResponseProto* response_;
  RoutingCostModel cost_model_{RoutingCostModel::kRoutingCost};
  std::vector<std::unique_ptr<TripAssembler>> trips_;
  uint32_t unit_system_;
  const vzd::directions::Options* options_;
  DirectionsTrace* trace_;
  std::unique_ptr<OfflineLocalization> localization_;
  wendric::NameCache cache_;
  std::unique_ptr<wendric::RouteTitleBuilder> titles_;
  SecondsClock clock_;
};

// The piece's nodes expanded into segments over the graph; false when the
// expansion fails or names a segment the graph does not hold.
bool ExpandPiece(GlobalRGraph* graph, const RoutingCostModel& model, const PathPiece& piece,
                 RGraphPath* path);

// Notice field 9 of a route notice kind.
uint32_t NoticeTypeOfKind(int32_t kind);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_RESPONSE_ASSEMBLER_H_
