// Operators that move values without computing on them (and the depth
// maximum, which shrinks depth like a split does).
#include <algorithm>
#include <cstdint>

#include "Eigen/Core"
#include "research/sorvik/learning/nelvo/core_tensor_op.h"

namespace sorvik {
namespace nelvo {

// The pooling parameter is mandatory: a proto without the extension is fatal here, whereas
// DepthSplit and DepthConcat fall back to a default param_.
DepthwiseMax::DepthwiseMax(const OperatorProto& proto) : Operator(proto) {
  CHECK_AT(kCoreTensorOpSource, 853, proto.HasExtension(DepthwiseMaxParam::ext));
  pool_size_ = proto.GetExtension(DepthwiseMaxParam::ext).pool_size();
}

// Each position's depth run is cut into consecutive groups of pool_size_ values and every group is
// replaced by its maximum, so depth 12 with pool size 3 becomes depth 4.
void DepthwiseMax::Compute(const TensorInputs& in, TensorOutputs* out) {
  CHECK_AT(kCoreTensorOpSource, 862, in.size() == 1);
  CHECK_AT(kCoreTensorOpSource, 863, out->size() == 1);
  const Tensor<float>& tensor_in = in[0]->GetTensor<float>();
  Tensor<float>* tensor_out = (*out)[0]->GetMutableTensor<float>();
  const int32_t in_depth = tensor_in.depth();
  // A pool size of 0 is accepted only for depth 0. Testing it first also keeps the modulus here
  // and the division below from dividing by zero.
  NELVO_CHECK_TEXT_AT(kCoreTensorOpSource, 875,
                      pool_size_ == 0 ? in_depth == 0 : in_depth % pool_size_ == 0,
                      "in_depth % pool_size_ == 0");
  const int32_t out_depth = pool_size_ == 0 ? 0 : in_depth / pool_size_;
  tensor_out->Resize(tensor_in.batch(), tensor_in.height(), tensor_in.width(), out_depth, true);
  const int32_t n = tensor_out->count();
  // An empty output has no storage to map, and a pool size of 0 ends here as well.
  if (n == 0) return;
  // Column i of the p x N view is the run of output element i.
  Eigen::Map<const Eigen::MatrixXf> runs(tensor_in.data(), pool_size_, n);
  // Depth varies fastest and MatrixXf is column-major, so one column is pool_size_ neighbouring
  // depth values. With pool size 2, the run 1, 5, 3, 2 gives columns (1, 5) and (3, 2) and the
  // output 5, 3.
  Eigen::Map<Eigen::RowVectorXf>(tensor_out->data(), n) = runs.colwise().maxCoeff();
}

// Applies the conditions of Compute to shapes alone and returns false where Compute would be
// fatal. Keep the two in step when changing either.
bool DepthwiseMax::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  if (in.size() != 1 || out->size() != 1 || !in[0].held) return false;
  const HeldShape& x = in[0];
  if (pool_size_ == 0 ? x.depth != 0 : x.depth % pool_size_ != 0) return false;
  const int32_t out_depth = pool_size_ == 0 ? 0 : x.depth / pool_size_;
  return (*out)[0].Resize(x.batch, x.height, x.width, out_depth);
}

Reshape::Reshape(const OperatorProto& proto) : Operator(proto) {
  CHECK_AT(kCoreTensorOpSource, 460, proto.HasExtension(OutputShapeParam::ext));
  param_ = proto.GetExtension(OutputShapeParam::ext);
}

// The batch comes from the input and the other three dimensions from param_. Values keep their
// linear order, so one flat copy does the work.
void Reshape::Compute(const TensorInputs& in, TensorOutputs* out) {
  CHECK_AT(kCoreTensorOpSource, 467, in.size() == 1);
  CHECK_AT(kCoreTensorOpSource, 468, out->size() == 1);
  const Tensor<float>& tensor_in = in[0]->GetTensor<float>();
  Tensor<float>* tensor_out = (*out)[0]->GetMutableTensor<float>();
  tensor_out->Resize(tensor_in.batch(), param_.height(), param_.width(), param_.depth(), true);
  // The output's count is known only after the resize, and the copy below relies on it matching. A
  // 2 x 4 x 4 x 3 input has 96 values and fits height 1, width 1, depth 48, because 2 * 48 is 96.
  CHECK_AT(kCoreTensorOpSource, 474, tensor_in.count() == tensor_out->count());
  std::copy(tensor_in.data(), tensor_in.data() + tensor_in.count(), tensor_out->data());
}

bool Reshape::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  if (in.size() != 1 || out->size() != 1 || !in[0].held) return false;
  const HeldShape& x = in[0];
  HeldShape& y = (*out)[0];
  // The order matters: y's count is compared only once its resize has succeeded.
  return y.Resize(x.batch, param_.height(), param_.width(), param_.depth()) &&
         x.count() == y.count();
}

