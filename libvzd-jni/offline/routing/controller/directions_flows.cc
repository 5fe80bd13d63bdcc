#include "offline/routing/controller/directions_flows.h"

namespace carmo_vzd_offline {
namespace routing {

DirectionsFlowFactory DescribedDirectionsFlows() { return nullptr; }

}  // namespace routing
}  // namespace carmo_vzd_offline
