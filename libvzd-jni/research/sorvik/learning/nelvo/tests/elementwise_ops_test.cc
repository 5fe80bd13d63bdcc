// The element-wise activations, the copies and the arithmetic operators,
// against scalar float models of their steps and double-precision values.
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/tests/operator_harness.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::NearValue;
using testing::OperatorCall;
using testing::SameFloat;

// The float steps of each activation, as the operators must take them.
float ReluModel(float x) { return x > 0.0f ? x : 0.0f; }
// Values on a limit come out as the limit: 6 is not below 6 and takes the last branch, which
// returns 6.
float Relu6Model(float x) { return x < 0.0f ? 0.0f : (x < 6.0f ? x : 6.0f); }
float Relu1Model(float x) { return x < -1.0f ? -1.0f : (x < 1.0f ? x : 1.0f); }
// The exponential is single precision, but the sum and quotient are double and rounded to float
// once at the end. For x = -100 the exponential overflows to infinity and the result is 0.
float LogisticModel(float x) {
  const float t = expf(-x);
  return static_cast<float>(1.0 / (static_cast<double>(t) + 1.0));
}
// Valid only while e^x and its reciprocal are finite. At x = 89 e^x overflows and this formula
// gives infinity / infinity, so tests of the limits use fixed values instead.
float TanhModel(float x) {
  const float e = expf(x);
  const float r = 1.0f / e;
  return (e - r) / (r + e);
}
// Also for finite x only, as infinity / infinity is not a number.
float SoftsignModel(float x) { return x / (std::fabs(x) + 1.0f); }

// Pairs two references for one operator: the float steps, which the result must equal, and the
// true function, which it must come near. The first catches a changed order of steps, the second
// an error shared by operator and model.
struct Activation {
  const char* type;
  std::function<float(float)> model;
  // Computed in double, so its own rounding is tiny beside that of the float result.
  std::function<double(double)> exact;
  int line;  // of the input count check; the output check follows
};

const Activation kActivations[] = {
    {"Relu", ReluModel, [](double x) { return x > 0 ? x : 0.0; }, 32},
    {"Relu6", Relu6Model, [](double x) { return std::fmin(std::fmax(x, 0.0), 6.0); }, 57},
    {"Relu1", Relu1Model, [](double x) { return std::fmin(std::fmax(x, -1.0), 1.0); }, 82},
    {"LogisticActivation", LogisticModel, [](double x) { return 1.0 / (1.0 + std::exp(-x)); },
     167},
    {"TanhActivation", TanhModel, [](double x) { return std::tanh(x); }, 207},
    {"SoftsignActivation", SoftsignModel, [](double x) { return x / (std::fabs(x) + 1.0); }, 194},
};

// Puts the values in the depth dimension of a single position, runs the operator with default
// parameters and returns its output.
std::vector<float> Apply(const std::string& type, const std::vector<float>& x) {
  OperatorCall call(type);
  call.In({1, 1, 1, static_cast<int32_t>(x.size())}, x);
  call.Compute();
  return call.OutValues();
}

