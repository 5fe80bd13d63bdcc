// Interpolation and the window poolings: the Part's cases, and random
// tensors bit for bit against scalar models of the float steps (a gather
// over each window in the order the scatter folds) and near double values.
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/nelvo_util.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/tests/operator_harness.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::NearReduction;
using testing::NearValue;
using testing::OperatorCall;
using testing::SameFloat;
using testing::Shape;

OperatorProto Zoom(int z) {
  OperatorProto proto = testing::Description("Interp");
  proto.MutableExtension(InterpParam::ext)->set_zoom_factor(z);
  return proto;
}

// The interpolation's float steps, pixel by pixel.
std::vector<float> InterpModel(const std::vector<float>& in, Shape s, int z) {
  // Corner-aligned grid: the first and last output pixels fall on the first and last input pixels,
  // with z - 1 new ones between neighbours. A height of 2 at zoom 2 gives (2 - 1) * 2 + 1 = 3.
  const int oh = (s.height - 1) * z + 1, ow = (s.width - 1) * z + 1;
  // The step is formed by this float division and multiplied per pixel, because results are
  // compared bit for bit and oy / z could round differently. A single output row takes step 0,
  // which avoids 0 / 0.
  const float sty = oh > 1 ? float(s.height - 1) / float(oh - 1) : 0.0f;
  const float stx = ow > 1 ? float(s.width - 1) / float(ow - 1) : 0.0f;
  std::vector<float> out(size_t(s.batch) * oh * ow * s.depth, 0.0f);
  auto at = [&](int b, int y, int x, int c) { return in[((b * s.height + y) * s.width + x) * s.depth + c]; };
  for (int b = 0; b < s.batch; ++b)
    for (int oy = 0; oy < oh; ++oy)
      for (int ox = 0; ox < ow; ++ox) {
        const float sy = float(oy) * sty, sx = float(ox) * stx;
        const int y0 = int(sy), x0 = int(sx);
        const float fy = sy - float(y0), fx = sx - float(x0);
        for (int c = 0; c < s.depth; ++c) {
          float& o = out[((b * oh + oy) * ow + ox) * s.depth + c];
          // Order and fusing are part of the model: top left, bottom left, top right, bottom
          // right, each with one rounding. Another order, or a separate multiply and add, could
          // change the last bit. Neighbours past the bottom or right edge are skipped, which keeps
          // the reads in bounds.
          o = std::fma(at(b, y0, x0, c), (1 - fx) * (1 - fy), o);
          if (y0 + 1 < s.height) o = std::fma(at(b, y0 + 1, x0, c), (1 - fx) * fy, o);
          if (x0 + 1 < s.width) o = std::fma(at(b, y0, x0 + 1, c), fx * (1 - fy), o);
          if (x0 + 1 < s.width && y0 + 1 < s.height)
            o = std::fma(at(b, y0 + 1, x0 + 1, c), fx * fy, o);
        }
      }
  return out;
}

std::vector<float> Zoomed(int z, Shape s, const std::vector<float>& x) {
  OperatorCall call(Zoom(z));
  call.In(s, x);
  call.Compute();
  return call.OutValues();
}

TEST(InterpTest, TheCasesOfTheCornerAlignedGrid) {
  OperatorCall call(Zoom(2));
  call.In({1, 2, 2, 1}, {0, 1, 2, 3});
  call.Compute();
  EXPECT_EQ(testing::Dims(call.output(0)), (std::vector<int32_t>{1, 3, 3, 1}));
  // The inputs land on the corners; the centre is the mean of all four, (0 + 1 + 2 + 3) / 4 = 1.5.
  EXPECT_EQ(call.OutValues(), (std::vector<float>{0, 0.5f, 1, 1, 1.5f, 2, 2, 2.5f, 3}));
  EXPECT_EQ(call.NumOperations(), 63);

  // A single pixel stays one pixel at any zoom, (1 - 1) * 5 + 1 = 1, and both channels pass
  // through.
  EXPECT_EQ(Zoomed(5, {1, 1, 1, 2}, {4, -7}), (std::vector<float>{4, -7}));
  const std::vector<float> x = testing::RandomValues(2 * 3 * 4 * 3, -5, 5, 51);
  EXPECT_EQ(Zoomed(1, {2, 3, 4, 3}, x), x);

  // Zoom 3 on two pixels: source positions 0, 1/3, 2/3 and 1.
  const std::vector<float> third = Zoomed(3, {1, 1, 2, 1}, {0, 3});
  ASSERT_EQ(third.size(), 4u);
  // The width is (2 - 1) * 3 + 1 = 4 and the values rise evenly from 0 to 3, so element i should
  // be i. Only nearness is asked, since 1/3 has no exact float.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(NearValue(i, third[i])) << i;

  // An infinity spoils the neighbour that takes it with weight 0.
  const std::vector<float> spoilt =
      Zoomed(2, {1, 1, 2, 1}, {1, std::numeric_limits<float>::infinity()});
  // At output 0 the right neighbour exists, so its term is computed, and infinity * 0 is NaN.
  // Skipping zero weights would change this result.
  EXPECT_TRUE(std::isnan(spoilt[0]));
}

TEST(InterpTest, RandomTensorsMatchTheFloatStepsAndTheExactInterpolation) {
  for (int z : {2, 3, 4}) {
    const Shape s{2, 3, 4, 5};
    const std::vector<float> x = testing::RandomValues(2 * 3 * 4 * 5, -8, 8, 60 + z);
    const std::vector<float> got = Zoomed(z, s, x);
    const std::vector<float> model = InterpModel(x, s, z);
    ASSERT_EQ(got.size(), model.size());
    const int oh = 2 * z + 1, ow = 3 * z + 1;
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_TRUE(SameFloat(got[i], model[i])) << z << " " << i;
      // Undoes the layout ((b * oh + oy) * ow + ox) * 5 + c. With z = 2, ow is 7 and i = 38 gives
      // c = 3, ox = 7 % 7 = 0, oy = 1, b = 0.
      const int c = int(i) % 5, ox = (int(i) / 5) % ow, oy = (int(i) / 5 / ow) % oh,
                b = int(i) / 5 / ow / oh;
      // Exact bilinear value at source (oy / z, ox / z).
      const double sy = double(oy) / z, sx = double(ox) / z;
      // Clamped so that y0 + 1 and x0 + 1 stay inside the 3 x 4 input. On the last row sy = 2
      // gives y0 = 1 and fy = 1, which puts the whole weight on row 2.
      const int y0 = std::min(int(sy), 1), x0 = std::min(int(sx), 2);
      const double fy = sy - y0, fx = sx - x0;
      auto at = [&](int y, int xx) { return double(x[((b * 3 + y) * 4 + xx) * 5 + c]); };
      const double exact = at(y0, x0) * (1 - fx) * (1 - fy) + at(y0 + 1, x0) * (1 - fx) * fy +
                           at(y0, x0 + 1) * fx * (1 - fy) + at(y0 + 1, x0 + 1) * fx * fy;
      EXPECT_TRUE(NearReduction(exact, got[i], 4, 8)) << i;
    }
  }
}

OperatorProto Window(const char* type, int kh, int kw, int stride, Local2DConnection::Padding padding,
                     int pad = 0) {
  OperatorProto proto = testing::Description(type);
  Local2DConnection* c = proto.MutableExtension(Local2DConnection::ext);
  c->set_kheight(kh);
  c->set_kwidth(kw);
  c->set_stride(stride);
  c->set_padding(padding);
  // For the other paddings the `pad` argument is dropped.
  if (padding == Local2DConnection::EXPLICIT) c->set_pad(pad);
  return proto;
}

std::vector<float> Pooled(const OperatorProto& proto, Shape s, const std::vector<float>& x,
                          std::vector<int32_t>* dims = nullptr) {
  OperatorCall call(proto);
  call.In(s, x);
  call.Compute();
  if (dims != nullptr) *dims = testing::Dims(call.output(0));
  return call.OutValues();
}

