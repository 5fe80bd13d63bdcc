// Window pooling in scatter form: each input position is visited once and
// folded into every output window that holds it, in increasing y, then x.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Eigen/Core"
#include "research/sorvik/learning/nelvo/core_tensor_op.h"
#include "research/sorvik/learning/nelvo/nelvo_util.h"

namespace sorvik {
namespace nelvo {
namespace {

using ConstRun = Eigen::Map<const Eigen::ArrayXf>;
using Run = Eigen::Map<Eigen::ArrayXf>;

// The geometry of one Compute call, filled in by Prepare. Sizes are int32 like the tensor's, and
// Scatter widens them to int64 before multiplying them into offsets.
struct PoolShape {
  int32_t batch, height, width, depth;  // input
  int32_t out_height, out_width, pad_top, pad_left;
  int32_t kheight, kwidth, stride;
};

// The common steps: arity, the stride checks at `line` and `line + 1`, the
// geometry and the output resize.
PoolShape Prepare(const Local2DConnection& conn, const TensorInputs& in, TensorOutputs* out,
                  int line_in, int line_stride, const Tensor<float>** tensor_in,
                  Tensor<float>** tensor_out) {
  CHECK_AT(kCoreTensorOpSource, line_in, in.size() == 1);
  CHECK_AT(kCoreTensorOpSource, line_in + 1, out->size() == 1);
  *tensor_in = &in[0]->GetTensor<float>();
  *tensor_out = (*out)[0]->GetMutableTensor<float>();
  const int32_t kheight = conn.kheight(), kwidth = conn.kwidth(), stride = conn.stride();
  // A stride no larger than the kernel leaves no gap between neighbouring windows, so no input
  // between them is skipped.
  CHECK_AT(kCoreTensorOpSource, line_stride, stride <= kheight);
  CHECK_AT(kCoreTensorOpSource, line_stride + 1, stride <= kwidth);
  const Tensor<float>& t = **tensor_in;
  // The four zeros matter for a padding type that writes no geometry: the output then becomes
  // empty and Scatter finds no window to fold into.
  PoolShape s{t.batch(), t.height(), t.width(), t.depth(), 0, 0, 0, 0, kheight, kwidth, stride};
  ComputeOutputSizeAndPadding(s.height, s.width, conn, &s.out_height, &s.out_width, &s.pad_top,
                              &s.pad_left);
  (*tensor_out)->Resize(s.batch, s.out_height, s.out_width, s.depth, true);
  return s;
}

// The output range [*first, *end) of windows holding padded position v.
void WindowRange(int64_t v, int64_t k, int64_t s, int64_t n_out, int64_t* first, int64_t* end) {
  *first = v >= k ? (v - k) / s + 1 : 0;
  *end = v / s + 1 < n_out ? v / s + 1 : n_out;
}

// Calls fold(input run, output index) for every (input position, window).
template <class Fold>
void Scatter(const PoolShape& s, const float* x, Fold fold) {
  const int64_t d = s.depth;
  for (int64_t b = 0; b < s.batch; ++b) {
    for (int64_t y = 0; y < s.height; ++y) {
      const int64_t v = y + s.pad_top;
      // Negative padding puts the first inputs before window 0. They must be skipped here, because
      // integer division rounds towards zero: -1 / 2 is 0 and would place them in window 0.
      if (v < 0) continue;
      int64_t oy0, oy1;
      // With kernel 3, stride 2 and 4 output rows, padded row 4 gets the range [1, 3), windows 1
      // and 2, while row 5 gets [2, 3), window 2 alone.
      WindowRange(v, s.kheight, s.stride, s.out_height, &oy0, &oy1);
      for (int64_t xx = 0; xx < s.width; ++xx) {
        const int64_t u = xx + s.pad_left;
        if (u < 0) continue;
        int64_t ox0, ox1;
        WindowRange(u, s.kwidth, s.stride, s.out_width, &ox0, &ox1);
        const float* run = x + ((b * s.height + y) * s.width + xx) * d;
        for (int64_t oy = oy0; oy < oy1; ++oy) {
          for (int64_t ox = ox0; ox < ox1; ++ox) {
            // The index counts output positions, not floats, so the folds multiply it by the
            // depth. All windows of one input position follow each other directly, which L2Pool
            // relies on.
            fold(run, (b * s.out_height + oy) * s.out_width + ox);
          }
        }
      }
    }
  }
}

}  // namespace

Pool::Pool(const OperatorProto& proto) : Operator(proto) {
  // The kernel size is completed in this copy; proto_ stays as given and may lack the height and
  // width, so the pooling code reads conn_.
  conn_ = proto_.GetExtension(Local2DConnection::ext);
  CompleteKernelSize(&conn_);
}

bool Pool::InferShapes(const ShapeInputs& in, ShapeOutputs* out, int64_t*) const {
  if (in.size() != 1 || out->size() != 1 || !in[0].held) return false;
  if (conn_.stride() > conn_.kheight() || conn_.stride() > conn_.kwidth()) return false;
  // Has to come before the geometry call, which is fatal for a kernel size or stride below 1.
  if (!HasWindowGeometry(conn_)) return false;
  const HeldShape& x = in[0];
  int32_t out_height = 0, out_width = 0, pad_top = 0, pad_left = 0;
  ComputeOutputSizeAndPadding(x.height, x.width, conn_, &out_height, &out_width, &pad_top,
                              &pad_left);
  // Resize also refuses negative sizes: a VALID kernel of 5 over an input of 2 with stride 1 gives
  // -2.
  return (*out)[0].Resize(x.batch, out_height, out_width, x.depth);
}

void MaxPool::Compute(const TensorInputs& in, TensorOutputs* out) {
  const Tensor<float>* tensor_in;
  Tensor<float>* tensor_out;
  const PoolShape s = Prepare(conn_, in, out, 515, 528, &tensor_in, &tensor_out);
  float* o = tensor_out->data();
  const int32_t count = tensor_out->count();
  // lowest() is the most negative finite float; min() would be the smallest positive normal one
  // and would hide negative maxima.
  for (int32_t i = 0; i < count; ++i) o[i] = std::numeric_limits<float>::lowest();
  const int64_t d = s.depth;
  Scatter(s, tensor_in->data(), [&](const float* run, int64_t window) {
    Run acc(o + window * d, d);
    acc = acc.max(ConstRun(run, d));
  });
}

int32_t MaxPool::NumOperations(const TensorInputs&, const TensorOutputs& out) const {
  const Tensor<float>& t = out[0]->GetTensor<float>();
  // The product is taken unsigned because it may exceed int32, where signed overflow would be
  // undefined. The output must already have its size from Compute.
  return static_cast<int32_t>(static_cast<uint32_t>(t.count()) *
                              static_cast<uint32_t>(conn_.kheight()) *
                              static_cast<uint32_t>(conn_.kwidth()));
}

void AveragePool::Compute(const TensorInputs& in, TensorOutputs* out) {
  const Tensor<float>* tensor_in;
  Tensor<float>* tensor_out;
  const PoolShape s = Prepare(conn_, in, out, 593, 606, &tensor_in, &tensor_out);
  float* o = tensor_out->data();
  const int32_t count = tensor_out->count();
  for (int32_t i = 0; i < count; ++i) o[i] = 0.0f;
  const int64_t d = s.depth;
  // Counts the input positions in each window, so padding does not dilute the average: a 3x3
  // window that covers 4 inputs at a corner divides its sum by 4.
  std::vector<float> counts(static_cast<size_t>(s.batch) * s.out_height * s.out_width, 0.0f);
  Scatter(s, tensor_in->data(), [&](const float* run, int64_t window) {
    Run acc(o + window * d, d);
    acc += ConstRun(run, d);
    counts[window] += 1.0f;
  });
  for (size_t w = 0; w < counts.size(); ++w) {
    Run acc(o + w * d, d);
    acc /= counts[w];
  }
}

bool AveragePool::InferShapes(const ShapeInputs& in, ShapeOutputs* out,
                              int64_t* scratch_bytes) const {
  // Must run first, since it puts the new output shape into out, from which the size of the counts
  // is taken.
  if (!Pool::InferShapes(in, out, scratch_bytes)) return false;
  // The window counts.
  const HeldShape& y = (*out)[0];
  *scratch_bytes += BytesOf(ElementCountOf(y.batch, y.height, y.width, 1), sizeof(float));
  return true;
}

void L2Pool::Compute(const TensorInputs& in, TensorOutputs* out) {
  const Tensor<float>* tensor_in;
  Tensor<float>* tensor_out;
  const PoolShape s = Prepare(conn_, in, out, 682, 695, &tensor_in, &tensor_out);
  float* o = tensor_out->data();
  const int32_t count = tensor_out->count();
  for (int32_t i = 0; i < count; ++i) o[i] = 0.0f;
  const int64_t d = s.depth;
  // The squares of the position being visited, computed once for all its
  // windows.
  Eigen::ArrayXf squares(d);
  // Comparing run addresses is enough to notice a new position, because Scatter finishes all
  // windows of one position before moving on. Folding in another order would compute the squares
  // again and again.
  const float* last = nullptr;
  Scatter(s, tensor_in->data(), [&](const float* run, int64_t window) {
    if (run != last) {
      squares = ConstRun(run, d).square();
      last = run;
    }
    Run acc(o + window * d, d);
    acc += squares;
  });
  // Unlike the average, this divides by the full kernel area, padding included. A 2x2 window that
  // holds only 3 and 4 sums to 25 and yields sqrt(25 / 4) = 2.5.
  const float r = 1.0f / static_cast<float>(static_cast<int64_t>(s.kheight) * s.kwidth);
  for (int32_t i = 0; i < count; ++i) o[i] = std::sqrt(o[i] * r);
}

}  // namespace nelvo
}  // namespace sorvik
