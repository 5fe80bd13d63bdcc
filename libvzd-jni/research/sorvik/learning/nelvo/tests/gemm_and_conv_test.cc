// Gemm and Conv: the documented cases, every float path against a naive
// double product written here (within 4 K FLT_EPSILON sum |w x| per output),
// the 8-bit modes bit for bit against the naive integer model, and the range
// recording with its channel table.
#include <cfloat>
#include <cmath>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/gemm_and_conv_default.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/testing/quantized_model.h"
#include "research/sorvik/learning/nelvo/tests/operator_harness.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::OperatorCall;
using testing::RandomValues;
using testing::Shape;

// Restores the process-wide switches a test changes.
class SettingsTest : public ::testing::Test {
 protected:
  // Runs even when an assertion ends the test early, so a mode or switch set in one test can't
  // leak into the next.
  void TearDown() override {
    matmul_mode = 0;
    record_quantization_ranges = false;
    use_reference_implementation = false;
  }
};

// A failed size check returns from this helper only, not from the test that called it. The 1e-30
// slack covers outputs whose bound is zero, such as a window that lies wholly outside the image
// and has no bias.
void ExpectNear(const std::vector<double>& exact, const std::vector<double>& bound,
                const std::vector<float>& got) {
  ASSERT_EQ(exact.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_LE(std::fabs(double(got[i]) - exact[i]), bound[i] + 1e-30)
        << "output " << i << ": " << got[i] << " against " << exact[i];
  }
}

// Works on its own copy of the description and appends to it. The two input lists may differ in
// length, which one test uses to build a description with unusable ranges.
OperatorProto WithRanges(OperatorProto proto, std::vector<float> mins, std::vector<float> maxs,
                         float out_min, float out_max) {
  for (float v : mins) proto.add_input_mins(v);
  for (float v : maxs) proto.add_input_maxs(v);
  proto.add_output_mins(out_min);
  proto.add_output_maxs(out_max);
  return proto;
}

struct Ranges {
  bool has;
  std::vector<float> in_min, in_max, out_min, out_max;
};
// When the operator reports no ranges, the four lists stay empty, so callers check `has` before
// comparing them.
Ranges RangesOf(const Operator& op) {
  Ranges r;
  r.has = op.GetQuantizationRanges(&r.in_min, &r.in_max, &r.out_min, &r.out_max);
  return r;
}

// ---- Gemm ----

using GemmTest = SettingsTest;

TEST_F(GemmTest, DocumentedProducts) {
  OperatorCall plain("Gemm");
  // The rows of the second input are the weights: (1, 2, 3) against (1, 0, 0) gives 1, and against
  // (0, 1, 1) gives 2 + 3 = 5.
  plain.In({1, 1, 1, 3}, {1, 2, 3}).In({2, 1, 1, 3}, {1, 0, 0, 0, 1, 1});
  plain.Compute();
  EXPECT_EQ(testing::Dims(plain.output(0)), (std::vector<int32_t>{1, 1, 1, 2}));
  EXPECT_EQ(plain.OutValues(), (std::vector<float>{1, 5}));

  // An explicit output shape only rearranges the result, so height * width * depth must equal the
  // number of weight rows, here 1 * 2 * 1 = 2.
  OperatorProto shaped = testing::Description("Gemm");
  OutputShapeParam* shape = shaped.MutableExtension(OutputShapeParam::ext);
  shape->set_height(1);
  shape->set_width(2);
  shape->set_depth(1);
  OperatorCall biased(shaped);
  biased.In({1, 1, 1, 3}, {1, 2, 3}).In({2, 1, 1, 3}, {1, 0, 0, 0, 1, 1}).In({1, 1, 1, 2}, {10, 20});
  biased.Compute();
  EXPECT_EQ(testing::Dims(biased.output(0)), (std::vector<int32_t>{1, 1, 2, 1}));
  EXPECT_EQ(biased.OutValues(), (std::vector<float>{11, 25}));
  // 14 equals 2 * 2 * 3 for the products and sums plus 2 for the bias additions.
  EXPECT_EQ(biased.NumOperations(), 14);
}

TEST_F(GemmTest, ReorderedInput) {
  // Against the identity the product is the reordered row itself.
  std::vector<float> identity(64, 0.0f), ramp(8);
  for (int i = 0; i < 8; ++i) {
    // Index i * 9 is row i, column i of the 8 x 8 matrix.
    identity[size_t(i) * 9] = 1.0f;
    ramp[size_t(i)] = float(i);
  }
  OperatorProto proto = testing::Description("Gemm");
  proto.MutableExtension(GemmParam::ext)->set_permute_input(true);
  OperatorCall call(proto);
  call.In({1, 2, 2, 2}, ramp).In({8, 1, 1, 8}, identity);
  call.Compute();
  // Input value (y, x, c) is y * 4 + x * 2 + c and moves to position c * 4 + y * 2 + x, so channel
  // 0 of all four pixels comes first and channel 1 follows.
  EXPECT_EQ(call.OutValues(), (std::vector<float>{0, 2, 4, 6, 1, 3, 5, 7}));
}

