// Softmax, L2 normalisation and local response normalisation: bit for bit
// against the same Eigen expressions and float steps written here, and
// within the bounds of a reduction against double-precision values.
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Eigen/Core"
#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/tests/operator_harness.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::NearReduction;
using testing::OperatorCall;
using testing::SameFloat;
using testing::Shape;

// Checks three normalising operators in two ways: bit for bit against a float model that repeats
// the same steps in the same order, and within a rounding bound against values computed in double.
// Small builders make the operator description, Normalized runs it on one input and returns the
// output, and the model functions give the expected floats. Data is laid out with depth innermost,
// so a tensor is viewed as a column-major matrix with one column per position. Bit equality
// depends on the order of float operations, so a model and its operator must change together. The
// last test covers calls that have to stop with a fatal message.
OperatorProto Softmax(float beta) {
  OperatorProto proto = testing::Description("SoftmaxActivation");
  proto.MutableExtension(SoftmaxActivationParam::ext)->set_beta(beta);
  return proto;
}

std::vector<float> Normalized(const OperatorProto& proto, Shape shape, const std::vector<float>& x) {
  OperatorCall call(proto);
  call.In(shape, x);
  call.Compute();
  // These operators keep the shape, also when a dimension is 0, so this check covers the
  // empty-input test as well.
  EXPECT_EQ(testing::Dims(call.output(0)),
            (std::vector<int32_t>{shape.batch, shape.height, shape.width, shape.depth}));
  return call.OutValues();
}

// The softmax's three passes as Eigen expressions over the D x N view.
std::vector<float> SoftmaxModel(const std::vector<float>& in, int d, int n, float beta) {
  std::vector<float> out(in.size());
  Eigen::Map<const Eigen::MatrixXf> x(in.data(), d, n);
  Eigen::Map<Eigen::MatrixXf> y(out.data(), d, n);
  // Subtracting the column maximum keeps the exponents at or below 0 when beta is positive. An
  // input of 1001 would otherwise overflow, since float exp is infinite above about 88.7.
  const Eigen::VectorXf maxima = x.colwise().maxCoeff().transpose();
  for (int j = 0; j < n; ++j) y.col(j) = (x.col(j).array() - maxima(j)) * beta;
  y.array() = y.array().exp();
  // The column is multiplied by a reciprocal and not divided by the sum. The two can differ in the
  // last bit, which the bit-for-bit comparison would show.
  const Eigen::VectorXf reciprocals = y.colwise().sum().transpose().cwiseInverse();
  for (int j = 0; j < n; ++j) y.col(j) *= reciprocals(j);
  return out;
}

TEST(SoftmaxTest, TheCasesOfTheDistribution) {
  // First row: the maximum is ln 2, so the scaled differences are -2 ln 2 and 0, the exponentials
  // 1/4 and 1, and the result 0.2 and 0.8. In the last row the negative beta turns the order
  // round: the exponents are 1 and 0, giving e / (e + 1) = 0.731 for the smaller input.
  struct Case {
    float beta;
    std::vector<float> in;
    std::vector<float> out;
  } cases[] = {
      {2, {0, std::log(2.0f)}, {0.2f, 0.8f}},
      {1, {1000, 1001, 999.5f}, {0.2312239f, 0.6285317f, 0.1402444f}},
      {0, {-5, 3, 100, 0}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {1, {7, 7, 7}, {1 / 3.0f, 1 / 3.0f, 1 / 3.0f}},
      {-1, {0, 1}, {0.7310586f, 0.2689414f}},
  };
  for (const Case& c : cases) {
    const std::vector<float> got = Normalized(Softmax(c.beta), {1, 1, 1, int(c.in.size())}, c.in);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i], c.out[i], 1e-6f) << c.beta << " " << i;
      EXPECT_TRUE(std::isfinite(got[i]));
    }
  }
  
}

