// Loops of the shapes that cost the GLU sweep most, as flat (x, y) integer
// pairs of about 10^6 units, for tests and benchmarks of the tessellator.
#ifndef VZD_MAP_API_MODEL_LOOP_SHAPES_FOR_TEST_H_
#define VZD_MAP_API_MODEL_LOOP_SHAPES_FOR_TEST_H_

#include <stddef.h>
#include <stdint.h>

#include <cmath>
#include <random>
#include <vector>

namespace vzd_map {
namespace loop_shapes {

// Rounds (x, y) pairs to integers after turning them by `angle` radians.
inline std::vector<int32_t> Rounded(const std::vector<double>& xy, double angle = 0) {
  const double c = std::cos(angle), s = std::sin(angle);
  std::vector<int32_t> out;
  out.reserve(xy.size());
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    out.push_back(static_cast<int32_t>(std::lround(c * xy[i] - s * xy[i + 1])));
    out.push_back(static_cast<int32_t>(std::lround(s * xy[i] + c * xy[i + 1])));
  }
  return out;
}

// The Koch snowflake of `level`: 3 * 4^level points, 2 * 10^6 units across.
inline std::vector<int32_t> Snowflake(int level, double angle = 0) {
  std::vector<double> p{0, 0, 1, 0, 0.5, std::sqrt(3.0) / 2};
  for (int l = 0; l < level; ++l) {
    std::vector<double> q;
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      const double ax = p[2 * i], ay = p[2 * i + 1];
      const double bx = p[2 * ((i + 1) % n)], by = p[2 * ((i + 1) % n) + 1];
      const double dx = (bx - ax) / 3, dy = (by - ay) / 3;
      // The bump points outwards: to the right of a counter-clockwise side.
      const double c = 0.5, s = -std::sqrt(3.0) / 2;
      q.insert(q.end(), {ax, ay, ax + dx, ay + dy, ax + dx + dx * c - dy * s,
                         ay + dy + dx * s + dy * c, ax + 2 * dx, ay + 2 * dy});
    }
    p.swap(q);
  }
  for (double& v : p) v *= 2e6;
  return Rounded(p, angle);
}

// A smooth star of n points: radius 1 + the sum for f = 1..64 of
// 0.3 / f * sin(7 f t + a random phase), times 10^6.
inline std::vector<int32_t> SmoothStar(int n, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> phase(0, 2 * M_PI);
  double phases[65];
  for (int f = 1; f <= 64; ++f) phases[f] = phase(rng);
  std::vector<double> p;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    double r = 1;
    for (int f = 1; f <= 64; ++f) r += 0.3 / f * std::sin(7 * f * t + phases[f]);
    p.push_back(1e6 * r * std::cos(t));
    p.push_back(1e6 * r * std::sin(t));
  }
  return Rounded(p);
}

// A comb of n = 4 t + 2 points: t teeth 10^6 long and 1000 wide, 3000 apart,
// on a spine, turned by `angle`.
inline std::vector<int32_t> Comb(int n, double angle = 0) {
  std::vector<double> p;
  const int teeth = (n - 2) / 4;
  for (int k = 0; k < teeth; ++k) {
    const double y = 4000.0 * k;
    p.insert(p.end(), {10, y, 1e6, y, 1e6, y + 1000, 10, y + 1000});
  }
  p.insert(p.end(), {0, 4000.0 * teeth, 0, 0});
  return Rounded(p, angle);
}

// A zigzag band of n points: teeth 10^6 high and 1000 apart, closed below,
// turned by `angle`.
inline std::vector<int32_t> Zigzag(int n, double angle = 0) {
  std::vector<double> p;
  for (int i = 0; i < n - 2; ++i) p.insert(p.end(), {1000.0 * i, i % 2 ? 1e6 : 0.0});
  p.insert(p.end(), {1000.0 * (n - 3), -1000, 0, -1000});
  return Rounded(p, angle);
}

// A star of n points at even angles and radii from 0.5 to 1.5 times 10^6,
// drawn from `seed`: lines in any direction cross a good share of its
// spikes.
inline std::vector<int32_t> RandomRadii(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> radius(0.5e6, 1.5e6);
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n, r = radius(rng);
    xy.push_back(r * std::cos(t));
    xy.push_back(r * std::sin(t));
  }
  return Rounded(xy);
}

