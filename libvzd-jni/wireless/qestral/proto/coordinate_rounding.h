// Fixed-point coordinates of the client-server messages: degrees times 10^7
// (terrast.PointProto, location.unified.LatLng) and millionths of a degree
// (vzd.EfficientMapPointProto), rounded to the nearest integer, halves to
// even.
#ifndef WIRELESS_QESTRAL_PROTO_COORDINATE_ROUNDING_H_
#define WIRELESS_QESTRAL_PROTO_COORDINATE_ROUNDING_H_

#include <cstdint>

namespace vzd {

// Degrees to units of 10^-7 degree. NaN gives 0; values beyond the 32-bit
// range saturate.
int32_t DegreesToE7(double degrees);

// Degrees to millionths of a degree. NaN gives 0; values beyond the 32-bit
// range saturate.
int32_t DegreesToE6(double degrees);

// Radians to millionths of a degree (times 57.29577951308232, then times
// 1000000). NaN gives 0; values beyond the 32-bit range saturate.
int32_t RadiansToE6(double radians);

// Units of 10^-7 degree back to radians, as the readers of the location
// messages convert them (times 10^-7, then times pi/180).
double E7ToRadians(int32_t e7);

}  // namespace vzd

#endif  // WIRELESS_QESTRAL_PROTO_COORDINATE_ROUNDING_H_
