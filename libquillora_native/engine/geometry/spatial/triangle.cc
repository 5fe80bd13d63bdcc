/*
 * Decides hits from cross products. Segment::Intersects solves for the crossing's position along
 * both segments, Triangle::Contains compares the sides of the edges a point lies on, and
 * Triangle::Intersects tries the nine edge pairs before asking whether one triangle holds a corner
 * of the other.
 */
#include "engine/geometry/spatial/triangle.h"

#include <algorithm>
#include <cmath>

namespace quillora {
namespace geometry {
namespace {

constexpr double kDeadBand = 0.000001;

// The exponent e with max(|a|, |b|) in [2^(e-1), 2^e), plus one.
int RangeExponent(float a, float b) {
  int e = 0;
  std::frexp(std::max(std::fabs(a), std::fabs(b)), &e);
  return e + 1;
}

}  // namespace

int Orientation(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  const double d = cross;
  if (d > kDeadBand) return 1;
  if (d < -kDeadBand) return -1;
  return 0;
}

bool Segment::Intersects(const Segment& other) const {
  glm::vec2 a0 = from, a1 = to, b0 = other.from, b1 = other.to;
  if (a0 == a1) return a0 == b0 && a1 == b1;
  // Bring the products below into float range.
  const int s = std::max(RangeExponent(a0.x, a1.x) + RangeExponent(b0.y, b1.y),
                         RangeExponent(b0.x, b1.x) + RangeExponent(a0.y, a1.y));
  int shift = 0;
  if (s + 1 > 128) {
    shift = s - 127;
  } else if (s + 1 < -124) {
    shift = s + 126;
  }
  if (shift != 0) {
    // One power of two for all four points leaves t and u unchanged. Coordinates of 3e38 give s =
    // 258 and shift = 131.
    const float k = std::ldexp(1.0f, -shift);
    a0 *= k;
    a1 *= k;
    b0 *= k;
    b1 *= k;
  }
  const float d = (a1.x - a0.x) * (b1.y - b0.y) - (b1.x - b0.x) * (a1.y - a0.y);
  if (d == 0.0f) return false;
  const float t = ((b1.x - b0.x) * (a0.y - b0.y) - (b1.y - b0.y) * (a0.x - b0.x)) / d;
  const float u = ((a1.x - a0.x) * (a0.y - b0.y) - (a1.y - a0.y) * (a0.x - b0.x)) / d;
  return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

rect Triangle::Envelope() const { return rect::FromCorners(p0, p1).Join(p2); }

bool Triangle::Contains(glm::vec2 p) const {
  const int g = Orientation(p0, p1, p);
  const int k = Orientation(p1, p2, p);
  if (g == 0 && k == 0) return true;
  // Opposite signs put p outside, and a 0 goes with either: for (0, 0), (4, 0), (0, 4) and p = (3,
  // 3), g is 1 and k is -1.
  if (g * k == -1) return false;
  const int o = Orientation(p2, p0, p);
  return !(g * o == -1 || k * o == -1);
}

bool Triangle::Intersects(const Triangle& other) const {
  const Segment mine[3] = {{p0, p1}, {p1, p2}, {p2, p0}};
  const Segment theirs[3] = {{other.p0, other.p1}, {other.p1, other.p2}, {other.p2, other.p0}};
  for (const Segment& a : mine) {
    for (const Segment& b : theirs) {
      if (a.Intersects(b)) return true;
    }
  }
  // With no edges crossing, the triangles are apart or nested, so one corner of each decides.
  return Contains(other.p0) || other.Contains(p0);
}

}  // namespace geometry
}  // namespace quillora
