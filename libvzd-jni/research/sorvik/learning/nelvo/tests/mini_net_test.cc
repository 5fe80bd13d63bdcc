// A network over all 29 operator types with seeded weights, built with its
// parameters inline and from a tensor pack. Both copies agree bit for bit;
// every layer's output is checked against a naive double-precision
// evaluation of that layer on the float inputs the runtime gave it, within
// a bound derived from the layer's own arithmetic.
#include <cfloat>
#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/compute_graph.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"
#include "research/sorvik/learning/nelvo/testing/pack_writer.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::GraphBuilder;
using testing::Shape;

// A tensor of the double evaluation, in the runtime's layout.
struct Dense {
  Shape shape{0, 0, 0, 0};
  std::vector<double> v;
  // Depth varies fastest, then width, height and batch. In a 1x4x4x2 tensor, at(0, 1, 2, 1) reads
  // index ((0 * 4 + 1) * 4 + 2) * 2 + 1 = 13. Nothing is range-checked, so callers test y and x
  // first wherever a window can hang over the edge.
  double at(int b, int y, int x, int c) const {
    return v[((size_t(b) * shape.height + y) * shape.width + x) * shape.depth + c];
  }
};

// A layer's exact values and, per value, the bound of the float result.
struct Golden {
  Shape shape;
  std::vector<double> value, bound;
  // Values must be added in the layout order of the runtime's tensor, because the test pairs them
  // with the output by flat index.
  void Add(double exact, double bound_of) {
    value.push_back(exact);
    bound.push_back(bound_of);
  }
};

// The gap between 1 and the next float, 2^-23. One correctly rounded operation is off by at most
// half of this, relative to its result.
constexpr double kEps = FLT_EPSILON;

// A sum of `terms` terms whose magnitudes add up to `magnitude`.
double SumBound(int terms, double magnitude) { return 4.0 * (terms + 2) * kEps * magnitude; }
// A function evaluated in a few single-precision steps.
double StepsBound(double exact) { return 32 * kEps * (std::fabs(exact) + 1e-6); }

// The network and its parameters.
struct Net {
  GraphBuilder builder;
  // Kept apart from the graph so that the same values can be put inline into one copy and into a
  // pack file for the other.
  std::vector<TensorProto> params;
  // Each parameter has a generator of its own, so its values depend on its seed and range and not
  // on the order of the calls. Two parameters with the same seed and range would begin with the
  // same numbers.
  void Param(const std::string& name, Shape s, uint32_t seed, float lo = -1, float hi = 1) {
    std::vector<float> values(size_t(s.batch) * s.height * s.width * s.depth);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(lo, hi);
    for (float& x : values) x = dist(gen);
    params.push_back(testing::PlainTensor(name, s, values));
  }
};

// A ksize of 0 leaves the field unset, as the convolutions here do: their window is the height and
// width of the weight tensor. The operator is returned so that the caller can attach another
// extension, as the depthwise layer does with its multiplier.
OperatorProto* Window(OperatorProto* op, int ksize, int stride, Local2DConnection::Padding padding) {
  Local2DConnection* conn = op->MutableExtension(Local2DConnection::ext);
  if (ksize > 0) conn->set_ksize(ksize);
  conn->set_stride(stride);
  conn->set_padding(padding);
  return op;
}

