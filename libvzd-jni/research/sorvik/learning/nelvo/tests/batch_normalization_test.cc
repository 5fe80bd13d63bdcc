// Batch normalisation per depth channel and per position, against the float
// steps (difference rounded, then one fused multiply-add) and exact values.
#include <cmath>
#include <functional>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/tests/operator_harness.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::OperatorCall;
using testing::Shape;

// Runs the BatchNormalization operator through OperatorCall on small tensors and checks its output
// shape, values, operation count and the conditions that stop it. Inputs go in a fixed order
// (tensor, mean, multiplier, offset), and a value x must become (x - mean) * multiplier + offset.
// The description built here chooses between one parameter per depth channel and one per position;
// without the extension the operator must act per position. Outputs are read only after Compute().
OperatorProto Normalization(bool with_extension, bool per_depth) {
  OperatorProto proto = testing::Description("BatchNormalization");
  if (with_extension) proto.MutableExtension(BatchNormalizationParam::ext)->set_per_depth(per_depth);
  return proto;
}

TEST(BatchNormalizationTest, PerDepthValuesApplyAtEveryPosition) {
  OperatorCall call(Normalization(true, true));
  // The mean, multiplier and offset hold one value per channel and repeat at the four positions.
  // The second pixel {2, 4, 6} gives (2 - 1) * 2 + 0 = 2, (4 - 2) * 2 + 1 = 5 and (6 - 3) * 2 - 1
  // = 5.
  call.In({1, 2, 2, 3}, {1, 2, 3, 2, 4, 6, 0, 0, 0, -1, 7, 3})
      .In({1, 1, 1, 3}, {1, 2, 3})
      .In({1, 1, 1, 3}, {2, 2, 2})
      .In({1, 1, 1, 3}, {0, 1, -1});
  call.Compute();
  EXPECT_EQ(testing::Dims(call.output(0)), (std::vector<int32_t>{1, 2, 2, 3}));
  EXPECT_EQ(call.OutValues(),
            (std::vector<float>{0, 1, -1, 2, 5, 5, -2, -3, -7, -4, 11, -1}));
  // 12 values at three operations each.
  EXPECT_EQ(call.NumOperations(), 36);
}

TEST(BatchNormalizationTest, PerPositionValuesRepeatOverTheBatchInTheFloatSteps) {
  struct Case {
    OperatorProto proto;
    Shape params;
  } cases[] = {
      {Normalization(true, false), {1, 2, 2, 3}},
      {Normalization(true, false), {3, 2, 2, 1}},  // only the count matters
      {Normalization(false, false), {1, 1, 1, 12}},
  };
  // 24 values are two batch items of 2 x 2 x 3 = 12, so each parameter is used once per item.
  const std::vector<float> x = testing::RandomValues(24, -10, 10, 11);
  const std::vector<float> mean = testing::RandomValues(12, -3, 3, 12);
  const std::vector<float> mult = testing::RandomValues(12, -2, 2, 13);
  const std::vector<float> offset = testing::RandomValues(12, -5, 5, 14);
  for (const Case& c : cases) {
    OperatorCall call(c.proto);
    call.In({2, 2, 2, 3}, x).In(c.params, mean).In(c.params, mult).In(c.params, offset);
    call.Compute();
    const std::vector<float> got = call.OutValues();
    ASSERT_EQ(got.size(), 24u);
    for (size_t k = 0; k < 24; ++k) {
      // Value 12 is the first of the second item and goes back to parameter 0.
      const size_t j = k % 12;
      // std::fma rounds once; an operator that rounded the product before adding the offset could
      // differ in the last bit and fail here.
      EXPECT_TRUE(testing::SameFloat(got[k], std::fma(x[k] - mean[j], mult[j], offset[j]))) << k;
      const double exact = (double(x[k]) - mean[j]) * mult[j] + offset[j];
      // Two roundings (the difference, the fused step), each within half an
      // ulp of its magnitude.
      EXPECT_TRUE(testing::NearReduction(exact, got[k], 2,
                                         std::fabs((double(x[k]) - mean[j]) * mult[j]) +
                                             std::fabs(offset[j])))
          << k;
    }
  }
}

TEST(BatchNormalizationTest, AnEmptyBatchComputesNothing) {
  OperatorCall call(Normalization(true, true));
  // The parameters still fit the depth of 3, so the shape checks pass and the zero batch alone
  // leaves nothing to do.
  call.In({0, 2, 2, 3}).In({1, 1, 1, 3}).In({1, 1, 1, 3}).In({1, 1, 1, 3});
  call.Compute();
  EXPECT_EQ(testing::Dims(call.output(0)), (std::vector<int32_t>{0, 2, 2, 3}));
  EXPECT_EQ(call.NumOperations(), 0);
}

TEST(BatchNormalizationDeathTest, EachCheckStopsWithItsMessage) {
  // Each row breaks one condition and meets those checked before it. In the multiplier row all
  // three tensors hold three values and the offset is shaped like the mean, so only the
  // multiplier's layout can stop it.
  struct Case {
    const char* what;
    bool per_depth;
    int inputs;
    Shape mean, multiplier, offset;
    // The source line the fatal message must carry; a row has to follow its check when that moves.
    int line;
    const char* text;
  } cases[] = {
      {"three inputs", true, 3, {1, 1, 1, 3}, {1, 1, 1, 3}, {1, 1, 1, 3}, 78,
       "Check failed: in.size() == 4 "},
      {"multiplier of other shape", true, 4, {1, 1, 3, 1}, {1, 1, 1, 3}, {1, 1, 3, 1}, 83,
       "Check failed: HaveSameShape(mean, multiplier) "},
      {"offset of other shape", true, 4, {1, 1, 1, 3}, {1, 1, 1, 3}, {3, 1, 1, 1}, 84,
       "Check failed: HaveSameShape(mean, offset) "},
      {"12 values per depth", true, 4, {1, 2, 2, 3}, {1, 2, 2, 3}, {1, 2, 2, 3}, 86,
       "Check failed: mean.count() == tensor_in.depth() "},
      {"3 values per position", false, 4, {1, 1, 1, 3}, {1, 1, 1, 3}, {1, 1, 1, 3}, 89,
       "Check failed: mean.count() == tensor_in.depth() * tensor_in.height() * "
       "tensor_in.width() "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fatal check ends the process, so gtest runs the block in a child process and matches its
    // error output, and the loop goes on here.
    EXPECT_DEATH(
        {
          OperatorCall call(Normalization(true, c.per_depth));
          call.In({1, 2, 2, 3}).In(c.mean).In(c.multiplier);
          if (c.inputs == 4) call.In(c.offset);
          call.Compute();
        },
        testing::FatalPattern("batch_normalization", c.line, c.text));
  }
  // The outputs are not counted, but with none there is nowhere to write.
  EXPECT_DEATH(
      {
        OperatorCall call(Normalization(true, true), 0);
        call.In({1, 1, 1, 3}).In({1, 1, 1, 3}).In({1, 1, 1, 3}).In({1, 1, 1, 3});
        call.Compute();
      },
      testing::FatalPattern("batch_normalization", 91, "Check failed: !out->empty() "));
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