TEST(SoftmaxTest, ManyPositionsMatchTheEigenPassesAndTheExactValues) {
  for (float beta : {1.0f, 0.5f, 3.0f}) {
    // A depth of 13 is not a multiple of 4 or 8, so vectorised loops leave a remainder to handle.
    const int d = 13, n = 2 * 3 * 5;
    const std::vector<float> x = testing::RandomValues(d * n, -6, 6, 21);
    const std::vector<float> got = Normalized(Softmax(beta), {2, 3, 5, d}, x);
    const std::vector<float> model = SoftmaxModel(x, d, n, beta);
    for (int j = 0; j < n; ++j) {
      double m = -INFINITY, sum = 0;
      for (int c = 0; c < d; ++c) m = std::fmax(m, x[j * d + c]);
      // The exact value subtracts the maximum as well, but in double, so its own error is
      // negligible beside float rounding.
      for (int c = 0; c < d; ++c) sum += std::exp((double(x[j * d + c]) - m) * beta);
      for (int c = 0; c < d; ++c) {
        const int k = j * d + c;
        EXPECT_TRUE(SameFloat(got[k], model[k])) << k;
        const double exact = std::exp((double(x[k]) - m) * beta) / sum;
        EXPECT_TRUE(NearReduction(exact, got[k], d, exact)) << k;
      }
    }
  }
  // The default beta is 1.
  const std::vector<float> x = {0.5f, -1, 2};
  // Comparing the vectors with EXPECT_EQ demands equal floats with no tolerance.
  EXPECT_EQ(Normalized(testing::Description("SoftmaxActivation"), {1, 1, 1, 3}, x),
            SoftmaxModel(x, 3, 1, 1.0f));
}

TEST(L2NormalizationTest, EachPositionByItsLength) {
  // The length is sqrt(9 + 16) = 5, which gives 3/5 and 4/5.
  EXPECT_EQ(Normalized(testing::Description("L2Normalization"), {1, 1, 1, 2}, {3, 4}),
            (std::vector<float>{0.6f, 0.8f}));
  // No small constant is added to the length, so a zero vector gives 0 / 0, which is NaN and not
  // 0.
  const std::vector<float> zeros = Normalized(testing::Description("L2Normalization"), {1, 1, 1, 2}, {0, 0});
  EXPECT_TRUE(std::isnan(zeros[0]) && std::isnan(zeros[1]));

  const int d = 37, n = 6;
  const std::vector<float> x = testing::RandomValues(d * n, -3, 3, 31);
  const std::vector<float> got = Normalized(testing::Description("L2Normalization"), {1, 2, 3, d}, x);
  std::vector<float> model(x.size());
  Eigen::Map<const Eigen::MatrixXf> xs(x.data(), d, n);
  Eigen::Map<Eigen::MatrixXf> ys(model.data(), d, n);
  const Eigen::VectorXf norms = xs.colwise().norm().transpose();
  // Here each column is divided by its norm, in contrast to the softmax model, which multiplies by
  // a reciprocal.
  for (int j = 0; j < n; ++j) ys.col(j) = xs.col(j) / norms(j);
  for (int j = 0; j < n; ++j) {
    double sq = 0;
    for (int c = 0; c < d; ++c) sq += double(x[j * d + c]) * x[j * d + c];
    for (int c = 0; c < d; ++c) {
      const int k = j * d + c;
      EXPECT_TRUE(SameFloat(got[k], model[k])) << k;
      const double exact = x[k] / std::sqrt(sq);
      EXPECT_TRUE(NearReduction(exact, got[k], d, std::fabs(exact))) << k;
    }
  }
}

TEST(NormalizationTest, EmptyInputsGiveEmptyOutputs) {
  for (const OperatorProto& proto : {Softmax(1), testing::Description("L2Normalization")}) {
    // Batch, width and depth are each zero once. The Eigen models are not used here, as maxCoeff
    // is not defined for a column without rows.
    for (Shape shape : {Shape{0, 2, 2, 3}, Shape{1, 2, 0, 3}, Shape{1, 2, 2, 0}}) {
      EXPECT_TRUE(Normalized(proto, shape, {}).empty());
    }
  }
}

OperatorProto Lrn(int range, float k, float alpha, float beta, int region) {
  OperatorProto proto = testing::Description("LocalRespNorm");
  LocalRespNormParam* p = proto.MutableExtension(LocalRespNormParam::ext);
  p->set_range(range);
  p->set_k(k);
  p->set_alpha(alpha);
  p->set_beta(beta);
  // The region is passed as an int and cast, so that a test can also set 2, which the operator
  // rejects. Region 0 works across channels and 1 within a channel.
  p->set_region_type(static_cast<LocalRespNormParam::RegionType>(region));
  return proto;
}

// The power table of the normalisation, from a scale s.
float PowerModel(float x, float s, float beta) {
  // Each special beta has its own formula because the roundings differ from powf. The comparisons
  // with == are exact, since 1, 0.5 and 0.75 are representable. For s = 16 and beta 0.75 the steps
  // are 4096, 64 and 8, which is 16^0.75.
  if (beta == 1.0f) return x / s;
  if (beta == 0.5f) return x / std::sqrt(s);
  if (beta == 0.75f) return x / std::sqrt(std::sqrt((s * s) * s));
  return x * powf(s, -beta);
}

