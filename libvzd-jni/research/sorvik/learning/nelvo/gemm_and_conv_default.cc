// The operator set's sixth registration initialiser (link order): Gemm, then
// Conv.
#include "research/sorvik/learning/nelvo/gemm_and_conv_default.h"

#include <algorithm>

#include "research/sorvik/learning/nelvo/core_tensor_op.h"
#include "research/sorvik/learning/nelvo/matmul.h"
#include "research/sorvik/learning/nelvo/nelvo_util.h"
#include "research/sorvik/learning/nelvo/operator_registration.h"
#include "research/sorvik/learning/nelvo/quantization.h"
#include "research/sorvik/learning/nelvo/settings.h"

namespace sorvik {
namespace nelvo {
namespace {

// Runs fully connected and convolution layers by turning each into one matrix product, a times the
// weight rows, handed to MatMul. In 8-bit mode the input and weights are first coded as uint8 over
// stored value ranges, and the result is decoded back to float afterwards; the bias is added last,
// in float. Those ranges come from the operator's description or are recorded from the tensors of
// earlier runs, so 8-bit runs need one of the two to have happened. InferShapes repeats the
// conditions of Compute on shapes alone and adds up scratch memory. Both operators keep coded
// weights and work buffers between calls, so a Compute call changes the object.
constexpr char kGemmAndConvSource[] = "research/sorvik/learning/nelvo/gemm_and_conv_default";
// Quantizing and dequantizing must use the same number of levels, or decoded values would be
// scaled differently from the coded ones. 256 is also the most a uint8_t can tell apart.
constexpr int32_t kLevels = 256;

// A namespace-scope object, so its constructor runs during static initialisation and passes on
// both factories without any explicit call.
const OperatorRegistration kRegistration({
    {"Gemm", &NewOperator<Gemm>},
    {"Conv", &NewOperator<Conv>},
});

struct MinMax {
  float min, max;
};

// Over n values `step` apart; (0, 0) for none.
MinMax RangeOfRun(const float* v, int64_t n, int64_t step) {
  // The early return matters because v[0] is read next; it also covers a negative n from a wrapped
  // size product. A NaN after the first value is skipped, since std::min and std::max keep their
  // first argument when the comparison is false, but a NaN in v[0] stays to the end.
  if (n <= 0) return {0.0f, 0.0f};
  MinMax r{v[0], v[0]};
  for (int64_t i = 1; i < n; ++i) r.min = std::min(r.min, v[i * step]);
  for (int64_t i = 1; i < n; ++i) r.max = std::max(r.max, v[i * step]);
  return r;
}

// Over the tensor's batch x (height x width x depth) values.
MinMax RangeOf(const Tensor<float>& t) {
  // The per-item product is taken in uint32_t so that overflow wraps instead of being undefined,
  // then widened for the batch factor. An item of 65536 x 32768 x 1 values wraps to a negative
  // int32_t, and RangeOfRun then reports (0, 0).
  const int64_t n = static_cast<int64_t>(t.batch()) *
                    static_cast<int32_t>(static_cast<uint32_t>(t.height()) *
                                         static_cast<uint32_t>(t.width()) *
                                         static_cast<uint32_t>(t.depth()));
  return RangeOfRun(t.data(), n, 1);
}

// Number of values in one batch item, which is the length of a matrix row when a tensor is read as
// batch() rows. It wraps like the product in RangeOf.
int32_t RowLength(const Tensor<float>& t) {
  return static_cast<int32_t>(static_cast<uint32_t>(t.height()) *
                              static_cast<uint32_t>(t.width()) *
                              static_cast<uint32_t>(t.depth()));
}

template <class T>
void GrowTo(std::vector<T>* v, int32_t n) {
  // Buffers grow but do not shrink here, so a vector's size may exceed the current tensor's count.
  // Callers must pass the count along and not rely on size().
  if (v->size() < static_cast<size_t>(n)) v->resize(static_cast<size_t>(n));
}

// Each batch item's (y, x, c) value moves to c * H * W + y * W + x.
std::vector<float> ChannelMajor(const Tensor<float>& a) {
  // With H = 2, W = 2 and D = 3, the value at y = 1, x = 0, c = 2 has p = 2, so it is read from 2
  // * 3 + 2 = 8 and written to 2 * 4 + 2 = 10.
  std::vector<float> r(static_cast<size_t>(a.count()));
  const int64_t h = a.height(), w = a.width(), d = a.depth(), item = h * w * d;
  for (int64_t b = 0; b < a.batch(); ++b) {
    const float* src = a.data() + b * item;
    float* dst = r.data() + b * item;
    for (int64_t p = 0; p < h * w; ++p) {
      for (int64_t c = 0; c < d; ++c) dst[c * h * w + p] = src[p * d + c];
    }
  }
  return r;
}

// 8-bit products need ranges: without them every code would stand for 0.
void CheckEightBitRanges(bool has_ranges, int line) {
  // The caller passes its own number, so a failure is reported under the calling operator's check
  // and not under this helper.
  CHECK_AT(kGemmAndConvSource, line, has_ranges)
      << "8-bit products need quantization ranges; none were given or recorded.";
}

// Each slice takes four values: filter minimum, filter maximum, output minimum, output maximum.
// The division drops an incomplete tail, so 10 values give 2 slices.
int32_t SliceCount(const OperatorProto& proto) {
  CHECK_AT(kGemmAndConvSource, 1145, proto.has_sliced_ranges());
  return proto.sliced_ranges().data_size() / 4;
}

// The pointer leads into the proto's own storage, so it is good only while that proto lives and
// its list is unchanged.
const float* SliceValues(const OperatorProto& proto) {
  CHECK_AT(kGemmAndConvSource, 1150, proto.has_sliced_ranges());
  return proto.sliced_ranges().data().data();
}

// Conv::Compute fills this by position. All fields share one type, so a changed order here would
// still compile there and silently swap sizes.
struct WindowGeometry {
  int64_t items, h, w, d, kh, kw, stride, pad_top, pad_left, out_h, out_w;
};

// Gathers every window of x (items x h x w x d) into one patch row, its
// taps in (ky, kx) order of d values each, `pad` outside the image. The
// taps of a filter row that fall inside the image are one run in x.
template <class T>
void GatherPatches(const T* x, const WindowGeometry& g, T pad, T* patches) {
  const int64_t row = g.kw * g.d;
  T* p = patches;
  for (int64_t n = 0; n < g.items; ++n) {
    for (int64_t oy = 0; oy < g.out_h; ++oy) {
      for (int64_t ox = 0; ox < g.out_w; ++ox) {
        // Image column under the window's first tap, negative in the left padding. For w = 5, kw =
        // 3, stride 2 and pad_left 1, ox = 0 gives ix0 = -1, lo = 1, hi = 3: one padded tap, then
        // columns 0 and 1. ox = 2 gives ix0 = 3, lo = 0, hi = 2: columns 3 and 4, then one padded
        // tap.
        const int64_t ix0 = ox * g.stride - g.pad_left;
        // The filter row's taps [lo, hi) fall inside the image's width.
        const int64_t lo = std::min(std::max(-ix0, int64_t{0}), g.kw);
        // The outer max keeps hi from falling below lo when the window lies wholly outside. With w
        // = 5, kw = 3 and ix0 = 6, w - ix0 is -1, yet hi becomes 0 like lo, an empty run instead
        // of a negative length.
        const int64_t hi = std::max(std::min(g.w - ix0, g.kw), lo);
        // p advances in the loop header so that the `continue` for padded rows still moves on to
        // the next filter row.
        for (int64_t ky = 0; ky < g.kh; ++ky, p += row) {
          const int64_t iy = oy * g.stride - g.pad_top + ky;
          // Handled before `from` is formed, because with no tap inside the image there is no
          // source address to compute.
          if (iy < 0 || iy >= g.h || hi == lo) {
            std::fill(p, p + row, pad);
            continue;
          }
          // Adding lo brings the column back to 0 or more when ix0 is negative, so the copy starts
          // inside the image row. The fills before and after it complete the row to kw * d values.
          const T* from = x + ((n * g.h + iy) * g.w + ix0 + lo) * g.d;
          std::fill(p, p + lo * g.d, pad);
          std::copy(from, from + (hi - lo) * g.d, p + lo * g.d);
          std::fill(p + hi * g.d, p + row, pad);
        }
      }
    }
  }
}

}  // namespace

// ---- ProductRanges ----

bool ProductRanges::Read(const OperatorProto& proto) {
  // All four lengths are tested before any field is written, so a description that doesn't fit
  // leaves earlier values and `has` as they were. Entry 0 of the input lists is the input, entry 1
  // the weights.
  if (proto.input_mins_size() != 2 || proto.input_maxs_size() != 2 ||
      proto.output_mins_size() != 1 || proto.output_maxs_size() != 1) {
    return false;
  }
  input_min = proto.input_mins(0);
  input_max = proto.input_maxs(0);
  weights_min = proto.input_mins(1);
  weights_max = proto.input_maxs(1);
  output_min = proto.output_mins(0);
  output_max = proto.output_maxs(0);
  has = true;
  return true;
}

bool ProductRanges::Report(std::vector<float>* input_mins, std::vector<float>* input_maxs,
                           std::vector<float>* output_mins,
                           std::vector<float>* output_maxs) const {
  if (!has) return false;
  *input_mins = {input_min, weights_min};
  *input_maxs = {input_max, weights_max};
  *output_mins = {output_min};
  *output_maxs = {output_max};
  return true;
}

void ProductRanges::Record(const Tensor<float>& input, const Tensor<float>& weights,
                           const Tensor<float>& output) {
  const MinMax in = RangeOf(input);
  const MinMax out = RangeOf(output);
  // `has` may also be set by Read. Ranges loaded from a description are then widened like recorded
  // ones, and the loaded weights range stays.
  if (!has) {
    const MinMax w = RangeOf(weights);
    input_min = in.min;
    input_max = in.max;
    weights_min = w.min;
    weights_max = w.max;
    output_min = out.min;
    output_max = out.max;
    has = true;
    return;
  }
  // A stored input range of [-1, 2] that meets a tensor spanning [0, 3] becomes [-1, 3]; ranges
  // can widen but not narrow.
  input_min = std::min(input_min, in.min);
  input_max = std::max(input_max, in.max);
  output_min = std::min(output_min, out.min);
  output_max = std::max(output_max, out.max);
}

// ---- Gemm ----

Gemm::Gemm(const OperatorProto& proto) : Operator(proto) {
  if (proto_.HasExtension(OutputShapeParam::ext)) {
    has_output_shape_ = true;
    param_ = proto_.GetExtension(OutputShapeParam::ext);
  }
  if (proto_.HasExtension(GemmParam::ext)) gemm_param_ = proto_.GetExtension(GemmParam::ext);
  // The result is ignored on purpose of the flow below: without ranges the float path still runs,
  // and Compute checks ranges_.has before it makes 8-bit codes.
  ranges_.Read(proto_);
}

void Gemm::Compute(const std::vector<const GenericTensor*>& in,
                   std::vector<GenericTensor*>* out) {
  CHECK_AT(kGemmAndConvSource, 99, in.size() == 2 || in.size() == 3);
  CHECK_AT(kGemmAndConvSource, 100, out->size() == 1);
  const Tensor<float>& tensor_in_a = in[0]->GetTensor<float>();
  const Tensor<float>& tensor_in_b = in[1]->GetTensor<float>();
  Tensor<float>* c = (*out)[0]->GetMutableTensor<float>();
  if (has_output_shape_) {
    // The wanted output shape only regroups the M sums of an item, so its sizes must multiply to
    // M: 1000 weight rows fit 10 x 10 x 10 but not 10 x 10 x 9.
    CHECK_AT(kGemmAndConvSource, 194,
             tensor_in_b.batch() == param_.height() * param_.width() * param_.depth());
    c->Resize(tensor_in_a.batch(), param_.height(), param_.width(), param_.depth(), true);
  } else {
    c->Resize(tensor_in_a.batch(), 1, 1, tensor_in_b.batch(), true);
  }
  // The product reads K values of every weight row.
  const int32_t k = RowLength(tensor_in_a);
  // Multiplied in 64 bits so that a large product can't wrap around and match the count by
  // accident.
  CHECK_AT(kGemmAndConvSource, 197,
           int64_t{tensor_in_b.count()} == int64_t{tensor_in_b.batch()} * k)
      << "The weights hold " << tensor_in_b.count() << " values, not " << tensor_in_b.batch()
      << " rows of " << k << ".";
  // Read once and kept, so that the buffers prepared here, the operands of the product and the
  // decoding at the end all follow the same mode.
  const bool eight_bit = PreferEightBitBuffers();
  // Declared at function level because a_values may point into it until MatMul has returned.
  std::vector<float> reordered;
  if (gemm_param_.permute_input()) reordered = ChannelMajor(tensor_in_a);
  const float* a_values = gemm_param_.permute_input() ? reordered.data() : tensor_in_a.data();
  if (eight_bit) {
    CheckEightBitRanges(ranges_.has, 210);
    // Coded on the first 8-bit run and reused afterwards. Later calls must therefore bring the
    // same weights, since new values in input 1 would not be picked up.
    if (quantized_weights_.empty()) {
      quantized_weights_.resize(static_cast<size_t>(tensor_in_b.count()));
      QuantizeToUint8(quantized_weights_.data(), tensor_in_b.data(), tensor_in_b.count(),
                      ranges_.weights_min, ranges_.weights_max, kLevels);
    }
    GrowTo(&quantized_input_, tensor_in_a.count());
    QuantizeToUint8(quantized_input_.data(), a_values, tensor_in_a.count(), ranges_.input_min,
                    ranges_.input_max, kLevels);
    GrowTo(&quantized_output_, c->count());
  }

  MatMulOperand a, b, result;
  // The weights are given as M rows of K values, not as K x M, so both operands have k columns and
  // each result entry pairs one row of a with one row of b.
  a.rows = tensor_in_a.batch();
  a.cols = k;
  b.rows = tensor_in_b.batch();
  b.cols = k;
  result.rows = c->batch();
  result.cols = RowLength(*c);
  a.has_range = b.has_range = result.has_range = ranges_.has;
  a.min = ranges_.input_min;
  a.max = ranges_.input_max;
  b.min = ranges_.weights_min;
  b.max = ranges_.weights_max;
  result.min = ranges_.output_min;
  result.max = ranges_.output_max;
  // The pointer that is set, float or uint8, matches the mode. The casts drop const because the
  // same operand type also describes the result, which is written to.
  if (eight_bit) {
    a.data_u8 = quantized_input_.data();
    b.data_u8 = quantized_weights_.data();
    result.data_u8 = quantized_output_.data();
  } else {
    a.data = const_cast<float*>(a_values);
    b.data = const_cast<float*>(tensor_in_b.data());
    result.data = c->data();
  }
  MatMul(a, b, result);

  if (record_quantization_ranges) UpdateQuantizationRanges(tensor_in_a, tensor_in_b, *c);
  if (eight_bit) {
    DequantizeFromUint8(c->data(), quantized_output_.data(), c->count(), ranges_.output_min,
                        ranges_.output_max, kLevels);
  }
  // The bias waits until here because the output range describes the sums without it, and because
  // decoding writes c afresh. Its count must equal the row length exactly; Conv is more lenient
  // and also takes a single value.
  if (in.size() == 3) {
    const Tensor<float>& bias = in[2]->GetTensor<float>();
    const int32_t row = RowLength(*c);
    NELVO_CHECK_TEXT_AT(kGemmAndConvSource, 337, row == bias.count(), "c.rows() == bias.count()");
    AddChannelBias(bias, row, c);
  }
}

// Follows the checks of Compute on shapes alone and returns false where they would fail. The
// output shape may already be set when a later test fails, so callers should use it only after a
// true result.
bool Gemm::InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                       int64_t* scratch_bytes) const {
  if ((in.size() != 2 && in.size() != 3) || out->size() != 1) return false;
  for (const HeldShape& x : in) {
    if (!x.held) return false;
  }
  const HeldShape &a = in[0], &b = in[1];
  HeldShape& c = (*out)[0];
  if (has_output_shape_) {
    // The product as Compute takes it, wrapping.
    const int32_t rows = static_cast<int32_t>(static_cast<uint32_t>(param_.height()) *
                                              static_cast<uint32_t>(param_.width()) *
                                              static_cast<uint32_t>(param_.depth()));
    if (b.batch != rows) return false;
    if (!c.Resize(a.batch, param_.height(), param_.width(), param_.depth())) return false;
  } else if (!c.Resize(a.batch, 1, 1, b.batch)) {
    return false;
  }
  const int32_t k = static_cast<int32_t>(static_cast<uint32_t>(a.height) *
                                         static_cast<uint32_t>(a.width) *
                                         static_cast<uint32_t>(a.depth));
  if (int64_t{b.count()} != int64_t{b.batch} * k) return false;
  // Scratch sizes are added to the caller's total, not stored, so the total needs a starting
  // value. This share is the reordered copy of the input.
  if (gemm_param_.permute_input()) *scratch_bytes += BytesOf(a.count(), sizeof(float));
  // The 8-bit codes (the ranges they need may yet be recorded).
  if (PreferEightBitBuffers()) *scratch_bytes += int64_t{a.count()} + b.count() + c.count();
  const int32_t row = static_cast<int32_t>(static_cast<uint32_t>(c.height) *
                                           static_cast<uint32_t>(c.width) *
                                           static_cast<uint32_t>(c.depth));
  return in.size() != 3 || row == in[2].count();
}

int32_t Gemm::NumOperations(const std::vector<const GenericTensor*>& in,
                            const std::vector<GenericTensor*>& out) const {
  const Tensor<float>& a = in[0]->GetTensor<float>();
  const Tensor<float>& c = out[0]->GetTensor<float>();
  // The counts are N * M and N * K, so their product holds N twice and one division by the batch
  // removes it. For N = 2, K = 3, M = 4: 8 * 6 / 2 = 24 products, doubled to 48 for the additions,
  // and 56 with a bias. The batch test avoids dividing by zero.
  const int32_t product =
      static_cast<int32_t>(static_cast<uint32_t>(c.count()) * static_cast<uint32_t>(a.count()));
  const int32_t per_item = a.batch() == 0 ? 0 : product / a.batch();
  uint32_t total = 2u * static_cast<uint32_t>(per_item);
  if (in.size() == 3) total += static_cast<uint32_t>(c.count());
  return static_cast<int32_t>(total);
}

bool Gemm::GetQuantizationRanges(std::vector<float>* input_mins, std::vector<float>* input_maxs,
                                 std::vector<float>* output_mins,
                                 std::vector<float>* output_maxs) const {
  return ranges_.Report(input_mins, input_maxs, output_mins, output_maxs);
}

void Gemm::UpdateQuantizationRanges(const Tensor<float>& input_a, const Tensor<float>& input_b,
                                    const Tensor<float>& output) {
  ranges_.Record(input_a, input_b, output);
}

// ---- Conv ----

Conv::Conv(const OperatorProto& proto) : Operator(proto) {
  if (proto_.HasExtension(Local2DConnection::ext)) {
    conn_ = proto_.GetExtension(Local2DConnection::ext);
    CompleteKernelSize(&conn_);
  }
  // Per-slice ranges are used only alongside the overall ones, because the input has no range of
  // its own in the slices. The lists are filled here alone; a table recorded later does not switch
  // Compute to sliced coding.
  if (ranges_.Read(proto_) && proto_.has_sliced_ranges()) {
    const int32_t slices = SliceCount(proto_);
    const float* v = SliceValues(proto_);
    for (auto* list : {&filter_slice_mins_, &filter_slice_maxs_, &output_slice_mins_,
                       &output_slice_maxs_}) {
      list->reserve(static_cast<size_t>(slices));
    }
    for (int32_t s = 0; s < slices; ++s) {
      // Slice s takes four values in a row, so s = 1 reads v[4] to v[7].
      filter_slice_mins_.push_back(v[4 * s]);
      filter_slice_maxs_.push_back(v[4 * s + 1]);
      output_slice_mins_.push_back(v[4 * s + 2]);
      output_slice_maxs_.push_back(v[4 * s + 3]);
    }
    has_sliced_ranges_ = true;
  }
  // Loaded even if the overall ranges were not, but ExportWeights holds the table back until
  // ranges_.has is true.
  if (proto_.has_sliced_ranges()) channel_ranges_.FromProto(proto_.sliced_ranges());
}

void Conv::Compute(const std::vector<const GenericTensor*>& in,
                   std::vector<GenericTensor*>* out) {
  // The direct loop returns before the recording step, so no ranges are collected while this
  // switch is on.
  if (use_reference_implementation) {
    ComputeReference(in, out);
    return;
  }
  CHECK_AT(kGemmAndConvSource, 540, in.size() == 2 || in.size() == 3);
  CHECK_AT(kGemmAndConvSource, 541, out->size() == 1);
  const Tensor<float>& tensor_in = in[0]->GetTensor<float>();
  const Tensor<float>& filter_in = in[1]->GetTensor<float>();
  Tensor<float>* output = (*out)[0]->GetMutableTensor<float>();
  CHECK_AT(kGemmAndConvSource, 545, tensor_in.depth() == filter_in.depth());
  // The kernel size comes from the filter tensor and replaces what the description gave. It stays
  // in conn_, where NumOperations reads it later.
  conn_.set_kheight(filter_in.height());
  conn_.set_kwidth(filter_in.width());
  int32_t out_h = 0, out_w = 0, pad_top = 0, pad_left = 0;
  ComputeOutputSizeAndPadding(tensor_in.height(), tensor_in.width(), conn_, &out_h, &out_w,
                              &pad_top, &pad_left);
  const int32_t m = filter_in.batch();
  output->Resize(tensor_in.batch(), out_h, out_w, m, true);
  const Tensor<float>* bias = in.size() == 3 ? &in[2]->GetTensor<float>() : nullptr;
  if (bias != nullptr) {
    CHECK_AT(kGemmAndConvSource, 552, bias->count() == 1 || bias->count() >= m)
        << "A bias of " << bias->count() << " values for " << m << " channels.";
  }

  const bool eight_bit = PreferEightBitBuffers();
  if (eight_bit) {
    CheckEightBitRanges(ranges_.has, 556);
    // As with Gemm's weights, the codes are made once, so the filter must stay constant over the
    // operator's life. With slices, each filter is coded over its own range, which MatMul has to
    // be told through row_min and row_max below.
    if (quantized_filter_.empty()) {
      quantized_filter_.resize(static_cast<size_t>(filter_in.count()));
      if (has_sliced_ranges_) {
        QuantizeToUint8PerChannel(quantized_filter_.data(), filter_in.data(), filter_in.count(),
                                  filter_slice_mins_, filter_slice_maxs_, kLevels);
      } else {
        QuantizeToUint8(quantized_filter_.data(), filter_in.data(), filter_in.count(),
                        ranges_.weights_min, ranges_.weights_max, kLevels);
      }
    }
    GrowTo(&quantized_input_, tensor_in.count());
    QuantizeToUint8(quantized_input_.data(), tensor_in.data(), tensor_in.count(), ranges_.input_min,
                    ranges_.input_max, kLevels);
    GrowTo(&quantized_output_, output->count());
  }

  const int64_t kh = filter_in.height(), kw = filter_in.width(), d = tensor_in.depth();
  const int32_t k = static_cast<int32_t>(static_cast<uint32_t>(d) * static_cast<uint32_t>(kh) *
                                         static_cast<uint32_t>(kw));
  // Slice ranges matter only to codes, so the float path passes the overall ranges even when
  // slices were loaded.
  const bool sliced = has_sliced_ranges_ && eight_bit;
  MatMulOperand a, b, result;
  a.cols = k;
  a.has_range = ranges_.has;
  a.min = ranges_.input_min;
  a.max = ranges_.input_max;
  b.rows = m;
  b.cols = k;
  result.cols = m;
  if (sliced) {
    b.has_range = result.has_range = true;
    b.row_min = filter_slice_mins_;
    b.row_max = filter_slice_maxs_;
    result.row_min = output_slice_mins_;
    result.row_max = output_slice_maxs_;
  } else {
    b.has_range = result.has_range = ranges_.has;
    b.min = ranges_.weights_min;
    b.max = ranges_.weights_max;
    result.min = ranges_.output_min;
    result.max = ranges_.output_max;
  }
  if (eight_bit) {
    b.data_u8 = quantized_filter_.data();
    result.data_u8 = quantized_output_.data();
  } else {
    b.data = const_cast<float*>(filter_in.data());
    result.data = output->data();
  }

  const int64_t n_items = tensor_in.batch(), h = tensor_in.height(), w = tensor_in.width();
  const int64_t s = conn_.stride();
  // Here each image position already is a row of d values in the input, so the tensor serves as
  // matrix a without a copy. A batch of 2 images of 4 x 5 gives 40 rows.
  if (kh == 1 && kw == 1 && s == 1 && pad_top == 0 && pad_left == 0) {
    a.rows = static_cast<int32_t>(n_items * h * w);
    if (eight_bit) {
      a.data_u8 = quantized_input_.data();
    } else {
      a.data = const_cast<float*>(tensor_in.data());
    }
  } else {
    const int64_t patches = n_items * out_h * out_w;
    a.rows = static_cast<int32_t>(patches);
    float* float_patches = nullptr;
    uint8_t* code_patches = nullptr;
    uint8_t zero_code = 0;
    if (eight_bit) {
      GrowTo(&quantized_patches_, static_cast<int32_t>(patches * k));
      code_patches = quantized_patches_.data();
      // The code that stands for 0.0 over the input range pads the windows.
      const float zero = 0.0f;
      QuantizeToUint8(&zero_code, &zero, 1, ranges_.input_min, ranges_.input_max, kLevels);
      a.data_u8 = code_patches;
    } else {
      // patches_ holds patch_rows_ * patch_cols_ values, and the pair is updated together with it.
      // If both needed sizes fit, the buffer is reused as it is. Going from 12 x 100 to 24 x 50
      // needs the same 1200 values, so only the pair changes. Old contents don't matter, because
      // GatherPatches writes every tap.
      if (patch_rows_ < k || patch_cols_ < patches) {
        if (int64_t{k} * patches != patch_rows_ * patch_cols_) {
          patches_.assign(static_cast<size_t>(int64_t{k} * patches), 0.0f);
        }
        patch_rows_ = k;
        patch_cols_ = patches;
      }
      float_patches = patches_.data();
      a.data = float_patches;
    }
    const WindowGeometry g{n_items, h, w, d, kh, kw, s, pad_top, pad_left, out_h, out_w};
    if (eight_bit) {
      GatherPatches(quantized_input_.data(), g, zero_code, code_patches);
    } else {
      GatherPatches(tensor_in.data(), g, 0.0f, float_patches);
    }
  }
  // Set only now because the row count depends on the branch taken: one row per input position or
  // one per window.
  result.rows = a.rows;
  MatMul(a, b, result);

  if (record_quantization_ranges) RecordRanges(tensor_in, filter_in, *output);
  if (eight_bit) {
    // Decoding must use the same output ranges that the product was given, per channel or overall,
    // or the codes would be read on the wrong scale.
    if (has_sliced_ranges_) {
      DequantizeFromUint8PerChannel(output->data(), quantized_output_.data(), output->count(),
                                    output_slice_mins_, output_slice_maxs_, kLevels);
    } else {
      DequantizeFromUint8(output->data(), quantized_output_.data(), output->count(),
                          ranges_.output_min, ranges_.output_max, kLevels);
    }
  }
  // Last for the same reason as in Gemm: ranges and codes cover the sums without the bias, and
  // decoding overwrites the output.
  if (bias != nullptr) AddChannelBias(*bias, m, output);
}

bool Conv::InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                       int64_t* scratch_bytes) const {
  if ((in.size() != 2 && in.size() != 3) || out->size() != 1) return false;
  for (const HeldShape& x : in) {
    if (!x.held) return false;
  }
  const HeldShape &input = in[0], &filter = in[1];
  if (input.depth != filter.depth) return false;
  // A copy, since this method is const and must not disturb the kernel size that the last Compute
  // left in conn_.
  Local2DConnection conn = conn_;
  conn.set_kheight(filter.height);
  conn.set_kwidth(filter.width);
  const bool eight_bit = PreferEightBitBuffers();
  // The direct loop has no 8-bit form and needs a stride no larger than the kernel unless that is
  // 1 x 1; both are refused here instead of failing its checks.
  if (use_reference_implementation) {
    if (eight_bit) return false;
    if ((filter.width > 1 || filter.height > 1) &&
        (conn.stride() > filter.height || conn.stride() > filter.width)) {
      return false;
    }
  }
  if (!HasWindowGeometry(conn)) return false;
  int32_t out_h = 0, out_w = 0, pad_top = 0, pad_left = 0;
  ComputeOutputSizeAndPadding(input.height, input.width, conn, &out_h, &out_w, &pad_top,
                              &pad_left);
  const int32_t m = filter.batch;
  if (!(*out)[0].Resize(input.batch, out_h, out_w, m)) return false;
  if (in.size() == 3 && in[2].count() != 1 && in[2].count() < m) return false;
  // The direct loop works straight from input to output, so it adds no scratch memory.
  if (use_reference_implementation) return true;
  // The 8-bit codes (the ranges they need may yet be recorded).
  if (eight_bit) *scratch_bytes += int64_t{input.count()} + filter.count() + (*out)[0].count();
  if (filter.height == 1 && filter.width == 1 && conn.stride() == 1 && pad_top == 0 &&
      pad_left == 0) {
    return true;
  }
  // The patch matrix: one row of k taps per output position.
  const int32_t k = static_cast<int32_t>(static_cast<uint32_t>(input.depth) *
                                         static_cast<uint32_t>(filter.height) *
                                         static_cast<uint32_t>(filter.width));
  // For a 3 x 3 kernel of depth 8, k is 72; one 10 x 10 output then has 100 patches and needs 7200
  // values.
  const int64_t patches = int64_t{input.batch} * out_h * out_w;
  if (k < 0) return patches == 0;  // a negative size would be refused by the vector
  *scratch_bytes += BytesOf(int64_t{k} * patches, eight_bit ? 1 : sizeof(float));
  return true;
}