// A figure eight of n points (one crossing at the origin), 2 * 10^6 wide.
inline std::vector<int32_t> FigureEight(int n) {
  std::vector<double> p;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * (i + 0.5) / n;
    p.push_back(1e6 * std::sin(t));
    p.push_back(5e5 * std::sin(2 * t));
  }
  return Rounded(p);
}

// The pentagram {5/2} of radius 10^6, each side sampled by n / 5 points.
inline std::vector<int32_t> Pentagram(int n) {
  std::vector<double> p;
  const int per_side = n / 5;
  for (int k = 0; k < 5; ++k) {
    const double a0 = M_PI / 2 + 2 * M_PI * (2 * k % 5) / 5;
    const double a1 = M_PI / 2 + 2 * M_PI * (2 * (k + 1) % 5) / 5;
    for (int j = 0; j < per_side; ++j) {
      const double f = static_cast<double>(j) / per_side;
      p.push_back(1e6 * ((1 - f) * std::cos(a0) + f * std::cos(a1)));
      p.push_back(1e6 * ((1 - f) * std::sin(a0) + f * std::sin(a1)));
    }
  }
  return Rounded(p);
}

// The star polygon {n/k} of radius 10^6 (n and k without a common factor):
// point i lies at angle 2 pi (i k mod n) / n, and every side crosses the 2 (k - 1) sides
// nearest it, n (k - 1) crossings in all unless rounding parts a few.
inline std::vector<int32_t> StarPolygon(int n, int k) {
  std::vector<double> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * static_cast<double>(static_cast<int64_t>(i) * k % n) / n;
    p.push_back(1e6 * std::cos(a));
    p.push_back(1e6 * std::sin(a));
  }
  return Rounded(p);
}

// A loop of n points wound twice round the origin at radius
// 10^6 + 1000 sin(m t / 2), t over the two turns: for odd m the turns cross
// each other m times, at angles of about a radian.
inline std::vector<int32_t> WoundTwice(int n, int m) {
  std::vector<double> p;
  for (int i = 0; i < n; ++i) {
    const double t = 4 * M_PI * i / n;
    const double r = 1e6 + 1000 * std::sin(m * t / 2);
    p.push_back(r * std::cos(t));
    p.push_back(r * std::sin(t));
  }
  return Rounded(p);
}

// A braid of 6 p + 2 points: forward along y = 10^5 sin(x), three points a
// period 1000 apart, and back along y = -10^5 sin(x) 300 to the right:
// exactly 2 p crossings, each between two short edges, none near another.
inline std::vector<int32_t> Braid(int periods) {
  std::vector<double> p;
  const int n = 3 * periods;
  for (int i = 0; i <= n; ++i) {
    p.insert(p.end(), {1000.0 * i, 1e5 * std::sin(2 * M_PI * (i + 0.5) / 3)});
  }
  for (int i = n; i >= 0; --i) {
    p.insert(p.end(), {1000.0 * i + 300, -1e5 * std::sin(2 * M_PI * (i + 0.5) / 3)});
  }
  return Rounded(p);
}

// Whether (x, y) lies inside the closed polygon of n points by the odd rule;
// point(i) gives point i as anything indexed by 0 (x) and 1 (y). `distance`
// is lowered to the distance from (x, y) to the polygon's nearest edge.
template <typename PointAt>
bool OddInside(size_t n, const PointAt& point, double x, double y, double* distance) {
  bool inside = false;
  for (size_t i = 0; i < n; ++i) {
    const auto a = point(i);
    const auto b = point((i + 1) % n);
    const double ax = a[0], ay = a[1], bx = b[0], by = b[1];
    if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 == 0 ? 0 : ((x - ax) * dx + (y - ay) * dy) / len2;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double d = std::hypot(x - ax - t * dx, y - ay - t * dy);
    if (d < *distance) *distance = d;
  }
  return inside;
}

}  // namespace loop_shapes
}  // namespace vzd_map

#endif  // VZD_MAP_API_MODEL_LOOP_SHAPES_FOR_TEST_H_