// The scales across channels: a running sum over a zero-padded copy.
std::vector<float> AcrossScales(const std::vector<float>& in, int d, int r, float k, float alpha) {
  std::vector<float> s(in.size());
  const int n = static_cast<int>(in.size()) / d;
  Eigen::Map<const Eigen::MatrixXf> x(in.data(), d, n);
  // With r zeros at both ends the window never leaves the array. One buffer serves all columns,
  // since only the middle d entries are rewritten.
  Eigen::VectorXf padded = Eigen::VectorXf::Zero(d + 2 * r);
  for (int j = 0; j < n; ++j) {
    padded.segment(r, d) = x.col(j).array().square() * alpha;
    float acc = padded.head(2 * r).sum();
    for (int c = 0; c < d; ++c) {
      // For {1, 2, 3} with r, k and alpha 1 the padded squares are 0, 1, 4, 9, 0. acc starts at 0
      // + 1; then t is 5, 14 and 13, so the scales are 6, 15 and 14. Adding the new entry before
      // dropping the old one fixes the rounding and must match the operator.
      const float t = acc + padded(c + 2 * r);
      s[j * d + c] = t + k;
      acc = t - padded(c);
    }
  }
  return s;
}

// The scales within a channel, one fused step per window position.
std::vector<float> WithinScales(const std::vector<float>& in, Shape sh, int r, float k,
                                float alpha) {
  std::vector<float> s(in.size());
  // The divisor is the full window, 9 for r = 1, even at the borders where positions are missing.
  const float f = 1.0f / static_cast<float>((2 * r + 1) * (2 * r + 1));
  for (int b = 0; b < sh.batch; ++b)
    for (int y = 0; y < sh.height; ++y)
      for (int x = 0; x < sh.width; ++x)
        for (int c = 0; c < sh.depth; ++c) {
          float sum = 0;
          // The window is walked column by column, x outside and y inside, because the order of
          // additions affects the last bits of the sum.
          for (int xs = x - r; xs <= x + r; ++xs)
            for (int ys = y - r; ys <= y + r; ++ys) {
              if (xs < 0 || ys < 0 || xs >= sh.width || ys >= sh.height) continue;
              const float v = in[((b * sh.height + ys) * sh.width + xs) * sh.depth + c];
              // fma rounds once per step; a separate multiply and add would round twice and could
              // break bit equality.
              sum = std::fma(v, v, sum);
            }
          s[((b * sh.height + y) * sh.width + x) * sh.depth + c] = std::fma(f * alpha, sum, k);
        }
  return s;
}

TEST(LocalRespNormTest, TheCasesOfBothRegions) {
  // The squares in reach are 1 + 4, 1 + 4 + 9 and 4 + 9, and k adds 1, so the scales are 6, 15 and
  // 14.
  EXPECT_EQ(Normalized(Lrn(1, 1, 1, 1, 0), {1, 1, 1, 3}, {1, 2, 3}),
            (std::vector<float>{1 / 6.0f, 2 / 15.0f, 3 / 14.0f}));
  // Depth equal to the range: every window reaches into the padding.
  EXPECT_EQ(Normalized(Lrn(2, 1, 1, 1, 0), {1, 1, 1, 2}, {1, 2}),
            (std::vector<float>{1 / 6.0f, 2 / 6.0f}));
  // One pixel: the eight missing neighbours still count in the divisor 9.
  EXPECT_EQ(Normalized(Lrn(1, 2, 0.9f, 1, 1), {1, 1, 1, 1}, {3}),
            (std::vector<float>{3 / std::fma((1.0f / 9) * 0.9f, 9, 2)}));
  // No constant and a neighbourhood of zeros: 0 / 0.
  for (float beta : {1.0f, 0.5f, 0.75f, 2.0f}) {
    // Beta 2 takes the powf row, where 0 to the power -2 is infinite and 0 times infinity is NaN
    // as well.
    EXPECT_TRUE(std::isnan(Normalized(Lrn(1, 0, 1, beta, 0), {1, 1, 1, 2}, {0, 0})[0])) << beta;
  }
  EXPECT_TRUE(Normalized(Lrn(2, 1, 1, 1, 0), {1, 0, 3, 2}, {}).empty());
}

