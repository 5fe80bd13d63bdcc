// Corner-aligned bilinear enlargement by an integer zoom.
#include <cmath>
#include <cstdint>

#include "research/sorvik/learning/nelvo/core_tensor_op.h"

namespace sorvik {
namespace nelvo {
namespace {

// out[c] += in[c] * w for the d channels of one pixel, one rounding each.
void Accumulate(const float* in, float w, int64_t d, float* out) {
  for (int64_t c = 0; c < d; ++c) out[c] = std::fma(in[c], w, out[c]);
}

// The zoomed size of an axis of n values, taken in 64 bits: a size beyond
// int32 becomes -1, which the resize refuses, rather than wrapping.
int32_t ZoomedSize(int32_t n, int32_t z) {
  // Each of the n - 1 gaps between neighbours gains z - 1 new values: 3 values at zoom 2 become 2
  // * 1 + 3 = 5.
  const int64_t size = static_cast<int64_t>(n - 1) * (z - 1) + n;
  return size > INT32_MAX ? -1 : static_cast<int32_t>(size);
}

}  // namespace

Interp::Interp(const OperatorProto& proto) : Operator(proto) {
  CHECK_AT(kCoreTensorOpSource, 901, proto.HasExtension(InterpParam::ext));
  zoom_factor_ = proto.GetExtension(InterpParam::ext).zoom_factor();
  // A zoom of at least 1 means an axis never shrinks; at exactly 1 the sizes stay as they are.
  CHECK_AT(kCoreTensorOpSource, 904, zoom_factor_ >= 1);
}

int32_t Interp::NumOperations(const TensorInputs&, const TensorOutputs& out) const {
  const Tensor<float>& t = out[0]->GetTensor<float>();
  // Multiplied as unsigned, so a huge count wraps instead of overflowing a signed integer.
  return static_cast<int32_t>(7u * static_cast<uint32_t>(t.count()));
}

// Uses the same ZoomedSize as Compute, so the planned shape is the one produced. A bad input count
// gives false here but is fatal there.
bool Interp::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  if (in.size() != 1 || out->size() != 1 || !in[0].held) return false;
  const HeldShape& x = in[0];
  return (*out)[0].Resize(x.batch, ZoomedSize(x.height, zoom_factor_),
                          ZoomedSize(x.width, zoom_factor_), x.depth);
}

void Interp::Compute(const TensorInputs& in, TensorOutputs* out) {
  CHECK_AT(kCoreTensorOpSource, 910, in.size() == 1);
  CHECK_AT(kCoreTensorOpSource, 911, out->size() == 1);
  const Tensor<float>& tensor_in = in[0]->GetTensor<float>();
  Tensor<float>* tensor_out = (*out)[0]->GetMutableTensor<float>();
  const int32_t h = tensor_in.height(), w = tensor_in.width();
  const int32_t oh = ZoomedSize(h, zoom_factor_);
  const int32_t ow = ZoomedSize(w, zoom_factor_);
  // Maps the last output row onto the last input row: 3 rows to 5 gives a step of 2 / 4 = 0.5. A
  // single output row would divide by zero, so it gets step 0.
  const float step_y =
      oh > 1 ? static_cast<float>(h - 1) / static_cast<float>(oh - 1) : 0.0f;
  const float step_x =
      ow > 1 ? static_cast<float>(w - 1) / static_cast<float>(ow - 1) : 0.0f;
  tensor_out->Resize(tensor_in.batch(), oh, ow, tensor_in.depth(), true);
  float* o = tensor_out->data();
  const int32_t total = tensor_out->count();
  // Accumulate adds to what is already there, so the output must start at zero.
  for (int32_t i = 0; i < total; ++i) o[i] = 0.0f;
  const int64_t d = tensor_in.depth();
  const float* x = tensor_in.data();
  for (int64_t b = 0; b < tensor_in.batch(); ++b) {
    const float* item = x + b * h * w * d;
    for (int32_t oy = 0; oy < oh; ++oy) {
      const float sy = static_cast<float>(oy) * step_y;
      // Positions are not negative, so the cast rounds down. With step 0.5, row 3 falls on 1.5: y0
      // is 1, fy is 0.5, and input rows 1 and 2 count half each.
      const int32_t y0 = static_cast<int32_t>(sy);
      const float fy = sy - static_cast<float>(y0);
      for (int32_t ox = 0; ox < ow; ++ox) {
        const float sx = static_cast<float>(ox) * step_x;
        const int32_t x0 = static_cast<int32_t>(sx);
        const float fx = sx - static_cast<float>(x0);
        float* pixel = o + ((b * oh + oy) * ow + ox) * d;
        const float* top = item + (static_cast<int64_t>(y0) * w + x0) * d;
        // The last row and column have no neighbour beyond them, and reading one would leave the
        // image. Its weight there is zero, or nearly so after rounding.
        const bool down = y0 + 1 < h, right = x0 + 1 < w;
        Accumulate(top, (1.0f - fx) * (1.0f - fy), d, pixel);
        if (down) Accumulate(top + w * d, (1.0f - fx) * fy, d, pixel);
        if (right) Accumulate(top + d, fx * (1.0f - fy), d, pixel);
        if (right && down) Accumulate(top + w * d + d, fx * fy, d, pixel);
      }
    }
  }
}

}  // namespace nelvo
}  // namespace sorvik
