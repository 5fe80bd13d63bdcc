// Per-position normalisations over the depth channels (softmax, L2) and the
// local response normalisation. The tensor is seen as a D x N column-major
// matrix: one column of D channel values per position.
#include <cmath>
#include <cstdint>
#include <new>

#include "Eigen/Core"
#include "research/sorvik/learning/nelvo/core_tensor_op.h"

namespace sorvik {
namespace nelvo {
namespace {

using ConstColumns = Eigen::Map<const Eigen::MatrixXf>;
using Columns = Eigen::Map<Eigen::MatrixXf>;

// Takes the one float input and sizes the one output like it.
Tensor<float>* ShapedLikeInput(const Tensor<float>& tensor_in, GenericTensor* holder) {
  Tensor<float>* tensor_out = holder->GetMutableTensor<float>();
  tensor_out->Resize(tensor_in.batch(), tensor_in.height(), tensor_in.width(), tensor_in.depth(),
                     true);
  return tensor_out;
}

int32_t Positions(const Tensor<float>& t) { return t.batch() * t.height() * t.width(); }

// The common steps of the per-position normalisations: one input, one
// output sized like it (checks at `line` and `line + 1`); false when there
// is nothing to compute.
bool ColumnViews(const TensorInputs& in, TensorOutputs* out, int line, ConstColumns* x,
                 Columns* y) {
  CHECK_AT(kCoreTensorOpSource, line, in.size() == 1);
  CHECK_AT(kCoreTensorOpSource, line + 1, out->size() == 1);
  const Tensor<float>& tensor_in = in[0]->GetTensor<float>();
  Tensor<float>* tensor_out = ShapedLikeInput(tensor_in, (*out)[0]);
  // The output is resized before this test, so an empty input still leaves an output of the right
  // shape. Returning here also keeps Eigen's maxCoeff, which needs at least one coefficient, away
  // from empty columns.
  if (tensor_in.count() == 0) return false;
  // Assigning to an Eigen map copies coefficients instead of changing where it points, so the
  // caller's empty maps are constructed again in place.
  new (x) ConstColumns(tensor_in.data(), tensor_in.depth(), Positions(tensor_in));
  new (y) Columns(tensor_out->data(), tensor_in.depth(), Positions(tensor_in));
  return true;
}

}  // namespace

SoftmaxActivation::SoftmaxActivation(const OperatorProto& proto) : Operator(proto) {
  if (proto.HasExtension(SoftmaxActivationParam::ext)) {
    beta_ = proto.GetExtension(SoftmaxActivationParam::ext).beta();
  }
}

void SoftmaxActivation::Compute(const TensorInputs& in, TensorOutputs* out) {
  ConstColumns x(nullptr, 0, 0);
  Columns y(nullptr, 0, 0);
  if (!ColumnViews(in, out, 123, &x, &y)) return;
  const Eigen::Index n = x.cols();
  const Eigen::VectorXf maxima = x.colwise().maxCoeff().transpose();
  // Subtracting the column's maximum leaves the final ratios unchanged but makes the largest
  // exponent 0 for a positive beta_, so exp cannot overflow. With beta_ 1, inputs 1000 and 1001
  // become -1 and 0, then 0.368 and 1, and after the division by their sum 0.269 and 0.731.
  for (Eigen::Index j = 0; j < n; ++j) y.col(j) = (x.col(j).array() - maxima(j)) * beta_;
  y.array() = y.array().exp();
  const Eigen::VectorXf reciprocals = y.colwise().sum().transpose().cwiseInverse();
  for (Eigen::Index j = 0; j < n; ++j) y.col(j) *= reciprocals(j);
}

bool SoftmaxActivation::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  return OneOutputLikeTheInput(in, out);
}

void L2Normalization::Compute(const TensorInputs& in, TensorOutputs* out) {
  ConstColumns x(nullptr, 0, 0);
  Columns y(nullptr, 0, 0);
  if (!ColumnViews(in, out, 232, &x, &y)) return;
  const Eigen::Index n = x.cols();
  const Eigen::VectorXf norms = x.colwise().norm().transpose();
  // A column (3, 4) has norm 5 and becomes (0.6, 0.8). Nothing is added to the norm, so the
  // scaling relies on it being nonzero.
  for (Eigen::Index j = 0; j < n; ++j) y.col(j) = x.col(j) / norms(j);
}

bool L2Normalization::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  return OneOutputLikeTheInput(in, out);
}

LocalRespNorm::LocalRespNorm(const OperatorProto& proto) : Operator(proto) {
  LocalRespNormParam param;
  // Without the extension the message's default values apply, and the range check below covers
  // them too.
  if (proto_.HasExtension(LocalRespNormParam::ext)) {
    param = proto_.GetExtension(LocalRespNormParam::ext);
  }
  range_ = param.range();
  CHECK_AT(kCoreTensorOpSource, 754, range_ > 0);
  k_ = param.k();
  alpha_ = param.alpha();
  beta_ = param.beta();
  region_type_ = param.region_type();
}

