#include "util/geometry/spherix_cap.h"

#include <algorithm>
#include <cmath>

#include "util/geometry/spherix_cell.h"

using spherix_const::kDblEpsilon;
using spherix_const::kPi;
using spherix_const::kPiOver2;
using spherix_const::kTwoPi;

void SpherixCap::AddPoint(const SpherixPoint& p) {
  if (IsEmpty()) {
    center_ = p;
    radius_ = SpherixChordAngle::Zero();
  } else {
    radius_ = std::max(radius_, SpherixChordAngle(center_, p));
  }
}

void SpherixCap::AddCap(const SpherixCap& other) {
  if (IsEmpty()) {
    *this = other;
    return;
  }
  // Adding an empty cap changes nothing.
  if (other.IsEmpty()) return;
  SpherixChordAngle d = SpherixChordAngle(center_, other.center_) + other.radius_;
  radius_ = std::max(radius_, d.PlusError(kDblEpsilon * d.length2()));
}

SpherixCap SpherixCap::Complement() const {
  if (IsFull()) return Empty();
  if (IsEmpty()) return Full();
  return SpherixCap(-center_, SpherixChordAngle::FromLength2(std::fmin(4.0, 4 - radius_.length2())));
}

void SpherixCap::GetCellUnionBound(std::vector<SpherixCellId>* cell_ids) const {
  cell_ids->clear();
  int level = Spherix::MinWidthGetMaxLevel(2 * GetRadius().radians());
  level = std::min(level, SpherixCellId::kMaxLevel - 1);
  if (level == 0) {
    cell_ids->reserve(6);
    for (int face = 0; face < 6; ++face) cell_ids->push_back(SpherixCellId::FromFace(face));
  } else {
    cell_ids->reserve(4);
    SpherixCellId::FromPoint(center_).AppendCellsAtNearestVertex(level, cell_ids);
  }
}

SpherixLatLngRect SpherixCap::GetRectBound() const {
  if (IsEmpty()) return SpherixLatLngRect::Empty();
  SpherixLatLng center(center_);
  double r = GetRadius().radians();
  double lat_lo = center.lat() - r, lat_hi = center.lat() + r;
  bool clamped = false;
  if (lat_lo <= -kPiOver2) {
    lat_lo = -kPiOver2;
    clamped = true;
  }
  if (lat_hi >= kPiOver2) {
    lat_hi = kPiOver2;
    clamped = true;
  }
  SpherixCircleInterval lng = SpherixCircleInterval::Full();
  if (!clamped) {
    double sin_a = radius_.Sin();
    double sin_c = std::cos(center.lat());
    if (sin_a <= sin_c) {
      double a = std::asin(sin_a / sin_c);
      lng = SpherixCircleInterval(std::remainder(center.lng() - a, kTwoPi),
                                  std::remainder(center.lng() + a, kTwoPi));
    }
  }
  return SpherixLatLngRect(SpherixLineInterval(lat_lo, lat_hi), lng);
}

bool SpherixCap::Contains(const SpherixCell& cell) const {
  SpherixPoint vertices[4];
  for (int k = 0; k < 4; ++k) {
    vertices[k] = cell.GetVertex(k);
    if (!Contains(vertices[k])) return false;
  }
  return !Complement().Intersects(cell, vertices);
}

bool SpherixCap::MayIntersect(const SpherixCell& cell) const {
  SpherixPoint vertices[4];
  for (int k = 0; k < 4; ++k) {
    vertices[k] = cell.GetVertex(k);
    if (Contains(vertices[k])) return true;
  }
  return Intersects(cell, vertices);
}

bool SpherixCap::Intersects(const SpherixCell& cell, const SpherixPoint* vertices) const {
  // With a radius of a right angle or more the complement is convex, so the
  // cap cannot meet the interior without holding a vertex.
  if (radius_ >= SpherixChordAngle::Right()) return false;
  if (IsEmpty()) return false;
  if (cell.Contains(center_)) return true;
  double sin2_angle = radius_.Sin2();
  for (int k = 0; k < 4; ++k) {
    SpherixPoint edge = cell.GetEdgeRaw(k);
    double dot = center_.DotProd(edge);
    if (dot > 0) continue;  // the opposite edge decides
    if (dot * dot > sin2_angle * edge.Norm2()) return false;
    SpherixPoint dir = edge.CrossProd(center_);
    if (dir.DotProd(vertices[k]) < 0 && dir.DotProd(vertices[(k + 1) & 3]) > 0) return true;
  }
  return false;
}

void SpherixCap::Encode(ByteEncoder* encoder) const {
  encoder->Ensure(kEncodedSize);
  spherix_coding::PutDouble(encoder, center_.x);
  spherix_coding::PutDouble(encoder, center_.y);
  spherix_coding::PutDouble(encoder, center_.z);
  spherix_coding::PutDouble(encoder, radius_.length2());
}

bool SpherixCap::Decode(SpherixDecoder* decoder) {
  if (decoder->avail() < kEncodedSize) return false;
  double x = decoder->getdouble();
  double y = decoder->getdouble();
  double z = decoder->getdouble();
  center_ = SpherixPoint(x, y, z);
  radius_ = SpherixChordAngle::FromLength2(std::fmin(4.0, decoder->getdouble()));
  return true;
}

std::ostream& operator<<(std::ostream& os, const SpherixCap& cap) {
  return os << "[Center=" << cap.center() << ", Radius=" << cap.GetRadius() << "]";
}