// Builds the graph and the parameters together, as the weight shapes must fit the tensors that
// reach each layer. From a 1x4x4x2 input, height x width x depth runs: conv 4x4x3, depthwise
// 4x4x6, max pool 2x2x6, interpolation 3x3x6, split into two of 3x3x3, concat 3x3x6, depthwise max
// 3x3x3, locally connected 2x2x2, reshape 1x2x4, then 5 values from Gemm and 3 from the LSTM. A
// change to one layer moves all shapes after it.
Net MiniNet() {
  Net n;
  GraphBuilder& g = n.builder;
  using P = Local2DConnection;
  g.Input("x");
  n.Param("conv_w", {3, 3, 3, 2}, 1);
  n.Param("conv_b", {1, 1, 1, 3}, 2);
  n.Param("bn_mean", {1, 1, 1, 3}, 3);
  // The multipliers are drawn between 0.5 and 2, so none is near zero and none wipes out its
  // channel.
  n.Param("bn_mult", {1, 1, 1, 3}, 4, 0.5f, 2);
  n.Param("bn_off", {1, 1, 1, 3}, 5);
  n.Param("dw_w", {1, 3, 3, 6}, 6);
  n.Param("dw_b", {1, 1, 1, 6}, 7);
  n.Param("sb_scale", {1, 1, 1, 6}, 8);
  n.Param("sb_bias", {1, 1, 1, 6}, 9);
  // One filter for each output value: 2x2 positions times a depth of 2 gives a batch of 8, and
  // lc_b has 8 biases to match.
  n.Param("lc_w", {8, 2, 2, 3}, 10);
  n.Param("lc_b", {1, 1, 1, 8}, 11);
  n.Param("fc_w", {5, 1, 1, 8}, 12);
  n.Param("fc_b", {1, 1, 1, 5}, 13);
  // The order is the operator's input order. Three inputs precede these, so W_ix is input 3 and
  // w_oc input 17, and the evaluation of the LSTM picks them by those numbers.
  const char* const lstm_names[] = {"W_ix", "b_i", "W_ih", "w_ic", "W_fx", "b_f", "W_fh", "w_fc",
                                    "W_cx", "b_c", "W_ch", "W_ox", "b_o", "W_oh", "w_oc"};
  // Runs parallel to the names: the number of rows, 3 for a matrix with one row per cell, and 1
  // for a bias or a peephole vector.
  const int lstm_items[] = {3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 3, 1, 3, 1};
  // Values per row: 5 where a matrix multiplies the Gemm output, 3 where it multiplies the
  // previous state and for the vectors.
  const int lstm_values[] = {5, 3, 3, 3, 5, 3, 3, 3, 5, 3, 3, 5, 3, 3, 3};
  for (int i = 0; i < 15; ++i) n.Param(lstm_names[i], {lstm_items[i], 1, 1, lstm_values[i]}, 20 + i);
  // The states bear the names of the LSTM's two outputs, so the operator overwrites what it read.
  // That is why the values from before the run are recorded separately.
  g.RnnInitState(testing::PlainTensor("lstm_h", {1, 1, 1, 3}, {0.25f, -0.5f, 0.125f}));
  g.RnnInitState(testing::PlainTensor("lstm_c", {1, 1, 1, 3}, {-0.75f, 0.5f, 1.0f}));

  g.Op("Copy", {"x"}, {"a0"});
  g.Op("Dropout", {"a0"}, {"a1"});
  Window(g.Op("Conv", {"a1", "conv_w", "conv_b"}, {"c0"}), 0, 1, P::SAME);
  g.Op("BatchNormalization", {"c0", "bn_mean", "bn_mult", "bn_off"}, {"c1"})
      ->MutableExtension(BatchNormalizationParam::ext)->set_per_depth(true);
  g.Op("Relu", {"c1"}, {"c2"});
  OperatorProto* dw = Window(g.Op("DepthwiseConv", {"c2", "dw_w", "dw_b"}, {"d0"}), 0, 1, P::SAME);
  dw->MutableExtension(DepthwiseConvParam::ext)->set_depth_multiplier(2);
  g.Op("Relu6", {"d0"}, {"d1"});
  g.Op("ScaleAndBias", {"d1", "sb_scale", "sb_bias"}, {"d2"});
  LocalRespNormParam* lrn = g.Op("LocalRespNorm", {"d2"}, {"d3"})->MutableExtension(LocalRespNormParam::ext);
  lrn->set_range(1);
  lrn->set_k(1.0f);
  lrn->set_alpha(0.1f);
  lrn->set_beta(0.75f);
  Window(g.Op("MaxPool", {"d3"}, {"e0"}), 2, 2, P::VALID);
  // Interpolation with zoom 2 turns 2 rows into (2 - 1) * 2 + 1 = 3, not 4, and the 3x3 size is
  // what the 2x2 window of the locally connected layer counts on.
  g.Op("Interp", {"e0"}, {"e1"})->MutableExtension(InterpParam::ext)->set_zoom_factor(2);
  g.Op("DepthSplit", {"e1"}, {"s0", "s1"})->MutableExtension(DepthSplitParam::ext)->set_groups(2);
  g.Op("Add", {"s0", "s1"}, {"f0"});
  g.Op("Sub", {"s0", "s1"}, {"f1"});
  g.Op("Mul", {"f0", "f1"}, {"f2"});
  g.Op("DepthConcat", {"f2", "s0"}, {"g0"});
  g.Op("DepthwiseMax", {"g0"}, {"g1"})->MutableExtension(DepthwiseMaxParam::ext)->set_pool_size(2);
  g.Op("Relu1", {"g1"}, {"g2"});
  Window(g.Op("AveragePool", {"g2"}, {"h0"}), 2, 1, P::SAME);
  Window(g.Op("L2Pool", {"g2"}, {"h1"}), 2, 1, P::SAME);
  g.Op("TanhActivation", {"h0"}, {"h2"});
  g.Op("LogisticActivation", {"h1"}, {"h3"});
  g.Op("Add", {"h2", "h3"}, {"h4"});
  Window(g.Op("LocallyConnected", {"h4", "lc_w", "lc_b"}, {"i0"}), 0, 1, P::VALID);
  g.Op("SoftsignActivation", {"i0"}, {"i1"});
  OutputShapeParam* shape = g.Op("Reshape", {"i1"}, {"i2"})->MutableExtension(OutputShapeParam::ext);
  shape->set_height(1);
  shape->set_width(2);
  shape->set_depth(4);
  g.Op("Gemm", {"i2", "fc_w", "fc_b"}, {"j0"});
  // The Gemm output fills the first three inputs; the double evaluation reads just the first of
  // them.
  std::vector<std::string> lstm_in = {"j0", "j0", "j0"};
  for (const char* name : lstm_names) lstm_in.push_back(name);
  g.Op("LSTM", lstm_in, {"lstm_h", "lstm_c"});
  // Placed after the LSTM, so the name stands for the new state and not the initial one.
  g.Op("L2Normalization", {"lstm_h"}, {"k0"});
  g.Op("SoftmaxActivation", {"k0"}, {"out"})->MutableExtension(SoftmaxActivationParam::ext)->set_beta(2);
  return n;
}

