/*
 * Brings a latitude-longitude pair into range and measures great-circle distance with the
 * haversine formula.
 */
#include "util/geometry/spherix_latlng.h"

#include <algorithm>

SpherixLatLng SpherixLatLng::Normalized() const {
  double lat = lat_;
  // The negated test also sends a NaN latitude to pi/2.
  if (!(lat < spherix_const::kPiOver2)) {
    lat = spherix_const::kPiOver2;
  } else if (!(lat > -spherix_const::kPiOver2)) {
    lat = -spherix_const::kPiOver2;
  }
  // The remainder lies in [-pi, pi], so 190 degrees becomes -170.
  return SpherixLatLng(lat, std::remainder(lng_, spherix_const::kTwoPi));
}

SpherixAngle SpherixLatLng::GetDistance(const SpherixLatLng& o) const {
  double dlat = std::sin(0.5 * (o.lat_ - lat_));
  double dlng = std::sin(0.5 * (o.lng_ - lng_));
  double x = dlat * dlat + dlng * dlng * std::cos(lat_) * std::cos(o.lat_);
  // Rounding can lift x just above 1, where asin would give NaN.
  return SpherixAngle(2 * std::asin(std::sqrt(std::min(1.0, x))));
}
