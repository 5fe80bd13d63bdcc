/*
 * Compares the curves with values worked out separately. Bezier samples are checked against the
 * Bernstein formula, which reaches the same points by another route than the repeated blending in
 * the class. Messages built by Curve go through CreateAnimationCurve, and a dynamic cast then
 * tells which kind of curve came back. The fallback cases also check what was logged.
 */
#include "engine/util/animation/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::ReportCapture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The cubic Bezier from (0, 0) to (1, 1) at parameter s, in Bernstein form.
glm::vec2 Bernstein(glm::vec2 p1, glm::vec2 p2, double s) {
  // Calculated in double and rounded to float only when the vector is made, which keeps the
  // reference's own error small beside the 1e-6 tolerance.
  const double u = 1 - s;
  return glm::vec2(3 * u * u * s * p1.x + 3 * u * s * s * p2.x + s * s * s,
                   3 * u * u * s * p1.y + 3 * u * s * s * p2.y + s * s * s);
}

proto::AnimationCurve Curve(proto::CurveType type, std::vector<float> params = {}) {
  proto::AnimationCurve message;
  message.set_type(type);
  for (float p : params) message.add_param(p);
  return message;
}

float SmoothStep(float t) { return SmoothStepAnimationCurve().Evaluate(t); }

TEST(AnimationCurveTest, SmoothStepClampsItsInput) {
  // At 0.25 the result is 0.0625 * 2.5 = 0.15625. The expected values are exact in float, so they
  // can be compared for equality.
  const struct {
    float t, expected;
  } cases[] = {{0.5f, 0.5f}, {-1, 0}, {2, 1}, {0, 0}, {1, 1}, {kNaN, 1}, {0.25f, 0.15625f}};
  for (const auto& c : cases) EXPECT_EQ(SmoothStep(c.t), c.expected) << c.t;
  // The linear curve does not clamp, so a negative input comes back unchanged.
  EXPECT_EQ(LinearAnimationCurve().Evaluate(-0.5f), -0.5f);
}

TEST(AnimationCurveTest, EaseCurvesAreSampledTwentyOneTimesAndReadInX) {
  const struct {
    proto::CurveType type;
    glm::vec2 p1, p2;
  } cases[] = {{proto::EASE_IN, {0.4f, 0.0f}, {1.0f, 1.0f}},
               {proto::EASE_OUT, {0.0f, 0.0f}, {0.2f, 1.0f}}};
  for (const auto& c : cases) {
    const auto curve = CreateAnimationCurve(Curve(c.type));
    const auto* cubic = dynamic_cast<const CubicBezierAnimationCurve*>(curve.get());
    // Null here would mean that the message fell back to a different curve.
    ASSERT_NE(cubic, nullptr) << c.type;
    const std::vector<glm::vec2>& samples = cubic->samples();
    ASSERT_EQ(samples.size(), 21u);
    EXPECT_EQ(samples.front(), glm::vec2(0.0f));
    EXPECT_EQ(samples.back(), glm::vec2(1.0f));  // exactly
    for (int i = 0; i <= 20; ++i) {
      const glm::vec2 expected = Bernstein(c.p1, c.p2, i / 20.0);
      EXPECT_NEAR(samples[i].x, expected.x, 1e-6) << c.type << " " << i;
      EXPECT_NEAR(samples[i].y, expected.y, 1e-6) << c.type << " " << i;
    }
    // Between samples the curve is the straight line through the two that
    // bracket x.
    for (float t : {0.03f, 0.5f, 0.77f}) {
      // The search ends inside the table, because the last sample has x = 1 and the tested values
      // are smaller.
      size_t k = 1;
      while (samples[k].x < t) ++k;
      const glm::vec2 a = samples[k - 1], b = samples[k];
      EXPECT_NEAR(curve->Evaluate(t), a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x), 1e-6)
          << c.type << " " << t;
    }
    EXPECT_EQ(curve->Evaluate(-0.1f), 0.0f);
    EXPECT_EQ(curve->Evaluate(1.5f), 1.0f);
  }
  // At 0.5 the ease-out curve is read in x, not at Bezier parameter 0.5.
  const auto ease_out = CreateAnimationCurve(Curve(proto::EASE_OUT));
  // At parameter 0.5 this curve is at x = 0.375 * 0.2 + 0.125 = 0.2 and y = 0.375 + 0.125 = 0.5.
  // At x = 0.5 it has already climbed to about 0.84, so confusing the two would show clearly.
  const float at_parameter = Bernstein({0, 0}, {0.2f, 1}, 0.5).y;
  EXPECT_GT(std::fabs(ease_out->Evaluate(0.5f) - at_parameter), 0.05f);
}

TEST(AnimationCurveTest, ACustomCubicTakesItsFourParameters) {
  const auto curve =
      CreateAnimationCurve(Curve(proto::CUSTOM_CUBIC_BEZIER, {0.25f, 0.1f, 0.25f, 1}));
  const auto* cubic = dynamic_cast<const CubicBezierAnimationCurve*>(curve.get());
  ASSERT_NE(cubic, nullptr);
  // Sample 7 of 20 segments lies at parameter 7 / 20 = 0.35.
  const glm::vec2 expected = Bernstein({0.25f, 0.1f}, {0.25f, 1}, 0.35);
  EXPECT_NEAR(cubic->samples()[7].x, expected.x, 1e-6);
  EXPECT_NEAR(cubic->samples()[7].y, expected.y, 1e-6);
}

TEST(AnimationCurveTest, OtherCurvesFallBackToTheSmoothStep) {
  const struct {
    proto::AnimationCurve message;
    const char* log;  // null: nothing logged
  } cases[] = {
      {proto::AnimationCurve(), nullptr},  // the default type
      {Curve(proto::UNKNOWN_CURVE), nullptr},
      {Curve(proto::SMOOTHSTEP, {0.1f, 0.2f, 0.3f, 0.4f}), nullptr},
      {Curve(static_cast<proto::CurveType>(9)), nullptr},
      {Curve(proto::CUSTOM_CUBIC_BEZIER, {0.1f, 0.2f, 0.3f}), "Invalid # of cubic params"},
      {Curve(proto::CUSTOM_CUBIC_BEZIER, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}),
       "Invalid # of cubic params"},
      {Curve(proto::CUSTOM_CUBIC_BEZIER), "Invalid # of cubic params"},
      {Curve(proto::CUSTOM_CUBIC_BEZIER, {0.1f, kNaN, 0.3f, 0.4f}), "Non-finite cubic param 1"},
  };
  for (const auto& c : cases) {
    // Made anew for each case, so that a line logged by one is not counted for the next.
    ReportCapture capture;
    const auto curve = CreateAnimationCurve(c.message);
    EXPECT_NE(dynamic_cast<const SmoothStepAnimationCurve*>(curve.get()), nullptr);
    // 0.15625 is the smooth step's value at 0.25; a linear curve would give 0.25.
    EXPECT_EQ(curve->Evaluate(0.25f), 0.15625f);
    const auto lines = capture.TakeLines();
    if (c.log == nullptr) {
      // The streamed text is evaluated only when the expectation fails, and then there is a first
      // line to print.
      EXPECT_TRUE(lines.empty()) << lines.front().text;
    } else {
      ASSERT_EQ(lines.size(), 1u) << c.log;
      EXPECT_EQ(lines[0].text, c.log);
      EXPECT_EQ(lines[0].priority, ReportCapture::kError);
    }
  }
}

}  // namespace
}  // namespace quillora
