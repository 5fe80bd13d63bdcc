/*
 * Derives a cell's geometry from its id and answers subdivision, containment and bounding queries
 * with it. Init is the root of the data flow: it turns the id into face, orientation, level and a
 * uv rectangle, which the queries then read. Subdivide fills the same fields of four children from
 * the parent's, without going through Init. Decode refills an existing cell, and calls Init only
 * once the id has been read and checked.
 */
#include "util/geometry/spherix_cell.h"

using spherix_const::kDblEpsilon;
using spherix_const::kPiOver2;
using spherix_hilbert::kPosToIJ;
using spherix_hilbert::kPosToOrientation;

void SpherixCell::Init(SpherixCellId id) {
  id_ = id;
  int i, j, orientation;
  face_ = static_cast<int8_t>(id.ToFaceIJ(&i, &j, &orientation));
  orientation_ = static_cast<int8_t>(orientation);
  level_ = static_cast<int8_t>(id.level());
  // This needs level_ already set. Any leaf (i, j) inside the cell will do, since the callee
  // rounds both down to the cell's corner.
  SpherixCellId::BoundUVFromIJLevel(i, j, level_, &uv_);
}

// Side k joins vertices k and k + 1: 0 is v = lo, 1 is u = hi, 2 is v = hi, 3 is u = lo. The mask
// lets k run past 3, so 5 gives side 1.
SpherixPoint SpherixCell::GetEdgeRaw(int k) const {
  switch (k & 3) {
    case 0: return Spherix::GetVNorm(face_, uv_[1].lo());
    case 1: return Spherix::GetUNorm(face_, uv_[0].hi());
    case 2: return -Spherix::GetVNorm(face_, uv_[1].hi());
    default: return -Spherix::GetUNorm(face_, uv_[0].lo());
  }
}

bool SpherixCell::Subdivide(SpherixCell children[4]) const {
  if (id_.is_leaf()) return false;
  double uc, vc;
  id_.GetCenterUV(&uc, &vc);
  SpherixCellId child_id = id_.child_begin();
  for (int pos = 0; pos < 4; ++pos, child_id = child_id.next()) {
    SpherixCell& child = children[pos];
    child.face_ = face_;
    child.level_ = static_cast<int8_t>(level_ + 1);
    child.orientation_ = static_cast<int8_t>(orientation_ ^ kPosToOrientation[pos]);
    child.id_ = child_id;
    // Bit 1 of ij picks the half in u and bit 0 the half in v. With orientation 0 and pos 2, ij is
    // 3, so the child keeps both hi bounds and its lo bounds become the parent's centre.
    int ij = kPosToIJ[orientation_][pos];
    int i = ij >> 1, j = ij & 1;
    child.uv_[0][i] = uv_[0][i];
    child.uv_[0][1 - i] = uc;
    child.uv_[1][j] = uv_[1][j];
    child.uv_[1][1 - j] = vc;
  }
  return true;
}

bool SpherixCell::Contains(const SpherixPoint& p) const {
  double u, v;
  // The projection is onto this cell's face, not the face p would be assigned to, so a point on a
  // shared cube edge can be in cells of both faces.
  if (!Spherix::FaceXYZtoUV(face_, p, &u, &v)) return false;
  // The margin makes the leaf cell built from a point always contain it.
  return uv_.Expanded(kDblEpsilon, kDblEpsilon).Contains(u, v);
}

SpherixCap SpherixCell::GetCapBound() const {
  double u, v;
  uv_.GetCenter(&u, &v);
  // The cap starts with zero radius at the uv midpoint and grows to take in each vertex.
  SpherixCap cap(Spherix::FaceUVtoXYZ(face_, u, v).Normalize(), SpherixChordAngle::Zero());
  for (int k = 0; k < 4; ++k) cap.AddPoint(GetVertex(k));
  return cap;
}

SpherixLatLngRect SpherixCell::GetRectBound() const {
  // On a whole face the sums of the bounds below are zero, so their signs cannot choose a corner.
  // Faces 2 and 5 surround the poles and need every longitude.
  if (level_ == 0) {
    constexpr double kPiOver4 = 0.7853981633974483;
    constexpr double k3PiOver4 = 2.356194490192345;
    constexpr double kPoleMinLat = 0.6154797086703871;
    static const SpherixLatLngRect kFaceBounds[6] = {
        {SpherixLineInterval(-kPiOver4, kPiOver4), SpherixCircleInterval(-kPiOver4, kPiOver4)},
        {SpherixLineInterval(-kPiOver4, kPiOver4), SpherixCircleInterval(kPiOver4, k3PiOver4)},
        {SpherixLineInterval(kPoleMinLat, kPiOver2), SpherixCircleInterval::Full()},
        {SpherixLineInterval(-kPiOver4, kPiOver4), SpherixCircleInterval(k3PiOver4, -k3PiOver4)},
        {SpherixLineInterval(-kPiOver4, kPiOver4), SpherixCircleInterval(-k3PiOver4, -kPiOver4)},
        {SpherixLineInterval(-kPiOver2, -kPoleMinLat), SpherixCircleInterval::Full()},
    };
    return kFaceBounds[face_].Expanded(SpherixLatLng(kDblEpsilon, 0));
  }
  double u = uv_[0].lo() + uv_[0].hi();
  double v = uv_[1].lo() + uv_[1].hi();
  // Only the signs of the sums matter, so they are not halved. If the u axis has no z part, i
  // picks the u bound nearer zero (0.2 for [0.2, 0.4]), otherwise the farther one; j does the same
  // for v. One diagonal then bounds latitude and the other longitude.
  int i = Spherix::GetUAxis(face_).z == 0 ? (u < 0) : (u > 0);
  int j = Spherix::GetVAxis(face_).z == 0 ? (v < 0) : (v > 0);
  SpherixLineInterval lat =
      SpherixLineInterval::FromPointPair(GetLatitude(i, j), GetLatitude(1 - i, 1 - j));
  SpherixCircleInterval lng =
      SpherixCircleInterval::FromPointPair(GetLongitude(i, 1 - j), GetLongitude(1 - i, j));
  // The closure comes last so that it sees the widened latitudes.
  return SpherixLatLngRect(lat, lng)
      .Expanded(SpherixLatLng(2 * kDblEpsilon, 2 * kDblEpsilon))
      .PolarClosure();
}

// Both failures return before Init, leaving the cell as it was.
bool SpherixCell::Decode(SpherixDecoder* decoder) {
  SpherixCellId id;
  if (!id.Decode(decoder)) return false;
  // A stored id that names no cell would index past the face tables.
  if (!id.is_valid()) return false;
  Init(id);
  return true;
}