void Conv::ComputeReference(const std::vector<const GenericTensor*>& in,
                            std::vector<GenericTensor*>* out) {
  CHECK_AT(kGemmAndConvSource, 459, !PreferEightBitBuffers())
      << "Reference implementation doesn't support 8bit yet";
  CHECK_AT(kGemmAndConvSource, 461, out->size() == 1);
  CHECK_AT(kGemmAndConvSource, 463, in.size() == 2 || in.size() == 3);
  const Tensor<float>& tensor_in = in[0]->GetTensor<float>();
  const Tensor<float>& filter_in = in[1]->GetTensor<float>();
  const Tensor<float>* bias = in.size() == 3 ? &in[2]->GetTensor<float>() : nullptr;
  Tensor<float>* output = (*out)[0]->GetMutableTensor<float>();
  CHECK_AT(kGemmAndConvSource, 481, tensor_in.depth() == filter_in.depth());
  const int32_t kheight = filter_in.height(), kwidth = filter_in.width();
  conn_.set_kheight(kheight);
  conn_.set_kwidth(kwidth);
  const int32_t stride = conn_.stride();
  // A 1 x 1 kernel is exempt, so it may be used with a larger stride to pick out single positions.
  if (kwidth > 1 || kheight > 1) {
    CHECK_AT(kGemmAndConvSource, 491, stride <= kheight);
    CHECK_AT(kGemmAndConvSource, 492, stride <= kwidth);
  }
  int32_t out_h = 0, out_w = 0, pad_top = 0, pad_left = 0;
  ComputeOutputSizeAndPadding(tensor_in.height(), tensor_in.width(), conn_, &out_h, &out_w,
                              &pad_top, &pad_left);
  const int32_t m = filter_in.batch();
  output->Resize(tensor_in.batch(), out_h, out_w, m, true);
  if (bias != nullptr) {
    CHECK_AT(kGemmAndConvSource, 498, bias->count() == 1 || bias->count() >= m)
        << "A bias of " << bias->count() << " values for " << m << " channels.";
  }
  const int64_t h = tensor_in.height(), w = tensor_in.width(), d = tensor_in.depth();
  const float* x = tensor_in.data();
  const float* f = filter_in.data();
  float* o = output->data();
  for (int64_t n = 0; n < tensor_in.batch(); ++n) {
    for (int64_t oy = 0; oy < out_h; ++oy) {
      for (int64_t ox = 0; ox < out_w; ++ox) {
        for (int64_t mm = 0; mm < m; ++mm) {
          float sum = 0.0f;
          for (int64_t ky = 0; ky < kheight; ++ky) {
            const int64_t iy = oy * stride - pad_top + ky;
            // Taps outside the image are skipped, which gives the same sum as the zero padding
            // that the float path writes into its patches.
            if (iy < 0 || iy >= h) continue;
            for (int64_t kx = 0; kx < kwidth; ++kx) {
              const int64_t ix = ox * stride - pad_left + kx;
              if (ix < 0 || ix >= w) continue;
              // Values lie in item, row, column, channel order. For 4 x 4 images of depth 3, n =
              // 1, iy = 2, ix = 1 starts at ((4 + 2) * 4 + 1) * 3 = 75. The filter uses the same
              // order with mm as its item.
              const float* xv = x + ((n * h + iy) * w + ix) * d;
              const float* fv = f + ((mm * kheight + ky) * kwidth + kx) * d;
              for (int64_t c = 0; c < d; ++c) sum += xv[c] * fv[c];
            }
          }
          // A bias of one value is shared by all channels; otherwise channel mm takes its own,
          // which the count check above guarantees to exist.
          if (bias != nullptr) sum += bias->data()[bias->count() == 1 ? 0 : mm];
          o[((n * out_h + oy) * out_w + ox) * m + mm] = sum;
        }
      }
    }
  }
}