TEST_F(GemmTest, FloatProductsAgainstDoubles) {
  struct Case {
    Shape a;
    int m;
    bool bias;
  };
  uint32_t seed = 7;
  for (const Case& c : {Case{{1, 1, 1, 5}, 3, false}, Case{{4, 3, 2, 7}, 9, true},
                        Case{{17, 1, 1, 300}, 33, true}}) {
    // Each batch item is flattened to one row, so the 4 x 3 x 2 x 7 case is a product of 4 rows
    // with k = 42.
    const int k = c.a.height * c.a.width * c.a.depth;
    const auto a = RandomValues(size_t(c.a.batch) * k, -2, 2, seed++);
    const auto b = RandomValues(size_t(c.m) * k, -1, 1, seed++);
    const auto bias = RandomValues(size_t(c.m), -1, 1, seed++);
    // Both float modes run on the same values and are held to the same bound; they need not agree
    // with each other bit for bit.
    for (int mode : {0, 1}) {
      matmul_mode = mode;
      OperatorCall call("Gemm");
      call.In(c.a, a).In({c.m, 1, 1, k}, b);
      if (c.bias) call.In({1, 1, 1, c.m}, bias);
      call.Compute();
      std::vector<double> exact, bound;
      for (int n = 0; n < c.a.batch; ++n)
        for (int j = 0; j < c.m; ++j) {
          // The bias enters the magnitude sum too, since adding it rounds like any other term.
          double sum = c.bias ? bias[size_t(j)] : 0.0, abs_sum = std::fabs(sum);
          for (int l = 0; l < k; ++l) {
            const double p = double(a[size_t(n) * k + l]) * b[size_t(j) * k + l];
            sum += p;
            abs_sum += std::fabs(p);
          }
          exact.push_back(sum);
          // The error allowed grows with the number of terms and their magnitudes, not with the
          // result, which may be near zero through cancellation. For k = 5 it is 24 * FLT_EPSILON,
          // about 2.9e-6, times the sum of magnitudes.
          bound.push_back(4.0 * (k + 1) * FLT_EPSILON * abs_sum);
        }
      ExpectNear(exact, bound, call.OutValues());
    }
  }
}

TEST_F(GemmTest, RangeLists) {
  // The lists run in input order, data first and weights second, with a single entry for the
  // output.
  const std::unique_ptr<Operator> full = Registry::CreateOperator(
      WithRanges(testing::Description("Gemm"), {-1, -2}, {1, 2}, -3, 3));
  const Ranges r = RangesOf(*full);
  EXPECT_TRUE(r.has);
  EXPECT_EQ(r.in_min, (std::vector<float>{-1, -2}));
  EXPECT_EQ(r.in_max, (std::vector<float>{1, 2}));
  EXPECT_EQ(r.out_min, (std::vector<float>{-3}));
  EXPECT_EQ(r.out_max, (std::vector<float>{3}));
  OperatorProto short_list = WithRanges(testing::Description("Gemm"), {-1, -2}, {1, 2}, -3, 3);
  // One missing list is enough to leave the operator without ranges, even though the other three
  // are complete.
  short_list.clear_output_maxs();
  // All four output pointers name the same vector, so a write through any of them before the
  // refusal would show up below.
  std::vector<float> untouched{42};
  EXPECT_FALSE(Registry::CreateOperator(short_list)->GetQuantizationRanges(&untouched, &untouched,
                                                                           &untouched, &untouched));
  EXPECT_EQ(untouched, (std::vector<float>{42}));
}

TEST_F(GemmTest, RecordingSetsThenWidens) {
  // Three input minimums: no ranges, so the first recording replaces all.
  OperatorProto three = WithRanges(testing::Description("Gemm"), {9, 9, 9}, {9, 9}, 9, 9);
  OperatorCall call(three);
  // The product is -1 * 1 + 2 * -4 + 0.5 * 2 = -8. With the bias it would be 92, which must not
  // appear in the recorded range.
  call.In({1, 1, 1, 3}, {-1, 2, 0.5f}).In({1, 1, 1, 3}, {1, -4, 2}).In({1, 1, 1, 1}, {100});
  record_quantization_ranges = true;
  call.Compute();
  Ranges r = RangesOf(call.op());
  ASSERT_TRUE(r.has);
  // If the 9s of the description had been widened instead of replaced, the maximums here would
  // still be 9.
  EXPECT_EQ(r.in_min, (std::vector<float>{-1, -4}));
  EXPECT_EQ(r.in_max, (std::vector<float>{2, 2}));
  // The output range is the product's, before the bias.
  EXPECT_EQ(r.out_min, (std::vector<float>{-8}));
  EXPECT_EQ(r.out_max, (std::vector<float>{-8}));

  Gemm& gemm = static_cast<Gemm&>(call.op());
  // The new data reaches 3 and the new output 1, so those maximums grow. The weights reach 50 and
  // -50, yet their range must stay at -4 to 2: it is fixed by the first recording.
  float av[] = {3, 0}, bv[] = {50, -50}, ov[] = {1};
  Tensor<float> a2(1, 1, 1, 2, av), b2(1, 1, 1, 2, bv), o2(1, 1, 1, 1, ov);
  gemm.UpdateQuantizationRanges(a2, b2, o2);
  r = RangesOf(gemm);
  EXPECT_EQ(r.in_min, (std::vector<float>{-1, -4}));
  EXPECT_EQ(r.in_max, (std::vector<float>{3, 2}));
  EXPECT_EQ(r.out_min, (std::vector<float>{-8}));
  EXPECT_EQ(r.out_max, (std::vector<float>{1}));
}