DepthSplit::DepthSplit(const OperatorProto& proto) : Operator(proto) {
  if (proto.HasExtension(DepthSplitParam::ext)) param_ = proto.GetExtension(DepthSplitParam::ext);
}

// Gives output k the k-th of `groups` equal slices of every position's depth run. Outputs beyond
// the group count are left as they are.
void DepthSplit::Compute(const TensorInputs& in, TensorOutputs* out) {
  CHECK_AT(kCoreTensorOpSource, 435, in.size() == 1);
  const int32_t groups = param_.groups();
  // Unsigned, as the counts are: a negative group count always fails.
  NELVO_CHECK_TEXT_AT(kCoreTensorOpSource, 436, out->size() >= static_cast<size_t>(groups),
                      "out->size() >= param_.groups()");
  const Tensor<float>& tensor_in = in[0]->GetTensor<float>();
  const int32_t depth = tensor_in.depth();
  // Zero groups are allowed only for depth 0, which also keeps the modulus away from a zero
  // divisor.
  NELVO_CHECK_TEXT_AT(kCoreTensorOpSource, 438,
                      groups == 0 ? depth == 0 : depth % groups == 0,
                      "tensor_in.depth() % param_.groups() == 0");
  if (groups < 1) return;
  // Held in 64 bits so that the offsets computed in the loops below are 64-bit too.
  const int64_t g = depth / groups;
  const int64_t positions =
      static_cast<int64_t>(tensor_in.batch()) * tensor_in.height() * tensor_in.width();
  for (int32_t k = 0; k < groups; ++k) {
    Tensor<float>* part = (*out)[k]->GetMutableTensor<float>();
    part->Resize(tensor_in.batch(), tensor_in.height(), tensor_in.width(),
                 static_cast<int32_t>(g), true);
    // Offsets taken per position: an empty input has no storage to offset.
    const float* from = tensor_in.data();
    float* to = part->data();
    for (int64_t p = 0; p < positions; ++p) {
      // With depth 6 and 3 groups, g is 2. For group 1 at position 2 the run starts at 2 * 6 + 1 *
      // 2 = 14 and goes to offset 2 * 2 = 4 of that output.
      const float* run = from + p * depth + k * g;
      std::copy(run, run + g, to + p * g);
    }
  }
}

bool DepthSplit::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  const int32_t groups = param_.groups();
  // The cast turns a negative group count into a huge one, so it fails here and never reaches the
  // modulus or the loop below.
  if (in.size() != 1 || out->size() < static_cast<size_t>(groups) || !in[0].held) return false;
  const HeldShape& x = in[0];
  if (groups == 0 ? x.depth != 0 : x.depth % groups != 0) return false;
  // Without a group the outputs keep what they hold.
  for (int32_t k = 0; k < groups; ++k) {
    if (!(*out)[k].Resize(x.batch, x.height, x.width, x.depth / groups)) return false;
  }
  return true;
}

DepthConcat::DepthConcat(const OperatorProto& proto) : Operator(proto) {
  if (proto.HasExtension(DepthConcatParam::ext)) {
    param_ = proto.GetExtension(DepthConcatParam::ext);
  }
}

namespace {

// Copies `runs` runs of `width` floats from `from` (contiguous) to `to`,
// run i at offset + i * stride. Pointers are offset only for a run that is
// copied: an empty tensor has no storage.
void CopyRuns(const float* from, int64_t runs, int64_t width, float* to, int64_t offset,
              int64_t stride) {
  for (int64_t i = 0; i < runs; ++i) {
    std::copy(from + i * width, from + (i + 1) * width, to + offset + i * stride);
  }
}

// The values per batch item.
int64_t BlockSize(const Tensor<float>& t) {
  // The product is 64-bit from the first factor on. A tensor of batch 0 may have other dimensions
  // whose product exceeds int32, as in 0 x 50000 x 50000 x 1.
  return static_cast<int64_t>(t.height()) * t.width() * t.depth();
}

// A summed depth beyond int32 becomes -1, which the resize refuses.
int32_t DepthOf(int64_t total) { return total > INT32_MAX ? -1 : static_cast<int32_t>(total); }

}  // namespace

