// The operator set's fourth registration initialiser (link order).
#include "research/sorvik/learning/nelvo/depthwise_conv.h"

#include <algorithm>
#include <cmath>

#include "research/sorvik/learning/nelvo/nelvo_util.h"
#include "research/sorvik/learning/nelvo/operator_registration.h"

namespace sorvik {
namespace nelvo {
namespace {

constexpr char kDepthwiseConvSource[] = "research/sorvik/learning/nelvo/depthwise_conv";

const OperatorRegistration kRegistration({
    {"DepthwiseConv", &NewOperator<DepthwiseConv>},
});

// One filter row of one output pixel, multiplier 1: channel vectors of the
// row's taps, from tap kx0 to kx1 - 1, folded into `acc` five, three, then
// one tap at a time.
void RowMultiplierOne(const float* x, const float* w, int64_t d, int32_t taps, float* acc) {
  int32_t t = 0;
  for (; taps - t >= 5; t += 5) {
    for (int64_t c = 0; c < d; ++c) {
      float s = x[t * d + c] * w[t * d + c];
      for (int32_t j = 1; j < 5; ++j) s = std::fma(x[(t + j) * d + c], w[(t + j) * d + c], s);
      acc[c] += s;
    }
  }
  for (; taps - t >= 3; t += 3) {
    for (int64_t c = 0; c < d; ++c) {
      float s = x[t * d + c] * w[t * d + c];
      for (int32_t j = 1; j < 3; ++j) s = std::fma(x[(t + j) * d + c], w[(t + j) * d + c], s);
      acc[c] += s;
    }
  }
  for (; t < taps; ++t) {
    for (int64_t c = 0; c < d; ++c) acc[c] = std::fma(x[t * d + c], w[t * d + c], acc[c]);
  }
}

// Any multiplier: input channel c against its m filter values.
void RowAnyMultiplier(const float* x, const float* w, int64_t c_in, int32_t m, int32_t taps,
                      float* acc) {
  const int64_t d = c_in * m;
  for (int32_t t = 0; t < taps; ++t) {
    const float* xt = x + t * c_in;
    const float* wt = w + t * d;
    for (int64_t c = 0; c < c_in; ++c) {
      const float v = xt[c];
      for (int32_t j = 0; j < m; ++j) acc[c * m + j] = std::fma(v, wt[c * m + j], acc[c * m + j]);
    }
  }
}

}  // namespace

DepthwiseConv::DepthwiseConv(const OperatorProto& proto)
    : Operator(proto),
      depth_multiplier_(proto_.GetExtension(DepthwiseConvParam::ext).depth_multiplier()) {
  if (proto_.HasExtension(Local2DConnection::ext)) {
    conn_ = proto_.GetExtension(Local2DConnection::ext);
    CompleteKernelSize(&conn_);
  }
}

int32_t DepthwiseConv::NumOperations(const std::vector<const GenericTensor*>& in,
                                     const std::vector<GenericTensor*>& out) const {
  const Tensor<float>& filter = in[1]->GetTensor<float>();
  const Tensor<float>& output = out[0]->GetTensor<float>();
  return static_cast<int32_t>(2u * static_cast<uint32_t>(output.count()) *
                              static_cast<uint32_t>(filter.height()) *
                              static_cast<uint32_t>(filter.width()));
}

void DepthwiseConv::Compute(const std::vector<const GenericTensor*>& in,
                            std::vector<GenericTensor*>* out) {
  CHECK_AT(kDepthwiseConvSource, 47, in.size() == 2 || in.size() == 3);
  CHECK_AT(kDepthwiseConvSource, 48, out->size() == 1);
  const Tensor<float>& input = in[0]->GetTensor<float>();
  const Tensor<float>& filter_in = in[1]->GetTensor<float>();
  Tensor<float>* output = (*out)[0]->GetMutableTensor<float>();
  conn_.set_kheight(filter_in.height());
  conn_.set_kwidth(filter_in.width());
  int32_t oh = 0, ow = 0, pad_top = 0, pad_left = 0;
  ComputeOutputSizeAndPadding(input.height(), input.width(), conn_, &oh, &ow, &pad_top,
                              &pad_left);
  const int32_t out_depth =
      static_cast<int32_t>(static_cast<uint32_t>(input.depth()) * static_cast<uint32_t>(depth_multiplier_));
  CHECK_AT(kDepthwiseConvSource, 58, filter_in.depth() == out_depth);
  CHECK_AT(kDepthwiseConvSource, 59, filter_in.batch() == 1);
  // The bias is read one value per output channel, or as one value.
  const Tensor<float>* bias = in.size() == 3 ? &in[2]->GetTensor<float>() : nullptr;
  if (bias != nullptr) {
    CHECK_AT(kDepthwiseConvSource, 61, bias->count() == 1 || bias->count() >= out_depth);
  }
  output->Resize(input.batch(), oh, ow, out_depth, true);

  const int64_t h = input.height(), w = input.width(), c_in = input.depth();
  const int64_t kh = filter_in.height(), kw = filter_in.width(), d = out_depth;
  const int64_t s = conn_.stride();
  const int32_t m = depth_multiplier_;
  const float* x = input.data();
  const float* f = filter_in.data();
  float* o = output->data();
  for (int64_t b = 0; b < input.batch(); ++b) {
    for (int64_t oy = 0; oy < oh; ++oy) {
      const int64_t y0 = oy * s - pad_top;
      const int64_t ky0 = std::max<int64_t>(0, -y0), ky1 = std::min<int64_t>(kh, h - y0);
      for (int64_t ox = 0; ox < ow; ++ox) {
        const int64_t x0 = ox * s - pad_left;
        const int64_t kx0 = std::max<int64_t>(0, -x0), kx1 = std::min<int64_t>(kw, w - x0);
        float* acc = o + ((b * oh + oy) * ow + ox) * d;
        std::fill(acc, acc + d, 0.0f);
        if (kx1 <= kx0) continue;
        const int32_t taps = static_cast<int32_t>(kx1 - kx0);
        for (int64_t ky = ky0; ky < ky1; ++ky) {
          const float* xr = x + ((b * h + y0 + ky) * w + x0 + kx0) * c_in;
          const float* wr = f + (ky * kw + kx0) * d;
          if (m == 1) {
            RowMultiplierOne(xr, wr, d, taps, acc);
          } else {
            RowAnyMultiplier(xr, wr, c_in, m, taps, acc);
          }
        }
      }
    }
  }
  if (bias != nullptr) AddChannelBias(*bias, out_depth, output);
}

}  // namespace nelvo
}  // namespace sorvik
