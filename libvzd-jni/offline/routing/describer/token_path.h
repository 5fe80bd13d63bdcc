// The path part of a trip's requery token: positions sampled along a found
// path (its start, points every few kilometres, the middles of the segments
// that make up each maneuver, and its end) from which a later request can
// match the same route again.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_TOKEN_PATH_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_TOKEN_PATH_H_

#include <stdint.h>

#include <utility>
#include <vector>

#include "offline/routing/describer/abstract_segment.h"

namespace wendric {

// The trip assembler's sampling limits.
constexpr double kTokenSpacingMeters = 4500.0;
constexpr int32_t kTokenMaxPoints = 200;
constexpr double kTokenMaxDistanceMeters = 250000.0;

class TokenPathSampler {
 public:
  TokenPathSampler(AbstractPath* path, int32_t mode, int32_t max_points, double spacing_meters,
                   double max_distance_meters);

  // Via waypoints are (fraction, segment index) pairs, in path order.
  void BuildTokenPath(const std::vector<std::pair<double, int>>& via_waypoints,
                      TripRequeryToken_Version3_Path* out);

 private:
  double DistanceAlong(int segment, double fraction) const;
  bool WithinLimits(double distance) const;
  void AddPoint(int segment, double fraction, bool intermediate, bool via_after_limits);
  bool AddSamplesUpTo(int target, int kind, bool intermediate, double fraction);
  // Segment ids of the maneuver notes at i ending on `end_id`: their
  // longest common prefix between any two.
  int SharedPrefix(int i, uint32_t end_id) const;

  AbstractPath* path_;
  int32_t mode_;
  double spacing_meters_;
  int32_t max_points_;
  double max_distance_meters_;
  std::vector<double> segment_lengths_;
  std::vector<double> segment_starts_;

  TripRequeryToken_Version3_Path* out_ = nullptr;
  double last_distance_ = 0;
  int last_segment_ = 0;
  double last_fraction_ = 0;
};

// The version-3 message of `token` serialised into `encoded` (version 3);
// false, writing nothing, when the token has none.
bool EncodeRequeryToken(const TripRequeryToken& token, EncodedTripRequeryToken* encoded);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_TOKEN_PATH_H_
