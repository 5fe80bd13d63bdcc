// The fully connected layer Gemm and the convolution Conv, each with a float
// path through MatMul and an 8-bit path (matmul modes 6 and 7) over value
// ranges that the description carries or that the range-collection pass
// records.
//
// Gemm: in 0 a (N, h, w, d), N rows of K = h * w * d values; in 1 b, M rows of
// K weights; in 2 (optional) M bias values. Out (N, 1, 1, M), or (N, height,
// width, depth) of its OutputShapeParam; out[n][m] = sum over k of
// a[n][k] * b[m][k], plus bias m.
//
// Conv: in 0 (N, H, W, D); in 1 M filters (M, kh, kw, D); in 2 (optional) one
// bias value or one per output channel. Out (N, out_h, out_w, M) by the
// Local2DConnection geometry. A 1 x 1 kernel with stride 1 and no padding is
// one product; any other kernel gathers every window into a patch matrix
// first (im2col); use_reference_implementation selects a direct loop.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_GEMM_AND_CONV_DEFAULT_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_GEMM_AND_CONV_DEFAULT_H_

#include <cstdint>
#include <vector>

#include "research/sorvik/learning/nelvo/operator.h"

namespace sorvik {
namespace nelvo {

// The value ranges of a product's three matrices, from which its 8-bit codes
// are made: the input (a), the weights (Gemm's b, Conv's filter) and the
// output, the sums before any bias.
struct ProductRanges {
  bool has = false;
  float input_min = 0.0f, input_max = 0.0f;
  float weights_min = 0.0f, weights_max = 0.0f;
  float output_min = 0.0f, output_max = 0.0f;

  // From a description whose four range lists hold exactly 2, 2, 1 and 1
  // values; false (nothing read) for any other lengths.
  bool Read(const OperatorProto& proto);
  // The lists in the description's layout; false, untouched, without ranges.
  bool Report(std::vector<float>* input_mins, std::vector<float>* input_maxs,
              std::vector<float>* output_mins, std::vector<float>* output_maxs) const;
  // The first recording takes all three ranges; later ones widen the input's
  // and the output's (the weights count as constant).
  void Record(const Tensor<float>& input, const Tensor<float>& weights,
              const Tensor<float>& output);
};

class Gemm : public Operator {
 public:
  explicit Gemm(const OperatorProto& proto);
  void Compute(const std::vector<const GenericTensor*>& in,
               std::vector<GenericTensor*>* out) override;
  bool InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                   int64_t* scratch_bytes) const override;
  int32_t NumOperations(const std::vector<const GenericTensor*>& in,
                        const std::vector<GenericTensor*>& out) const override;
  bool GetQuantizationRanges(std::vector<float>* input_mins, std::vector<float>* input_maxs,
                             std::vector<float>* output_mins,
                             std::vector<float>* output_maxs) const override;

  // The range pass (ProductRanges::Record).
  void UpdateQuantizationRanges(const Tensor<float>& input_a, const Tensor<float>& input_b,
                                const Tensor<float>& output);

 private:
  OutputShapeParam param_;
  GemmParam gemm_param_;
  bool has_output_shape_ = false;
  ProductRanges ranges_;
  std::vector<uint8_t> quantized_weights_;  // filled once
  std::vector<uint8_t> quantized_input_;
  std::vector<uint8_t> quantized_output_;
};

class Conv : public Operator {
 public:
  explicit Conv(const OperatorProto& proto);
  void Compute(const std::vector<const GenericTensor*>& in,
               std::vector<GenericTensor*>* out) override;
  bool InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                   int64_t* scratch_bytes) const override;
  int32_t NumOperations(const std::vector<const GenericTensor*>& in,
                        const std::vector<GenericTensor*>& out) const override;
  bool GetQuantizationRanges(std::vector<float>* input_mins, std::vector<float>* input_maxs,
                             std::vector<float>* output_mins,
                             std::vector<float>* output_maxs) const override;
  // The channel-range switch of the range pass.
  void SetFlag(bool flag) override;
  // The channel-range table (S, 1, 1, 4): per filter k its weights' minimum
  // and maximum, then output channel k's. False, leaving `weights` alone,
  // without ranges or without a table.
  bool ExportWeights(Tensor<float>* weights) const override;

  // The range pass over the float sums (before the bias): the first call
  // takes every range, later ones widen the input's and the output's, and
  // the output columns of the table while the switch is on.
  void RecordRanges(const Tensor<float>& input, const Tensor<float>& filter,
                    const Tensor<float>& output);

 private:
  void ComputeReference(const std::vector<const GenericTensor*>& in,
                        std::vector<GenericTensor*>* out);
  // Fills the channel table's rows: filter ranges too when `with_filters`.
  void RecordChannelRanges(const Tensor<float>& filter, const Tensor<float>& output,
                           bool with_filters);

  Local2DConnection conn_;
  ProductRanges ranges_;  // the weights are the filter
  bool has_sliced_ranges_ = false;
  std::vector<float> filter_slice_mins_;
  std::vector<float> filter_slice_maxs_;
  std::vector<float> output_slice_mins_;
  std::vector<float> output_slice_maxs_;
  bool record_channel_ranges_ = false;
  Tensor<float> channel_ranges_;
  std::vector<uint8_t> quantized_filter_;  // filled once
  std::vector<uint8_t> quantized_input_;
  std::vector<uint8_t> quantized_output_;
  std::vector<uint8_t> quantized_patches_;
  std::vector<float> patches_;  // patch_rows_ x patch_cols_, one patch per column
  int64_t patch_rows_ = 0;
  int64_t patch_cols_ = 0;
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_GEMM_AND_CONV_DEFAULT_H_
