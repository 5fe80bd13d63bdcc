// Snaps the candidate positions of a waypoint to road segments: cells are
// searched outward from each position, each cell's spatial index best
// first, and the segments within 2 m of the nearest one become the
// endpoints a path may start or end at. A finder serves one request: it
// keeps the spatial indexes it decoded, over cells the graph keeps loaded.
#ifndef OFFLINE_ROUTING_DIRECTIONS_ENDPOINT_FINDER_H_
#define OFFLINE_ROUTING_DIRECTIONS_ENDPOINT_FINDER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <set>
#include <tuple>
#include <vector>

#include "offline/routing/directions/spatial_index.h"
#include "offline/routing/directions/waypoints.h"
#include "offline/routing/search/routing_cost_model.h"
#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/rgraph_segment.h"

namespace carmo_vzd_offline {
namespace routing {

struct EndpointCandidate {
  // The candidate's own segment first, then the secondary segments merged
  // into it.
  std::vector<NodeRef> nodes;
  double fraction = 0;
  double extra_cost = 0;
  int32_t tag = 0;
};

// Distances as angles on the unit sphere.
struct EndpointDistances {
  static const double kWindow;        // the band above the nearest hit
  static const double kSearchLimit;   // first-pass radius, second-pass cap
  static const double kSecondPassMargin;
  static const double kEpsilon;       // slack on cell and index-node distances
};

constexpr double kUnpreferredExtraCost = 100000;
constexpr size_t kMaxHits = 100;

class EndpointFinder {
 public:
  explicit EndpointFinder(GlobalRGraph* graph) : graph_(graph) {}
  virtual ~EndpointFinder() = default;

  // A cell that cannot be read leaves its error in the graph; the caller
  // checks the graph afterwards.
  virtual std::vector<EndpointCandidate> FindEndpoints(const std::vector<WaypointPosition>& positions);

 private:
  struct Hit {
    RGraphSegment segment;
    double fraction = -1.0;
    double distance = 0;
  };
  struct HitSet {
    std::vector<Hit> hits;
    double limit = 0;
    double CurrentLimit() const;
  };
  using DoneSet = std::set<std::tuple<int32_t, int32_t, uint32_t>>;
  struct Search {
    const WaypointPosition* position;
    SpherixPoint point;
    int pass;
    HitSet* hits;
    DoneSet done;
  };

  bool SearchCells(Search* search);
  bool ProcessCell(Search* search, RCell* cell, uint32_t block);
  bool TestSegment(const Search& search, RCell* cell, uint32_t index, Hit* hit) const;
  static void AddHit(HitSet* set, const Hit& hit);
  void MakeCandidates(const HitSet& set, int32_t tag, double extra_cost,
                      std::vector<EndpointCandidate>* out) const;

  // The decoded index of a cell block; null when the block does not decode.
  const std::vector<SpatialIndexNode>* DecodedIndex(RCell* cell, uint32_t block,
                                                    const uint8_t* begin, const uint8_t* end);

  GlobalRGraph* graph_;
  // Decoded blocks, kept while the graph's cells are (for the finder's life).
  std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<std::vector<SpatialIndexNode>>> decoded_;
  RoutingCostModel model_{RoutingCostModel::kRoutingCost};
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // OFFLINE_ROUTING_DIRECTIONS_ENDPOINT_FINDER_H_
