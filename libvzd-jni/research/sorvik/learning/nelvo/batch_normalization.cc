// The operator set's second registration initialiser (link order).
#include "research/sorvik/learning/nelvo/batch_normalization.h"

#include <cmath>

#include "research/sorvik/learning/nelvo/operator_registration.h"

namespace sorvik {
namespace nelvo {
namespace {

constexpr char kBatchNormalizationSource[] = "research/sorvik/learning/nelvo/batch_normalization";

// Compares each dimension, since equal counts would let a 2 by 3 tensor pass for a 3 by 2 one and
// pair the wrong elements.
bool HaveSameShape(const Tensor<float>& a, const Tensor<float>& b) {
  return a.batch() == b.batch() && a.height() == b.height() && a.width() == b.width() &&
         a.depth() == b.depth();
}

// Filled in during static initialisation; the name is the operator type that graph descriptions
// refer to.
const OperatorRegistration kRegistration({
    {"BatchNormalization", &NewOperator<BatchNormalization>},
});

}  // namespace

BatchNormalization::BatchNormalization(const OperatorProto& proto)
    : Operator(proto), per_depth_(proto.GetExtension(BatchNormalizationParam::ext).per_depth()) {}

int32_t BatchNormalization::NumOperations(const std::vector<const GenericTensor*>& in,
                                          const std::vector<GenericTensor*>&) const {
  // One subtraction, one multiplication and one addition per element. The product is taken
  // unsigned because signed overflow would be undefined.
  return static_cast<int32_t>(3u * static_cast<uint32_t>(in[0]->GetTensor<float>().count()));
}

void BatchNormalization::Compute(const std::vector<const GenericTensor*>& in,
                                 std::vector<GenericTensor*>* out) {
  CHECK_AT(kBatchNormalizationSource, 78, in.size() == 4);
  const Tensor<float>& tensor_in = in[0]->GetTensor<float>();
  const Tensor<float>& mean = in[1]->GetTensor<float>();
  const Tensor<float>& multiplier = in[2]->GetTensor<float>();
  const Tensor<float>& offset = in[3]->GetTensor<float>();
  CHECK_AT(kBatchNormalizationSource, 83, HaveSameShape(mean, multiplier));
  CHECK_AT(kBatchNormalizationSource, 84, HaveSameShape(mean, offset));
  // For an input of 1 x 4 x 5 x 8 the parameters hold 8 values per depth, or 160 per position and
  // channel.
  if (per_depth_) {
    CHECK_AT(kBatchNormalizationSource, 86, mean.count() == tensor_in.depth());
  } else {
    CHECK_AT(kBatchNormalizationSource, 89,
             mean.count() == tensor_in.depth() * tensor_in.height() * tensor_in.width());
  }
  // The outputs are not counted: with none there is nowhere to write.
  CHECK_AT(kBatchNormalizationSource, 91, !out->empty());
  Tensor<float>* tensor_out = (*out)[0]->GetMutableTensor<float>();
  tensor_out->Resize(tensor_in.batch(), tensor_in.height(), tensor_in.width(), tensor_in.depth(),
                     true);
  const int32_t count = tensor_in.count();
  const int32_t row = mean.count();
  // An empty parameter row implies an empty input, by the checks above; the output already has its
  // shape.
  if (row == 0) return;
  const float* x = tensor_in.data();
  const float* m = mean.data();
  const float* g = multiplier.data();
  const float* b = offset.data();
  float* o = tensor_out->data();
  // The checks make count a multiple of row, so r + j stays in range. Two batches of 4 x 5 x 8
  // take 40 passes of 8 or 2 passes of 160. Depth must vary fastest in memory for the per-depth
  // case.
  for (int32_t r = 0; r < count; r += row) {
    // fma rounds once, so results can differ in the last bit from a separate multiply and add.
    for (int32_t j = 0; j < row; ++j) o[r + j] = std::fma(x[r + j] - m[j], g[j], b[j]);
  }
}

bool BatchNormalization::InferShapes(const std::vector<HeldShape>& in,
                                     std::vector<HeldShape>* out, int64_t*) const {
  // Returns false for the mismatches on which Compute would fail a check, so a plan can reject
  // them beforehand.
  if (in.size() != 4 || out->empty()) return false;
  for (const HeldShape& x : in) {
    if (!x.held) return false;
  }
  const HeldShape &x = in[0], &mean = in[1];
  for (const HeldShape* other : {&in[2], &in[3]}) {
    if (other->batch != mean.batch || other->height != mean.height ||
        other->width != mean.width || other->depth != mean.depth) {
      return false;
    }
  }
  // Widened before multiplying, so large planes do not overflow 32 bits.
  const int64_t row = per_depth_ ? x.depth : int64_t{x.depth} * x.height * x.width;
  if (mean.count() != row) return false;
  // The scratch argument stays untouched because Compute needs no extra buffer.
  return (*out)[0].Resize(x.batch, x.height, x.width, x.depth);
}

}  // namespace nelvo
}  // namespace sorvik
