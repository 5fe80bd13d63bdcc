// Depthwise convolution and locally connected layers against naive double
// loops written here, within 4 K FLT_EPSILON sum |w x| per output (K the
// products of the output), and their fatal checks.
#include <cfloat>
#include <cmath>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/tests/operator_harness.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::OperatorCall;
using testing::RandomValues;
using testing::Shape;

// Exact values and the bound of each output.
struct Reference {
  // One entry per output value, in batch, row, column, channel order. The loops below push in that
  // order, so index i matches index i of the operator's flat output.
  std::vector<double> value;
  std::vector<double> bound;
};

// ASSERT_EQ leaves this helper before any indexing when the sizes differ, but the calling test
// goes on. An output whose terms are all zero has a bound of 0, and the added 1e-30 keeps a hair
// of slack there.
void ExpectWithin(const Reference& r, const std::vector<float>& got) {
  ASSERT_EQ(r.value.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_LE(std::fabs(double(got[i]) - r.value[i]), r.bound[i] + 1e-30)
        << "output " << i << ": " << got[i] << " against " << r.value[i];
  }
}

// A window axis: output size and leading padding, as the geometry is defined.
struct Axis {
  // Window o covers input positions from o * stride - pad onwards. A negative pad therefore moves
  // the first window into the input instead of before it.
  int out, pad;
};
// Only windows that fit wholly inside the input count. For 8 columns, 3 taps and stride 3, out is
// ceil(6 / 3) = 2 and pad is (3 + 3 - 8) / 2 = -1, so the two uncovered columns are split between
// both ends. A window one longer than the input gives 0 outputs.
Axis ValidAxis(int in, int k, int s) {
  const int out = int(std::ceil((double(in - k) + 1) / s));
  return {out, (k + s * (out - 1) - in) / 2};
}
// The output size depends on the stride alone, and the kernel only changes the padding. For 5
// columns, 4 taps and stride 2, out is 3 and pad is (4 + 4 - 5) / 2 = 1 after truncation, so the
// odd column of padding falls at the far end.
Axis SameAxis(int in, int k, int s) {
  const int out = int(std::ceil(double(in) / s));
  return {out, (k + s * (out - 1) - in) / 2};
}

OperatorProto WindowDescription(const char* type, Local2DConnection::Padding padding, int stride,
                                int multiplier = 0) {
  OperatorProto proto = testing::Description(type);
  Local2DConnection* conn = proto.MutableExtension(Local2DConnection::ext);
  conn->set_padding(padding);
  conn->set_stride(stride);
  // A multiplier of 0 leaves the extension unset. The tests that do so use filters as deep as the
  // input, so they depend on an unset multiplier acting as 1.
  if (multiplier > 0) proto.MutableExtension(DepthwiseConvParam::ext)->set_depth_multiplier(multiplier);
  return proto;
}

// ---- DepthwiseConv ----

struct DepthwiseCase {
  const char* what;
  Shape in;
  int kh, kw, multiplier, stride;
  Local2DConnection::Padding padding;
  int bias;  // 0 none, 1 one value, else D values
};

