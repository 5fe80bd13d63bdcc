// Cube-face projections: (x, y, z) <-> (face, u, v) <-> (s, t) <-> (i, j).
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_COORDS_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_COORDS_H_

#include <algorithm>
#include <cmath>

#include "util/geometry/spherix_point.h"

namespace Spherix {

constexpr int kMaxCellLevel = 30;
constexpr int kLimitIJ = 1 << kMaxCellLevel;  // 2^30
constexpr unsigned kMaxSiTi = 1u << (kMaxCellLevel + 1);  // 2^31

inline double STtoUV(double s) {
  if (s >= 0.5) return (4 * s * s - 1) * 0.3333333333333333;
  return (1 - 4 * (1 - s) * (1 - s)) * 0.3333333333333333;
}

inline double UVtoST(double u) {
  if (u >= 0) return 0.5 * std::sqrt(1 + 3 * u);
  return 1 - 0.5 * std::sqrt(1 - 3 * u);
}

// Nearest leaf coordinate, ties to even, clamped to [0, 2^30 - 1].
inline int STtoIJ(double s) {
  double v = std::nearbyint(kLimitIJ * s - 0.5);
  if (!(v > 0)) return 0;  // also NaN
  if (v > kLimitIJ - 1) return kLimitIJ - 1;
  return static_cast<int>(v);
}

inline double SiTitoST(unsigned si) { return si * (1.0 / kMaxSiTi); }
inline double IJtoSTMin(int i) { return i * (1.0 / kLimitIJ); }

// Face of a point: largest component (ties to the later axis), +3 if negative.
inline int GetFace(const SpherixPoint& p) {
  double ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
  int axis = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
  return p[axis] < 0 ? axis + 3 : axis;
}

inline SpherixPoint FaceUVtoXYZ(int face, double u, double v) {
  switch (face) {
    case 0: return SpherixPoint(1, u, v);
    case 1: return SpherixPoint(-u, 1, v);
    case 2: return SpherixPoint(-u, -v, 1);
    case 3: return SpherixPoint(-1, -v, -u);
    case 4: return SpherixPoint(v, -1, -u);
    default: return SpherixPoint(v, u, -1);
  }
}

// (u, v) of a point that belongs to the face.
inline void ValidFaceXYZtoUV(int face, const SpherixPoint& p, double* u, double* v) {
  switch (face) {
    case 0: *u = p.y / p.x; *v = p.z / p.x; break;
    case 1: *u = -p.x / p.y; *v = p.z / p.y; break;
    case 2: *u = -p.x / p.z; *v = -p.y / p.z; break;
    case 3: *u = p.z / p.x; *v = p.y / p.x; break;
    case 4: *u = p.z / p.y; *v = -p.x / p.y; break;
    default: *u = -p.y / p.z; *v = -p.x / p.z; break;
  }
}

inline int XYZtoFaceUV(const SpherixPoint& p, double* u, double* v) {
  int face = GetFace(p);
  ValidFaceXYZtoUV(face, p, u, v);
  return face;
}

// False when the point does not belong to the face.
inline bool FaceXYZtoUV(int face, const SpherixPoint& p, double* u, double* v) {
  if (face < 3) {
    if (p[face] <= 0) return false;
  } else {
    if (p[face - 3] >= 0) return false;
  }
  ValidFaceXYZtoUV(face, p, u, v);
  return true;
}

// Normal of the plane u = const (not unit length).
inline SpherixPoint GetUNorm(int face, double u) {
  switch (face) {
    case 0: return SpherixPoint(u, -1, 0);
    case 1: return SpherixPoint(1, u, 0);
    case 2: return SpherixPoint(1, 0, u);
    case 3: return SpherixPoint(-u, 0, 1);
    case 4: return SpherixPoint(0, -u, 1);
    default: return SpherixPoint(0, -1, -u);
  }
}

// Normal of the plane v = const (not unit length).
inline SpherixPoint GetVNorm(int face, double v) {
  switch (face) {
    case 0: return SpherixPoint(-v, 0, 1);
    case 1: return SpherixPoint(0, -v, 1);
    case 2: return SpherixPoint(0, -1, -v);
    case 3: return SpherixPoint(v, -1, 0);
    case 4: return SpherixPoint(1, v, 0);
    default: return SpherixPoint(1, 0, v);
  }
}

inline SpherixPoint GetUAxis(int face) {
  static const SpherixPoint kAxes[6] = {{0, 1, 0}, {-1, 0, 0}, {-1, 0, 0},
                                        {0, 0, -1}, {0, 0, -1}, {0, 1, 0}};
  return kAxes[face];
}
inline SpherixPoint GetVAxis(int face) {
  static const SpherixPoint kAxes[6] = {{0, 0, 1}, {0, 0, 1}, {0, -1, 0},
                                        {0, -1, 0}, {1, 0, 0}, {1, 0, 0}};
  return kAxes[face];
}
inline SpherixPoint GetNorm(int face) {
  static const SpherixPoint kNorms[6] = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},
                                         {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  return kNorms[face];
}

// Minimum cell width metric: the largest level whose cells are at least w wide.
inline int MinWidthGetMaxLevel(double w) {
  if (w <= 0) return kMaxCellLevel;
  int level = std::ilogb(0.9428090415820635 / w);
  return std::max(0, std::min(kMaxCellLevel, level));
}

}  // namespace Spherix

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_COORDS_H_