int32_t Conv::NumOperations(const std::vector<const GenericTensor*>& in,
                            const std::vector<GenericTensor*>& out) const {
  const Tensor<float>& input = in[0]->GetTensor<float>();
  const Tensor<float>& output = out[0]->GetTensor<float>();
  // One multiplication and one addition per tap, padded taps included. An output of 4 x 4 x 8 with
  // a 3 x 3 kernel of depth 3 gives 2 * 128 * 27 = 6912, or 7040 with a bias. The kernel size is
  // the one in conn_, and the total wraps at 32 bits.
  uint32_t total = 2u * static_cast<uint32_t>(output.count()) *
                   static_cast<uint32_t>(input.depth()) * static_cast<uint32_t>(conn_.kheight()) *
                   static_cast<uint32_t>(conn_.kwidth());
  if (in.size() == 3) total += static_cast<uint32_t>(output.count());
  return static_cast<int32_t>(total);
}

bool Conv::GetQuantizationRanges(std::vector<float>* input_mins, std::vector<float>* input_maxs,
                                 std::vector<float>* output_mins,
                                 std::vector<float>* output_maxs) const {
  return ranges_.Report(input_mins, input_maxs, output_mins, output_maxs);
}

// Affects only later RecordRanges calls; a table already held is neither cleared nor rebuilt by
// the switch itself.
void Conv::SetFlag(bool flag) { record_channel_ranges_ = flag; }