// ---- the double evaluation of one layer ----

using Inputs = std::vector<Dense>;
using Attributes = const OperatorProto&;

// With `exact` set the bound is 0, so the runtime must return the very same value. That is fair
// for copies and clamps, which pick an existing float and round nothing; tanh, the logistic and
// softsign get a bound.
std::vector<Golden> Elementwise(const Dense& a, const std::function<double(double)>& f, bool exact) {
  Golden out{a.shape, {}, {}};
  for (double x : a.v) {
    const double y = f(x);
    out.Add(y, exact ? 0.0 : StepsBound(y));
  }
  return {out};
}

struct Geometry {
  int out_h, out_w, pad_top, pad_left, kh, kw, s;
};
// Finds the output size and the padding before the first row and column. SAME rounds the size up:
// 5 rows at stride 2 give (5 + 1) / 2 = 3. VALID counts the windows that fit: 4 rows, a window of
// 2 and stride 2 give 2.
Geometry WindowGeometry(const Local2DConnection& conn, int h, int w, int kh, int kw) {
  Geometry g{0, 0, 0, 0, kh, kw, conn.stride()};
  if (conn.padding() == Local2DConnection::SAME) {
    g.out_h = (h + g.s - 1) / g.s;
    g.out_w = (w + g.s - 1) / g.s;
  } else {
    g.out_h = (h - kh) / g.s + 1;
    g.out_w = (w - kw) / g.s + 1;
  }
  // The padding is what the windows need beyond the input, halved and rounded down, so an odd row
  // goes to the bottom. For 3 rows, a window of 2 and stride 1 under SAME that is (2 + 2 - 3) / 2
  // = 0, and the last window hangs over the lower edge.
  g.pad_top = (kh + g.s * (g.out_h - 1) - h) / 2;
  g.pad_left = (kw + g.s * (g.out_w - 1) - w) / 2;
  return g;
}

// One walk over the window collects what all three pool types need, and the type then picks the
// formula.
std::vector<Golden> Pool(const std::string& type, const Dense& a, const Local2DConnection& conn) {
  const int k = conn.ksize();
  const Geometry g = WindowGeometry(conn, a.shape.height, a.shape.width, k, k);
  Golden out{{a.shape.batch, g.out_h, g.out_w, a.shape.depth}, {}, {}};
  for (int b = 0; b < a.shape.batch; ++b)
    for (int oy = 0; oy < g.out_h; ++oy)
      for (int ox = 0; ox < g.out_w; ++ox)
        for (int c = 0; c < a.shape.depth; ++c) {
          // The maximum starts at the lowest finite float, not at 0, so a window of negative
          // values still gives its true maximum.
          double best = -FLT_MAX, sum = 0, squares = 0, magnitude = 0;
          int count = 0;
          for (int ky = 0; ky < k; ++ky)
            for (int kx = 0; kx < k; ++kx) {
              const int y = oy * g.s - g.pad_top + ky, x = ox * g.s - g.pad_left + kx;
              // Cells in the padding are left out, not read as zeros. A zero would win against
              // negative values in a max pool and would lower the average.
              if (y < 0 || y >= a.shape.height || x < 0 || x >= a.shape.width) continue;
              const double v = a.at(b, y, x, c);
              best = std::max(best, v);
              sum += v;
              squares += v * v;
              magnitude += std::fabs(v);
              ++count;
            }
          if (type == "MaxPool") out.Add(best, 0);
          // The divisor is the number of cells inside the input. In the bottom right corner of a
          // 3x3 input with a 2x2 window, one cell remains and the average is that cell.
          if (type == "AveragePool") out.Add(sum / count, SumBound(count, magnitude / count));
          if (type == "L2Pool") {
            // Here the divisor is the full window even at the edges, unlike the average above: a
            // lone corner cell v under a 2x2 window gives sqrt(v * v / 4), half its magnitude.
            const double y = std::sqrt(squares / (k * k));
            out.Add(y, SumBound(count, y));
          }
        }
  return {out};
}