TEST(ActivationTest, TheCasesOfEachFunction) {
  const float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* type;
    std::vector<float> in;
    std::vector<float> out;
    // Zero asks for equality; only the two functions built on the exponential get some room.
    float tolerance;
  } cases[] = {
      {"Relu", {-3, 0, 2.5f}, {0, 0, 2.5f}, 0},
      {"Relu6", {-1, 3, 7.5f}, {0, 3, 6}, 0},
      {"Relu1", {-2, 0.25f, 4}, {-1, 0.25f, 1}, 0},
      {"LogisticActivation", {0, -100, 100, 2}, {0.5f, 0, 1, 0.880797f}, 1e-6f},
      {"TanhActivation", {0, 1}, {0, 0.761594f}, 1e-6f},
      {"SoftsignActivation", {1, -3}, {0.5f, -0.75f}, 0},
      // Beyond single precision's e^x the function's limits.
      {"TanhActivation", {89, -89, 1000, -kInf, kInf}, {1, -1, 1, -1, 1}, 0},
      {"SoftsignActivation", {kInf, -kInf}, {1, -1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::vector<float> got = Apply(c.type, c.in);
    // Has to hold before the loop indexes both vectors.
    ASSERT_EQ(got.size(), c.out.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.out[i], c.tolerance) << c.in[i];
  }
}

TEST(ActivationTest, EveryCountMatchesTheFloatStepsAndTheExactFunction) {
  for (const Activation& a : kActivations) {
    SCOPED_TRACE(a.type);
    // Counts 0 to 40 cover every split into 16-, 4- and 1-value steps.
    for (int n = 0; n <= 40; ++n) {
      // The range -9 to 9 crosses every clamping limit (-1, 0, 1 and 6) and stays where the
      // exponential is finite, as the models need. A count of 39 takes 2 x 16 + 4 + 3 x 1 values,
      // so all step sizes meet in one call. The seed depends on n, so each length has its own
      // values.
      const std::vector<float> x = testing::RandomValues(n, -9.0f, 9.0f, 1000 + n);
      OperatorCall call(a.type);
      // The values lie along the width here and along the depth in Apply; the activations must not
      // care.
      call.In({1, 1, n, 1}, x);
      call.Compute();
      EXPECT_EQ(testing::Dims(call.output(0)), (std::vector<int32_t>{1, 1, n, 1}));
      const std::vector<float> got = call.OutValues();
      ASSERT_EQ(got.size(), x.size());
      for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(SameFloat(got[i], a.model(x[i]))) << n << " " << i << " " << x[i];
        EXPECT_TRUE(NearValue(a.exact(x[i]), got[i])) << x[i];
      }
    }
  }
}

TEST(ActivationTest, AnEightBitOutputHolderGetsAFloatTensorOfTheInputShape) {
  OperatorCall call("Relu");
  // The holder starts with the wrong type and the wrong size (7 values, not 6), so the operator
  // has to replace the tensor and cannot just write into it.
  call.output(0).GetMutableTensor<unsigned char>()->Resize(1, 1, 1, 7, false);
  call.In({2, 1, 3, 1}, {-1, 1, -2, 2, -3, 3});
  call.Compute();
  ASSERT_TRUE(call.output(0).tensor()->IsOfType<float>());
  EXPECT_EQ(testing::Dims(call.output(0)), (std::vector<int32_t>{2, 1, 3, 1}));
  EXPECT_EQ(call.OutValues(), (std::vector<float>{0, 1, 0, 2, 0, 3}));
}

TEST(CopyTest, DeepCopiesOfFloatAndEightBitTensorsAndEmptyHolders) {
  // Three inputs and three outputs are copied pair by pair: floats, an empty holder and bytes.
  OperatorCall call("Copy", 3);
  call.In({1, 2, 1, 1}, {4, 5});
  call.InHolder(std::unique_ptr<GenericTensor>(new GenericTensor()));
  std::unique_ptr<GenericTensor> bytes(new GenericTensor());
  bytes->GetMutableTensor<unsigned char>()->Resize(1, 1, 1, 3, false);
  for (int i = 0; i < 3; ++i) bytes->GetMutableTensor<unsigned char>()->data()[i] = 10 + i;
  call.InHolder(std::move(bytes));
  call.output(1).GetMutableTensor<float>()->Resize(1, 1, 1, 1, false);  // emptied by the copy
  call.Compute();
  EXPECT_EQ(call.OutValues(0), (std::vector<float>{4, 5}));
  // Copying an empty holder clears the tensor the output held before, so no stale value can be
  // taken for a result.
  EXPECT_EQ(call.output(1).tensor(), nullptr);
  const Tensor<unsigned char>& copied = call.output(2).GetTensor<unsigned char>();
  ASSERT_EQ(copied.count(), 3);
  EXPECT_EQ(copied.data()[2], 12);
  // Own storage: the inputs may change afterwards.
  call.input(0).GetMutableTensor<float>()->data()[0] = 99;
  call.input(2).GetMutableTensor<unsigned char>()->data()[2] = 0;
  EXPECT_EQ(call.OutValues(0), (std::vector<float>{4, 5}));
  EXPECT_EQ(copied.data()[2], 12);

  // Zero inputs equal zero outputs, so the check on the counts passes.
  OperatorCall none("Copy", 0);
  none.Compute();  // zero pairs do nothing
}