TEST(PoolingTest, TheCasesOfTheWindows) {
  std::vector<float> ramp(16);
  for (int i = 0; i < 16; ++i) ramp[i] = float(i);
  OperatorCall max(Window("MaxPool", 2, 2, 2, Local2DConnection::VALID));
  max.In({1, 4, 4, 1}, ramp);
  max.Compute();
  // The ramp grows along rows and columns, so each 2 x 2 window yields its bottom right value.
  EXPECT_EQ(max.OutValues(), (std::vector<float>{5, 7, 13, 15}));
  EXPECT_EQ(max.NumOperations(), 16);

  // SAME 5 x 5, kernel 3, stride 2: corner windows hold 4 positions, edge
  // windows 6, the centre 9.
  const std::vector<float> ones(25, 1.0f);
  std::vector<int32_t> dims;
  // The windows need (3 - 1) * 2 + 3 = 7 rows, 2 more than the image has; with one row of padding
  // on each side they start at -1, 1 and 3.
  OperatorProto same_avg = Window("AveragePool", 3, 3, 2, Local2DConnection::SAME);
  OperatorProto same_l2 = Window("L2Pool", 3, 3, 2, Local2DConnection::SAME);
  // One value of 36 in a window of zeros shows the window's divisor.
  std::vector<float> img(25, 0.0f);
  img[0] = 36;  // only the top-left window holds position (0, 0)
  const std::vector<float> avg = Pooled(same_avg, {1, 5, 5, 1}, img, &dims);
  EXPECT_EQ(dims, (std::vector<int32_t>{1, 3, 3, 1}));
  EXPECT_EQ(avg[0], 9.0f);  // 36 / 4
  img[0] = 0;
  img[2] = 36;  // row 0, column 2: only the top edge window (-1 .. 1, 1 .. 3)
  EXPECT_EQ(Pooled(same_avg, {1, 5, 5, 1}, img)[1], 6.0f);
  img[2] = 0;
  img[12] = 36;  // the centre
  EXPECT_EQ(Pooled(same_avg, {1, 5, 5, 1}, img)[4], 4.0f);
  const std::vector<float> l2 = Pooled(same_l2, {1, 5, 5, 1}, ones);
  // Unlike the average, L2 divides by the full kernel area, 9, at the edges too. It is written as
  // a product with 1.0f / 9 because EXPECT_EQ asks for the same float steps.
  EXPECT_EQ(l2[0], std::sqrt(4 * (1.0f / 9)));
  EXPECT_EQ(l2[1], std::sqrt(6 * (1.0f / 9)));
  EXPECT_EQ(l2[4], std::sqrt(9 * (1.0f / 9)));

  // VALID, H 11, kernel 3, stride 3: pad -1, rows 1 .. 3, 4 .. 6, 7 .. 9.
  OperatorProto tall = Window("MaxPool", 3, 3, 3, Local2DConnection::VALID);
  std::vector<float> grid(11 * 3);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 3; ++x) grid[y * 3 + x] = float(100 - y * y);  // largest at the top row
  EXPECT_EQ(Pooled(tall, {1, 11, 3, 1}, grid, &dims), (std::vector<float>{99, 84, 51}));
  EXPECT_EQ(dims, (std::vector<int32_t>{1, 3, 1, 1}));

  // EXPLICIT padding as tall as the kernel: the first row of windows is
  // empty.
  const std::vector<float> four = {1, 2, 3, 4};
  // The first window spans rows -2 and -1. With nothing folded, the maximum keeps its start value,
  // the lowest float; the average is 0 / 0, a NaN; L2 is the root of 0.
  const float lowest = Pooled(Window("MaxPool", 2, 2, 2, Local2DConnection::EXPLICIT, 2),
                              {1, 2, 2, 1}, four, &dims)[0];
  EXPECT_EQ(lowest, -3.4028235e38f);
  EXPECT_TRUE(std::isnan(
      Pooled(Window("AveragePool", 2, 2, 2, Local2DConnection::EXPLICIT, 2), {1, 2, 2, 1}, four)[0]));
  EXPECT_EQ(Pooled(Window("L2Pool", 2, 2, 2, Local2DConnection::EXPLICIT, 2), {1, 2, 2, 1}, four)[0],
            0.0f);

  // VALID with kh - s <= H <= kh - 1: no windows.
  EXPECT_TRUE(Pooled(Window("MaxPool", 3, 3, 2, Local2DConnection::VALID), {1, 2, 2, 1}, four, &dims)
                  .empty());
  // Here 3 - 2 = 1 <= 2 <= 2. The result is an empty tensor that keeps its batch and depth.
  EXPECT_EQ(dims, (std::vector<int32_t>{1, 0, 0, 1}));

  // ksize alone sets both sides.
  OperatorProto square = testing::Description("MaxPool");
  square.MutableExtension(Local2DConnection::ext)->set_ksize(3);
  square.MutableExtension(Local2DConnection::ext)->set_stride(3);
  std::vector<float> nine(9);
  // Gives 0 5 1, 6 2 7, 3 8 4: the 8 is in the last row, so a window less than 3 high would miss
  // it.
  for (int i = 0; i < 9; ++i) nine[i] = float((i * 5) % 9);
  EXPECT_EQ(Pooled(square, {1, 3, 3, 1}, nine), (std::vector<float>{8}));
}