// The Gemm of modes 6 and 7 from the integer model: codes of a and b over
// their ranges, the product's codes, dequantised, then the bias.
std::vector<float> ModelGemm(const std::vector<float>& a, const std::vector<float>& b, int n,
                             int m, int k, const std::vector<float>& bias, float a_lo, float a_hi,
                             float b_lo, float b_hi, float c_lo, float c_hi) {
  std::vector<float> c = testing::ModelGemmFromFloat(a, b, n, m, k, a_lo, a_hi, b_lo, b_hi, c_lo, c_hi);
  // The result holds n rows of m values, so i % m is the output column that a bias value belongs
  // to. The bias is added in float, after the product has gone through its 8-bit codes, and so
  // isn't limited to the output range.
  for (size_t i = 0; i < c.size(); ++i) c[i] += bias[i % size_t(m)];
  return c;
}

TEST_F(GemmTest, EightBitModesBitForBit) {
  // k = 8 has to match the 2 x 2 x 2 items fed to the operator below, and the permutation loop
  // relies on those same sizes.
  const int n = 3, k = 8, m = 5;
  const auto a = RandomValues(size_t(n) * k, -1, 2, 91);
  const auto b = RandomValues(size_t(m) * k, -1, 1, 92);
  const auto bias = RandomValues(size_t(m), -1, 1, 93);
  for (bool permuted : {false, true}) {
    for (int mode : {6, 7}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << (permuted ? " permuted" : ""));
      matmul_mode = mode;
      OperatorProto proto = WithRanges(testing::Description("Gemm"), {-1, -1}, {2, 1}, -6, 6);
      if (permuted) proto.MutableExtension(GemmParam::ext)->set_permute_input(true);
      OperatorCall call(proto);
      call.In({n, 2, 2, 2}, a).In({m, 1, 1, k}, b).In({1, 1, 1, m}, bias);
      call.Compute();
      std::vector<float> row = a;
      if (permuted) {  // (y, x, c) to c * 4 + y * 2 + x, per item
        // Here p stands for y * 2 + x. For example p = 2, c = 1 is read from index 5 and lands at
        // index 6. The model knows nothing of the permutation, so it gets rows already in the
        // permuted order.
        for (int it = 0; it < n; ++it)
          for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 2; ++c) row[size_t(it) * 8 + c * 4 + p] = a[size_t(it) * 8 + p * 2 + c];
      }
      const std::vector<float> expected = ModelGemm(row, b, n, m, k, bias, -1, 2, -1, 1, -6, 6);
      const std::vector<float> got = call.OutValues();
      ASSERT_EQ(got.size(), expected.size());
      // The comparison has no tolerance: one code of difference in the integer arithmetic is a
      // failure.
      for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(testing::SameFloat(got[i], expected[i])) << i;

      // The weight codes are kept: changed weights are not read again.
      Tensor<float>* weights = call.input(1).GetMutableTensor<float>();
      // Had the zeros been read, each output would fall to about its bias value. Equal results
      // therefore show that the codes of the first Compute are still in use.
      for (int32_t i = 0; i < weights->count(); ++i) weights->data()[i] = 0.0f;
      call.Compute();
      EXPECT_EQ(call.OutValues(), got);
    }
  }
}

TEST_F(GemmTest, FatalChecks) {
  // Builds a description whose output shape is set explicitly, for the case where that shape
  // disagrees with the weights.
  auto shaped = [](int h, int w, int d) {
    OperatorProto proto = testing::Description("Gemm");
    OutputShapeParam* p = proto.MutableExtension(OutputShapeParam::ext);
    p->set_height(h);
    p->set_width(w);
    p->set_depth(d);
    return proto;
  };
  testing::ExpectEachFatal("gemm_and_conv_default", {
      {"one input", [] { OperatorCall c("Gemm"); c.In({1, 1, 1, 3}); c.Compute(); }, 99,
       "Check failed: in.size() == 2 || in.size() == 3 "},
      {"four inputs", [] {
         OperatorCall c("Gemm");
         c.In({1, 1, 1, 3}).In({2, 1, 1, 3}).In({1, 1, 1, 2}).In({1, 1, 1, 2});
         c.Compute();
       }, 99, "Check failed: in.size() == 2 || in.size() == 3 "},
      {"two outputs", [] { OperatorCall c("Gemm", 2); c.In({1, 1, 1, 3}).In({2, 1, 1, 3}); c.Compute(); },
       100, "Check failed: out->size() == 1 "},
      {"shape (1, 1, 3) for 2 rows", [&] {
         // 1 * 1 * 3 asks for three outputs, while the weights have two rows.
         OperatorCall c(shaped(1, 1, 3));
         c.In({1, 1, 1, 3}).In({2, 1, 1, 3});
         c.Compute();
       }, 194, "Check failed: tensor_in_b.batch() == param_.height() * param_.width() * param_.depth() "},
      {"weights of 2 values per row for 3 inputs", [] {
         OperatorCall c("Gemm");
         // The weights hold 2 * 2 = 4 values where 2 rows of k = 3 need 6.
         c.In({1, 1, 1, 3}).In({2, 1, 1, 2});
         c.Compute();
       }, 197, "Check failed: int64_t{tensor_in_b.count()} == int64_t{tensor_in_b.batch()} * k "},
      {"bias of 3 for 2 outputs", [] {
         OperatorCall c("Gemm");
         // Gemm wants exactly one bias value per output; unlike Conv, it doesn't accept a longer
         // list.
         c.In({1, 1, 1, 3}).In({2, 1, 1, 3}).In({1, 1, 1, 3});
         c.Compute();
       }, 337, "Check failed: c.rows() == bias.count() "},
      {"8-bit without ranges", [] {
         // Mode 6 needs complete range lists, and this description carries none.
         matmul_mode = 6;
         OperatorCall c("Gemm");
         c.In({1, 1, 1, 3}).In({2, 1, 1, 3});
         c.Compute();
       }, 210, "Check failed: has_ranges "},
  });
}

