/*
 * Builds small complete networks, two kinds by hand and one by training, and draws the images for
 * the latter. The fixed-output graphs pool the image and then multiply by zero weights, so that
 * the bias alone decides the result. Train runs plain gradient descent in double over
 * SyntheticImage pictures, then writes the weights as floats into a graph with the same layers.
 * TrainStripesModel keeps that one result for all callers.
 */
#include "research/sorvik/learning/nelvo/testing/test_models.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "research/sorvik/learning/nelvo/testing/model_builder.h"

namespace sorvik {
namespace nelvo {
namespace testing {
namespace {

// A global average over a size x size image.
void GlobalAverage(GraphBuilder* g, const std::string& in, const std::string& out, int32_t size) {
  // The window equals the image side, so with VALID padding it fits in one position. A size other
  // than the input's real side would not give a single average.
  Local2DConnection* conn = g->Op("AveragePool", {in}, {out})->MutableExtension(Local2DConnection::ext);
  conn->set_ksize(size);
  conn->set_padding(Local2DConnection::VALID);
}

// `values` from the 1 x 1 x 3 average `pool`.
ComputeGraphProto ValuesOfPool(GraphBuilder* g, const std::vector<float>& values) {
  const int32_t n = static_cast<int32_t>(values.size());
  // Each of the n outputs is 0 times the three averages plus its entry in values, so the output
  // equals values whatever the image shows.
  g->InlineParam(PlainTensor("zero_w", {n, 1, 1, 3}, std::vector<float>(size_t(n) * 3, 0.0f)));
  g->InlineParam(PlainTensor("values", {1, 1, 1, n}, values));
  g->Op("Gemm", {"pool", "zero_w", "values"}, {"out"});
  return g->graph();
}

}  // namespace

// The identity convolution passes the three channels on, Relu cuts negatives to 0, and the pool
// averages an 8 x 8 image. The logits are 4 times the channel means: means of 1, 0, 0 give 4, 0, 0
// and a first probability of about 0.965.
ComputeGraphProto Colour3Graph() {
  GraphBuilder g;
  g.Input(kImageInput).Output("prob");
  g.InlineParam(PlainTensor("conv_w", {3, 1, 1, 3}, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
  g.InlineParam(PlainTensor("conv_b", {1, 1, 1, 3}, {0, 0, 0}));
  g.InlineParam(PlainTensor("fc_w", {3, 1, 1, 3}, {4, 0, 0, 0, 4, 0, 0, 0, 4}));
  g.Op("Conv", {kImageInput, "conv_w", "conv_b"}, {"conv"})
      ->MutableExtension(Local2DConnection::ext)
      ->set_padding(Local2DConnection::VALID);
  g.Op("Relu", {"conv"}, {"relu"});
  GlobalAverage(&g, "relu", "pool", 8);
  g.Op("Gemm", {"pool", "fc_w"}, {"logits"});
  g.Op("SoftmaxActivation", {"logits"}, {"prob"});
  return g.graph();
}

ComputeGraphProto FixedOutputGraph(const std::vector<float>& values, int32_t size) {
  GraphBuilder g;
  g.Input(kImageInput).Output("out");
  GlobalAverage(&g, kImageInput, "pool", size);
  return ValuesOfPool(&g, values);
}

ComputeGraphProto AnySizeOutputGraph(const std::vector<float>& values) {
  GraphBuilder g;
  g.Input(kImageInput).Output("out");
  Local2DConnection* conn =
      g.Op("AveragePool", {kImageInput}, {"pool"})->MutableExtension(Local2DConnection::ext);
  // With SAME padding the output side is the input side divided by the stride, rounded up, hence 1
  // for any image up to 65536 on a side. VALID would require the image to be as large as the
  // window.
  conn->set_ksize(65536);
  conn->set_stride(65536);
  conn->set_padding(Local2DConnection::SAME);
  return ValuesOfPool(&g, values);
}

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

namespace sorvik {
namespace nelvo {
namespace testing {
namespace {

// kTaps is the 3 x 3 x 3 weights of one filter; kConvOut is smaller by 2 because a 3 x 3 window
// without padding loses one pixel on each side.
constexpr int kFilters = 4, kClasses = 3, kTaps = 27, kConvOut = kSyntheticSize - 2;

// Takes RGBA bytes, drops every fourth one (alpha) and keeps the row, column, channel order that
// Step indexes.
std::vector<double> Normalised(const std::vector<uint8_t>& rgba) {
  std::vector<double> x;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) x.push_back((rgba[i + c] - kSyntheticMean) / double{kSyntheticStd});
  }
  return x;
}

// conv_w is ordered by filter, row, column, channel and fc_w by class, then filter. Train copies
// them unchanged into tensors of those shapes, so Step's indexing must keep this order.
struct Net {
  std::vector<double> conv_w, conv_b, fc_w, fc_b;
};

// One SGD step on image x of class `label`.
void Step(Net* net, const std::vector<double>& x, int label, double rate) {
  // The activations are kept because the backward pass needs to know where Relu let the sum
  // through.
  std::vector<double> act(size_t(kConvOut) * kConvOut * kFilters);
  std::vector<double> feature(kFilters, 0.0);
  for (int y = 0; y < kConvOut; ++y)
    for (int xx = 0; xx < kConvOut; ++xx)
      for (int f = 0; f < kFilters; ++f) {
        double s = net->conv_b[size_t(f)];
        for (int ky = 0; ky < 3; ++ky)
          for (int kx = 0; kx < 3; ++kx)
            for (int c = 0; c < 3; ++c)
              s += net->conv_w[size_t(f) * kTaps + (ky * 3 + kx) * 3 + c] *
                   x[(size_t(y + ky) * kSyntheticSize + xx + kx) * 3 + c];
        const double a = s > 0 ? s : 0;
        act[(size_t(y) * kConvOut + xx) * kFilters + f] = a;
        feature[size_t(f)] += a / (kConvOut * kConvOut);
      }
  std::vector<double> p(kClasses);
  double top = -1e300, sum = 0;
  for (int k = 0; k < kClasses; ++k) {
    double z = net->fc_b[size_t(k)];
    for (int f = 0; f < kFilters; ++f) z += net->fc_w[size_t(k) * kFilters + f] * feature[size_t(f)];
    p[size_t(k)] = z;
    top = std::max(top, z);
  }
  // Subtracting the largest logit makes the largest term exp(0) = 1, so exp cannot overflow and
  // sum is at least 1 for finite logits. The quotients are unchanged.
  for (double& v : p) sum += (v = std::exp(v - top));
  std::vector<double> d_feature(kFilters, 0.0);
  for (int k = 0; k < kClasses; ++k) {
    // The gradient of the cross-entropy loss by logit k: the probability, less 1 for the true
    // class.
    const double g = p[size_t(k)] / sum - (k == label ? 1.0 : 0.0);
    for (int f = 0; f < kFilters; ++f) {
      // Has to precede the update on the next line, so that the gradient passes back through the
      // weight used in the forward pass.
      d_feature[size_t(f)] += g * net->fc_w[size_t(k) * kFilters + f];
      net->fc_w[size_t(k) * kFilters + f] -= rate * g * feature[size_t(f)];
    }
    net->fc_b[size_t(k)] -= rate * g;
  }
  std::vector<double> d_w(net->conv_w.size(), 0.0), d_b(kFilters, 0.0);
  for (int y = 0; y < kConvOut; ++y)
    for (int xx = 0; xx < kConvOut; ++xx)
      for (int f = 0; f < kFilters; ++f) {
        if (act[(size_t(y) * kConvOut + xx) * kFilters + f] <= 0) continue;
        // Each position contributed 1 / (kConvOut * kConvOut) of the average, so it receives the
        // same share of the gradient.
        const double g = d_feature[size_t(f)] / (kConvOut * kConvOut);
        d_b[size_t(f)] += g;
        for (int ky = 0; ky < 3; ++ky)
          for (int kx = 0; kx < 3; ++kx)
            for (int c = 0; c < 3; ++c)
              d_w[size_t(f) * kTaps + (ky * 3 + kx) * 3 + c] +=
                  g * x[(size_t(y + ky) * kSyntheticSize + xx + kx) * 3 + c];
      }
  for (size_t i = 0; i < d_w.size(); ++i) net->conv_w[i] -= rate * d_w[i];
  for (size_t f = 0; f < d_b.size(); ++f) net->conv_b[f] -= rate * d_b[f];
}

std::vector<float> Floats(const std::vector<double>& v) { return std::vector<float>(v.begin(), v.end()); }

TrainedModel Train() {
  // The fixed seed and the order of the draws below make training repeatable with a given standard
  // library; the standard leaves normal_distribution's algorithm open, so another library may give
  // other weights.
  std::mt19937 rng(20261227);
  std::normal_distribution<double> init(0.0, 0.2);
  Net net;
  for (int i = 0; i < kFilters * kTaps; ++i) net.conv_w.push_back(init(rng));
  for (int i = 0; i < kClasses * kFilters; ++i) net.fc_w.push_back(init(rng));
  net.conv_b.assign(kFilters, 0.2);
  net.fc_b.assign(kClasses, 0.0);
  // The classes take turns, 2000 steps each, and the images use seeds 1000 to 6999. Images meant
  // to be new to the model need seeds outside that range.
  for (uint32_t step = 0; step < 6000; ++step) {
    const int label = static_cast<int>(step % kClasses);
    Step(&net, Normalised(SyntheticImage(static_cast<SyntheticClass>(label), 1000 + step)), label, 0.05);
  }
  GraphBuilder g;
  g.Input(kImageInput).Output("prob");
  g.InlineParam(PlainTensor("conv_w", {kFilters, 3, 3, 3}, Floats(net.conv_w)));
  g.InlineParam(PlainTensor("conv_b", {1, 1, 1, kFilters}, Floats(net.conv_b)));
  g.InlineParam(PlainTensor("fc_w", {kClasses, 1, 1, kFilters}, Floats(net.fc_w)));
  g.InlineParam(PlainTensor("fc_b", {1, 1, 1, kClasses}, Floats(net.fc_b)));
  g.Op("Conv", {kImageInput, "conv_w", "conv_b"}, {"conv"})
      ->MutableExtension(Local2DConnection::ext)
      ->set_padding(Local2DConnection::VALID);
  g.Op("Relu", {"conv"}, {"relu"});
  GlobalAverage(&g, "relu", "pool", kConvOut);
  g.Op("Gemm", {"pool", "fc_w", "fc_b"}, {"logits"});
  g.Op("SoftmaxActivation", {"logits"}, {"prob"});
  // The label lines correspond to the outputs by position, so their order has to follow the class
  // numbers used as labels in training.
  return {g.graph(), "stripes,1,0,1,0\ncheckerboard,1,0,1,0\nsolid,1,0,1,0\n"};
}

}  // namespace

// The same class and seed give the same picture. All random draws come before the class is looked
// at, so one seed yields the same colours and phases for each class. Every foreground channel is
// at least 150 and every background channel at most 90, which keeps the pattern visible.
std::vector<uint8_t> SyntheticImage(SyntheticClass c, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> bright(150, 255), dark(0, 90), phase(0, 3);
  uint8_t fg[3], bg[3];
  for (int i = 0; i < 3; ++i) {
    fg[i] = static_cast<uint8_t>(bright(rng));
    bg[i] = static_cast<uint8_t>(dark(rng));
  }
  const int px = phase(rng), py = phase(rng);
  std::vector<uint8_t> rgba;
  for (int y = 0; y < kSyntheticSize; ++y)
    for (int x = 0; x < kSyntheticSize; ++x) {
      bool on = true;
      // Vertical bars two pixels wide, repeating every four, which is why phase runs from 0 to 3.
      // With px = 1, column 0 is on, 1 and 2 are off, 3 and 4 are on.
      if (c == kStripes) on = ((x + px) / 2) % 2 == 0;
      if (c == kCheckerboard) on = (((x + px) / 2) + ((y + py) / 2)) % 2 == 0;
      for (int i = 0; i < 3; ++i) rgba.push_back(on ? fg[i] : bg[i]);
      rgba.push_back(255);
    }
  return rgba;
}

const TrainedModel& TrainStripesModel() {
  // Training runs once, on the first call; the language makes concurrent first callers wait for
  // it. The object is not deleted, so the reference stays valid until the process ends.
  static const TrainedModel* model = new TrainedModel(Train());
  return *model;
}

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik
