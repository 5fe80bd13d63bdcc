// What the directions flow needs of the response assembler, which turns the
// found paths of a request into the trips of the response.
#ifndef OFFLINE_ROUTING_DIRECTIONS_RESPONSE_ASSEMBLER_INTERFACE_H_
#define OFFLINE_ROUTING_DIRECTIONS_RESPONSE_ASSEMBLER_INTERFACE_H_

#include <string>
#include <vector>

#include "offline/routing/search/path_searcher.h"
#include "wireless/qestral/proto/directions_trip.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// Carried from PrepareRequest to the assembler for the whole request.
struct DirectionsTrace {
  std::string text;
  std::vector<std::string> texts;
};

class TripAssemblerInterface {
 public:
  virtual ~TripAssemblerInterface() = default;
  // The path of one leg.
  virtual void AddPath(const FoundPath& path) = 0;
  // Closes the open piece at the waypoint where the leg ends.
  virtual bool FinishPath(const carmo_tarvex::directions::WaypointResult& result) = 0;
};

class ResponseAssemblerInterface {
 public:
  virtual ~ResponseAssemblerInterface() = default;
  // A new trip, owned by the assembler.
  virtual TripAssemblerInterface* AddTrip() = 0;
  // Writes the trips and returns the status written into the response.
  virtual int Assemble() = 0;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // OFFLINE_ROUTING_DIRECTIONS_RESPONSE_ASSEMBLER_INTERFACE_H_