// ---- Conv ----

using ConvTest = SettingsTest;

// `pad` is written for every padding kind; the cases in this file give it a nonzero value only
// with EXPLICIT.
OperatorProto ConvDescription(Local2DConnection::Padding padding, int stride, int pad = 0) {
  OperatorProto proto = testing::Description("Conv");
  Local2DConnection* conn = proto.MutableExtension(Local2DConnection::ext);
  conn->set_padding(padding);
  conn->set_stride(stride);
  conn->set_pad(pad);
  return proto;
}

TEST_F(ConvTest, OnesThreeByThree) {
  const std::vector<float> ones(9, 1.0f);
  OperatorCall same(ConvDescription(Local2DConnection::SAME, 1));
  same.In({1, 3, 3, 1}, ones).In({1, 3, 3, 1}, ones);
  same.Compute();
  // With SAME padding a corner window covers 2 x 2 pixels, an edge window 2 x 3 and the centre all
  // 9, so the output counts the taps that fall inside the image.
  EXPECT_EQ(same.OutValues(), (std::vector<float>{4, 6, 4, 6, 9, 6, 4, 6, 4}));
  // 162 is 2 * 9 outputs * 9 taps: taps beyond the border are counted as well, although only 49 of
  // the 81 touch a pixel.
  EXPECT_EQ(same.NumOperations(), 162);
  OperatorCall valid(ConvDescription(Local2DConnection::VALID, 1));
  valid.In({1, 3, 3, 1}, ones).In({1, 3, 3, 1}, ones);
  valid.Compute();
  EXPECT_EQ(testing::Dims(valid.output(0)), (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(valid.OutValues(), (std::vector<float>{9}));
}

struct ConvCase {
  const char* what;
  Shape in;
  int m, kh, kw, stride;
  Local2DConnection::Padding padding;
  int pad;
  int bias;  // 0 none, 1 one value, else m values
  // Expected values, kept apart from the operator's own geometry code so that an error there can't
  // hide. The paddings may be negative: 3 wide at stride 3 over 8 pixels covers 6, the spare 2 are
  // split evenly, and the first window starts at pixel 1, which is a padding of -1.
  int out_h, out_w, pad_top, pad_left;  // the geometry, worked out by hand
};

TEST_F(ConvTest, PathsAgainstNaiveConvolution) {
  using P = Local2DConnection;
  // Each stride is at most the filter height, because the loop below also runs the reference path,
  // which refuses larger ones. In the 3 x 2 SAME case the width needs one pixel of padding in
  // total; it goes on the right, hence pad_left 0.
  const ConvCase cases[] = {
      {"1x1 product", {2, 2, 2, 2}, 3, 1, 1, 1, P::VALID, 0, 0, 2, 2, 0, 0},
      {"1x1 EXPLICIT pad 1: bias-only border", {1, 2, 2, 1}, 2, 1, 1, 1, P::EXPLICIT, 1, 2, 4, 4, 1, 1},
      {"SAME 3x3", {1, 5, 7, 3}, 4, 3, 3, 1, P::SAME, 0, 4, 5, 7, 1, 1},
      {"SAME 3x3 stride 2", {2, 5, 7, 2}, 3, 3, 3, 2, P::SAME, 0, 1, 3, 4, 1, 1},
      {"rectangular 2x3 VALID", {1, 6, 7, 3}, 5, 2, 3, 1, P::VALID, 0, 5, 5, 5, 0, 0},
      {"VALID 3 wide stride 3 over 8: padding -1", {1, 8, 8, 2}, 2, 3, 3, 3, P::VALID, 0, 0, 2, 2, -1, -1},
      {"EXPLICIT pad 1 stride 2", {1, 4, 4, 3}, 2, 3, 3, 2, P::EXPLICIT, 1, 1, 2, 2, 1, 1},
      {"rectangular 3x2 SAME stride 2", {1, 7, 5, 4}, 3, 3, 2, 2, P::SAME, 0, 3, 4, 3, 1, 0},
      {"SAME 3x3 on a 1-wide image: taps out on both sides", {1, 4, 1, 2}, 2, 3, 3, 1, P::SAME, 0, 0, 4, 1, 1, 1},
      {"EXPLICIT pad 2, 2x2 over 1x3: windows wholly outside", {1, 1, 3, 2}, 2, 2, 2, 1, P::EXPLICIT, 2, 0, 4, 6, 2, 2},
  };
  uint32_t seed = 300;
  for (const ConvCase& c : cases) {
    const int d = c.in.depth;
    const auto x = RandomValues(size_t(c.in.batch) * c.in.height * c.in.width * d, -2, 2, seed++);
    const auto f = RandomValues(size_t(c.m) * c.kh * c.kw * d, -1, 1, seed++);
    // Values are drawn even for cases without bias, where they go unused.
    const auto bias = RandomValues(c.bias == 1 ? 1 : size_t(c.m), -1, 1, seed++);
    std::vector<double> exact, bound;
    for (int n = 0; n < c.in.batch; ++n)
      for (int oy = 0; oy < c.out_h; ++oy)
        for (int ox = 0; ox < c.out_w; ++ox)
          for (int j = 0; j < c.m; ++j) {
            // A single bias value is shared by all output channels; otherwise channel j has its
            // own.
            double sum = c.bias == 0 ? 0.0 : bias[c.bias == 1 ? 0 : size_t(j)];
            double abs_sum = std::fabs(sum);
            for (int ky = 0; ky < c.kh; ++ky)
              for (int kx = 0; kx < c.kw; ++kx) {
                // Maps a filter tap to its input pixel. With stride 3 and padding -1, output row 1
                // starts at 1 * 3 + 1 + 0 = 4.
                const int iy = oy * c.stride - c.pad_top + ky, ix = ox * c.stride - c.pad_left + kx;
                // Taps outside the image count as zeros. A window with no tap inside leaves just
                // the bias, or exactly 0 without one.
                if (iy < 0 || iy >= c.in.height || ix < 0 || ix >= c.in.width) continue;
                for (int ch = 0; ch < d; ++ch) {
                  const double p = double(x[((size_t(n) * c.in.height + iy) * c.in.width + ix) * d + ch]) *
                                   f[((size_t(j) * c.kh + ky) * c.kw + kx) * d + ch];
                  sum += p;
                  abs_sum += std::fabs(p);
                }
              }
            exact.push_back(sum);
            // Uses the full filter size even for border windows that sum fewer terms, which only
            // loosens their bound slightly.
            bound.push_back(4.0 * (c.kh * c.kw * d + 1) * FLT_EPSILON * abs_sum);
          }
    // The main path and the reference are each compared with the doubles rather than with one
    // another, so an error common to both would still be caught.
    for (bool reference : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (reference ? ", reference" : ""));
      use_reference_implementation = reference;
      OperatorCall call(ConvDescription(c.padding, c.stride, c.pad));
      call.In(c.in, x).In({c.m, c.kh, c.kw, d}, f);
      // Without a bias the operator gets two inputs, not a third one of zeros.
      if (c.bias > 0) call.In({1, 1, 1, int(bias.size())}, bias);
      call.Compute();
      // Fatal, because a wrong shape of equal size would otherwise make the value comparison
      // misleading.
      ASSERT_EQ(testing::Dims(call.output(0)),
                (std::vector<int32_t>{c.in.batch, c.out_h, c.out_w, c.m}));
      ExpectNear(exact, bound, call.OutValues());
    }
  }
}

TEST_F(ConvTest, PatchesGrowAndAreReused) {
  OperatorCall call(ConvDescription(Local2DConnection::SAME, 1));
  // The first run goes through 36 windows, so what the operator keeps between runs is larger than
  // the next input needs.
  call.In({1, 6, 6, 1}, RandomValues(36, -1, 1, 5)).In({1, 3, 3, 1}, std::vector<float>(9, 1.0f));
  call.Compute();
  // A smaller input afterwards: every value still its own window's sum.
  call.input(0).Reset(testing::FloatHolder({1, 2, 2, 1}, {1, 2, 3, 4})->GetMutableTensor<float>()->Clone());
  call.Compute();
  // On a 2 x 2 image each 3 x 3 SAME window covers all four pixels, 1 + 2 + 3 + 4 = 10. The other
  // five taps must read zero; values left over from the 6 x 6 run would change the sums.
  EXPECT_EQ(call.OutValues(), (std::vector<float>{10, 10, 10, 10}));
}

TEST_F(ConvTest, FatalChecks) {
  // `inputs` is the total count including data and filter, so the loop starts at 2. Each extra
  // input has two values, which also serves as the bias of the wrong size.
  auto run = [](OperatorProto proto, Shape in, Shape filter, int inputs, int outputs) {
    OperatorCall c(proto, outputs);
    c.In(in).In(filter);
    for (int i = 2; i < inputs; ++i) c.In({1, 1, 1, 2});
    c.Compute();
  };
  const OperatorProto stride4 = ConvDescription(Local2DConnection::SAME, 4);
  // The main path accepts what the reference refuses.
  run(stride4, {1, 8, 8, 1}, {1, 3, 3, 1}, 2, 1);
  testing::ExpectEachFatal("gemm_and_conv_default", {
      {"four inputs", [&] { run(stride4, {1, 3, 3, 1}, {1, 3, 3, 1}, 4, 1); }, 540,
       "Check failed: in.size() == 2 || in.size() == 3 "},
      {"two outputs", [&] { run(stride4, {1, 3, 3, 1}, {1, 3, 3, 1}, 2, 2); }, 541,
       "Check failed: out->size() == 1 "},
      {"depth 3 against 2", [&] { run(stride4, {1, 3, 3, 3}, {1, 3, 3, 2}, 2, 1); }, 545,
       "Check failed: tensor_in.depth() == filter_in.depth() "},
      {"bias of 2 for 3 channels", [&] { run(stride4, {1, 3, 3, 1}, {3, 3, 3, 1}, 3, 1); }, 552,
       "Check failed: bias->count() == 1 || bias->count() >= m "},
      {"reference, stride 4 on 3x3", [&] {
         // The same call that succeeded above now fails, as stride 4 exceeds the filter height of
         // 3.
         use_reference_implementation = true;
         run(stride4, {1, 8, 8, 1}, {1, 3, 3, 1}, 2, 1);
       }, 491, "Check failed: stride <= kheight "},
      {"reference in an 8-bit mode", [&] {
         // The stride is too large here as well, so this case also fixes the order of the checks:
         // the 8-bit refusal has to come before the stride test.
         use_reference_implementation = true;
         matmul_mode = 7;
         run(stride4, {1, 8, 8, 1}, {1, 3, 3, 1}, 2, 1);
       }, 459, "Check failed: !PreferEightBitBuffers() Reference implementation doesn't support 8bit yet"},
      {"8-bit without ranges", [&] {
         matmul_mode = 6;
         run(stride4, {1, 8, 8, 1}, {1, 3, 3, 1}, 2, 1);
       }, 556, "Check failed: has_ranges "},
  });
}

// Each slice takes four consecutive values: filter minimum, filter maximum, output minimum, output
// maximum.
TensorProto SlicedTable(const std::vector<float>& values) {
  return testing::PlainTensor("", {1, 1, 1, int(values.size())}, values);
}

TEST_F(ConvTest, SlicedRangesInTheDescription) {
  // 10 values make 2 slices as 8 do; the two extra values are not read.
  const std::vector<float> eight{-1, 1, -5, 5, -0.5f, 0.5f, -2, 2};
  const std::vector<float> ten{-1, 1, -5, 5, -0.5f, 0.5f, -2, 2, 99, 99};
  const auto x = RandomValues(2 * 3 * 3 * 2, -1, 1, 12);
  const std::vector<float> f{0.9f, -0.3f, 0.1f, 1, -1, 0.2f, 0.4f, 0.5f,  // filter 0 (1 x 2 x ... )
                             0.25f, -0.5f, 0.125f, 0.3f, -0.1f, 0.2f, 0.5f, -0.4f};
  for (int mode : {6, 7}) for (const std::vector<float>* table : {&eight, &ten}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode << ", " << table->size() << " values");
    matmul_mode = mode;
    // The ordinary range lists are still needed beside the table: the input range comes from them,
    // and without them the operator counts as having no ranges.
    OperatorProto proto = WithRanges(ConvDescription(Local2DConnection::VALID, 1), {-1, -1},
                                     {1, 1}, -5, 5);
    *proto.mutable_sliced_ranges() = SlicedTable(*table);
    OperatorCall call(proto);
    call.In({2, 3, 3, 2}, x).In({2, 2, 2, 2}, f).In({1, 1, 1, 2}, {0.25f, -0.25f});
    call.Compute();
    // Patches of codes (4 windows per item), per-channel filters and outputs.
    const std::vector<float> fmin{-1, -0.5f}, fmax{1, 0.5f}, omin{-5, -2}, omax{5, 2};
    std::vector<uint8_t> patches, filters;
    for (int n = 0; n < 2; ++n)
      for (int oy = 0; oy < 2; ++oy)
        for (int ox = 0; ox < 2; ++ox)
          for (int ky = 0; ky < 2; ++ky)
            for (int kx = 0; kx < 2; ++kx)
              for (int c = 0; c < 2; ++c)
                patches.push_back(testing::ModelQuantize(x[((size_t(n) * 3 + oy + ky) * 3 + ox + kx) * 2 + c], -1, 1));
    // Each filter is quantised over its own range, so the same weight gets different codes in the
    // two filters: 0.5 is the top code in filter 1 but not in filter 0.
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 8; ++i) filters.push_back(testing::ModelQuantize(f[size_t(j) * 8 + i], fmin[size_t(j)], fmax[size_t(j)]));
    // 2 items of 4 windows make 8 rows; each row has 2 * 2 * 2 = 8 codes and meets 2 filters.
    const std::vector<uint8_t> codes = testing::ModelGemmPerRow(patches, filters, 8, 2, 8, -1, 1, fmin, fmax, omin, omax);
    const std::vector<float> got = call.OutValues();
    ASSERT_EQ(got.size(), 16u);
    for (size_t i = 0; i < got.size(); ++i) {
      // Channels vary fastest in the output, so i % 2 selects both the output range and the bias.
      // The codes must be dequantised with the same per-channel range that produced them.
      const float expected = testing::ModelDequantize(codes[i], omin[i % 2], omax[i % 2]) + (i % 2 ? -0.25f : 0.25f);
      EXPECT_TRUE(testing::SameFloat(got[i], expected)) << i << ": " << got[i] << " against " << expected;
    }
  }
  // Without the range lists the table is loaded but the operator has no ranges.
  OperatorProto table_only = ConvDescription(Local2DConnection::VALID, 1);
  *table_only.mutable_sliced_ranges() = SlicedTable(ten);
  std::unique_ptr<Operator> op = Registry::CreateOperator(table_only);
  EXPECT_FALSE(RangesOf(*op).has);
  Tensor<float> target;
  // A loaded table isn't enough for an export: without ranges the call returns false and leaves
  // the target empty.
  EXPECT_FALSE(op->ExportWeights(&target));
  EXPECT_EQ(target.count(), 0);
}

TEST_F(ConvTest, EightBitPerTensorBitForBit) {
  // SAME padding: the border windows hold the code of 0.0 over the input
  // range [0.5, 3], which clamps to code 0; the low byte of the offset
  // -round(0.5 * 256 / (2.5 * 256 / 255)) would be 205.
  const auto x = RandomValues(1 * 4 * 4 * 2, 0.5f, 3, 21);
  const auto f = RandomValues(3 * 3 * 3 * 2, -1, 1, 22);
  const float in_lo = 0.5f, in_hi = 3, f_lo = -1, f_hi = 1, o_lo = -9, o_hi = 9;
  for (int mode : {6, 7}) {
    SCOPED_TRACE(mode);
    matmul_mode = mode;
    OperatorCall call(WithRanges(ConvDescription(Local2DConnection::SAME, 1), {in_lo, f_lo},
                                 {in_hi, f_hi}, o_lo, o_hi));
    // One bias value serves all three output channels.
    call.In({1, 4, 4, 2}, x).In({3, 3, 3, 2}, f).In({1, 1, 1, 1}, {0.5f});
    call.Compute();
    // Zero lies below the input range: (0 - 0.5) * 255 / 2.5 = -51, which has to be clamped, not
    // wrapped to a byte.
    const uint8_t pad = testing::ModelQuantize(0.0f, in_lo, in_hi);
    ASSERT_EQ(pad, 0);
    std::vector<uint8_t> patches;
    for (int oy = 0; oy < 4; ++oy)
      for (int ox = 0; ox < 4; ++ox)
        for (int ky = 0; ky < 3; ++ky)
          for (int kx = 0; kx < 3; ++kx)
            for (int c = 0; c < 2; ++c) {
              // For this size SAME puts one pixel of padding on each side, hence the -1.
              const int iy = oy - 1 + ky, ix = ox - 1 + kx;
              const bool inside = iy >= 0 && iy < 4 && ix >= 0 && ix < 4;
              // The border is filled with the code of 0.0, not skipped, because the integer
              // product needs all 18 codes of a window.
              patches.push_back(inside ? testing::ModelQuantize(x[(size_t(iy) * 4 + ix) * 2 + c], in_lo, in_hi) : pad);
            }
    const auto params = testing::ModelGemmParameters(in_lo, in_hi, f_lo, f_hi, o_lo, o_hi);
    // 16 windows against 3 filters, with k = 3 * 3 * 2 = 18.
    const auto codes = testing::ModelGemmUint8(patches, testing::ModelQuantizeAll(f, f_lo, f_hi), 16, 3, 18, params);
    const std::vector<float> got = call.OutValues();
    ASSERT_EQ(got.size(), codes.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(testing::SameFloat(got[i], testing::ModelDequantize(codes[i], o_lo, o_hi) + 0.5f)) << i;
    }
  }
}

// ---- range recording ----

using RecordingTest = SettingsTest;

TEST_F(RecordingTest, FirstSetsLaterWidenWithChannelTable) {
  record_quantization_ranges = true;
  OperatorCall call(ConvDescription(Local2DConnection::VALID, 1));
  // Two filters of 1 x 1 x 2; input 1 x 1 x 2 x 2: outputs (x0 . f0, x0 . f1), (x1 . f0, x1 . f1).
  call.In({1, 1, 2, 2}, {1, 2, -1, 0.5f}).In({2, 1, 1, 2}, {1, 1, -2, 3}).In({1, 1, 1, 1}, {100});
  Tensor<float> target;
  EXPECT_FALSE(call.op().ExportWeights(&target));  // no ranges yet
  // With the flag off, recording still collects the overall ranges but builds no per-channel
  // table.
  call.op().SetFlag(false);
  call.Compute();
  Ranges r = RangesOf(call.op());
  ASSERT_TRUE(r.has);
  // The second entry of each list spans both filters together: -2 and 3 both come from the second
  // one.
  EXPECT_EQ(r.in_min, (std::vector<float>{-1, -2}));
  EXPECT_EQ(r.in_max, (std::vector<float>{2, 3}));
  // Sums 3, 4, -0.5, 3.5 before the bias.
  EXPECT_EQ(r.out_min, (std::vector<float>{-0.5f}));
  EXPECT_EQ(r.out_max, (std::vector<float>{4}));
  EXPECT_FALSE(call.op().ExportWeights(&target));  // ranges, but no table

  // With the switch on: the table has fewer rows than filters and is made
  // with both filter and output columns.
  call.op().SetFlag(true);
  // The same input again, so the overall ranges stay as they are and only the table is new.
  call.Compute();
  // The flag governs recording, not export: the table made above can still be read with it off.
  call.op().SetFlag(false);
  // The target starts on a three-value array of the caller, too small for the 8 values exported.
  // The export has to give the tensor storage of its own and leave this array untouched.
  float borrowed_values[3] = {7, 7, 7};
  Tensor<float> borrowed(1, 1, 1, 3, borrowed_values);
  ASSERT_TRUE(call.op().ExportWeights(&borrowed));
  EXPECT_TRUE(borrowed.owns_data());
  EXPECT_EQ(borrowed.scale(), 1.0f);
  EXPECT_EQ((std::vector<int32_t>{borrowed.batch(), borrowed.height(), borrowed.width(),
                                  borrowed.depth()}),
            (std::vector<int32_t>{2, 1, 1, 4}));
  // Each row holds filter minimum and maximum, then output minimum and maximum. Filter 0 is (1, 1)
  // with outputs 3 and -0.5; filter 1 is (-2, 3) with outputs 4 and 3.5.
  EXPECT_EQ(std::vector<float>(borrowed.data(), borrowed.data() + 8),
            (std::vector<float>{1, 1, -0.5f, 3, -2, 3, 3.5f, 4}));
  EXPECT_EQ(borrowed_values[0], 7.0f);

  // A later recording widens the input, the output and the output columns,
  // never the filter's.
  Conv& conv = static_cast<Conv&>(call.op());
  // The output is one pixel of two channels, so -7 belongs to channel 0 and 20 to channel 1.
  float xv[] = {10, 0}, fv[] = {50, -50, 50, -50}, ov[] = {-7, 20};
  conv.SetFlag(true);
  conv.RecordRanges(Tensor<float>(1, 1, 1, 2, xv), Tensor<float>(2, 1, 1, 2, fv),
                    Tensor<float>(1, 1, 1, 2, ov));
  r = RangesOf(conv);
  EXPECT_EQ(r.in_min, (std::vector<float>{-1, -2}));
  EXPECT_EQ(r.in_max, (std::vector<float>{10, 3}));
  EXPECT_EQ(r.out_min, (std::vector<float>{-7}));
  EXPECT_EQ(r.out_max, (std::vector<float>{20}));
  Tensor<float> table;
  ASSERT_TRUE(conv.ExportWeights(&table));
  // Only one output column moves in each row: the minimum of row 0 drops from -0.5 to -7, and the
  // maximum of row 1 rises from 4 to 20.
  EXPECT_EQ(std::vector<float>(table.data(), table.data() + 8),
            (std::vector<float>{1, 1, -7, 3, -2, 3, 3.5f, 20}));
}

