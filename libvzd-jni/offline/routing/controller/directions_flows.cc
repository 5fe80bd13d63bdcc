#include "offline/routing/controller/directions_flows.h"

#include <memory>
#include <utility>

namespace carmo_vzd_offline {
namespace routing {

DirectionsFlowFactory DescribedDirectionsFlows() {
  return [](GraphFactory graphs, DebugTextSink* sink) {
    return std::make_unique<DirectionsFlow>(std::move(graphs), sink);
  };
}

}  // namespace routing
}  // namespace carmo_vzd_offline
