// The flows the JNI layer's controllers make for their requests: directions
// flows whose paths the describer's response assembler turns into trips.
#ifndef VZD_OFFLINE_ROUTING_CONTROLLER_DIRECTIONS_FLOWS_H_
#define VZD_OFFLINE_ROUTING_CONTROLLER_DIRECTIONS_FLOWS_H_

#include "offline/routing/controller/snaptile_provider.h"

namespace carmo_vzd_offline {
namespace routing {

DirectionsFlowFactory DescribedDirectionsFlows();

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_CONTROLLER_DIRECTIONS_FLOWS_H_