// Computes each output directly from its definition. The caller passes the axes in, so the shape
// it expects and the values computed here rest on the same geometry.
Reference DepthwiseReference(const DepthwiseCase& c, const std::vector<float>& x,
                             const std::vector<float>& f, const std::vector<float>& bias,
                             Axis ay, Axis ax) {
  const int d = c.in.depth * c.multiplier;
  Reference r;
  for (int b = 0; b < c.in.batch; ++b)
    for (int oy = 0; oy < ay.out; ++oy)
      for (int ox = 0; ox < ax.out; ++ox)
        for (int oc = 0; oc < d; ++oc) {
          // Each input channel feeds a run of neighbouring output channels. With 2 input channels
          // and multiplier 2, outputs 0 and 1 read channel 0, and outputs 2 and 3 read channel 1.
          const int ic = oc / c.multiplier;
          double sum = 0, abs_sum = 0;
          for (int ky = 0; ky < c.kh; ++ky)
            for (int kx = 0; kx < c.kw; ++kx) {
              const int iy = oy * c.stride - ay.pad + ky, ix = ox * c.stride - ax.pad + kx;
              // Skipping taps outside the input is the same as padding with zeros. Both ends need
              // the test, since the far end can hang over as well.
              if (iy < 0 || iy >= c.in.height || ix < 0 || ix >= c.in.width) continue;
              // The filter is stored by row, column and output channel, with d channels per tap.
              // Widening one factor first makes the product of two floats exact in double, so the
              // reference adds almost no error of its own.
              const double p = double(f[(ky * c.kw + kx) * d + oc]) *
                               x[((b * c.in.height + iy) * c.in.width + ix) * c.in.depth + ic];
              sum += p;
              abs_sum += std::fabs(p);
            }
          if (c.bias == 1) sum += bias[0];
          if (c.bias > 1) sum += bias[oc];
          r.value.push_back(sum);
          // The + 1 counts the bias as one more term. abs_sum leaves the bias out, but its size is
          // at most abs_sum + |sum|, so the bound covers it even when it nearly cancels the
          // products. Taps outside the input still count in K, which only loosens the bound.
          r.bound.push_back(4.0 * (c.kh * c.kw + 1) * FLT_EPSILON * (abs_sum + std::fabs(sum)));
        }
  return r;
}

TEST(DepthwiseConvTest, MatchesNaiveLoops) {
  using P = Local2DConnection;
  const DepthwiseCase cases[] = {
      {"multiplier 1, SAME 3x3", {1, 5, 5, 3}, 3, 3, 1, 1, P::SAME, 0},
      {"multiplier 1, 7 taps wide", {2, 4, 9, 5}, 2, 7, 1, 1, P::SAME, 5},
      {"multiplier 2, VALID stride 2", {1, 6, 6, 2}, 3, 3, 2, 2, P::VALID, 4},
      {"multiplier 8, one bias", {1, 5, 4, 3}, 3, 2, 8, 1, P::SAME, 1},
      {"VALID stride 3 over 8, padding -1", {1, 8, 8, 1}, 3, 3, 1, 3, P::VALID, 0},
      {"multiplier 3, rectangular", {1, 7, 5, 2}, 1, 4, 3, 2, P::SAME, 6},
  };
  uint32_t seed = 1;
  for (const DepthwiseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int d = c.in.depth * c.multiplier;
    const auto x = RandomValues(size_t(c.in.batch) * c.in.height * c.in.width * c.in.depth, -2, 2, seed++);
    const auto f = RandomValues(size_t(c.kh) * c.kw * d, -1, 1, seed++);
    // Without a bias, d values are still drawn, but they are neither passed to the operator nor
    // read by the reference. The seed thus advances by three in every case.
    const auto bias = RandomValues(c.bias == 1 ? 1 : size_t(d), -1, 1, seed++);
    const Axis ay = c.padding == Local2DConnection::SAME ? SameAxis(c.in.height, c.kh, c.stride)
                                                         : ValidAxis(c.in.height, c.kh, c.stride);
    const Axis ax = c.padding == Local2DConnection::SAME ? SameAxis(c.in.width, c.kw, c.stride)
                                                         : ValidAxis(c.in.width, c.kw, c.stride);
    OperatorCall call(WindowDescription("DepthwiseConv", c.padding, c.stride, c.multiplier));
    call.In(c.in, x).In({1, c.kh, c.kw, d}, f);
    if (c.bias > 0) call.In({1, 1, 1, int(bias.size())}, bias);
    call.Compute();
    EXPECT_EQ(testing::Dims(call.output(0)), (std::vector<int32_t>{c.in.batch, ay.out, ax.out, d}));
    ExpectWithin(DepthwiseReference(c, x, f, bias, ay, ax), call.OutValues());
    // One multiplication and one addition are expected per tap. Taps that fall in the padding are
    // counted too, so the figure follows from the shapes alone.
    EXPECT_EQ(call.NumOperations(), 2 * c.in.batch * ay.out * ax.out * d * c.kh * c.kw);
  }
}

