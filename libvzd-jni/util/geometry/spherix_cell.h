// SpherixCell: the geometry of one cell id (face, level, orientation, uv bounds).
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_CELL_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_CELL_H_

#include "util/geometry/spherix_cap.h"
#include "util/geometry/spherix_cellid.h"
#include "util/geometry/spherix_interval.h"
#include "util/geometry/spherix_latlngrect.h"
#include "util/geometry/spherix_region.h"

// A cell whose fields must agree: face_, level_, orientation_ and uv_ all follow from id_, so
// change them only together. Tests against another cell compare ids, while tests against a point
// use uv_.
class SpherixCell final : public SpherixRegion {
 public:
  // A placeholder to be filled by Decode, Subdivide or assignment; uv_ does not describe face 0.
  SpherixCell() : face_(0), level_(0), orientation_(0) {}
  explicit SpherixCell(SpherixCellId id) { Init(id); }
  static SpherixCell FromPoint(const SpherixPoint& p) {
    return SpherixCell(SpherixCellId::FromPoint(p));
  }

  SpherixCellId id() const { return id_; }
  int face() const { return face_; }
  int level() const { return level_; }
  int orientation() const { return orientation_; }
  bool is_leaf() const { return level_ == SpherixCellId::kMaxLevel; }
  const SpherixPlaneRect& uv() const { return uv_; }

  // For k = 0 to 3 the u index runs 0, 1, 1, 0 and the v index 0, 0, 1, 1, which walks round the
  // rectangle. Unlike GetEdgeRaw, k is not wrapped.
  SpherixPoint GetVertexRaw(int k) const {
    return Spherix::FaceUVtoXYZ(face_, uv_[0][(k >> 1) ^ (k & 1)], uv_[1][k >> 1]);
  }
  SpherixPoint GetVertex(int k) const { return GetVertexRaw(k).Normalize(); }
  SpherixPoint GetEdgeRaw(int k) const;
  SpherixPoint GetCenter() const { return id_.ToPoint(); }
  bool Subdivide(SpherixCell children[4]) const;
  // Index 0 takes the lo bound and 1 the hi bound, for i in u and j in v.
  double GetLatitude(int i, int j) const {
    return SpherixLatLng::Latitude(Spherix::FaceUVtoXYZ(face_, uv_[0][i], uv_[1][j]));
  }
  double GetLongitude(int i, int j) const {
    return SpherixLatLng::Longitude(Spherix::FaceUVtoXYZ(face_, uv_[0][i], uv_[1][j]));
  }
  // A face has a sixth of the unit sphere's area, 4 pi / 6, and each level divides it by 4, so
  // level 3 gives 1/64 of that.
  static double AverageArea(int level) { return 2.0943951023931953 * std::ldexp(1.0, -2 * level); }

  bool Contains(const SpherixPoint& p) const;

  // The caller owns the returned copy.
  SpherixCell* Clone() const override { return new SpherixCell(*this); }
  SpherixCap GetCapBound() const override;
  SpherixLatLngRect GetRectBound() const override;
  bool Contains(const SpherixCell& cell) const override { return id_.contains(cell.id_); }
  bool MayIntersect(const SpherixCell& cell) const override { return id_.intersects(cell.id_); }
  bool ContainsPoint(const SpherixPoint& p) const override { return Contains(p); }
  // Only the id is written; Decode rebuilds the other fields from it.
  void Encode(ByteEncoder* encoder) const override { id_.Encode(encoder); }
  bool Decode(SpherixDecoder* decoder) override;

 private:
  // The id must name a real cell, which Decode checks before calling.
  void Init(SpherixCellId id);

  int8_t face_;
  int8_t level_;
  int8_t orientation_;
  SpherixCellId id_;
  SpherixPlaneRect uv_;
};

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_CELL_H_