TEST_F(RecordingTest, SixteenFilterTable) {
  record_quantization_ranges = true;
  const auto x = RandomValues(1 * 3 * 3 * 2, -1, 1, 70);
  const auto f = RandomValues(16 * 2 * 2 * 2, -1, 1, 71);
  OperatorCall call(ConvDescription(Local2DConnection::VALID, 1));
  // No bias is given, so the operator's output equals the sums that get recorded, and the expected
  // columns can be computed from it.
  call.In({1, 3, 3, 2}, x).In({16, 2, 2, 2}, f);
  // Set before the first Compute, so ranges and table come from the same recording.
  call.op().SetFlag(true);
  call.Compute();
  Tensor<float> table;
  ASSERT_TRUE(call.op().ExportWeights(&table));
  ASSERT_EQ(table.batch(), 16);
  EXPECT_EQ(table.height() * table.width(), 1);
  EXPECT_EQ(table.depth(), 4);
  const std::vector<float> out = call.OutValues();
  for (int k = 0; k < 16; ++k) {
    // Both pairs start from a real value rather than 0; otherwise a range that doesn't include
    // zero would come out too wide.
    float flo = f[size_t(k) * 8], fhi = flo, olo = out[size_t(k)], ohi = olo;
    for (int i = 0; i < 8; ++i) {
      flo = std::min(flo, f[size_t(k) * 8 + i]);
      fhi = std::max(fhi, f[size_t(k) * 8 + i]);
    }
    // The 2 x 2 windows on a 3 x 3 image give 4 output pixels of 16 channels, so channel k of
    // pixel p is at p * 16 + k.
    for (int p = 0; p < 4; ++p) {
      olo = std::min(olo, out[size_t(p) * 16 + k]);
      ohi = std::max(ohi, out[size_t(p) * 16 + k]);
    }
    EXPECT_EQ(std::vector<float>(table.data() + 4 * k, table.data() + 4 * k + 4),
              (std::vector<float>{flo, fhi, olo, ohi})) << "row " << k;
  }
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
