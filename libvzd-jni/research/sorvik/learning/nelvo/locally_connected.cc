// The operator set's fifth registration initialiser (link order).
#include "research/sorvik/learning/nelvo/locally_connected.h"

#include <cstdint>

#include "research/sorvik/learning/nelvo/float_kernels.h"
#include "research/sorvik/learning/nelvo/nelvo_util.h"
#include "research/sorvik/learning/nelvo/operator_registration.h"

namespace sorvik {
namespace nelvo {
namespace {

constexpr char kLocallyConnectedSource[] = "research/sorvik/learning/nelvo/locally_connected";

// Constructed during static initialisation, so the type name is registered without a call from
// elsewhere.
const OperatorRegistration kRegistration({
    {"LocallyConnected", &NewOperator<LocallyConnected>},
});

}  // namespace

// Reads the connection from proto_, which the base class has set up by then. conn_ is a separate
// copy, since the kernel size is written into it here and again in Compute.
LocallyConnected::LocallyConnected(const OperatorProto& proto)
    : Operator(proto), conn_(proto_.GetExtension(Local2DConnection::ext)) {
  CompleteKernelSize(&conn_);
}

// Counts a multiplication and an addition per filter value for each output value: 128 output
// values with 3 x 3 filters of depth 3 give 2 * 128 * 27 = 6912. Windows cut off by the border
// count in full, and the unsigned product wraps when too large.
int32_t LocallyConnected::NumOperations(const std::vector<const GenericTensor*>& in,
                                        const std::vector<GenericTensor*>& out) const {
  const Tensor<float>& input = in[0]->GetTensor<float>();
  const Tensor<float>& filter = in[1]->GetTensor<float>();
  const Tensor<float>* output = out[0]->GetMutableTensor<float>();
  return static_cast<int32_t>(
      2u * static_cast<uint32_t>(output->count()) * static_cast<uint32_t>(input.depth()) *
      static_cast<uint32_t>(filter.height()) * static_cast<uint32_t>(filter.width()));
}

// Repeats the conditions Compute checks, but answers false where Compute would stop the process.
// The two must be changed together.
bool LocallyConnected::InferShapes(const std::vector<HeldShape>& in,
                                   std::vector<HeldShape>* out, int64_t*) const {
  if (PreferEightBitBuffers() || out->size() != 1 || in.size() != 3) return false;
  for (const HeldShape& x : in) {
    if (!x.held) return false;
  }
  const HeldShape &input = in[0], &filter = in[1];
  if (input.depth != filter.depth) return false;
  // Works on a copy because the method is const; the window size comes from the filter tensor, not
  // from the message.
  Local2DConnection conn = conn_;
  conn.set_kheight(filter.height);
  conn.set_kwidth(filter.width);
  if (conn.stride() > filter.height || conn.stride() > filter.width) return false;
  // Tested before the output size is worked out from the same connection.
  if (!HasWindowGeometry(conn)) return false;
  int32_t oh = 0, ow = 0, pad_top = 0, pad_left = 0;
  ComputeOutputSizeAndPadding(input.height, input.width, conn, &oh, &ow, &pad_top, &pad_left);
  // The filter batch is shared out among the positions: 160 filters over 4 x 5 positions give 8
  // channels. With 165 the result is still 8 and the last 5 filters go unused.
  const int32_t d = ow == 0 || oh == 0 ? 0 : filter.batch / ow / oh;
  if (!(*out)[0].Resize(input.batch, oh, ow, d)) return false;
  return in[2].count() >= int64_t{oh} * ow * d;
}

void LocallyConnected::Compute(const std::vector<const GenericTensor*>& in,
                               std::vector<GenericTensor*>* out) {
  CHECK_AT(kLocallyConnectedSource, 139, !PreferEightBitBuffers())
      << "Locally connected layers don't support 8bit yet";
  CHECK_AT(kLocallyConnectedSource, 141, out->size() == 1);
  CHECK_AT(kLocallyConnectedSource, 143, in.size() == 3);
  const Tensor<float>& tensor_in = in[0]->GetTensor<float>();
  const Tensor<float>& filter_in = in[1]->GetTensor<float>();
  const Tensor<float>& bias = in[2]->GetTensor<float>();
  Tensor<float>* output = (*out)[0]->GetMutableTensor<float>();
  CHECK_AT(kLocallyConnectedSource, 149, tensor_in.depth() == filter_in.depth());
  // The filter tensor decides the window, so conn_ is overwritten on each call, before the size
  // and padding are derived from it.
  conn_.set_kheight(filter_in.height());
  conn_.set_kwidth(filter_in.width());
  CHECK_AT(kLocallyConnectedSource, 153, conn_.stride() <= filter_in.height());
  CHECK_AT(kLocallyConnectedSource, 154, conn_.stride() <= filter_in.width());
  int32_t oh = 0, ow = 0, pad_top = 0, pad_left = 0;
  ComputeOutputSizeAndPadding(tensor_in.height(), tensor_in.width(), conn_, &oh, &ow, &pad_top,
                              &pad_left);
  // No positions on an axis: no channels, and no division by zero.
  const int32_t d = ow == 0 || oh == 0 ? 0 : filter_in.batch() / ow / oh;
  output->Resize(tensor_in.batch(), oh, ow, d, true);
  const int64_t positions_channels = int64_t{oh} * ow * d;
  CHECK_AT(kLocallyConnectedSource, 162, bias.count() >= positions_channels)
      << "The bias holds " << bias.count() << " values, fewer than " << positions_channels
      << ".";

  // Widened to 64 bits so that the index products in the loops are too.
  const int64_t h = tensor_in.height(), w = tensor_in.width(), c = tensor_in.depth();
  const int64_t kh = filter_in.height(), kw = filter_in.width(), s = conn_.stride();
  const float* x = tensor_in.data();
  const float* f = filter_in.data();
  const float* bv = bias.data();
  float* o = output->data();
  const auto add_dot = ActiveFloatKernels().locally_connected_add_dot;
  for (int64_t b = 0; b < tensor_in.batch(); ++b) {
    for (int64_t oy = 0; oy < oh; ++oy) {
      for (int64_t ox = 0; ox < ow; ++ox) {
        const int64_t p = oy * ow + ox;
        for (int64_t oc = 0; oc < d; ++oc) {
          // Numbers the filter and its bias: with 5 columns and 8 channels, row 1, column 2,
          // channel 3 gives p = 7 and n = 59. The batch index plays no part, so all images share
          // the same weights.
          const int64_t n = p * d + oc;
          float sum = 0.0f;
          for (int64_t ky = 0; ky < kh; ++ky) {
            // Window rows and columns outside the image are skipped, which equals padding with
            // zeros: with stride 1 and a top padding of 1, the first window's row 0 lands on -1.
            const int64_t iy = oy * s - pad_top + ky;
            if (iy < 0 || iy >= h) continue;
            for (int64_t kx = 0; kx < kw; ++kx) {
              const int64_t ix = ox * s - pad_left + kx;
              if (ix < 0 || ix >= w) continue;
              // Channels are the innermost dimension of both tensors, so one call covers c
              // adjacent values and carries the running sum on.
              sum = add_dot(f + ((n * kh + ky) * kw + kx) * c, x + ((b * h + iy) * w + ix) * c, c,
                           sum);
            }
          }
          // The bias is added once, after the whole window; a window with no pixel inside the
          // image yields the bias alone.
          o[((b * oh + oy) * ow + ox) * d + oc] = sum + bv[n];
        }
      }
    }
  }
}

}  // namespace nelvo
}  // namespace sorvik