bool Conv::ExportWeights(Tensor<float>* weights) const {
  // The table can come from the description or from recording, but it is given out only together
  // with overall ranges.
  if (!ranges_.has || channel_ranges_.count() == 0) return false;
  weights->CopyFrom(channel_ranges_);
  return true;
}

void Conv::RecordRanges(const Tensor<float>& input, const Tensor<float>& filter,
                        const Tensor<float>& output) {
  // Taken before ranges_.Record, which sets `has`; read afterwards, the first recording would look
  // like a later one.
  const bool first = !ranges_.has;
  if (record_channel_ranges_) {
    // A first recording makes the table; so does a later one that finds no
    // row per filter (none recorded yet, or one loaded for fewer channels).
    RecordChannelRanges(filter, output, first || channel_ranges_.count() / 4 < filter.batch());
  }
  ranges_.Record(input, filter, output);
}

// Expects output channel k to belong to filter k, so the output's depth must be at least the
// number of filters. Without `with_filters` the table must already hold a row for each filter,
// which RecordRanges ensures through its count test.
void Conv::RecordChannelRanges(const Tensor<float>& filter, const Tensor<float>& output,
                               bool with_filters) {
  const int32_t slices = filter.batch();
  const int64_t depth = output.depth();
  const int64_t rows = static_cast<int32_t>(static_cast<uint32_t>(output.batch()) *
                                            static_cast<uint32_t>(output.height()) *
                                            static_cast<uint32_t>(output.width()));
  std::vector<float> mins(static_cast<size_t>(depth)), maxs(static_cast<size_t>(depth));
  for (int64_t c = 0; c < depth; ++c) {
    // Channels are interleaved, so one channel is a run with step `depth`: with depth 3, channel 1
    // reads values 1, 4, 7 and so on.
    const MinMax r = RangeOfRun(output.data() + c, rows, depth);
    mins[static_cast<size_t>(c)] = r.min;
    maxs[static_cast<size_t>(c)] = r.max;
  }
  if (with_filters) {
    // Making the table anew drops all earlier rows, including output ranges that were loaded or
    // widened before.
    channel_ranges_.Resize(slices, 1, 1, 4, true);
    const int64_t per_filter = RowLength(filter);
    float* t = channel_ranges_.data();
    for (int64_t k = 0; k < slices; ++k) {
      const MinMax r = RangeOfRun(filter.data() + k * per_filter, per_filter, 1);
      t[4 * k] = r.min;
      t[4 * k + 1] = r.max;
      t[4 * k + 2] = mins[static_cast<size_t>(k)];
      t[4 * k + 3] = maxs[static_cast<size_t>(k)];
    }
    return;
  }
  float* t = channel_ranges_.data();
  for (int64_t k = 0; k < slices; ++k) {
    // Columns 0 and 1, the filter's own range, stay as they are because the filters count as
    // constant; only the output columns widen.
    t[4 * k + 2] = std::min(t[4 * k + 2], mins[static_cast<size_t>(k)]);
    t[4 * k + 3] = std::max(t[4 * k + 3], maxs[static_cast<size_t>(k)]);
  }
}

}  // namespace nelvo
}  // namespace sorvik