// Serves both kinds of convolution. The ordinary one sums over the full input depth with one
// filter for each output channel; the depthwise one reads a single input channel for each output
// channel. The window size comes from the filter, and `multiplier` matters just for the depthwise
// kind.
std::vector<Golden> Convolution(const Dense& a, const Dense& f, const Dense* bias,
                                const Local2DConnection& conn, int multiplier, bool depthwise) {
  const int kh = f.shape.height, kw = f.shape.width;
  const Geometry g = WindowGeometry(conn, a.shape.height, a.shape.width, kh, kw);
  const int m = depthwise ? a.shape.depth * multiplier : f.shape.batch;
  Golden out{{a.shape.batch, g.out_h, g.out_w, m}, {}, {}};
  for (int b = 0; b < a.shape.batch; ++b)
    for (int oy = 0; oy < g.out_h; ++oy)
      for (int ox = 0; ox < g.out_w; ++ox)
        for (int oc = 0; oc < m; ++oc) {
          // The magnitude starts from the bias and grows by the absolute value of each product.
          // The bound needs it because terms of opposite sign may cancel: the sum can be near 0
          // while its rounding error still follows the size of the terms.
          double sum = bias != nullptr ? bias->v[size_t(oc)] : 0.0, magnitude = std::fabs(sum);
          int terms = 0;
          for (int ky = 0; ky < kh; ++ky)
            for (int kx = 0; kx < kw; ++kx) {
              const int y = oy * g.s - g.pad_top + ky, x = ox * g.s - g.pad_left + kx;
              if (y < 0 || y >= a.shape.height || x < 0 || x >= a.shape.width) continue;
              if (depthwise) {
                // The depthwise filter stores all output channels of one window cell side by side.
                // With a multiplier of 2, output channels 2 and 3 both read input channel 1.
                const double p = f.v[size_t((ky * kw + kx) * m + oc)] * a.at(b, y, x, oc / multiplier);
                sum += p;
                magnitude += std::fabs(p);
                ++terms;
                continue;
              }
              for (int c = 0; c < a.shape.depth; ++c) {
                const double p = f.at(oc, ky, kx, c) * a.at(b, y, x, c);
                sum += p;
                magnitude += std::fabs(p);
                ++terms;
              }
            }
          out.Add(sum, SumBound(terms, magnitude));
        }
  return {out};
}

