// Copies, the element-wise activations and the arithmetic operators.
#include <cmath>
#include <cstddef>

#include "research/sorvik/learning/nelvo/core_tensor_op.h"

namespace sorvik {
namespace nelvo {
namespace {

// The three clamps run 16 values per step (four lanes of four), then four,
// then one; written out plainly, the compiler turns the blocks into vector
// code on both targets.
template <class F>
void ClampKernel(const float* in, int32_t n, float* out, F f) {
  // The index runs on through all three loops, so each element is written exactly once: n = 23
  // takes one step of 16, one of 4 and three of 1, and n = 0 takes none. Each result depends only
  // on the input value at its own index.
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    for (int32_t k = 0; k < 16; ++k) out[i + k] = f(in[i + k]);
  }
  for (; i + 4 <= n; i += 4) {
    for (int32_t k = 0; k < 4; ++k) out[i + k] = f(in[i + k]);
  }
  for (; i < n; ++i) out[i] = f(in[i]);
}

// A NaN fails the comparison and comes out as 0, unlike in the two clamps below, which let it
// through.
float ReluOf(float x) { return x > 0.0f ? x : 0.0f; }
float Relu6Of(float x) {
  // Both comparisons are false for a NaN, so y stays NaN and is returned. Turning either test
  // round would make a NaN come out as a bound instead.
  const float y = x < 0.0f ? 0.0f : x;
  return 6.0f < y ? 6.0f : y;
}
float Relu1Of(float x) {
  const float y = x < -1.0f ? -1.0f : x;
  return 1.0f < y ? 1.0f : y;
}

float LogisticOf(float x) {
  // The exponential is taken in single precision, while the sum and quotient are in double and
  // rounded once at the end. At x = -100 the exponential overflows to infinity and the quotient is
  // a clean 0, so no special case is needed.
  const float t = std::exp(-x);
  return static_cast<float>(1.0 / (static_cast<double>(t) + 1.0));
}

// Where e^x leaves single precision the quotient is inf/inf; the function's
// limit is the answer there.
float TanhOf(float x) {
  const float e = std::exp(x);
  const float r = 1.0f / e;
  const float t = (e - r) / (r + e);
  // At x = 100, e is infinite and r is 0; at x = -100, e is tiny and r overflows. Both give a NaN
  // quotient, replaced here by 1 or -1. A NaN input is excluded, so it still returns NaN.
  if (std::isnan(t) && !std::isnan(x)) return x > 0.0f ? 1.0f : -1.0f;
  return t;
}

float SoftsignOf(float x) {
  // An infinite x would make the quotient below inf/inf, which is NaN, so the limits are returned
  // directly.
  if (std::isinf(x)) return x > 0.0f ? 1.0f : -1.0f;
  return x / (std::fabs(x) + 1.0f);
}

// The frame of the six activations: one float input, one output of its shape.
// `f` is a lambda, so that each activation has its own inlined kernel.
template <class F>
void Activate(const TensorInputs& in, TensorOutputs* out, int line, F f) {
  // The caller's number goes to this check and the one after it to the next: Relu passes 32, so
  // its checks carry 32 and 33.
  CHECK_AT(kCoreTensorOpSource, line, in.size() == 1);
  CHECK_AT(kCoreTensorOpSource, line + 1, out->size() == 1);
  const Tensor<float>& tensor_in = in[0]->GetTensor<float>();
  Tensor<float>* tensor_out = (*out)[0]->GetMutableTensor<float>();
  // The output is given its shape before its data pointer is taken below; the kernel then writes
  // as many values as the input counts.
  tensor_out->Resize(tensor_in.batch(), tensor_in.height(), tensor_in.width(), tensor_in.depth(),
                     true);
  ClampKernel(tensor_in.data(), tensor_in.count(), tensor_out->data(), f);
}

// An empty source empties the target too, so nothing from an earlier run stays in it. Otherwise
// the target is handed a clone and does not share the source's tensor.
void CopyHolder(const GenericTensor& from, GenericTensor* to) {
  if (from.tensor() == nullptr) {
    to->Reset(nullptr);
  } else {
    to->Reset(from.tensor()->Clone());
  }
}

// The second input is repeated along the first, which alone sets the output shape. With 6 values
// in a and 3 in b, b[0] meets a[0] and a[3]. Only the counts are compared, not the dimensions, and
// the roles do not swap: 3 values in a against 6 in b fail the check.
template <class Op>
void Combine(const TensorInputs& in, TensorOutputs* out, Op op) {
  CHECK_AT(kCoreTensorOpSource, 259, in.size() == 2);
  CHECK_AT(kCoreTensorOpSource, 260, out->size() == 1);
  const Tensor<float>& tensor_in_a = in[0]->GetTensor<float>();
  const Tensor<float>& tensor_in_b = in[1]->GetTensor<float>();
  Tensor<float>* tensor_out = (*out)[0]->GetMutableTensor<float>();
  tensor_out->Resize(tensor_in_a.batch(), tensor_in_a.height(), tensor_in_a.width(),
                     tensor_in_a.depth(), true);
  const int32_t na = tensor_in_a.count();
  const int32_t nb = tensor_in_b.count();
  // The zero case is split off because a remainder by zero is undefined; an empty b is accepted
  // only with an empty a.
  NELVO_CHECK_TEXT_AT(kCoreTensorOpSource, 266, nb == 0 ? na == 0 : na % nb == 0,
                      "tensor_in_a.count() % tensor_in_b.count() == 0");
  if (nb == 0) return;
  const float* a = tensor_in_a.data();
  const float* b = tensor_in_b.data();
  float* o = tensor_out->data();
  // Because na is a whole multiple of nb, the inner run never passes the end of a or o.
  for (int32_t r = 0; r < na; r += nb) {
    for (int32_t j = 0; j < nb; ++j) o[r + j] = op(a[r + j], b[j]);
  }
}

// The shapes of Combine.
bool CombineShapes(const ShapeInputs& in, ShapeOutputs* out) {
  // Refuses what the checks in Combine would reject, and also an input that holds nothing.
  if (in.size() != 2 || out->size() != 1 || !in[0].held || !in[1].held) return false;
  const HeldShape& a = in[0];
  if (!(*out)[0].Resize(a.batch, a.height, a.width, a.depth)) return false;
  const int32_t na = a.count();
  const int32_t nb = in[1].count();
  // The same count rule as in Combine; keep the two in step. The output shape has already been set
  // when this yields false.
  return nb == 0 ? na == 0 : na % nb == 0;
}

}  // namespace

void Relu::Compute(const TensorInputs& in, TensorOutputs* out) {
  Activate(in, out, 32, [](float x) { return ReluOf(x); });
}
void Relu6::Compute(const TensorInputs& in, TensorOutputs* out) {
  Activate(in, out, 57, [](float x) { return Relu6Of(x); });
}
void Relu1::Compute(const TensorInputs& in, TensorOutputs* out) {
  Activate(in, out, 82, [](float x) { return Relu1Of(x); });
}
void LogisticActivation::Compute(const TensorInputs& in, TensorOutputs* out) {
  Activate(in, out, 167, [](float x) { return LogisticOf(x); });
}
void SoftsignActivation::Compute(const TensorInputs& in, TensorOutputs* out) {
  Activate(in, out, 194, [](float x) { return SoftsignOf(x); });
}
void TanhActivation::Compute(const TensorInputs& in, TensorOutputs* out) {
  Activate(in, out, 207, [](float x) { return TanhOf(x); });
}

// The last argument is left unnamed and is not written, here and in the other shape methods of
// these operators.
bool Relu::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  return OneOutputLikeTheInput(in, out);
}
bool Relu6::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  return OneOutputLikeTheInput(in, out);
}
bool Relu1::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  return OneOutputLikeTheInput(in, out);
}
bool LogisticActivation::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  return OneOutputLikeTheInput(in, out);
}
bool SoftsignActivation::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  return OneOutputLikeTheInput(in, out);
}
bool TanhActivation::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  return OneOutputLikeTheInput(in, out);
}