TEST(DepthwiseConvTest, PaddingOfVisibleTaps) {
  // Ones over ones: each output counts the taps inside the input. VALID
  // stride 3 over 8 columns starts its windows at columns 1 and 4.
  OperatorCall same(WindowDescription("DepthwiseConv", Local2DConnection::SAME, 1));
  same.In({1, 5, 5, 1}, std::vector<float>(25, 1.0f)).In({1, 3, 3, 1}, std::vector<float>(9, 1.0f));
  same.Compute();
  // The corner window sees 2 x 2 of its 9 taps, while output 12, at row 2 and column 2, sees all
  // of them. Small whole numbers are exact in float, so equality is a fair test.
  EXPECT_EQ(same.OutValues()[0], 4.0f);
  EXPECT_EQ(same.OutValues()[12], 9.0f);
  std::vector<float> ramp(8);
  // Each column holds its own power of two, so a sum tells exactly which columns were read: 14
  // means columns 1 to 3, and 112 means columns 4 to 6.
  for (int i = 0; i < 8; ++i) ramp[size_t(i)] = float(1 << i);
  OperatorCall valid(WindowDescription("DepthwiseConv", Local2DConnection::VALID, 3));
  valid.In({1, 1, 8, 1}, ramp).In({1, 1, 3, 1}, {1, 1, 1});
  valid.Compute();
  EXPECT_EQ(valid.OutValues(), (std::vector<float>{2 + 4 + 8, 16 + 32 + 64}));
}

TEST(DepthwiseConvTest, FatalChecks) {
  // The arguments after the shapes are the input count, the output count and the bias values,
  // which matter only from three inputs on. Each case below keeps the conditions listed before its
  // own satisfied, so that the intended check is the one that fires.
  auto run = [](Shape in, Shape filter, int inputs, int outputs, std::vector<float> bias = {}) {
    OperatorCall call(WindowDescription("DepthwiseConv", Local2DConnection::SAME, 1), outputs);
    call.In(in).In(filter);
    if (inputs >= 3) call.In({1, 1, 1, int(bias.size())}, bias);
    if (inputs == 4) call.In({1, 1, 1, 1});
    call.Compute();
  };
  testing::ExpectEachFatal("depthwise_conv", {
      {"one input", [&] { OperatorCall c("DepthwiseConv"); c.In({1, 2, 2, 1}); c.Compute(); }, 47,
       "Check failed: in.size() == 2 || in.size() == 3 "},
      {"two outputs", [&] { run({1, 2, 2, 1}, {1, 1, 1, 1}, 2, 2); }, 48,
       "Check failed: out->size() == 1 "},
      {"depth C + 1", [&] { run({1, 3, 3, 3}, {1, 3, 3, 2}, 2, 1); }, 58,
       "Check failed: filter_in.depth() == out_depth "},
      {"filter batch 2", [&] { run({1, 3, 3, 2}, {2, 3, 3, 2}, 2, 1); }, 59,
       "Check failed: filter_in.batch() == 1 "},
      {"bias of 2 for 3 channels", [&] { run({1, 3, 3, 3}, {1, 1, 1, 3}, 3, 1, {1, 2}); }, 61,
       "Check failed: bias->count() == 1 || bias->count() >= out_depth "},
  });
}

// ---- LocallyConnected ----

struct LocalCase {
  const char* what;
  Shape in;
  int kh, kw, filters, stride;
  Local2DConnection::Padding padding;
};