// Computes one operator in double and returns one Golden for each output, in the order of the
// operator's outputs. The type is matched as a string, and parameters are read by their position
// in `in`. Only the LSTM uses `before`, since its states are not among its inputs. A new operator
// type needs a branch here, or the call at the end records a failure.
std::vector<Golden> Evaluate(const OperatorProto& op, const Inputs& in,
                             const std::map<std::string, Dense>& before) {
  const std::string& t = op.type();
  const Dense& a = in[0];
  // Dropout passes its input through unchanged, as it does at inference time.
  if (t == "Copy" || t == "Dropout") return Elementwise(a, [](double x) { return x; }, true);
  if (t == "Relu") return Elementwise(a, [](double x) { return std::max(x, 0.0); }, true);
  if (t == "Relu6") return Elementwise(a, [](double x) { return std::min(std::max(x, 0.0), 6.0); }, true);
  if (t == "Relu1") return Elementwise(a, [](double x) { return std::min(std::max(x, -1.0), 1.0); }, true);
  if (t == "TanhActivation") return Elementwise(a, [](double x) { return std::tanh(x); }, false);
  if (t == "LogisticActivation") return Elementwise(a, [](double x) { return 1 / (1 + std::exp(-x)); }, false);
  if (t == "SoftsignActivation") return Elementwise(a, [](double x) { return x / (1 + std::fabs(x)); }, false);
  if (t == "Add" || t == "Sub" || t == "Mul") {
    Golden out{a.shape, {}, {}};
    for (size_t i = 0; i < a.v.size(); ++i) {
      // A shorter second operand repeats along the first, so one value per channel would be
      // applied at each position. In this network both operands have the same size and the
      // remainder is i itself.
      const double x = a.v[i], y = in[1].v[i % in[1].v.size()];
      const double r = t == "Add" ? x + y : t == "Sub" ? x - y : x * y;
      // A single operation rounds once, so the error is relative to the result and cancellation in
      // the operation itself adds nothing.
      out.Add(r, kEps * std::fabs(r));
    }
    return {out};
  }
  if (t == "ScaleAndBias" || t == "BatchNormalization") {
    Golden out{a.shape, {}, {}};
    const size_t d = size_t(a.shape.depth);
    for (size_t i = 0; i < a.v.size(); ++i) {
      const size_t c = i % d;
      // The inputs differ in meaning: scale and bias for the first type; mean, multiplier and
      // offset for the second, which subtracts the mean before it multiplies. The index c picks
      // the channel, as depth varies fastest.
      const double r = t == "ScaleAndBias" ? a.v[i] * in[1].v[c] + in[2].v[c]
                                           : (a.v[i] - in[1].v[c]) * in[2].v[c] + in[3].v[c];
      // One bound serves both formulas. The last part is there for batch normalization, where
      // input times multiplier is not among the other parts; the multipliers stay at 2 or below,
      // so four times the input covers it.
      out.Add(r, SumBound(2, std::fabs(a.v[i] * in[1].v[c]) + std::fabs(r) + std::fabs(a.v[i]) * 4));
    }
    return {out};
  }
  if (t == "LocalRespNorm") {
    const LocalRespNormParam& p = op.GetExtension(LocalRespNormParam::ext);
    Golden out{a.shape, {}, {}};
    const int d = a.shape.depth;
    for (size_t pos = 0; pos < a.v.size() / size_t(d); ++pos)
      for (int c = 0; c < d; ++c) {
        double s = 0;
        // The neighbourhood is cut off at the first and last channel. With depth 6 and range 1,
        // channel 0 sums channels 0 and 1, and channel 5 sums 4 and 5.
        for (int j = std::max(0, c - p.range()); j <= std::min(d - 1, c + p.range()); ++j) {
          s += a.v[pos * d + j] * a.v[pos * d + j];
        }
        // Alpha multiplies the plain sum of squares and is not divided by the number of channels
        // in it. Widening the float attributes keeps the value the runtime has: 0.1f, not 0.1.
        const double scale = double(p.k()) + double(p.alpha()) * s;
        const double y = a.v[pos * d + c] * std::pow(scale, -double(p.beta()));
        out.Add(y, StepsBound(y) + SumBound(2 * p.range() + 1, std::fabs(y)));
      }
    return {out};
  }
  if (t == "MaxPool" || t == "AveragePool" || t == "L2Pool") {
    return Pool(t, a, op.GetExtension(Local2DConnection::ext));
  }
  if (t == "Interp") {
    const int z = op.GetExtension(InterpParam::ext).zoom_factor();
    const int h = a.shape.height, w = a.shape.width, oh = (h - 1) * z + 1, ow = (w - 1) * z + 1;
    Golden out{{a.shape.batch, oh, ow, a.shape.depth}, {}, {}};
    for (int b = 0; b < a.shape.batch; ++b)
      for (int oy = 0; oy < oh; ++oy)
        for (int ox = 0; ox < ow; ++ox)
          for (int c = 0; c < a.shape.depth; ++c) {
            // Output corners fall exactly on input corners. From 2 rows to 3, output rows 0, 1 and
            // 2 read positions 0, 0.5 and 1. The test for a size above 1 avoids a division of 0 by
            // 0.
            const double sy = oh > 1 ? oy * double(h - 1) / (oh - 1) : 0, sx = ow > 1 ? ox * double(w - 1) / (ow - 1) : 0;
            const int y0 = int(sy), x0 = int(sx);
            const double fy = sy - y0, fx = sx - x0;
            // On the last row or column the neighbour lies outside the tensor. Its weight is 0
            // there, so returning 0 changes no result and just avoids reading past the end.
            auto v = [&](int y, int x) { return y < h && x < w ? a.at(b, y, x, c) : 0.0; };
            const double r = v(y0, x0) * (1 - fx) * (1 - fy) + v(y0 + 1, x0) * (1 - fx) * fy +
                             v(y0, x0 + 1) * fx * (1 - fy) + v(y0 + 1, x0 + 1) * fx * fy;
            const double magnitude = std::fabs(v(y0, x0)) + std::fabs(v(y0 + 1, x0)) +
                                     std::fabs(v(y0, x0 + 1)) + std::fabs(v(y0 + 1, x0 + 1));
            out.Add(r, SumBound(8, magnitude));
          }
    return {out};
  }
  if (t == "DepthSplit") {
    const int groups = op.GetExtension(DepthSplitParam::ext).groups(), g = a.shape.depth / groups;
    std::vector<Golden> outs;
    for (int k = 0; k < groups; ++k) {
      Golden out{{a.shape.batch, a.shape.height, a.shape.width, g}, {}, {}};
      // Each position gives `g` neighbouring channels to each group: with depth 6 and two groups,
      // output 1 takes channels 3 to 5 of every position.
      for (size_t p = 0; p < a.v.size() / size_t(a.shape.depth); ++p)
        for (int j = 0; j < g; ++j) out.Add(a.v[p * a.shape.depth + k * g + j], 0);
      outs.push_back(out);
    }
    return outs;
  }
  if (t == "DepthConcat") {
    int depth = 0;
    for (const Dense& x : in) depth += x.shape.depth;
    Golden out{{a.shape.batch, a.shape.height, a.shape.width, depth}, {}, {}};
    // Position is the outer loop and the input the inner one, since the layout keeps all channels
    // of a position together. Appending whole tensors one after another would give the right count
    // in the wrong order.
    for (size_t p = 0; p < a.v.size() / size_t(a.shape.depth); ++p)
      for (const Dense& x : in)
        for (int j = 0; j < x.shape.depth; ++j) out.Add(x.v[p * x.shape.depth + j], 0);
    return {out};
  }
  if (t == "DepthwiseMax") {
    const int k = op.GetExtension(DepthwiseMaxParam::ext).pool_size();
    Golden out{{a.shape.batch, a.shape.height, a.shape.width, a.shape.depth / k}, {}, {}};
    // Works on the flat values in runs of k. This stays within one position as long as the depth
    // is a multiple of k, as 6 is of 2 here.
    for (size_t i = 0; i < a.v.size() / size_t(k); ++i) {
      double best = a.v[i * k];
      for (int j = 1; j < k; ++j) best = std::max(best, a.v[i * k + j]);
      out.Add(best, 0);
    }
    return {out};
  }
  if (t == "Reshape") {
    const OutputShapeParam& s = op.GetExtension(OutputShapeParam::ext);
    Golden out{{a.shape.batch, s.height(), s.width(), s.depth()}, {}, {}};
    // The flat order is kept and just the shape changes, so the 2x2x2 values become 1x2x4 without
    // being moved.
    for (double x : a.v) out.Add(x, 0);
    return {out};
  }
  if (t == "Conv") return Convolution(a, in[1], &in[2], op.GetExtension(Local2DConnection::ext), 1, false);
  if (t == "DepthwiseConv") {
    return Convolution(a, in[1], &in[2], op.GetExtension(Local2DConnection::ext),
                       op.GetExtension(DepthwiseConvParam::ext).depth_multiplier(), true);
  }
  if (t == "LocallyConnected") {
    const Dense& f = in[1];
    const Geometry g = WindowGeometry(op.GetExtension(Local2DConnection::ext), a.shape.height,
                                      a.shape.width, f.shape.height, f.shape.width);
    // The depth is not stored anywhere; it follows from the filter count divided by the positions:
    // 8 / 2 / 2 = 2.
    const int d = f.shape.batch / g.out_w / g.out_h;
    Golden out{{a.shape.batch, g.out_h, g.out_w, d}, {}, {}};
    for (int b = 0; b < a.shape.batch; ++b)
      for (int oy = 0; oy < g.out_h; ++oy)
        for (int ox = 0; ox < g.out_w; ++ox)
          for (int oc = 0; oc < d; ++oc) {
            // Each output value has a filter and a bias of its own, numbered by row, column and
            // channel. Row 1, column 0, channel 1 of a 2x2x2 output uses number (1 * 2 + 0) * 2 +
            // 1 = 5.
            const int n = (oy * g.out_w + ox) * d + oc;
            double sum = in[2].v[size_t(n)], magnitude = std::fabs(sum);
            int terms = 0;
            for (int ky = 0; ky < f.shape.height; ++ky)
              for (int kx = 0; kx < f.shape.width; ++kx) {
                const int y = oy * g.s - g.pad_top + ky, x = ox * g.s - g.pad_left + kx;
                if (y < 0 || y >= a.shape.height || x < 0 || x >= a.shape.width) continue;
                for (int c = 0; c < a.shape.depth; ++c) {
                  const double p = f.at(n, ky, kx, c) * a.at(b, y, x, c);
                  sum += p;
                  magnitude += std::fabs(p);
                  ++terms;
                }
              }
            out.Add(sum, SumBound(terms, magnitude));
          }
    return {out};
  }
  if (t == "Gemm") {
    // Each batch entry is flattened to one vector, here 1 * 2 * 4 = 8 values, which must equal the
    // number of values in a row of the weights.
    const int k = a.shape.height * a.shape.width * a.shape.depth, m = in[1].shape.batch;
    Golden out{{a.shape.batch, 1, 1, m}, {}, {}};
    for (int n = 0; n < a.shape.batch; ++n)
      for (int j = 0; j < m; ++j) {
        // The bias is optional and counts as 0 when the operator has just two inputs.
        double sum = in.size() == 3 ? in[2].v[size_t(j)] : 0, magnitude = std::fabs(sum);
        for (int l = 0; l < k; ++l) {
          const double p = a.v[size_t(n) * k + l] * in[1].v[size_t(j) * k + l];
          sum += p;
          magnitude += std::fabs(p);
        }
        out.Add(sum, SumBound(k, magnitude));
      }
    return {out};
  }
  if (t == "LSTM") {
    // One step from the states as they were before the operator ran.
    const Dense& h = before.at("lstm_h");
    const Dense& c = before.at("lstm_c");
    const size_t cells = c.v.size(), inputs = a.v.size();
    // Returns a gate's sum before its activation function. The first four arguments are input
    // numbers, and a `peep` of -1 means no peephole. The peephole has one weight per cell and sees
    // that cell alone, so it is a plain product and not a matrix row.
    auto gate = [&](int w_x, int bias, int w_h, int peep, const std::vector<double>& cell) {
      std::vector<double> pre(cells);
      for (size_t r = 0; r < cells; ++r) {
        double s = in[size_t(bias)].v[r];
        for (size_t l = 0; l < inputs; ++l) s += in[size_t(w_x)].v[r * inputs + l] * a.v[l];
        for (size_t l = 0; l < cells; ++l) s += in[size_t(w_h)].v[r * cells + l] * h.v[l];
        if (peep >= 0) s += in[size_t(peep)].v[r] * cell[r];
        pre[r] = s;
      }
      return pre;
    };
    auto sigmoid = [](double v) { return 1 / (1 + std::exp(-v)); };
    const std::vector<double> pi = gate(3, 4, 5, 6, c.v), pf = gate(7, 8, 9, 10, c.v), pg = gate(11, 12, 13, -1, c.v);
    std::vector<double> c_new(cells), h_new(cells);
    for (size_t r = 0; r < cells; ++r) c_new[r] = sigmoid(pf[r]) * c.v[r] + sigmoid(pi[r]) * std::tanh(pg[r]);
    // The output gate must come after the new cell state, since its peephole looks at that state;
    // the input and forget gates look at the old one.
    const std::vector<double> po = gate(14, 15, 16, 17, c_new);
    for (size_t r = 0; r < cells; ++r) h_new[r] = sigmoid(po[r]) * std::tanh(c_new[r]);
    // About 20 single-precision steps of values below 10 in magnitude.
    Golden gh{h.shape, {}, {}}, gc{c.shape, {}, {}};
    for (size_t r = 0; r < cells; ++r) {
      // An absolute bound of about 4.8e-5, whatever the value, because the errors of the inner
      // sums pass through the activations and are not relative to the result.
      gh.Add(h_new[r], 400 * kEps);
      gc.Add(c_new[r], 400 * kEps);
    }
    // Hidden state first, then cell state, as the operator names its outputs.
    return {gh, gc};
  }
  if (t == "L2Normalization" || t == "SoftmaxActivation") {
    Golden out{a.shape, {}, {}};
    const size_t d = size_t(a.shape.depth);
    const double beta = t == "SoftmaxActivation" ? op.GetExtension(SoftmaxActivationParam::ext).beta() : 0;
    for (size_t p = 0; p < a.v.size() / d; ++p) {
      // `top` starts below any finite float, so the first channel replaces it.
      double norm = 0, top = -1e300, sum = 0;
      for (size_t c = 0; c < d; ++c) {
        norm += a.v[p * d + c] * a.v[p * d + c];
        top = std::max(top, a.v[p * d + c]);
      }
      // Subtracting the largest value makes the largest exponent 0. No term can then overflow, the
      // sum is at least 1, and the quotient is the same as without the shift.
      for (size_t c = 0; c < d; ++c) sum += std::exp((a.v[p * d + c] - top) * beta);
      for (size_t c = 0; c < d; ++c) {
        const double y = t == "L2Normalization" ? a.v[p * d + c] / std::sqrt(norm)
                                                : std::exp((a.v[p * d + c] - top) * beta) / sum;
        out.Add(y, StepsBound(y) + SumBound(int(d), std::fabs(y)));
      }
    }
    return {out};
  }
  // The empty result makes the caller's check on the number of outputs fail as well, which stops
  // the test before it reads a missing entry.
  ADD_FAILURE() << "no evaluation of " << t;
  return {};
}

