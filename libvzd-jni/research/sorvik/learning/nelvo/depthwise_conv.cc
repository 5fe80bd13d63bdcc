// The operator set's fourth registration initialiser (link order).
#include "research/sorvik/learning/nelvo/depthwise_conv.h"

#include <algorithm>

#include "research/sorvik/learning/nelvo/float_kernels.h"
#include "research/sorvik/learning/nelvo/nelvo_util.h"
#include "research/sorvik/learning/nelvo/operator_registration.h"

namespace sorvik {
namespace nelvo {
namespace {

constexpr char kDepthwiseConvSource[] = "research/sorvik/learning/nelvo/depthwise_conv";

const OperatorRegistration kRegistration({
    {"DepthwiseConv", &NewOperator<DepthwiseConv>},
});

}  // namespace

// The multiplier is read from the base's proto_, which is ready because the base is constructed
// first. Without a Local2DConnection extension conn_ keeps its message defaults. The kernel size
// set here is provisional: Compute replaces it with the filter's own on each call.
DepthwiseConv::DepthwiseConv(const OperatorProto& proto)
    : Operator(proto),
      depth_multiplier_(proto_.GetExtension(DepthwiseConvParam::ext).depth_multiplier()) {
  if (proto_.HasExtension(Local2DConnection::ext)) {
    conn_ = proto_.GetExtension(Local2DConnection::ext);
    CompleteKernelSize(&conn_);
  }
}

// Counts two operations per filter tap and output value, as if each window lay wholly inside the
// image; the bias is left out. An output of 1 x 4 x 4 x 8 with a 3 x 3 filter gives 2 * 128 * 9 =
// 2304. It reads the output's size, so it needs the shape Compute has set. The unsigned product
// wraps on overflow, where a signed one would be undefined.
int32_t DepthwiseConv::NumOperations(const std::vector<const GenericTensor*>& in,
                                     const std::vector<GenericTensor*>& out) const {
  const Tensor<float>& filter = in[1]->GetTensor<float>();
  const Tensor<float>& output = out[0]->GetTensor<float>();
  return static_cast<int32_t>(2u * static_cast<uint32_t>(output.count()) *
                              static_cast<uint32_t>(filter.height()) *
                              static_cast<uint32_t>(filter.width()));
}

// Repeats Compute's checks and size arithmetic on shapes alone, returning false where Compute
// would stop the process. The two must change together, or a plan would disagree with the
// evaluation.
bool DepthwiseConv::InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                                int64_t*) const {
  if ((in.size() != 2 && in.size() != 3) || out->size() != 1) return false;
  for (const HeldShape& x : in) {
    if (!x.held) return false;
  }
  const HeldShape &input = in[0], &filter = in[1];
  // Works on a copy because the method is const; conn_ itself stays as it was.
  Local2DConnection conn = conn_;
  conn.set_kheight(filter.height);
  conn.set_kwidth(filter.width);
  if (!HasWindowGeometry(conn)) return false;
  int32_t oh = 0, ow = 0, pad_top = 0, pad_left = 0;
  ComputeOutputSizeAndPadding(input.height, input.width, conn, &oh, &ow, &pad_top, &pad_left);
  const int32_t out_depth = static_cast<int32_t>(static_cast<uint32_t>(input.depth) *
                                                 static_cast<uint32_t>(depth_multiplier_));
  if (filter.depth != out_depth || filter.batch != 1) return false;
  if (in.size() == 3 && in[2].count() != 1 && in[2].count() < out_depth) return false;
  return (*out)[0].Resize(input.batch, oh, ow, out_depth);
}

// Sizes the output from the filter and the geometry, then for each output pixel clips the window
// to the image and sums only the taps that remain, so padding counts as zeros. The bias comes
// last, over the whole output.
void DepthwiseConv::Compute(const std::vector<const GenericTensor*>& in,
                            std::vector<GenericTensor*>* out) {
  CHECK_AT(kDepthwiseConvSource, 47, in.size() == 2 || in.size() == 3);
  CHECK_AT(kDepthwiseConvSource, 48, out->size() == 1);
  const Tensor<float>& input = in[0]->GetTensor<float>();
  const Tensor<float>& filter_in = in[1]->GetTensor<float>();
  Tensor<float>* output = (*out)[0]->GetMutableTensor<float>();
  // Must precede the size computation, so that output size and padding fit the weights that are
  // read below.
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
  const FloatKernels& kernels = ActiveFloatKernels();
  for (int64_t b = 0; b < input.batch(); ++b) {
    for (int64_t oy = 0; oy < oh; ++oy) {
      const int64_t y0 = oy * s - pad_top;
      // Filter rows ky0 up to but not including ky1 fall on the image. With h = 5, kh = 3, stride
      // 2 and pad_top 1, oy = 0 gives y0 = -1 and rows 1 to 2, and oy = 2 gives y0 = 3 and rows 0
      // to 1.
      const int64_t ky0 = std::max<int64_t>(0, -y0), ky1 = std::min<int64_t>(kh, h - y0);
      for (int64_t ox = 0; ox < ow; ++ox) {
        const int64_t x0 = ox * s - pad_left;
        const int64_t kx0 = std::max<int64_t>(0, -x0), kx1 = std::min<int64_t>(kw, w - x0);
        float* acc = o + ((b * oh + oy) * ow + ox) * d;
        if (kx1 <= kx0 || ky1 <= ky0) {  // the window misses the image
          std::fill(acc, acc + d, 0.0f);
          continue;
        }
        const int32_t taps = static_cast<int32_t>(kx1 - kx0);
        // Adding ky0 and kx0 moves a negative window start to the first pixel inside the image; wr
        // skips the same taps, keeping weights and pixels paired.
        const float* xr = x + ((b * h + y0 + ky0) * w + x0 + kx0) * c_in;
        const float* wr = f + (ky0 * kw + kx0) * d;
        if (m == 1) {
          // The following pixels whose windows cover the same taps go along.
          int64_t run = 1;
          // With w = 5, kw = 3, stride 1 and pad_left 1, pixels 1 to 3 all use taps 0 to 2 and
          // form one run of 3, while pixels 0 and 4 are clipped differently and go alone.
          while (ox + run < ow) {
            const int64_t next_x0 = (ox + run) * s - pad_left;
            if (std::max<int64_t>(0, -next_x0) != kx0 ||
                std::min<int64_t>(kw, w - next_x0) != kx1) {
              break;
            }
            ++run;
          }
          kernels.depthwise_pixels_multiplier_one(xr, s * c_in, w * c_in, wr, kw * d, ky1 - ky0, d,
                                                  taps, run, acc);
          // The loop's own increment supplies the last step.
          ox += run - 1;
          continue;
        }
        // The row kernel is called once per filter row on the same acc, so the sums must start
        // from zero.
        std::fill(acc, acc + d, 0.0f);
        for (int64_t r = 0; r < ky1 - ky0; ++r) {
          kernels.depthwise_row_any_multiplier(xr + r * w * c_in, wr + r * kw * d, c_in, m, taps,
                                               acc);
        }
      }
    }
  }
  if (bias != nullptr) AddChannelBias(*bias, out_depth, output);
}

}  // namespace nelvo
}  // namespace sorvik
