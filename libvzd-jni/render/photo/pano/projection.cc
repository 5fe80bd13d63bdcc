/*
 * Converts between image coordinates and directions by first undoing the crop, then treating the
 * result as longitude and latitude on a sphere; the derivative differentiates that same formula,
 * so the two must change together.
 */
#include "render/photo/pano/projection.h"

#include <algorithm>
#include <cmath>

namespace vzd_photo {
namespace pano {

using math::kPi;
using math::Vector3;

Vector3 SphericalProjection::ToDirection(double u, double v, double r) const {
  const double lambda = (u * su_ + ou_ - 0.5) * 2 * kPi;
  const double phi = (v * sv_ + ov_ - 0.5) * -kPi;
  return {r * (std::sin(lambda) * std::cos(phi)), r * (std::cos(lambda) * std::cos(phi)),
          r * std::sin(phi)};
}

// The crop is undone last, so a direction outside the cropped part gives u or v outside 0 to 1.
ImagePoint SphericalProjection::ToImage(const Vector3& d) const {
  const double r = math::Length(d);
  const Vector3 n = math::Divide(d, r);
  // Rounding may leave |n.z| a hair above 1.
  const double z = std::min(std::max(n.z, -1.0), 1.0);
  return {(std::atan2(n.x, n.y) / (2 * kPi) + 0.5 - ou_) / su_, (std::acos(z) / kPi - ov_) / sv_,
          r};
}

// Latitude falls as v grows (dφ/dv = −π·sv), which turns the x and y terms of axis 1 positive and
// the z term negative.
Vector3 SphericalProjection::Derivative(int axis, double u, double v, double r) const {
  const double lambda = (u * su_ + ou_ - 0.5) * 2 * kPi;
  const double phi = (v * sv_ + ov_ - 0.5) * -kPi;
  const double sl = std::sin(lambda), cl = std::cos(lambda);
  const double sp = std::sin(phi), cp = std::cos(phi);
  switch (axis) {
    case 0:
      return {r * (su_ * 2 * kPi * cl * cp), r * (-su_ * 2 * kPi * sl * cp), 0};
    case 1:
      return {r * (sv_ * kPi * sl * sp), r * (sv_ * kPi * cl * sp), r * (-sv_ * kPi * cp)};
    case 2:
      return {sl * cp, cl * cp, sp};
    default:
      return math::kZeroVector3;
  }
}

}  // namespace pano
}  // namespace vzd_photo