TEST(LocallyConnectedTest, MatchesNaiveLoops) {
  using P = Local2DConnection;
  const LocalCase cases[] = {
      {"4x4 VALID 3x3, 8 filters: D 2", {2, 4, 4, 3}, 3, 3, 8, 1, P::VALID},
      {"10 filters: still D 2", {1, 4, 4, 3}, 3, 3, 10, 1, P::VALID},
      {"whole input: fully connected", {1, 3, 2, 7}, 3, 2, 5, 1, P::VALID},
      {"SAME borders, 9 channels", {1, 3, 3, 9}, 2, 2, 9, 1, P::SAME},
      {"VALID stride 3, padding -1", {1, 3, 8, 2}, 3, 3, 2, 3, P::VALID},
  };
  uint32_t seed = 40;
  for (const LocalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Axis ay = c.padding == P::SAME ? SameAxis(c.in.height, c.kh, c.stride) : ValidAxis(c.in.height, c.kh, c.stride);
    const Axis ax = c.padding == P::SAME ? SameAxis(c.in.width, c.kw, c.stride) : ValidAxis(c.in.width, c.kw, c.stride);
    // The filters are shared out among the output positions, and the division rounds down. Over 2
    // x 2 positions, 8 filters give depth 2, and 10 filters give 10 / 2 / 2 = 2 as well, leaving
    // the last two filters and biases unread.
    const int d = c.filters / ax.out / ay.out, cin = c.in.depth;
    const auto x = RandomValues(size_t(c.in.batch) * c.in.height * c.in.width * cin, -2, 2, seed++);
    const auto f = RandomValues(size_t(c.filters) * c.kh * c.kw * cin, -1, 1, seed++);
    const auto bias = RandomValues(size_t(c.filters), -1, 1, seed++);
    OperatorCall call(WindowDescription("LocallyConnected", c.padding, c.stride));
    call.In(c.in, x).In({c.filters, c.kh, c.kw, cin}, f).In({1, 1, 1, c.filters}, bias);
    call.Compute();
    // A wrong shape ends the test here, before values are compared under a wrong layout.
    ASSERT_EQ(testing::Dims(call.output(0)), (std::vector<int32_t>{c.in.batch, ay.out, ax.out, d}));
    Reference r;
    for (int b = 0; b < c.in.batch; ++b)
      for (int oy = 0; oy < ay.out; ++oy)
        for (int ox = 0; ox < ax.out; ++ox)
          for (int oc = 0; oc < d; ++oc) {
            // Every position and channel has a filter of its own, numbered by row, column, then
            // channel. With 2 x 2 positions and depth 2, row 1, column 0, channel 1 uses filter (1
            // * 2 + 0) * 2 + 1 = 5.
            const int n = (oy * ax.out + ox) * d + oc;
            double sum = 0, abs_sum = 0;
            for (int ky = 0; ky < c.kh; ++ky)
              for (int kx = 0; kx < c.kw; ++kx) {
                const int iy = oy * c.stride - ay.pad + ky, ix = ox * c.stride - ax.pad + kx;
                if (iy < 0 || iy >= c.in.height || ix < 0 || ix >= c.in.width) continue;
                for (int ch = 0; ch < cin; ++ch) {
                  // Unlike the depthwise case, each output sums over all input channels, so the
                  // filter index ends in the input channel and K gains the factor cin.
                  const double p = double(f[((size_t(n) * c.kh + ky) * c.kw + kx) * cin + ch]) *
                                   x[((size_t(b) * c.in.height + iy) * c.in.width + ix) * cin + ch];
                  sum += p;
                  abs_sum += std::fabs(p);
                }
              }
            sum += bias[size_t(n)];
            r.value.push_back(sum);
            r.bound.push_back(4.0 * (c.kh * c.kw * cin + 1) * FLT_EPSILON * (abs_sum + std::fabs(sum)));
          }
    ExpectWithin(r, call.OutValues());
    EXPECT_EQ(call.NumOperations(), 2 * c.in.batch * ay.out * ax.out * d * cin * c.kh * c.kw);
  }
}