// ---- running both copies ----

const std::vector<float> kInput = [] {
  // 32 values fill the 1x4x4x2 input. Both copies of the network read this one constant, so a
  // difference between them cannot come from the input.
  std::vector<float> v(32);
  std::mt19937 gen(99);
  std::uniform_real_distribution<float> dist(-1, 1);
  for (float& x : v) x = dist(gen);
  return v;
}();

// Every data tensor of the network after one evaluation (each listed as a
// graph output so that none is freed), and the RNN states before it.
struct Evaluation {
  std::map<std::string, Dense> tensors;
  std::map<std::string, Dense> states_before;
};

Dense ToDense(const Tensor<float>& t) {
  // Every float is exactly representable as a double, so comparing the widened values is as strict
  // as comparing the floats.
  Dense d{{t.batch(), t.height(), t.width(), t.depth()}, std::vector<double>(t.data(), t.data() + t.count())};
  return d;
}

// Runs one graph and records all its tensors. The proto is taken by value because the outputs
// added here must not reach the caller's copy, whose operators are walked again later.
Evaluation Evaluate(ComputeGraphProto proto) {
  std::vector<std::string> names{"x"};
  for (const OperatorProto& op : proto.ops())
    for (const std::string& y : op.outputs())
      if (std::find(names.begin(), names.end(), y) == names.end()) names.push_back(y);
  // Output i is read back below as names[i]. That holds only if the proto arrives without outputs
  // of its own.
  for (const std::string& name : names) proto.add_outputs(name);
  Evaluation run;
  for (const TensorProto& s : proto.rnn_init_states()) {
    // Copied from the proto because the LSTM overwrites its states. The batch is set to 1, as the
    // graph is run with one input.
    run.states_before[s.name()] = {{1, s.height(), s.width(), s.depth()}, std::vector<double>(s.data().begin(), s.data().end())};
  }
  ComputeGraph graph(proto);
  std::unique_ptr<ComputeContext> context = graph.CreateContext();
  GenericTensor input;
  Tensor<float>* x = input.GetMutableTensor<float>();
  x->Resize(1, 4, 4, 2, false);
  std::copy(kInput.begin(), kInput.end(), x->data());
  context->ComputeWithTensor({&input});
  for (size_t i = 0; i < names.size(); ++i) {
    run.tensors[names[i]] = ToDense(context->GetOutput(int32_t(i))->GetTensor<float>());
  }
  // Parameters too, for the evaluation of the layers that read them.
  for (const std::string& name : proto.params()) run.tensors[name] = ToDense(graph.parameter(name)->GetTensor<float>());
  return run;
}