void Copy::Compute(const TensorInputs& in, TensorOutputs* out) {
  CHECK_AT(kCoreTensorOpSource, 107, in.size() == out->size());
  // Holders are paired by position, and two empty lists are accepted.
  for (size_t i = 0; i < in.size(); ++i) CopyHolder(*in[i], (*out)[i]);
}

bool Copy::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  if (in.size() != out->size()) return false;
  // A copy of each holder's tensor, or nothing for nothing.
  for (size_t i = 0; i < in.size(); ++i) (*out)[i] = in[i];
  return true;
}

// The input passes through unchanged: no value is dropped or rescaled.
void Dropout::Compute(const TensorInputs& in, TensorOutputs* out) {
  CHECK_AT(kCoreTensorOpSource, 493, in.size() == 1);
  CHECK_AT(kCoreTensorOpSource, 494, out->size() == 1);
  CopyHolder(*in[0], (*out)[0]);
}

// An input that holds nothing is not refused, since Compute then just empties the output.
bool Dropout::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  if (in.size() != 1 || out->size() != 1) return false;
  (*out)[0] = in[0];
  return true;
}

void Add::Compute(const TensorInputs& in, TensorOutputs* out) {
  Combine(in, out, [](float a, float b) { return a + b; });
}
void Sub::Compute(const TensorInputs& in, TensorOutputs* out) {
  // Operand order matters here: it is the second input that is subtracted, and repeated if
  // shorter.
  Combine(in, out, [](float a, float b) { return a - b; });
}
void Mul::Compute(const TensorInputs& in, TensorOutputs* out) {
  Combine(in, out, [](float a, float b) { return a * b; });
}

