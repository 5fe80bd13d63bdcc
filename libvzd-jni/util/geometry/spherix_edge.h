// Operations on single edges (shorter great-circle arcs): distance, closest
// point, interpolation, the incremental crossing test and the bounder.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_EDGE_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_EDGE_H_

#include "util/geometry/spherix_angle.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_latlngrect.h"
#include "util/geometry/spherix_point.h"

class SpherixEdge {
 public:
  static SpherixChordAngle GetChordDistance(const SpherixPoint& x, const SpherixPoint& a,
                                            const SpherixPoint& b);
  static SpherixAngle GetDistance(const SpherixPoint& x, const SpherixPoint& a,
                                  const SpherixPoint& b) {
    return GetChordDistance(x, a, b).ToAngle();
  }
  static SpherixPoint GetClosestPoint(const SpherixPoint& x, const SpherixPoint& a,
                                      const SpherixPoint& b) {
    return GetClosestPoint(x, a, b, SpherixPoint::RobustCrossProduct(a, b));
  }
  // n is the edge normal RobustCrossProduct(a, b).
  static SpherixPoint GetClosestPoint(const SpherixPoint& x, const SpherixPoint& a,
                                      const SpherixPoint& b, const SpherixPoint& n);
  static SpherixPoint InterpolateAtDistance(SpherixAngle t, const SpherixPoint& a,
                                            const SpherixPoint& b);
};

// Tests one edge AB against the successive edges of a chain C0 C1 C2 ...; the
// points are the caller's and must outlive the crosser.
class SpherixEdgeCrosser {
 public:
  SpherixEdgeCrosser(const SpherixPoint* a, const SpherixPoint* b, const SpherixPoint* c);
  // +1: CD crosses AB at a point interior to both; 0: they share a vertex;
  // -1: no crossing. Then d becomes the chain's current point.
  int CrossingSign(const SpherixPoint* d);

 private:
  int CrossingSignInternal(const SpherixPoint* d);

  const SpherixPoint* a_;
  const SpherixPoint* b_;
  SpherixPoint a_cross_b_;
  bool have_tangents_ = false;
  SpherixPoint a_tangent_;
  SpherixPoint b_tangent_;
  const SpherixPoint* c_;
  int acb_;
  int bda_ = 0;
};

// Accumulates a latitude-longitude bound over a chain of edges.
class SpherixRectBounder {
 public:
  SpherixRectBounder() = default;
  void AddPoint(const SpherixPoint& b);
  SpherixLatLngRect GetBound() const;

 private:
  SpherixPoint a_;
  SpherixLatLng a_latlng_;
  SpherixLatLngRect bound_;
};

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_EDGE_H_