TEST(LocallyConnectedTest, EmptyOutputs) {
  // Fewer filters than output columns: D 0. A filter taller than the input by
  // one row under stride 2: OH 0, so D 0 without a division by zero.
  for (Shape filter : {Shape{1, 3, 3, 1}, Shape{4, 3, 2, 1}}) {
    // Height 2 under filters of height 3 gives ceil(0 / 2) = 0 rows both times. The first shape
    // has 1 filter for 2 columns, which is already 0. The second has 4 filters for 3 columns,
    // which leaves 1, so there the zero depth must come from the missing rows.
    OperatorCall call(WindowDescription("LocallyConnected", Local2DConnection::VALID, 2));
    call.In({1, 2, 6, 1}).In(filter).In({1, 1, 1, 1});
    call.Compute();
    EXPECT_EQ(call.output(0).tensor()->count(), 0);
    EXPECT_EQ(call.output(0).tensor()->depth(), 0);
  }
  OperatorCall counted(WindowDescription("LocallyConnected", Local2DConnection::VALID, 1));
  counted.In({1, 3, 3, 1}).In({1, 3, 3, 1}).In({1, 1, 1, 1});
  // Compute has not been called on this operator. The shapes would give one output of 9 taps, yet
  // the count is still 0, and the output holder is already a float tensor.
  EXPECT_EQ(counted.NumOperations(), 0);
  EXPECT_TRUE(counted.output(0).tensor()->IsOfType<float>());
}

TEST(LocallyConnectedTest, FatalChecks) {
  // The four numbers are the bias size, input count, output count and stride. The bias size is
  // ignored when there are fewer than three inputs.
  auto run = [](Shape in, Shape filter, int bias_count, int inputs, int outputs, int stride) {
    OperatorCall call(WindowDescription("LocallyConnected", Local2DConnection::VALID, stride),
                      outputs);
    call.In(in).In(filter);
    if (inputs >= 3) call.In({1, 1, 1, bias_count});
    call.Compute();
  };
  testing::ExpectEachFatal("locally_connected", {
      {"8-bit mode before the arity", [&] {
         // This call also has two inputs and two outputs, each of which is fatal by itself in the
         // cases below. Seeing the 8-bit message therefore shows that the mode is checked first.
         matmul_mode = 6;
         run({1, 4, 4, 1}, {4, 3, 3, 1}, 4, 2, 2, 1);
       }, 139, "Check failed: !PreferEightBitBuffers() Locally connected layers don't support 8bit yet"},
      {"two outputs", [&] { run({1, 4, 4, 1}, {4, 3, 3, 1}, 4, 3, 2, 1); }, 141,
       "Check failed: out->size() == 1 "},
      {"two inputs", [&] { run({1, 4, 4, 1}, {4, 3, 3, 1}, 4, 2, 1, 1); }, 143,
       "Check failed: in.size() == 3 "},
      {"depths", [&] { run({1, 4, 4, 2}, {4, 3, 3, 1}, 4, 3, 1, 1); }, 149,
       "Check failed: tensor_in.depth() == filter_in.depth() "},
      {"stride 2 over height 1", [&] { run({1, 4, 4, 1}, {4, 1, 3, 1}, 4, 3, 1, 2); }, 153,
       "Check failed: conn_.stride() <= filter_in.height() "},
      {"stride 2 over width 1", [&] { run({1, 4, 4, 1}, {4, 3, 1, 1}, 4, 3, 1, 2); }, 154,
       "Check failed: conn_.stride() <= filter_in.width() "},
      {"bias of 3 for 4 positions", [&] { run({1, 4, 4, 1}, {4, 3, 3, 1}, 3, 3, 1, 1); }, 162,
       "Check failed: bias.count() >= positions_channels "},
  });
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
