#include "engine/geometry/tess/predicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <boost/multiprecision/cpp_int.hpp>

#include "engine/geometry/tess/testing/naive_in_circle.h"

namespace quillora {
namespace {

using Int = boost::multiprecision::cpp_int;

// A float of this test's range times 2^40: an exact integer.
Int Scaled(float f) {
  const double scaled = std::ldexp(static_cast<double>(f), 40);
  EXPECT_EQ(scaled, std::floor(scaled));
  EXPECT_LT(std::fabs(scaled), 0x1p53);
  return Int(static_cast<int64_t>(scaled));
}

// The sign of the in-circle determinant of the float inputs, exactly (the
// determinant is homogeneous, so the common scale keeps its sign).
int ExactInCircleSign(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  const Int dx = Scaled(d.x), dy = Scaled(d.y);
  const Int adx = Scaled(a.x) - dx, ady = Scaled(a.y) - dy;
  const Int bdx = Scaled(b.x) - dx, bdy = Scaled(b.y) - dy;
  const Int cdx = Scaled(c.x) - dx, cdy = Scaled(c.y) - dy;
  const Int det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                       (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                       (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
  return det.sign();
}

int Sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

TEST(ExactInitTest, FloatEpsilonSplitterAndInCircleBounds) {
  const PredicateConstants& k = ExactInit();
  EXPECT_EQ(k.epsilon, std::ldexp(1.0f, -24));
  EXPECT_EQ(k.splitter, 4097.0f);
  const double e = k.epsilon;
  EXPECT_EQ(k.iccerrboundA, static_cast<float>((10 + 96 * e) * e));
  EXPECT_EQ(k.iccerrboundB, static_cast<float>((4 + 48 * e) * e));
  EXPECT_EQ(k.iccerrboundC, static_cast<float>((44 + 576 * e) * e * e));
  EXPECT_EQ(k.resulterrbound, static_cast<float>((3 + 8 * e) * e));
}

TEST(InCircleTest, SignsOfClearCases) {
  const glm::vec2 a(0, 0), b(2, 0), c(0, 2);  // counter-clockwise, centre (1, 1)
  EXPECT_GT(InCircle(a, b, c, {1, 1}), 0);
  EXPECT_LT(InCircle(a, b, c, {5, 5}), 0);
  EXPECT_EQ(InCircle(a, b, c, {2, 2}), 0);  // cocircular
  EXPECT_LT(InCircle(a, c, b, {1, 1}), 0);  // clockwise flips the sign
}

// Points on one circle, rounded to float, then nudged by a few ulps: the
// float determinant is all rounding noise there.
TEST(InCircleTest, SignMatchesExactArithmeticWhereTheNaiveDeterminantErrs) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI);
  std::uniform_int_distribution<int> nudge(-3, 3);
  int naive_wrong = 0, checked = 0;
  for (int i = 0; i < 4000; ++i) {
    const double cx = 100 + i % 37, cy = 50 - i % 23, r = 10 + i % 11;
    auto on_circle = [&](double t) {
      return glm::vec2(static_cast<float>(cx + r * std::cos(t)), static_cast<float>(cy + r * std::sin(t)));
    };
    double t[3] = {angle(random), angle(random), angle(random)};
    std::sort(t, t + 3);  // counter-clockwise
    glm::vec2 d = on_circle(angle(random));
    for (int n = nudge(random); n != 0; n += n > 0 ? -1 : 1) {
      d.x = std::nextafter(d.x, n > 0 ? 1e9f : -1e9f);
    }
    const glm::vec2 a = on_circle(t[0]), b = on_circle(t[1]), c = on_circle(t[2]);
    const int exact = ExactInCircleSign(a, b, c, d);
    ASSERT_EQ(Sign(InCircle(a, b, c, d)), exact) << i;
    if (Sign(testing::NaiveInCircle(a, b, c, d)) != exact) ++naive_wrong;
    ++checked;
  }
  EXPECT_EQ(checked, 4000);
  EXPECT_GT(naive_wrong, 100);  // the cases really are hard
}

}  // namespace
}  // namespace quillora
