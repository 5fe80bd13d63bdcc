// SpherixPolyline: a chain of unit points joined by great-circle edges.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_POLYLINE_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_POLYLINE_H_

#include <vector>

#include "util/geometry/spherix_angle.h"
#include "util/geometry/spherix_cap.h"
#include "util/geometry/spherix_error.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_latlngrect.h"
#include "util/geometry/spherix_region.h"

// Owns a vertex array and exposes it both as a measurable path and as a SpherixRegion. The usual
// flow is to fill it with Init or Decode, check it with IsValid, then query it. Filling does not
// validate, and each refill frees the old array, so references from vertex() do not survive it.
class SpherixPolyline final : public SpherixRegion {
 public:
  // Written by Encode and also the highest version Decode accepts.
  static constexpr uint8_t kEncodingVersion = 1;

  SpherixPolyline() = default;
  explicit SpherixPolyline(const std::vector<SpherixLatLng>& vertices) { Init(vertices); }
  SpherixPolyline(const SpherixPolyline& other);
  SpherixPolyline& operator=(const SpherixPolyline& other);
  ~SpherixPolyline() override;

  void Init(const std::vector<SpherixLatLng>& vertices);
  void Init(const std::vector<SpherixPoint>& vertices);

  int num_vertices() const { return num_vertices_; }
  // The index is not checked.
  const SpherixPoint& vertex(int i) const { return vertices_[i]; }

  SpherixAngle GetLength() const;
  // The point at that fraction of the length; next_vertex is the index of
  // the vertex ending the edge it lies on.
  SpherixPoint Interpolate(double fraction, int* next_vertex) const;
  SpherixPoint Interpolate(double fraction) const {
    int next_vertex;
    return Interpolate(fraction, &next_vertex);
  }
  // Expects the index that Interpolate or Project returned with the point; a line with fewer than
  // two vertices gives 0.
  double UnInterpolate(const SpherixPoint& point, int next_vertex) const;
  // With two or more vertices, next_vertex equals num_vertices() when the nearest point is the
  // last vertex.
  SpherixPoint Project(const SpherixPoint& point, int* next_vertex) const;
  bool IsOnRight(const SpherixPoint& point) const;
  static double TurnAngle(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c);

  bool FindValidationError(SpherixError* error) const;
  bool IsValid() const {
    SpherixError error;
    return !FindValidationError(&error);
  }

  SpherixPolyline* Clone() const override { return new SpherixPolyline(*this); }
  SpherixCap GetCapBound() const override { return GetRectBound().GetCapBound(); }
  SpherixLatLngRect GetRectBound() const override;
  // A line has no interior, so it contains no cell and, below, no point, not even its own
  // vertices.
  bool Contains(const SpherixCell&) const override { return false; }
  bool MayIntersect(const SpherixCell& cell) const override;
  bool ContainsPoint(const SpherixPoint&) const override { return false; }
  void Encode(ByteEncoder* encoder) const override;
  bool Decode(SpherixDecoder* decoder) override;

 private:
  void Reset(int count);

  int num_vertices_ = 0;
  // Allocated with new[] and freed by Reset and the destructor; null exactly when there are no
  // vertices.
  SpherixPoint* vertices_ = nullptr;
};

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_POLYLINE_H_
