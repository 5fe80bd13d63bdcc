#include "offline/routing/controller/directions_flows.h"

#include <memory>
#include <utility>

#include "offline/search/metadata/response_metadata.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

// The logging parameters add nothing to what the event id gives.
void WriteDirectionsMetadata(const std::string& event_id, const carmo_tarvex::LoggingParams&,
                             vzd::directions::TarvexDirectionsResponseProto* response) {
  search::AttachDirectionsMetadata(event_id, response);
}

}  // namespace

DirectionsFlowFactory DescribedDirectionsFlows() {
  return [](GraphFactory graphs, DebugTextSink* sink) {
    return std::make_unique<DirectionsFlow>(std::move(graphs), sink, WriteDirectionsMetadata);
  };
}

}  // namespace routing
}  // namespace carmo_vzd_offline
