/*
 * Measures, grows, shrinks and bounds latitude-longitude rectangles, mostly by working on the two
 * intervals separately and turning to caps and edges where the sphere couples them. Expanded and
 * ExpandedByDistance return Empty() as soon as one interval vanishes, because IsValid requires
 * both intervals to be empty or neither. Encode writes a version byte and four doubles in the
 * order Decode reads them.
 */
#include "util/geometry/spherix_latlngrect.h"

#include <algorithm>
#include <cmath>

#include "util/geometry/spherix_cap.h"
#include "util/geometry/spherix_cell.h"
#include "util/geometry/spherix_edge.h"

using spherix_const::kPi;
using spherix_const::kPiOver2;
using spherix_const::kTwoPi;

bool SpherixLatLngRect::IsValid() const {
  // A longitude bound of -pi is accepted only opposite a bound of pi, so [-pi, 0] is rejected;
  // that meridian has to be written as pi.
  return std::fabs(lat_.lo()) <= kPiOver2 && std::fabs(lat_.hi()) <= kPiOver2 &&
         std::fabs(lng_.lo()) <= kPi && std::fabs(lng_.hi()) <= kPi &&
         !(lng_.lo() == -kPi && lng_.hi() != kPi) && !(lng_.hi() == -kPi && lng_.lo() != kPi) &&
         lat_.IsEmpty() == lng_.IsEmpty();
}

bool SpherixLatLngRect::IsFull() const {
  return lat_ == SpherixLineInterval(-kPiOver2, kPiOver2) && lng_.IsFull();
}

double SpherixLatLngRect::Area() const {
  if (IsEmpty()) return 0;
  // The full sphere gives 2*pi * (1 - (-1)) = 4*pi.
  return lng_.GetLength() * (std::sin(lat_.hi()) - std::sin(lat_.lo()));
}

SpherixLatLngRect SpherixLatLngRect::Expanded(const SpherixLatLng& margin) const {
  SpherixLineInterval lat = lat_.Expanded(margin.lat());
  SpherixCircleInterval lng = lng_.Expanded(margin.lng());
  if (lat.IsEmpty() || lng.IsEmpty()) return Empty();
  // Latitudes past a pole are cut off: [80, 88] degrees with a margin of 5 gives [75, 90].
  return SpherixLatLngRect(lat.Intersection(SpherixLineInterval(-kPiOver2, kPiOver2)), lng);
}

SpherixLatLngRect SpherixLatLngRect::PolarClosure() const {
  // Every longitude names the same point at a pole, so a rectangle touching one has to take the
  // full circle.
  if (lat_.lo() == -kPiOver2 || lat_.hi() == kPiOver2) {
    return SpherixLatLngRect(lat_, SpherixCircleInterval::Full());
  }
  return *this;
}

SpherixLatLngRect SpherixLatLngRect::ExpandedByDistance(SpherixAngle distance) const {
  if (distance.radians() >= 0) {
    SpherixChordAngle radius(distance);
    SpherixLatLngRect r = *this;
    for (int k = 0; k < 4; ++k) {
      r = r.Union(SpherixCap(GetVertex(k).ToPoint(), radius).GetRectBound());
    }
    return r;
  }
  double d = distance.radians();
  // A full circle of longitudes that reaches a pole has no boundary there, so that side stays put.
  // Elsewhere d is negative and the bounds move inward: for -1 degree, [10, 20] becomes [11, 19].
  double lo = (lat_.lo() <= -kPiOver2 && lng_.IsFull()) ? -kPiOver2 : lat_.lo() - d;
  double hi = (lat_.hi() >= kPiOver2 && lng_.IsFull()) ? kPiOver2 : lat_.hi() + d;
  SpherixLineInterval lat(lo, hi);
  if (lat.IsEmpty()) return Empty();
  double max_abs_lat = std::max(-lo, hi);
  double sin_a = std::sin(-d);
  double sin_c = std::cos(max_abs_lat);
  // Meridians converge toward the poles, so the margin is taken at the largest remaining absolute
  // latitude: 1 degree of distance at latitude 19 needs about 1.06 degrees of longitude. When
  // sin_a exceeds sin_c the quotient would leave the domain of asin.
  double margin = sin_a < sin_c ? std::asin(sin_a / sin_c) : kPiOver2;
  SpherixCircleInterval lng = lng_.Expanded(-margin);
  if (lng.IsEmpty()) return Empty();
  return SpherixLatLngRect(lat, lng);
}