// Two comparisons with different strictness. The inline and the pack run must give the same
// values, since only the source of the parameters differs. The inline run is then checked layer by
// layer against the double evaluation, and by equality that covers the pack run too.
TEST(MiniNetTest, InlineAndPackAgreeWithDoubleGoldens) {
  Net net = MiniNet();
  ComputeGraphProto inline_graph = net.builder.graph();
  for (const TensorProto& p : net.params) {
    inline_graph.add_params(p.name());
    *inline_graph.add_param_tensors() = p;
  }
  inline_graph.set_param_source(ComputeGraphProto::INLINE);
  testing::ScratchDirectory dir;
  testing::PackWriter pack;
  for (const TensorProto& p : net.params) {
    pack.Add(p.name(), {p.batch(), p.height(), p.width(), p.depth()}, std::vector<float>(p.data().begin(), p.data().end()));
  }
  ComputeGraphProto pack_graph = net.builder.graph();
  // Here just the names go into the graph and the values come from the pack file. The inline graph
  // above needs both lists filled in the same order.
  for (const TensorProto& p : net.params) pack_graph.add_params(p.name());
  pack_graph.set_param_source(ComputeGraphProto::TENSOR_PACK);
  pack_graph.set_tensor_pack_path(dir.Write("params.pack", pack.Bytes()));

  std::set<std::string> types;
  for (const OperatorProto& op : inline_graph.ops()) types.insert(op.type());
  // Counts distinct types, not operators. If a layer is dropped from the network, this fails
  // instead of the coverage quietly shrinking.
  EXPECT_EQ(types.size(), 29u);

  const Evaluation in_line = Evaluate(inline_graph);
  const Evaluation packed = Evaluate(pack_graph);
  for (const auto& named : in_line.tensors) {
    const Dense& other = packed.tensors.at(named.first);
    ASSERT_EQ(named.second.v.size(), other.v.size()) << named.first;
    for (size_t i = 0; i < other.v.size(); ++i) {
      // NaN is unequal even to itself, so a pair of NaNs is accepted explicitly here. Such a value
      // still fails further down, where a comparison with a bound is false for NaN.
      EXPECT_TRUE(named.second.v[i] == other.v[i] || (std::isnan(other.v[i]) && std::isnan(named.second.v[i])))
          << named.first << "[" << i << "]";
    }
  }
  for (const OperatorProto& op : inline_graph.ops()) {
    SCOPED_TRACE(op.type());
    Inputs inputs;
    // The inputs are the float tensors the runtime produced, not the goldens of the layer before.
    // Errors therefore do not add up along the network, and a wrong layer fails under its own
    // name.
    for (const std::string& name : op.inputs()) inputs.push_back(in_line.tensors.at(name));
    const std::vector<Golden> goldens = Evaluate(op, inputs, in_line.states_before);
    ASSERT_EQ(goldens.size(), size_t(op.outputs_size()));
    for (size_t k = 0; k < goldens.size(); ++k) {
      const Dense& got = in_line.tensors.at(op.outputs(int(k)));
      const Golden& want = goldens[k];
      EXPECT_EQ(got.shape.height, want.shape.height);
      EXPECT_EQ(got.shape.width, want.shape.width);
      EXPECT_EQ(got.shape.depth, want.shape.depth);
      // The batch is not compared by itself, but equal height, width and depth together with an
      // equal count leave no room for another batch. The check must also come before the loop,
      // which indexes both lists.
      ASSERT_EQ(got.v.size(), want.value.size()) << op.outputs(int(k));
      ASSERT_GT(got.v.size(), 0u);
      for (size_t i = 0; i < got.v.size(); ++i) {
        // The tiny addend is far below the spacing of ordinary floats, so a bound of 0 still asks
        // for the same value.
        EXPECT_LE(std::fabs(got.v[i] - want.value[i]), want.bound[i] + 1e-30)
            << op.outputs(int(k)) << "[" << i << "] " << got.v[i] << " against " << want.value[i];
      }
    }
  }
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