bool DepthConcat::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  if (in.empty() || out->size() != 1) return false;
  for (const HeldShape& x : in) {
    if (!x.held) return false;
  }
  auto block = [](const HeldShape& x) { return static_cast<int64_t>(x.height) * x.width * x.depth; };
  // Flattening turns each batch item of an input into one run and joins the runs in depth. Items
  // of 2 x 2 x 3 and 1 x 1 x 4 give an output of height 1, width 1 and depth 12 + 4 = 16.
  if (param_.flatten()) {
    int32_t in_batch = 0;
    int64_t total = 0;
    for (const HeldShape& x : in) {
      // Zero means that no batch size has been found yet, so empty inputs may lead: batches 0, 4,
      // 4 pass, while 4, 0 fails.
      if (in_batch == 0) {
        in_batch = x.batch;
      } else if (x.batch != in_batch) {
        return false;
      }
      total += block(x);
    }
    // A second pass is needed because the common batch is known only after all inputs were seen.
    // It rejects an input of batch 0 that adds depth to an output with items.
    for (const HeldShape& x : in) {
      if (x.batch == 0 && block(x) != 0 && x.batch != in_batch) return false;
    }
    return (*out)[0].Resize(in_batch, 1, 1, DepthOf(total));
  }
  const HeldShape& first = in[0];
  int64_t total = 0;
  for (const HeldShape& x : in) {
    // Without flattening, the inputs may differ in depth only, and each must contribute at least
    // one value per position.
    if (x.batch != first.batch || x.height != first.height || x.width != first.width ||
        x.depth <= 0) {
      return false;
    }
    total += x.depth;
  }
  return (*out)[0].Resize(first.batch, first.height, first.width, DepthOf(total));
}

// Both modes validate every input and sum the depth before touching the output, then interleave
// the inputs with CopyRuns, using the summed depth as stride.
void DepthConcat::Compute(const TensorInputs& in, TensorOutputs* out) {
  CHECK_AT(kCoreTensorOpSource, 353, in.size() >= 1);
  CHECK_AT(kCoreTensorOpSource, 354, out->size() == 1);
  if (param_.flatten()) {
    int32_t in_batch = 0;
    int64_t total = 0;
    for (const GenericTensor* holder : in) {
      const Tensor<float>& current = holder->GetTensor<float>();
      if (in_batch == 0) in_batch = current.batch();
      else CHECK_AT(kCoreTensorOpSource, 363, current.batch() == in_batch);
      total += BlockSize(current);
    }
    // An input of batch 0 with values per item has none to give the output's
    // items: refused rather than read past its end.
    for (const GenericTensor* holder : in) {
      const Tensor<float>& current = holder->GetTensor<float>();
      const int64_t block = BlockSize(current);
      if (current.batch() == 0 && block != 0) {
        CHECK_AT(kCoreTensorOpSource, 363, current.batch() == in_batch);
      }
    }
    Tensor<float>* tensor_out = (*out)[0]->GetMutableTensor<float>();
    tensor_out->Resize(in_batch, 1, 1, DepthOf(total), true);
    int64_t offset = 0;
    for (const GenericTensor* holder : in) {
      const Tensor<float>& current = holder->GetTensor<float>();
      const int64_t block = BlockSize(current);
      // An input of batch 0 that gets this far either has no values per item or meets an output
      // without items, so skipping it leaves no gap.
      if (current.batch() != 0) {
        // With blocks of 12 and 4 the stride is 16, so item 1 of the second input lands at 12 + 1
        // * 16 = 28.
        CopyRuns(current.data(), in_batch, block, tensor_out->data(), offset, total);
      }
      offset += block;
    }
    return;
  }
  const Tensor<float>& first = in[0]->GetTensor<float>();
  const int32_t in_batch = first.batch(), in_height = first.height(), in_width = first.width();
  int64_t total = 0;
  for (const GenericTensor* holder : in) {
    const Tensor<float>& current = holder->GetTensor<float>();
    CHECK_AT(kCoreTensorOpSource, 391, current.batch() == in_batch);
    CHECK_AT(kCoreTensorOpSource, 392, current.height() == in_height);
    CHECK_AT(kCoreTensorOpSource, 393, current.width() == in_width);
    CHECK_AT(kCoreTensorOpSource, 395, current.depth() > 0);
    total += current.depth();
  }
  Tensor<float>* tensor_out = (*out)[0]->GetMutableTensor<float>();
  tensor_out->Resize(in_batch, in_height, in_width, DepthOf(total), true);
  // Each position of the batch, height and width grid receives one depth run from every input.
  const int64_t positions = static_cast<int64_t>(in_batch) * in_height * in_width;
  int64_t offset = 0;
  for (const GenericTensor* holder : in) {
    const Tensor<float>& current = holder->GetTensor<float>();
    // For depths 3 and 5 the total is 8, and position 2 of the second input starts at 3 + 2 * 8 =
    // 19.
    CopyRuns(current.data(), positions, current.depth(), tensor_out->data(), offset, total);
    offset += current.depth();
  }
}

}  // namespace nelvo
}  // namespace sorvik