SpherixCap SpherixLatLngRect::GetCapBound() const {
  if (IsEmpty()) return SpherixCap::Empty();
  double pole_z, pole_angle;
  // The pole nearer the middle latitude gives the smaller cap: for [-60, 10] degrees it is the
  // south pole, with radius 90 + 10 = 100.
  if (lat_.lo() + lat_.hi() < 0) {
    pole_z = -1;
    pole_angle = kPiOver2 + lat_.hi();
  } else {
    pole_z = 1;
    pole_angle = kPiOver2 - lat_.lo();
  }
  SpherixCap pole_cap(SpherixPoint(0, 0, pole_z), SpherixAngle(pole_angle));
  double lng_span = lng_.hi() - lng_.lo();
  // Picks spans of at most 180 degrees, also across the date line: 170 to -170 has a difference of
  // -340, whose remainder is 20. A span of 200 leaves -160 and keeps the pole cap.
  if (std::remainder(lng_span, kTwoPi) >= 0 && lng_span < kTwoPi) {
    SpherixCap mid_cap(GetCenter().ToPoint(), SpherixChordAngle::Zero());
    for (int k = 0; k < 4; ++k) mid_cap.AddPoint(GetVertex(k).ToPoint());
    if (mid_cap.height() < pole_cap.height()) return mid_cap;
  }
  return pole_cap;
}

SpherixAngle SpherixLatLngRect::GetDistance(const SpherixLatLng& p) const {
  if (lng_.Contains(p.lng())) {
    return SpherixAngle(std::max(0.0, std::max(p.lat() - lat_.hi(), lat_.lo() - p.lat())));
  }
  // Outside the longitude range the nearest point is on one of the two meridian sides, and the
  // middle of the gap separates them. For [10, 50] degrees the middle is -150, so longitude 100
  // uses the side at 50.
  SpherixCircleInterval interval(lng_.hi(), lng_.GetComplementCenter());
  double side_lng = interval.Contains(p.lng()) ? lng_.hi() : lng_.lo();
  SpherixPoint lo = SpherixLatLng(lat_.lo(), side_lng).ToPoint();
  SpherixPoint hi = SpherixLatLng(lat_.hi(), side_lng).ToPoint();
  return SpherixEdge::GetDistance(p.ToPoint(), lo, hi);
}

bool SpherixLatLngRect::Contains(const SpherixCell& cell) const {
  // The cell's bounding rectangle stands in for the cell, so a cell that fits can still be refused
  // if its bound sticks out.
  return Contains(cell.GetRectBound());
}

bool SpherixLatLngRect::MayIntersect(const SpherixCell& cell) const {
  return Intersects(cell.GetRectBound());
}

void SpherixLatLngRect::Encode(ByteEncoder* encoder) const {
  encoder->Ensure(kEncodedSize);
  spherix_coding::Put8(encoder, 1);
  spherix_coding::PutDouble(encoder, lat_.lo());
  spherix_coding::PutDouble(encoder, lat_.hi());
  spherix_coding::PutDouble(encoder, lng_.lo());
  spherix_coding::PutDouble(encoder, lng_.hi());
}

bool SpherixLatLngRect::Decode(SpherixDecoder* decoder) {
  // Short input or a version above 1 leaves the intervals unchanged; a false from IsValid comes
  // after both have been replaced.
  if (decoder->avail() < kEncodedSize) return false;
  if (decoder->get8() > 1) return false;
  double lat_lo = decoder->getdouble();
  double lat_hi = decoder->getdouble();
  lat_ = SpherixLineInterval(lat_lo, lat_hi);
  double lng_lo = decoder->getdouble();
  double lng_hi = decoder->getdouble();
  lng_ = SpherixCircleInterval(lng_lo, lng_hi);
  return IsValid();
}
