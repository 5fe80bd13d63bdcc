// Image coordinates (u, v), 0 to 1 across a photo's image left to right and top
// to bottom, and directions in the photo's local frame (x right, y heading,
// z up).
#ifndef VZD_RENDER_PHOTO_PANO_PROJECTION_H_
#define VZD_RENDER_PHOTO_PANO_PROJECTION_H_

#include <array>

#include "render/photo/math/vector.h"

namespace vzd_photo {
namespace pano {

struct ImagePoint {
  double u = 0, v = 0, r = 0;
};

class Projection {
 public:
  virtual ~Projection() = default;
  // The direction of (u, v) scaled by r.
  virtual math::Vector3 ToDirection(double u, double v, double r) const = 0;
  // The image point of a direction and its length.
  virtual ImagePoint ToImage(const math::Vector3& direction) const = 0;
  // d ToDirection / du (axis 0) or dv (axis 1) scaled by r; axis 2 the unit
  // direction; any other axis zero.
  virtual math::Vector3 Derivative(int axis, double u, double v, double r) const = 0;
  // (scale u, scale v, offset u, offset v).
  virtual std::array<double, 4> Parameters() const = 0;
  virtual bool IsIdentity() const = 0;
};

// An equirectangular image, possibly a crop of a larger panorama: sphere
// coordinates U = u·su + ou, V = v·sv + ov. U = 0.5 is the heading, growing
// clockwise; V = 0 is straight up.
class SphericalProjection : public Projection {
 public:
  SphericalProjection() = default;
  SphericalProjection(double su, double sv, double ou, double ov)
      : su_(su), sv_(sv), ou_(ou), ov_(ov) {}

  math::Vector3 ToDirection(double u, double v, double r) const override;
  ImagePoint ToImage(const math::Vector3& direction) const override;
  math::Vector3 Derivative(int axis, double u, double v, double r) const override;
  std::array<double, 4> Parameters() const override { return {su_, sv_, ou_, ov_}; }
  bool IsIdentity() const override { return su_ == 1 && sv_ == 1 && ou_ == 0 && ov_ == 0; }

 private:
  double su_ = 1, sv_ = 1, ou_ = 0, ov_ = 0;
};

}  // namespace pano
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_PANO_PROJECTION_H_