TEST(LocalRespNormTest, EveryPowerRowMatchesTheFloatStepsAndTheExactValues) {
  const Shape sh{2, 3, 4, 5};
  const int count = 2 * 3 * 4 * 5;
  const std::vector<float> x = testing::RandomValues(count, -2, 2, 41);
  for (int region : {0, 1}) {
    // The first three betas reach the special formulas of PowerModel, while 2 and 0.3 both go
    // through powf.
    for (float beta : {1.0f, 0.5f, 0.75f, 2.0f, 0.3f}) {
      for (int r : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << region << " " << beta << " " << r);
        const float k = 1.5f, alpha = 0.7f;
        const std::vector<float> got = Normalized(Lrn(r, k, alpha, beta, region), sh, x);
        const std::vector<float> s =
            region == 0 ? AcrossScales(x, sh.depth, r, k, alpha) : WithinScales(x, sh, r, k, alpha);
        for (int i = 0; i < count; ++i) {
          ASSERT_TRUE(SameFloat(got[i], PowerModel(x[i], s[i], beta))) << i;
          // Exact scale: the window's squares, over the channels or the
          // positions that exist.
          const int c = i % sh.depth, p = i / sh.depth;
          // Undoes the index ((b * height + y) * width + x) * depth + c. For i = 119 in the shape
          // 2, 3, 4, 5, c is 4 and p is 23, so px is 3, py is 2 and b is 1.
          const int px = p % sh.width, py = (p / sh.width) % sh.height, b = p / (sh.width * sh.height);
          double sum = 0;
          int terms = 0;
          if (region == 0) {
            for (int cc = c - r; cc <= c + r; ++cc) {
              if (cc >= 0 && cc < sh.depth) sum += double(x[p * sh.depth + cc]) * x[p * sh.depth + cc];
            }
            terms = sh.depth + 2 * r;  // the running sum's additions and subtractions
          } else {
            for (int xs = px - r; xs <= px + r; ++xs)
              for (int ys = py - r; ys <= py + r; ++ys)
                if (xs >= 0 && ys >= 0 && xs < sh.width && ys < sh.height) {
                  const double v = x[((b * sh.height + ys) * sh.width + xs) * sh.depth + c];
                  sum += v * v;
                }
            // Divides by the whole window and not by the number of positions found, as
            // WithinScales does.
            sum /= (2 * r + 1) * (2 * r + 1);
            terms = (2 * r + 1) * (2 * r + 1);
          }
          const double scale = k + double(alpha) * sum;
          const double exact = x[i] * std::pow(scale, -double(beta));
          EXPECT_TRUE(NearReduction(exact, got[i], terms, std::fabs(exact))) << i;
        }
      }
    }
  }
}

TEST(NormalizationDeathTest, EachCheckStopsWithItsMessage) {
  // The two cases with a bad range only construct the call, so that check has to fire before
  // Compute. The other cases reach their checks through Compute.
  testing::ExpectEachFatal("core_tensor_op", {
      {"softmax inputs", [] { OperatorCall(Softmax(1)).Compute(); }, 123,
       "Check failed: in.size() == 1 "},
      {"softmax outputs",
       [] {
         // The second argument is the number of outputs; the operators take exactly one, so 2 here
         // and 0 in the L2 case both break the rule.
         OperatorCall call(Softmax(1), 2);
         call.In({1, 1, 1, 1});
         call.Compute();
       },
       124, "Check failed: out->size() == 1 "},
      {"l2 inputs",
       [] {
         OperatorCall call("L2Normalization");
         call.In({1, 1, 1, 1}).In({1, 1, 1, 1});
         call.Compute();
       },
       232, "Check failed: in.size() == 1 "},
      {"l2 outputs",
       [] {
         OperatorCall call("L2Normalization", 0);
         call.In({1, 1, 1, 1});
         call.Compute();
       },
       233, "Check failed: out->size() == 1 "},
      {"lrn without parameters",
       [] { OperatorCall call(testing::Description("LocalRespNorm")); }, 754,
       "Check failed: range_ > 0 "},
      {"lrn range -1", [] { OperatorCall call(Lrn(-1, 1, 1, 1, 0)); }, 754,
       "Check failed: range_ > 0 "},
      {"lrn inputs", [] { OperatorCall(Lrn(1, 1, 1, 1, 0)).Compute(); }, 764,
       "Check failed: in.size() == 1 "},
      {"lrn outputs",
       [] {
         OperatorCall call(Lrn(1, 1, 1, 1, 0), 2);
         call.In({1, 1, 1, 1});
         call.Compute();
       },
       765, "Check failed: out->size() == 1 "},
      {"depth below range",
       [] {
         // Depth 1 is below range 2. Equal values are accepted, as the depth 2, range 2 case in
         // TheCasesOfBothRegions shows.
         OperatorCall call(Lrn(2, 1, 1, 1, 0));
         call.In({1, 1, 1, 1});
         call.Compute();
       },
       770, "Check failed: data_in.rows() >= range_ "},
      {"region type 2",
       [] {
         // Depth 1 satisfies range 1, so the depth check passes and the unknown region type is
         // what stops the call.
         OperatorCall call(Lrn(1, 1, 1, 1, 2));
         call.In({1, 1, 1, 1});
         call.Compute();
       },
       823, "Unknown region type: 2"},
  });
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