TEST(CopyTest, DropoutIsTheIdentityOnAnEightBitTensor) {
  // The output must keep the eight-bit type. A path through float or a scaling step would show in
  // 7 or in the largest value, 255.
  OperatorCall call("Dropout");
  std::unique_ptr<GenericTensor> bytes(new GenericTensor());
  bytes->GetMutableTensor<unsigned char>()->Resize(1, 1, 2, 1, false);
  bytes->GetMutableTensor<unsigned char>()->data()[0] = 7;
  bytes->GetMutableTensor<unsigned char>()->data()[1] = 255;
  call.InHolder(std::move(bytes));
  call.Compute();
  const Tensor<unsigned char>& out = call.output(0).GetTensor<unsigned char>();
  ASSERT_EQ(out.count(), 2);
  EXPECT_EQ(out.data()[0], 7);
  EXPECT_EQ(out.data()[1], 255);
}

// The second tensor is walked by flat index and starts again at its end, whatever its shape. The
// output takes the shape of the first, so the order of the inputs matters even for Add and Mul.
TEST(ArithmeticTest, TheSecondTensorRepeatsOverTheFirst) {
  struct Case {
    const char* type;
    testing::Shape a_shape;
    std::vector<float> a;
    testing::Shape b_shape;
    std::vector<float> b;
  } cases[] = {
      {"Sub", {1, 1, 1, 2}, {5, 7}, {1, 1, 1, 1}, {2}},
      {"Add", {1, 2, 2, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 1, 1, 3}, {0.5f, 10, -3}},
      {"Mul", {1, 1, 1, 6}, {1, -2, 3, 0.1f, 5, 6}, {2, 3, 1, 1}, {3, 3, 0.3f, 7, -1, 0.5f}},
      {"Add", {0, 2, 2, 3}, {}, {1, 0, 1, 1}, {}},
      {"Sub", {2, 1, 3, 1}, testing::RandomValues(6, -5, 5, 7), {1, 1, 1, 3},
       testing::RandomValues(3, -5, 5, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    OperatorCall call(c.type);
    call.In(c.a_shape, c.a).In(c.b_shape, c.b);
    call.Compute();
    EXPECT_EQ(testing::Dims(call.output(0)),
              (std::vector<int32_t>{c.a_shape.batch, c.a_shape.height, c.a_shape.width,
                                    c.a_shape.depth}));
    const std::vector<float> got = call.OutValues();
    // In the empty case this makes the loop below run zero times, so the remainder by an empty b
    // is never taken.
    ASSERT_EQ(got.size(), c.a.size());
    for (size_t i = 0; i < got.size(); ++i) {
      // With three values in b, value 4 of a meets b[1].
      const float a = c.a[i], b = c.b[i % c.b.size()];
      const std::string t = c.type;
      // One float operation, rounded once, is what the operator must reproduce exactly.
      const float model = t == "Add" ? a + b : t == "Sub" ? a - b : a * b;
      // Widening a first makes the whole operation double; the product of two floats is even exact
      // there.
      const double exact = t == "Add"   ? double(a) + b
                           : t == "Sub" ? double(a) - b
                                        : double(a) * b;
      EXPECT_TRUE(SameFloat(got[i], model)) << i;
      EXPECT_TRUE(NearValue(exact, got[i])) << i;
    }
  }
  // Worked values beside the models: 5 - 2 = 3 and 7 - 2 = 5, which also fixes the direction of
  // the subtraction.
  OperatorCall sub("Sub");
  sub.In({1, 1, 1, 2}, {5, 7}).In({1, 1, 1, 1}, {2});
  sub.Compute();
  EXPECT_EQ(sub.OutValues(), (std::vector<float>{3, 5}));
}

TEST(ArithmeticTest, ScaleAndBiasIsOneFusedStepPerValue) {
  OperatorCall call("ScaleAndBias");
  // Scale and bias are chosen by depth channel: 1 * 10 + 1 = 11, 2 * 100 - 1 = 199, then 3 * 10 +
  // 1 = 31 and 4 * 100 - 1 = 399. The bias lies along the batch dimension, as only its count
  // matters.
  call.In({1, 1, 2, 2}, {1, 2, 3, 4}).In({1, 1, 1, 2}, {10, 100}).In({2, 1, 1, 1}, {1, -1});
  call.Compute();
  EXPECT_EQ(call.OutValues(), (std::vector<float>{11, 199, 31, 399}));

  // A single rounding: 1 + 2^-12 squared less 1 keeps the 2^-24 that a
  // rounded product loses.
  const float x = 1.0f + 0x1p-12f;
  OperatorCall fused("ScaleAndBias");
  fused.In({1, 1, 1, 1}, {x}).In({1, 1, 1, 1}, {x}).In({1, 1, 1, 1}, {-1.0f});
  fused.Compute();
  // The square is 1 + 2^-11 + 2^-24. Near 1 floats are 2^-23 apart, so rounding it first would
  // drop the last term, half a step, and leave 2^-11.
  EXPECT_EQ(fused.OutValues()[0], 0x1p-11f + 0x1p-24f);

  const std::vector<float> in = testing::RandomValues(24, -4, 4, 3);
  const std::vector<float> s = testing::RandomValues(3, -4, 4, 4);
  const std::vector<float> b = testing::RandomValues(5, -4, 4, 5);  // longer than depth
  OperatorCall wide("ScaleAndBias");
  wide.In({2, 2, 2, 3}, in).In({1, 1, 1, 3}, s).In({1, 1, 1, 5}, b);
  wide.Compute();
  const std::vector<float> got = wide.OutValues();
  for (size_t i = 0; i < got.size(); ++i) {
    // Both indices wrap at the depth of 3 and not at the length of the bias; its values 3 and 4
    // are never used.
    EXPECT_TRUE(SameFloat(got[i], std::fma(in[i], s[i % 3], b[i % 3]))) << i;
    EXPECT_TRUE(NearValue(double(in[i]) * s[i % 3] + b[i % 3], got[i])) << i;
  }
}

TEST(ElementwiseOpsDeathTest, ArityChecksOfEachOperator) {
  std::vector<testing::FatalCase> cases;
  // Two cases per activation: no input at all, then one valid input with two outputs, so the input
  // check passes and the output check is the one to stop.
  for (const Activation& a : kActivations) {
    // The lambdas run after the loop has ended, so they capture this string by value.
    const std::string type = a.type;
    cases.push_back({a.type, [type] { OperatorCall(type).Compute(); }, a.line,
                     "Check failed: in.size() == 1 "});
    cases.push_back({a.type,
                     [type] {
                       OperatorCall call(type, 2);
                       call.In({1, 1, 1, 1});
                       call.Compute();
                     },
                     a.line + 1, "Check failed: out->size() == 1 "});
  }
  cases.push_back({"Dropout", [] { OperatorCall("Dropout").Compute(); }, 493,
                   "Check failed: in.size() == 1 "});
  cases.push_back({"Dropout outputs",
                   [] {
                     OperatorCall call("Dropout", 0);
                     // The input is valid, so the stop can only come from having no output.
                     call.In({1, 1, 1, 1});
                     call.Compute();
                   },
                   494, "Check failed: out->size() == 1 "});
  cases.push_back({"Copy",
                   [] {
                     // Two inputs and one output: Copy asks for equal counts, not for a count of
                     // one.
                     OperatorCall call("Copy", 1);
                     call.In({1, 1, 1, 1}).In({1, 1, 1, 1});
                     call.Compute();
                   },
                   107, "Check failed: in.size() == out->size() "});
  testing::ExpectEachFatal("core_tensor_op", cases);
}

TEST(ElementwiseOpsDeathTest, ArithmeticRefusals) {
  // Makes a deferred call with two zero-argument tensors of the given shapes. The returned lambda
  // copies type, a and b, since they are gone by the time it runs.
  auto two = [](const char* type, testing::Shape a, testing::Shape b) {
    return [=] {
      OperatorCall call(type);
      call.In(a).In(b);
      call.Compute();
    };
  };
  // The first count must be a multiple of the second: 6 over 4 leaves 2, and 1 over 2 leaves 1. An
  // empty second tensor is accepted only with an empty first one.
  const char* kDivides = "Check failed: tensor_in_a.count() % tensor_in_b.count() == 0 ";
  testing::ExpectEachFatal("core_tensor_op", {
      {"sub of a shorter first", two("Sub", {1, 1, 1, 1}, {1, 1, 1, 2}), 266, kDivides},
      {"6 over 4", two("Add", {1, 1, 1, 6}, {1, 1, 1, 4}), 266, kDivides},
      {"empty second only", two("Mul", {1, 1, 1, 3}, {1, 1, 1, 0}), 266, kDivides},
      {"one input",
       [] {
         OperatorCall call("Add");
         call.In({1, 1, 1, 1});
         call.Compute();
       },
       259, "Check failed: in.size() == 2 "},
      {"two outputs",
       [] {
         // The inputs fit each other, which leaves the number of outputs as the only defect.
         OperatorCall call("Mul", 2);
         call.In({1, 1, 1, 1}).In({1, 1, 1, 1});
         call.Compute();
       },
       260, "Check failed: out->size() == 1 "},
      {"scale and bias inputs",
       [] {
         OperatorCall call("ScaleAndBias");
         call.In({1, 1, 1, 1}).In({1, 1, 1, 1});
         call.Compute();
       },
       992, "Check failed: in.size() == 3 "},
      {"scale and bias outputs",
       [] {
         OperatorCall call("ScaleAndBias", 0);
         call.In({1, 1, 1, 1}).In({1, 1, 1, 1}).In({1, 1, 1, 1});
         call.Compute();
       },
       993, "Check failed: out->size() == 1 "},
      {"short scale",
       [] {
         OperatorCall call("ScaleAndBias");
         // The scale has two values for a depth of 3, while the bias has enough.
         call.In({1, 1, 1, 3}).In({1, 1, 1, 2}).In({1, 1, 1, 3});
         call.Compute();
       },
       997, "Check failed: scale.count() >= depth "},
      {"short bias",
       [] {
         OperatorCall call("ScaleAndBias");
         // Here the scale is long enough, because it is checked before the bias and would
         // otherwise hide this case.
         call.In({1, 1, 1, 3}).In({1, 1, 1, 3}).In({1, 1, 1, 0});
         call.Compute();
       },
       998, "Check failed: bias.count() >= depth "},
  });
}

TEST(ElementwiseOpsDeathTest, AnEightBitFirstInputStopsTheFloatOperators) {
  const struct {
    const char* type;
    // Inputs the operator expects; the rest are filled with float tensors so that the count check
    // passes and the type of the first input is what stops it.
    int inputs;
  } cases[] = {{"Relu", 1}, {"TanhActivation", 1}, {"Add", 2}, {"ScaleAndBias", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The stop comes from the typed access to the tensor and not from a check of the operator, so
    // the same text serves for all four.
    EXPECT_DEATH(
        {
          OperatorCall call(c.type);
          std::unique_ptr<GenericTensor> bytes(new GenericTensor());
          bytes->GetMutableTensor<unsigned char>()->Resize(1, 1, 1, 1, false);
          call.InHolder(std::move(bytes));
          for (int i = 1; i < c.inputs; ++i) call.In({1, 1, 1, 1});
          call.Compute();
        },
        "Trying to access tensor with a wrong type.");
  }
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
