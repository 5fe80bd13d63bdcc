/*
 * Turns a direction (u, v) into a plane hit or a target photo by reading an index from a packed
 * pixel image. MapValue does the reading and answers 0 for anything unreadable; Intersect takes 0
 * as "no plane", while Lookup takes it as the first target. Distance is built on Intersect, so
 * both share its clamping and fallbacks.
 */
#include "render/photo/pano/depth_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vzd_photo {
namespace pano {

using math::Vector3;

namespace {

constexpr double kNearest = 0.1;
constexpr double kFarthest = 500;
constexpr double kNoDepth = 250;

double Clamp(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

}  // namespace

bool MapIsEmpty(const api::Map& map) {
  return map.data().empty() || map.size().width() == 0 || map.size().height() == 0;
}

uint32_t MapValue(const api::Map& map, double u, double v) {
  const int64_t w = map.size().width();
  const int64_t h = map.size().height();
  const int64_t bytes = map.bytes_per_pixel();
  if (w <= 0 || h <= 0 || bytes < 1 || bytes > 4 || !std::isfinite(u) || !std::isfinite(v)) {
    return 0;
  }
  // Column centres run from u = 0 to u = 1: with w = 4, u = 1/3 gives floor(1 + 0.5) = 1.
  const double fx = std::floor(u * static_cast<double>(w - 1) + 0.5);
  // A column beyond 32 bits has no wrapped value.
  if (fx < std::numeric_limits<int32_t>::min() || fx > std::numeric_limits<int32_t>::max()) {
    return 0;
  }
  int64_t x = static_cast<int32_t>(fx);
  // The division truncates towards zero, so with w = 4 column 5 becomes 1 but -1 stays -1 and is
  // rejected below.
  x = x - (x / w) * w;
  const int64_t y = static_cast<int64_t>(Clamp(std::floor(v * static_cast<double>(h - 1) + 0.5),
                                               0, static_cast<double>(h - 1)));
  if (x < 0) return 0;
  const int64_t offset = (x + y * w) * bytes;
  const std::string& data = map.data();
  if (offset + bytes > static_cast<int64_t>(data.size())) return 0;
  uint32_t value = 0;
  for (int64_t i = 0; i < bytes; ++i) {
    // Without the uint8_t cast a byte of 0x80 or more could sign-extend and set the higher bits.
    value |= static_cast<uint32_t>(static_cast<uint8_t>(data[offset + i])) << (8 * i);
  }
  return value;
}

// Intersect never reads plane 0, so a single plane amounts to none.
bool DepthMap::IsEmpty() const { return map_.planes_size() < 2 || MapIsEmpty(map_.map()); }

SurfaceHit DepthMap::Intersect(double u, double v) const {
  const Vector3 dir = projection_.ToDirection(u, v, 1);
  if (IsEmpty()) return {math::Scale(dir, kNoDepth), math::Scale(dir, -1)};
  const api::Map& map = map_.map();
  // Here pixels are cells: with w = 2, u = 0.5 shifts to 0.25 and reads column 0, u = 0.75 shifts
  // to 0.5 and reads column 1.
  const uint32_t i = MapValue(map, u - 0.5 / map.size().width(), v - 0.5 / map.size().height());
  if (i != 0 && i < static_cast<uint32_t>(map_.planes_size())) {
    const api::Plane& plane = map_.planes(static_cast<int>(i));
    Vector3 n{plane.normal_x(), plane.normal_y(), plane.normal_z()};
    const double c = math::Dot(n, dir);
    if (c > 0) n = math::Scale(n, -1);
    // Distance along the unit ray: a plane at 20 with c = 0.5 is met at 40. Clamp would pass NaN
    // through, hence the test below.
    const double quotient = std::fabs(plane.distance() / c);
    // 0/0 (a plane through the centre seen edge-on) counts as far away.
    const double t = std::isnan(quotient) ? kFarthest : Clamp(quotient, kNearest, kFarthest);
    return {math::Scale(dir, t), n};
  }
  return {math::Scale(dir, kFarthest), math::kZeroVector3};
}

double DepthMap::Distance(double u, double v) const {
  return Clamp(math::Length(Intersect(u, v).point), kNearest, kFarthest);
}

api::PhotoId PanoMap::Lookup(double u, double v) const {
  // No half-pixel shift here, unlike Intersect.
  if (map_.targets_size() > 0 && !MapIsEmpty(map_.map())) {
    const uint32_t i = MapValue(map_.map(), u, v);
    if (i < static_cast<uint32_t>(map_.targets_size())) return map_.targets(static_cast<int>(i));
  }
  return api::PhotoId();
}

}  // namespace pano
}  // namespace vzd_photo