// The windows of output (oy, ox) in the order the scatter folds them.
template <class Fold>
void Gather(Shape s, int kh, int kw, int st, int pt, int pl, int b, int oy, int ox, Fold fold) {
  // Scans the input in storage order, so that sums round in the same sequence as the operator's.
  // `fold` gets the index of channel 0; the caller adds its own channel.
  for (int y = 0; y < s.height; ++y) {
    // Row y counts when it lies in oy * st - pt .. oy * st - pt + kh - 1: with pt 1, st 2 and kh
    // 3, output row 1 takes rows 1 to 3. Padding positions are never folded, and a negative pt
    // shifts the window inwards.
    if (y + pt < oy * st || y + pt > oy * st + kh - 1) continue;
    for (int x = 0; x < s.width; ++x) {
      if (x + pl < ox * st || x + pl > ox * st + kw - 1) continue;
      fold(((b * s.height + y) * s.width + x) * s.depth);
    }
  }
}

TEST(PoolingTest, RandomTensorsMatchANaiveGatherAndTheExactValues) {
  const struct {
    int kh, kw, stride;
    Local2DConnection::Padding padding;
    int pad;
  } shapes[] = {{3, 3, 2, Local2DConnection::SAME, 0},
                {2, 3, 1, Local2DConnection::VALID, 0},
                {3, 2, 2, Local2DConnection::EXPLICIT, 1},
                {4, 4, 3, Local2DConnection::SAME, 0}};
  const Shape s{2, 7, 6, 5};
  const std::vector<float> x = testing::RandomValues(2 * 7 * 6 * 5, -4, 4, 71);
  for (const auto& w : shapes) {
    Local2DConnection conn;
    conn.set_kheight(w.kh);
    conn.set_kwidth(w.kw);
    conn.set_stride(w.stride);
    conn.set_padding(w.padding);
    conn.set_pad(w.pad);
    int32_t oh = 0, ow = 0, pt = 0, pl = 0;
    // Output size and padding come from the runtime's own helper; the operator's dims are compared
    // with it, and the model folds over the windows it implies.
    ComputeOutputSizeAndPadding(s.height, s.width, conn, &oh, &ow, &pt, &pl);
    for (const char* type : {"MaxPool", "AveragePool", "L2Pool"}) {
      SCOPED_TRACE(::testing::Message() << type << " " << w.kh << "x" << w.kw << " s" << w.stride);
      std::vector<int32_t> dims;
      const std::vector<float> got =
          Pooled(Window(type, w.kh, w.kw, w.stride, w.padding, w.pad), s, x, &dims);
      ASSERT_EQ(dims, (std::vector<int32_t>{s.batch, oh, ow, s.depth}));
      const std::string t = type;
      for (int b = 0; b < s.batch; ++b)
        for (int oy = 0; oy < oh; ++oy)
          for (int ox = 0; ox < ow; ++ox)
            for (int c = 0; c < s.depth; ++c) {
              // `acc` repeats the float steps for a bitwise match, while `exact` works in double
              // for the error bound.
              float acc = t == "MaxPool" ? std::numeric_limits<float>::lowest() : 0.0f;
              float count = 0;
              double exact = t == "MaxPool" ? -INFINITY : 0.0, scale = 0;
              Gather(s, w.kh, w.kw, w.stride, pt, pl, b, oy, ox, [&](int at) {
                const float v = x[at + c];
                if (t == "MaxPool") {
                  acc = std::fmax(acc, v);
                  exact = std::fmax(exact, v);
                } else if (t == "AveragePool") {
                  acc += v;
                  exact += v;
                  // Values of both signs can cancel, so the allowed error follows the mean
                  // magnitude: 4 and -4 average 0 but have scale 4.
                  scale += std::fabs(v);
                } else {
                  acc += v * v;
                  exact += double(v) * v;
                }
                count += 1;
              });
              const int n = w.kh * w.kw;
              if (t == "AveragePool") {
                // The average divides by the positions met, while L2 below uses the whole kernel
                // area n.
                acc /= count;
                exact /= count;
                scale /= count;
              } else if (t == "L2Pool") {
                acc = std::sqrt(acc * (1.0f / float(n)));
                exact = std::sqrt(exact / n);
                // Squares cannot cancel, so the result itself serves as the scale.
                scale = exact;
              }
              const float g = got[((b * oh + oy) * ow + ox) * s.depth + c];
              ASSERT_TRUE(SameFloat(g, acc)) << b << " " << oy << " " << ox << " " << c;
              if (t == "MaxPool") {
                // A maximum is one of the inputs, so no rounding is allowed for.
                EXPECT_EQ(double(g), exact);
              } else {
                EXPECT_TRUE(NearReduction(exact, g, n, scale));
              }
            }
    }
  }
}