bool Add::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  return CombineShapes(in, out);
}
bool Sub::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  return CombineShapes(in, out);
}
bool Mul::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  return CombineShapes(in, out);
}

// Each run of depth values is multiplied by the same scales and shifted by the same biases,
// position by position.
void ScaleAndBias::Compute(const TensorInputs& in, TensorOutputs* out) {
  CHECK_AT(kCoreTensorOpSource, 992, in.size() == 3);
  CHECK_AT(kCoreTensorOpSource, 993, out->size() == 1);
  const Tensor<float>& input = in[0]->GetTensor<float>();
  const Tensor<float>& scale = in[1]->GetTensor<float>();
  const Tensor<float>& bias = in[2]->GetTensor<float>();
  Tensor<float>* tensor_out = (*out)[0]->GetMutableTensor<float>();
  tensor_out->Resize(input.batch(), input.height(), input.width(), input.depth(), true);
  const int32_t depth = input.depth();
  // Scale and bias are read as runs of `depth` values: never past their end.
  CHECK_AT(kCoreTensorOpSource, 997, scale.count() >= depth);
  CHECK_AT(kCoreTensorOpSource, 998, bias.count() >= depth);
  const int32_t n = input.count();
  const float* x = input.data();
  const float* s = scale.data();
  const float* b = bias.data();
  float* o = tensor_out->data();
  // With depth 3 and 12 values, p takes 0, 3, 6 and 9, and each run starts again at s[0] and b[0].
  for (int32_t p = 0; p < n; p += depth) {
    // The fused step rounds once; a separate product and sum would round twice and could change
    // the last bit.
    for (int32_t j = 0; j < depth; ++j) o[p + j] = std::fma(x[p + j], s[j], b[j]);
  }
}

bool ScaleAndBias::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  if (in.size() != 3 || out->size() != 1 || !in[0].held || !in[1].held || !in[2].held) {
    return false;
  }
  const HeldShape& x = in[0];
  if (!(*out)[0].Resize(x.batch, x.height, x.width, x.depth)) return false;
  // Longer scales or biases are accepted, as in Compute, and their values past depth go unread.
  return in[1].count() >= x.depth && in[2].count() >= x.depth;
}

}  // namespace nelvo
}  // namespace sorvik
