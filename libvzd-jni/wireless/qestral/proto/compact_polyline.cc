/*
 * Stores points as differences from the point before and adds the differences up again when
 * reading. Decoding goes through ForEachPoint, also in the writer's constructor, which replays the
 * stored differences to learn where to continue. The two lists are parallel: AddE7 appends one
 * value to both or to neither, so entry i of each list belongs to point i.
 */
#include "wireless/qestral/proto/compact_polyline.h"

#include <algorithm>

#include "wireless/qestral/proto/coordinate_rounding.h"

namespace vzd {
namespace directions {
namespace {

constexpr int64_t kTurnE7 = 3600000000;
constexpr int64_t kLowestLngE7 = -1799999999;
constexpr int64_t kHighestLngE7 = 1800000000;

// One adjustment suffices for the sum or difference of two 32-bit values
// of which at most one lies outside the range.
int64_t WrapLongitude(int64_t lng_e7) {
  // From 179.9999999 to -179.9999999 degrees the difference is -1799999999 - 1799999999 =
  // -3599999998, and one turn more makes it 2.
  if (lng_e7 < kLowestLngE7) return lng_e7 + kTurnE7;
  if (lng_e7 > kHighestLngE7) return lng_e7 - kTurnE7;
  return lng_e7;
}

// 32-bit two's-complement arithmetic without signed overflow.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrappingSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Calls visit(point) for the first `count` points.
template <typename Visit>
void ForEachPoint(const CompactPolylineProto& polyline, int count, Visit visit) {
  PolylinePointE7 point;
  // The sum is kept in 64 bits because 1800000000 plus a difference of 2147483647 exceeds 32 bits
  // until a turn is taken off, which leaves 347483647.
  int64_t lng = 0;
  for (int i = 0; i < count; ++i) {
    point.lat_e7 = WrappingAdd(point.lat_e7, polyline.lat_deltas_e7(i));
    lng = WrapLongitude(lng + polyline.lng_deltas_e7(i));
    point.lng_e7 = static_cast<int32_t>(lng);
    visit(point);
  }
}

}  // namespace

void StartDescribedPolyline(CompactPolylineProto* polyline) {
  polyline->set_value_4(std::max(polyline->value_4(), kDescribedPolylineMinValue4));
}

CompactPolylineWriter::CompactPolylineWriter(CompactPolylineProto* polyline)
    : polyline_(polyline) {
  const int count = CompactPolylinePointCount(*polyline);
  polyline->mutable_lat_deltas_e7()->Truncate(count);
  polyline->mutable_lng_deltas_e7()->Truncate(count);
  // The last visit leaves the end point in previous_. With count 0 nothing is visited, and
  // has_previous_ stays false so that the next point is written even at (0, 0).
  ForEachPoint(*polyline, count, [this](const PolylinePointE7& p) { previous_ = p; });
  has_previous_ = count > 0;
}

bool CompactPolylineWriter::AddDegrees(double lat_degrees, double lng_degrees) {
  return AddE7(DegreesToE7(lat_degrees), DegreesToE7(lng_degrees));
}

bool CompactPolylineWriter::AddE7(int32_t lat_e7, int32_t lng_e7) {
  // The first point is stored as it is, which ForEachPoint reads as a difference from (0, 0).
  int32_t lat_delta = lat_e7;
  int32_t lng_delta = lng_e7;
  if (has_previous_) {
    lat_delta = WrappingSub(lat_e7, previous_.lat_e7);
    // The widest raw difference, 4294967295, comes down to 694967295; after wrapping, the cast to
    // 32 bits loses nothing.
    lng_delta = static_cast<int32_t>(
        WrapLongitude(static_cast<int64_t>(lng_e7) - static_cast<int64_t>(previous_.lng_e7)));
    // Longitudes 1800000000 and -1800000000 also count as equal here, since their difference is a
    // full turn and wraps to 0.
    if (lat_delta == 0 && lng_delta == 0) return false;
  }
  polyline_->add_lat_deltas_e7(lat_delta);
  polyline_->add_lng_deltas_e7(lng_delta);
  previous_.lat_e7 = lat_e7;
  previous_.lng_e7 = lng_e7;
  has_previous_ = true;
  return true;
}

int CompactPolylinePointCount(const CompactPolylineProto& polyline) {
  return std::min(polyline.lat_deltas_e7_size(), polyline.lng_deltas_e7_size());
}

std::vector<PolylinePointE7> ReadCompactPolyline(const CompactPolylineProto& polyline) {
  const int count = CompactPolylinePointCount(polyline);
  std::vector<PolylinePointE7> points;
  points.reserve(count);
  ForEachPoint(polyline, count, [&points](const PolylinePointE7& p) { points.push_back(p); });
  return points;
}

bool ReadWholeCompactPolyline(const CompactPolylineProto& polyline,
                              std::vector<PolylinePointE7>* points) {
  points->clear();
  if (polyline.lat_deltas_e7_size() != polyline.lng_deltas_e7_size()) return false;
  *points = ReadCompactPolyline(polyline);
  return true;
}

}  // namespace directions
}  // namespace vzd