TEST(WindowOpsDeathTest, EachCheckStopsWithItsMessage) {
  // The cases without parameters and with zoom 0 only construct the call, so those checks must
  // fire at construction; the arity checks need Compute.
  testing::ExpectEachFatal("core_tensor_op", {
      {"interp without parameters", [] { OperatorCall call(testing::Description("Interp")); },
       901, "Check failed: proto.HasExtension(InterpParam::ext) "},
      {"zoom 0", [] { OperatorCall call(Zoom(0)); }, 904,
       "Check failed: zoom_factor_ >= 1 "},
      {"interp inputs", [] { OperatorCall(Zoom(2)).Compute(); }, 910,
       "Check failed: in.size() == 1 "},
      {"interp outputs",
       [] {
         OperatorCall call(Zoom(2), 2);
         call.In({1, 1, 1, 1});
         call.Compute();
       },
       911, "Check failed: out->size() == 1 "},
  });
  // ksize 3 agrees with kheight 3 and not with kwidth 2, so the comparison with the width is the
  // one that stops.
  EXPECT_DEATH(
      {
        OperatorProto proto = testing::Description("AveragePool");
        Local2DConnection* c = proto.MutableExtension(Local2DConnection::ext);
        c->set_ksize(3);
        c->set_kheight(3);
        c->set_kwidth(2);
        OperatorCall call(proto);
      },
      testing::FatalPattern("nelvo_util", 83, "Check failed: conn->ksize() == conn->kwidth() "));
  // Per pooling operator: arity, and the stride checks, without the
  // extension (no kernel) and with a stride wider than the kernel.
  const struct {
    const char* type;
    // The arity checks and the stride checks are adjacent pairs, so one number serves each pair
    // and the second check is expected at + 1.
    int line_in, line_stride;
  } pools[] = {{"MaxPool", 515, 528}, {"AveragePool", 593, 606}, {"L2Pool", 682, 695}};
  for (const auto& p : pools) {
    SCOPED_TRACE(p.type);
    const std::string type = p.type;
    EXPECT_DEATH(OperatorCall(type).Compute(),
                 testing::FatalPattern("core_tensor_op", p.line_in, "Check failed: in.size() == 1 "));
    // One input gets the call past the first check; the two outputs fail the second.
    EXPECT_DEATH(
        {
          OperatorCall call(type, 2);
          call.In({1, 1, 1, 1});
          call.Compute();
        },
        testing::FatalPattern("core_tensor_op", p.line_in + 1, "Check failed: out->size() == 1 "));
    EXPECT_DEATH(
        {
          OperatorCall call(type);
          call.In({1, 2, 2, 1});
          call.Compute();
        },
        testing::FatalPattern("core_tensor_op", p.line_stride, "Check failed: stride <= kheight "));
    // Stride 3 passes against height 3 and fails against width 2, so the second comparison is
    // reached.
    EXPECT_DEATH(
        {
          OperatorCall call(Window(p.type, 3, 2, 3, Local2DConnection::VALID));
          call.In({1, 4, 4, 1});
          call.Compute();
        },
        testing::FatalPattern("core_tensor_op", p.line_stride + 1,
                              "Check failed: stride <= kwidth "));
  }
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
