// Reading and writing the compact polylines of directions responses
// (vzd.directions.CompactPolylineProto): points in units of 1e-7 degree,
// each stored as its difference from the previous point, latitudes in
// field 1 and longitudes in field 2.
//
// Longitude differences are taken in 64 bits and brought into the range
// -1,799,999,999 to 1,800,000,000 (one turn is 3,600,000,000), so a step
// across the antimeridian is short; readers keep the running longitude in
// that range the same way. Latitude differences and sums are 32-bit and
// wrap, so every pair of 32-bit latitudes round-trips.
#ifndef WIRELESS_QESTRAL_PROTO_COMPACT_POLYLINE_H_
#define WIRELESS_QESTRAL_PROTO_COMPACT_POLYLINE_H_

#include <cstdint>
#include <vector>

#include "wireless/qestral/proto/directions_wrappers.sx.h"

namespace vzd {
namespace directions {

// One polyline point in units of 1e-7 degree.
struct PolylinePointE7 {
  int32_t lat_e7 = 0;
  int32_t lng_e7 = 0;

  double lat_degrees() const { return static_cast<double>(lat_e7) * 1e-7; }
  double lng_degrees() const { return static_cast<double>(lng_e7) * 1e-7; }
  bool operator==(const PolylinePointE7& o) const {
    return lat_e7 == o.lat_e7 && lng_e7 == o.lng_e7;
  }
  bool operator!=(const PolylinePointE7& o) const { return !(*this == o); }
};

// The smallest value that a described polyline carries in field 4.
constexpr int32_t kDescribedPolylineMinValue4 = 48;

// Marks the start of writing a trip's polyline: field 4 becomes the larger
// of its value and kDescribedPolylineMinValue4.
void StartDescribedPolyline(CompactPolylineProto* polyline);

// Appends points to a polyline. A point equal to the previous one (both
// differences 0) is skipped.
class CompactPolylineWriter {
 public:
  // Continues after the polyline's last point. When the two lists differ in
  // length, the longer one is cut to the point count first, so that the
  // points appended line up.
  explicit CompactPolylineWriter(CompactPolylineProto* polyline);

  // Degrees are rounded to units of 1e-7 degree, halves to even (NaN gives
  // 0, values beyond the 32-bit range saturate). Returns false when the
  // point repeats the previous one and was skipped.
  bool AddDegrees(double lat_degrees, double lng_degrees);
  bool AddE7(int32_t lat_e7, int32_t lng_e7);

 private:
  CompactPolylineProto* polyline_;
  bool has_previous_ = false;
  PolylinePointE7 previous_;
};

// The number of points: the smaller of the two list lengths.
int CompactPolylinePointCount(const CompactPolylineProto& polyline);

// All points of the polyline, as many as CompactPolylinePointCount; values
// beyond the shorter list are ignored. Longitudes come back in the range
// -1,799,999,999 to 1,800,000,000.
std::vector<PolylinePointE7> ReadCompactPolyline(const CompactPolylineProto& polyline);

// For readers that need every value: false, leaving `points` empty, when
// the two lists differ in length (a malformed polyline).
bool ReadWholeCompactPolyline(const CompactPolylineProto& polyline,
                              std::vector<PolylinePointE7>* points);

}  // namespace directions
}  // namespace vzd

#endif  // WIRELESS_QESTRAL_PROTO_COMPACT_POLYLINE_H_
