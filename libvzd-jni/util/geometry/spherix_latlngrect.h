// SpherixLatLngRect: a latitude interval times a longitude circle interval.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_LATLNGRECT_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_LATLNGRECT_H_

#include "util/geometry/spherix_interval.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_region.h"

// Represents a region as the product of two closed ranges, so most queries run once on latitude
// and once on longitude and combine the answers. The factories build rectangles from points or
// sizes, and the SpherixRegion overrides let cells and caps be tested against them. The
// constructor does not check its arguments; IsValid() does, and the other methods take its rules
// for granted.
class SpherixLatLngRect final : public SpherixRegion {
 public:
  // One version byte and four 8-byte doubles: 1 + 4 * 8 = 33.
  static constexpr size_t kEncodedSize = 33;

  SpherixLatLngRect() = default;
  SpherixLatLngRect(const SpherixLineInterval& lat, const SpherixCircleInterval& lng)
      : lat_(lat), lng_(lng) {}
  static SpherixLatLngRect Empty() { return SpherixLatLngRect(); }
  static SpherixLatLngRect Full() {
    return SpherixLatLngRect(SpherixLineInterval(-spherix_const::kPiOver2, spherix_const::kPiOver2),
                             SpherixCircleInterval::Full());
  }
  static SpherixLatLngRect FromPoint(const SpherixLatLng& p) {
    return SpherixLatLngRect(SpherixLineInterval(p.lat(), p.lat()),
                             SpherixCircleInterval(p.lng(), p.lng()));
  }
  static SpherixLatLngRect FromPointPair(const SpherixLatLng& p1, const SpherixLatLng& p2) {
    return SpherixLatLngRect(SpherixLineInterval::FromPointPair(p1.lat(), p2.lat()),
                             SpherixCircleInterval::FromPointPair(p1.lng(), p2.lng()));
  }
  // The margin applies on both sides, hence half the size: 10 degrees of latitude around 20 gives
  // [15, 25].
  static SpherixLatLngRect FromCenterSize(const SpherixLatLng& center, const SpherixLatLng& size) {
    return FromPoint(center).Expanded(size * 0.5);
  }

  const SpherixLineInterval& lat() const { return lat_; }
  const SpherixCircleInterval& lng() const { return lng_; }
  double lat_lo() const { return lat_.lo(); }
  double lat_hi() const { return lat_.hi(); }
  double lng_lo() const { return lng_.lo(); }
  double lng_hi() const { return lng_.hi(); }

  bool IsValid() const;
  // Testing latitude alone is enough because in a valid rectangle both intervals are empty or
  // neither is.
  bool IsEmpty() const { return lat_.IsEmpty(); }
  bool IsFull() const;
  // Runs counterclockwise from the lower left for k = 0 to 3. The exclusive or flips longitude on
  // the upper side: k = 2 gives (hi, hi) and k = 3 gives (hi, lo). No other k is valid, as k >> 1
  // indexes the interval.
  SpherixLatLng GetVertex(int k) const {
    int j = (k >> 1) ^ (k & 1);
    return SpherixLatLng(lat_[k >> 1], lng_[j]);
  }
  SpherixLatLng GetCenter() const { return SpherixLatLng(lat_.GetCenter(), lng_.GetCenter()); }
  SpherixLatLng GetSize() const { return SpherixLatLng(lat_.GetLength(), lng_.GetLength()); }
  double Area() const;

  bool Contains(const SpherixLatLng& p) const { return lat_.Contains(p.lat()) && lng_.Contains(p.lng()); }
  // The point is converted to angles first, so it need not have unit length.
  bool Contains(const SpherixPoint& p) const { return Contains(SpherixLatLng(p)); }
  bool Contains(const SpherixLatLngRect& o) const {
    return lat_.Contains(o.lat_) && lng_.Contains(o.lng_);
  }
  bool Intersects(const SpherixLatLngRect& o) const {
    return lat_.Intersects(o.lat_) && lng_.Intersects(o.lng_);
  }
  void AddPoint(const SpherixLatLng& p) {
    lat_.AddPoint(p.lat());
    lng_.AddPoint(p.lng());
  }
  void AddPoint(const SpherixPoint& p) { AddPoint(SpherixLatLng(p)); }
  SpherixLatLngRect Expanded(const SpherixLatLng& margin) const;
  SpherixLatLngRect PolarClosure() const;
  // The result can cover points that are in neither input: joining [0, 10] x [0, 10] with [20, 30]
  // x [20, 30] also takes in latitude 5, longitude 25.
  SpherixLatLngRect Union(const SpherixLatLngRect& o) const {
    return SpherixLatLngRect(lat_.Union(o.lat_), lng_.Union(o.lng_));
  }
  SpherixLatLngRect ExpandedByDistance(SpherixAngle distance) const;
  // Distance from a point to a non-empty rectangle.
  SpherixAngle GetDistance(const SpherixLatLng& p) const;

  // The copy is allocated with new, and the caller owns it.
  SpherixLatLngRect* Clone() const override { return new SpherixLatLngRect(*this); }
  SpherixCap GetCapBound() const override;
  SpherixLatLngRect GetRectBound() const override { return *this; }
  bool Contains(const SpherixCell& cell) const override;
  bool MayIntersect(const SpherixCell& cell) const override;
  bool ContainsPoint(const SpherixPoint& p) const override { return Contains(p); }
  void Encode(ByteEncoder* encoder) const override;
  bool Decode(SpherixDecoder* decoder) override;

  bool operator==(const SpherixLatLngRect& o) const { return lat_ == o.lat_ && lng_ == o.lng_; }
  bool operator!=(const SpherixLatLngRect& o) const { return !(*this == o); }

 private:
  // Must be empty exactly when lng_ is, which IsValid checks.
  SpherixLineInterval lat_;
  SpherixCircleInterval lng_;
};

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_LATLNGRECT_H_
