// Latitude-longitude pairs in radians.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_LATLNG_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_LATLNG_H_

#include <cmath>

#include "util/geometry/spherix_angle.h"
#include "util/geometry/spherix_point.h"

// Holds an angle pair and converts it to and from 3-vectors. The constructors and the arithmetic
// store whatever they are given, so a result can leave the valid range until Normalized() is
// called.
class SpherixLatLng {
 public:
  constexpr SpherixLatLng() : lat_(0), lng_(0) {}
  constexpr SpherixLatLng(double lat, double lng) : lat_(lat), lng_(lng) {}
  explicit SpherixLatLng(const SpherixPoint& p) : lat_(Latitude(p)), lng_(Longitude(p)) {}
  static SpherixLatLng FromDegrees(double lat, double lng) {
    return SpherixLatLng(lat / spherix_const::kDegreesPerRadian,
                         lng / spherix_const::kDegreesPerRadian);
  }

  static double Latitude(const SpherixPoint& p) {
    // The ratio form needs no unit-length input and stays accurate near the poles, where asin(z)
    // loses digits.
    return std::atan2(p.z, std::sqrt(p.x * p.x + p.y * p.y));
  }
  static double Longitude(const SpherixPoint& p) { return std::atan2(p.y, p.x); }

  double lat() const { return lat_; }
  double lng() const { return lng_; }
  // A NaN coordinate fails its comparison, so it is reported as invalid.
  bool IsValid() const {
    return std::fabs(lat_) <= spherix_const::kPiOver2 && std::fabs(lng_) <= spherix_const::kPi;
  }

  SpherixPoint ToPoint() const {
    double cl = std::cos(lat_);
    return SpherixPoint(cl * std::cos(lng_), cl * std::sin(lng_), std::sin(lat_));
  }
  SpherixLatLng Normalized() const;
  SpherixAngle GetDistance(const SpherixLatLng& o) const;

  // The sum is not wrapped: longitudes 170 and 20 degrees give 190.
  SpherixLatLng operator+(const SpherixLatLng& o) const { return {lat_ + o.lat_, lng_ + o.lng_}; }
  SpherixLatLng operator-(const SpherixLatLng& o) const { return {lat_ - o.lat_, lng_ - o.lng_}; }
  SpherixLatLng operator*(double s) const { return {lat_ * s, lng_ * s}; }
  // Compares the stored numbers, so longitudes -pi and pi differ although they name the same
  // meridian.
  bool operator==(const SpherixLatLng& o) const { return lat_ == o.lat_ && lng_ == o.lng_; }
  bool operator!=(const SpherixLatLng& o) const { return !(*this == o); }

 private:
  double lat_, lng_;
};

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_LATLNG_H_
