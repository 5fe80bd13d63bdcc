/*
 * Checks interpolation, the constant ends, steps at duplicate x, and the one-point and empty
 * lists. The expected values are exact, as the inputs are chosen to give results without rounding
 * error.
 */
#include "engine/util/math/piecewise_linear_function.h"

#include <gtest/gtest.h>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

TEST(PiecewiseLinearFunctionTest, InterpolatesAndHoldsTheEnds) {
  const PiecewiseLinearFunction f({{1, 10}, {0, 0}});  // sorted on construction
  const float rows[][2] = {{-1, 0}, {0, 0}, {0.5f, 5}, {0.25f, 2.5f}, {1, 10}, {2, 10}};
  for (const auto& row : rows) EXPECT_EQ(f.Evaluate(row[0]), row[1]) << row[0];
  EXPECT_EQ(f.points().front(), glm::vec2(0, 0));
}

TEST(PiecewiseLinearFunctionTest, ADuplicateXIsAStep) {
  // Points of equal x keep their given order: 0 up to x = 1, then 10.
  const PiecewiseLinearFunction f({{0, 0}, {1, 0}, {1, 10}, {2, 10}});
  const float rows[][2] = {{0.5f, 0}, {0.999f, 0}, {1, 10}, {1.5f, 10}, {3, 10}};
  for (const auto& row : rows) EXPECT_EQ(f.Evaluate(row[0]), row[1]) << row[0];

  // With no width at all, the first point serves every x below 1 and the last one x = 1 and above.
  const PiecewiseLinearFunction all_same({{1, 3}, {1, 4}});
  EXPECT_EQ(all_same.Evaluate(0), 3);
  EXPECT_EQ(all_same.Evaluate(1), 4);
  EXPECT_EQ(all_same.Evaluate(2), 4);
}

TEST(PiecewiseLinearFunctionTest, OnePointIsConstantAndNoPointIsRefused) {
  const PiecewiseLinearFunction one({{2, 7}});
  EXPECT_EQ(one.Evaluate(-5), 7);
  EXPECT_EQ(one.Evaluate(5), 7);

  // Created before the function, so that it catches the report of the constructor's failed check.
  testing::ReportCapture capture;
  const PiecewiseLinearFunction none({});
  EXPECT_EQ(capture.TakeReports(), 1);
  // The substitute point (0, 0) makes the function 0 everywhere.
  EXPECT_EQ(none.Evaluate(3), 0);
}

}  // namespace
}  // namespace quillora