// Works in two passes through the output buffer: the region branch fills s with k_ plus the
// weighted sum of squares, then the last loops replace each term by x divided by that term to the
// power beta_. The input must stay intact until then, so the output cannot share its memory.
void LocalRespNorm::Compute(const TensorInputs& in, TensorOutputs* out) {
  CHECK_AT(kCoreTensorOpSource, 764, in.size() == 1);
  CHECK_AT(kCoreTensorOpSource, 765, out->size() == 1);
  const Tensor<float>& tensor_in = in[0]->GetTensor<float>();
  Tensor<float>* tensor_out = ShapedLikeInput(tensor_in, (*out)[0]);
  const int32_t d = tensor_in.depth();
  const int32_t n = Positions(tensor_in);
  ConstColumns data_in(tensor_in.data(), d, n);
  // Applies to both region types, although only the sum across channels slides along the depth.
  CHECK_AT(kCoreTensorOpSource, 770, data_in.rows() >= range_);
  const int64_t r = range_;
  const float* x = tensor_in.data();
  float* s = tensor_out->data();
  if (region_type_ == LocalRespNormParam::ACROSS_CHANNELS) {
    // A running window sum over a zero-padded copy of each position's squares.
    Eigen::VectorXf padded = Eigen::VectorXf::Zero(d + 2 * r);
    for (int32_t j = 0; j < n; ++j) {
      // Only the middle d entries are rewritten; the r zeros on either side stand for the channels
      // beyond the first and last. Here alpha_ is not divided by the window size, unlike in the
      // other region type.
      padded.segment(r, d) = data_in.col(j).array().square() * alpha_;
      float acc = padded.head(2 * r).sum();
      float* scale = s + static_cast<int64_t>(j) * d;
      // On entry acc holds the 2r entries before the newest one of the window. For r = 1 and
      // weighted squares 1, 4, 9, 16 it starts at 0 + 1, and t runs through 5, 14, 29 and 25.
      // Starting acc afresh for each position keeps rounding errors from carrying over to the
      // next.
      for (int32_t c = 0; c < d; ++c) {
        const float t = acc + padded(c + 2 * r);
        scale[c] = t + k_;
        acc = t - padded(c);
      }
    }
  } else if (region_type_ == LocalRespNormParam::WITHIN_CHANNEL) {
    const int64_t side = 2 * r + 1;
    const float f = 1.0f / static_cast<float>(side * side);
    // The divisor is the full window area even at the borders: with r = 1 a corner sums only 4
    // positions but still weighs them by alpha_ / 9.
    const float weight = f * alpha_;
    const int64_t h = tensor_in.height(), w = tensor_in.width();
    for (int64_t b = 0; b < tensor_in.batch(); ++b) {
      const float* item = x + b * h * w * d;
      for (int64_t y = 0; y < h; ++y) {
        for (int64_t xx = 0; xx < w; ++xx) {
          // The window's positions outside the image add nothing: the loops
          // skip them, in the same ascending order.
          const int64_t x0 = xx - r < 0 ? 0 : xx - r, x1 = xx + r >= w ? w - 1 : xx + r;
          const int64_t y0 = y - r < 0 ? 0 : y - r, y1 = y + r >= h ? h - 1 : y + r;
          for (int64_t c = 0; c < d; ++c) {
            float sum = 0.0f;
            for (int64_t xs = x0; xs <= x1; ++xs) {
              for (int64_t ys = y0; ys <= y1; ++ys) {
                const float v = item[(ys * w + xs) * d + c];
                // A fused multiply-add rounds once, so a separate product and sum, or another loop
                // order, can change the last bits of the result.
                sum = std::fma(v, v, sum);
              }
            }
            s[((b * h + y) * w + xx) * d + c] = std::fma(weight, sum, k_);
          }
        }
      }
    }
  } else {
    ::LogMessageFatal(kCoreTensorOpSource, 823, ::kLogTag).stream()
        << "Unknown region type: " << region_type_;
  }
  const int32_t count = tensor_in.count();
  // The exact comparisons work because 1, 0.5 and 0.75 are exactly representable; these cases
  // avoid powf. For 0.75 the power is the fourth root of the cube: 16 gives 4096, then 64, then 8.
  if (beta_ == 1.0f) {
    for (int32_t i = 0; i < count; ++i) s[i] = x[i] / s[i];
  } else if (beta_ == 0.5f) {
    for (int32_t i = 0; i < count; ++i) s[i] = x[i] / std::sqrt(s[i]);
  } else if (beta_ == 0.75f) {
    for (int32_t i = 0; i < count; ++i) s[i] = x[i] / std::sqrt(std::sqrt((s[i] * s[i]) * s[i]));
  } else {
    for (int32_t i = 0; i < count; ++i) s[i] = x[i] * powf(s[i], -beta_);
  }
}

bool LocalRespNorm::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  if (!OneOutputLikeTheInput(in, out)) return false;
  // Mirrors the fatal depth check in Compute, as the region type test below mirrors its fatal last
  // branch; a change to one needs the same change in the other.
  if (in[0].depth < range_) return false;
  return region_type_ == LocalRespNormParam::ACROSS_CHANNELS ||
         region_type_ == LocalRespNormParam::WITHIN_CHANNEL;
}

}  // namespace nelvo
}  // namespace sorvik
