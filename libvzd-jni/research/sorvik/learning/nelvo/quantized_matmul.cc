/*
 * Multiplies matrices through 8-bit codes, or in float on a 256-level grid that imitates them.
 * Real ranges become integer offsets, a multiplier and a shift, which go to pexmul together with
 * the codes. The float entry points build on each other: one measures ranges and hands them to the
 * next, which quantises, multiplies and dequantises. Products with one range per matrix go through
 * a replaceable call table, while the per-row product uses its own context under a mutex. B is
 * stored as n rows of k, so a result element is the dot product of a row of A and a row of B.
 */
#include "research/sorvik/learning/nelvo/quantized_matmul.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/logging.h"
#include "base/port/mutex.h"
#include "base/run_once.h"
#include "pexmul/pexmul.h"
#include "research/sorvik/learning/nelvo/quantization.h"

namespace sorvik {
namespace nelvo {

namespace {

// Used for the conversions to and from codes; the formulas below have 256 and 255 written into
// them, so the two must agree.
constexpr int32_t kLevels = 256;
// 256/255 and 1/65025 (65025 = 255 * 255) in single precision.
constexpr float kLevelRatio = 1.0039216f;
constexpr float kInverseLevelsSquared = 1.5378702e-5f;
// The multiplier carries 21 fractional bits and this shift removes them, so it must change
// together with kResultScale.
constexpr int32_t kResultShift = 21;
constexpr float kResultScale = 2097152.0f;  // 2^21

const EightBitGemmCalls kPexmulCalls = {&pexmul::SetMaxThreads, &pexmul::QuantizedGemm};
const EightBitGemmCalls* gemm_calls = &kPexmulCalls;

// Element counts of the operands are int32 values.
int32_t ElementCount(int32_t rows, int32_t cols) {
  // Widened before multiplying: 65536 x 65536 is 2^32, which an int32 product could not hold for
  // the check to see.
  const int64_t count = int64_t{rows} * cols;
  CHECK(count >= 0 && count <= std::numeric_limits<int32_t>::max())
      << "An 8-bit operand of " << rows << " x " << cols << " elements.";
  return static_cast<int32_t>(count);
}

struct Range {
  float min, max;
};

// Starts at the largest float and the smallest positive normal float; NaN
// elements compare false and are skipped.
Range MeasureRange(const float* values, int32_t count) {
  // An empty input returns these start values, with min above max. For {-3, -1} the result is min
  // -3 and max FLT_MIN, so the range of all-negative data ends just above 0.
  Range r{FLT_MAX, FLT_MIN};
  for (int32_t i = 0; i < count; ++i) {
    // Two independent tests, because one element may set both ends: {5} must give min 5 and max 5.
    if (values[i] < r.min) r.min = values[i];
    if (values[i] > r.max) r.max = values[i];
  }
  return r;
}

// C(i, j) = sum over l of A(i, l) * B(j, l), fused, from 0 in increasing l.
void FusedFloatProduct(int32_t m, int32_t n, int32_t k, const float* a, const float* b, float* c) {
  for (int32_t i = 0; i < m; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      const float* a_row = a + int64_t{i} * k;
      const float* b_row = b + int64_t{j} * k;
      float sum = 0.0f;
      // With k equal to 0 the sum stays 0, so C is still written.
      for (int32_t l = 0; l < k; ++l) sum = std::fma(a_row[l], b_row[l], sum);
      c[int64_t{i} * n + j] = sum;
    }
  }
}

// Rounds every value to the 256-level grid of its measured range. A range
// of width 0 (or one whose scale overflows) keeps each value clamped.
void RoundToMeasuredGrid(const float* src, int32_t count, float* dst) {
  const Range r = MeasureRange(src, count);
  // A range of 0 to 255 gives a scale and a step of about 1, so 3.4 becomes 3.
  const float scale = 256.0f / ((r.max - r.min) * kLevelRatio);
  const float step = 1.0f / scale;
  // At width 0 the scale is infinite, and the minimum itself would become 0 * infinity, a NaN;
  // such ranges skip the rounding.
  const bool usable = std::isfinite(scale);
  for (int32_t i = 0; i < count; ++i) {
    const float x = src[i];
    float v = usable ? std::fma(std::round((x - r.min) * scale), step, r.min) : x;
    // Rounding in the last bits can carry a grid point just past an end of the range, hence the
    // clamp after the fused step. A NaN passes both tests unchanged.
    if (v < r.min) v = r.min;
    if (v > r.max) v = r.max;
    dst[i] = v;
  }
}

// Converts units of code product into codes of C. With s = 1 and a C width of 2550, one unit is
// 0.1 code, and 0.1 * 2^21 rounds to 209715.
int32_t ResultMultiplier(float product_scale, float c_width) {
  return RoundToInt32Saturated(product_scale * 255.0f / c_width * kResultScale);
}

int32_t ResultOffset(float c_min, float product_scale) {
  // -round(x), held at INT32_MAX where round(x) saturates at INT32_MIN.
  const int64_t negated = -int64_t{RoundToInt32Saturated(c_min / product_scale)};
  return static_cast<int32_t>(std::min<int64_t>(negated, std::numeric_limits<int32_t>::max()));
}

// The global product with B and A exchanged: pexmul's n x m column-major
// result is C, m x n row-major.
void ExchangedGemm(int32_t m, int32_t n, int32_t k, const uint8_t* a, int32_t lda,
                   const uint8_t* b, int32_t ldb, uint8_t* c, int32_t ldc,
                   const QuantizedGemmParameters& p, int32_t mode) {
  // The thread limit is set again before each product, so a changed setting applies to the next
  // one. B's rows of k read as columns of a k x n matrix, hence the single true transpose; each
  // offset must move with its own operand.
  gemm_calls->set_max_threads(GetNumThreads());
  gemm_calls->quantized_gemm(true, false, false, n, m, k, b, p.b_offset, ldb, a, p.a_offset, lda,
                             c, p.result_offset, p.result_multiplier, p.result_shift, ldc,
                             mode == 7 ? 1 : 0);
}

// The per-row kernel's context: made on first use, destroyed at exit (its
// destructor stops its workers). The mutex keeps one product in it at a
// time, the exit handler included.
base::Mutex per_row_mutex(base::LINKER_INITIALIZED);
// Null before the first per-row product and again once the exit handler has run; users read it
// with per_row_mutex held.
pexmul::ExecutionContext* per_row_context = nullptr;
base::OnceWord per_row_once{0};

// Taking the mutex makes exit wait for a running product, and the null tells later callers that
// the context is gone.
void DestroyPerRowContext() {
  base::MutexLock lock(&per_row_mutex);
  delete per_row_context;
  per_row_context = nullptr;
}

// Runs through RunOnce, so one context is made and one exit handler is registered.
void CreatePerRowContext() {
  per_row_context = new pexmul::ExecutionContext();
  atexit(&DestroyPerRowContext);
}

// Family and Format must describe the same kernel shape, as in the 12x1 and 12x8 pairs used below.
template <pexmul::KernelFamily Family, typename Format, typename Pipeline>
void PerRowProduct(pexmul::ExecutionContext* context,
                   const pexmul::MatrixView<const uint8_t, pexmul::RowMajor>& lhs,
                   const pexmul::MatrixView<const uint8_t, pexmul::ColMajor>& rhs,
                   const pexmul::MatrixView<uint8_t, pexmul::ColMajor>& result,
                   const pexmul::VectorMap<int32_t, pexmul::PerRow>& lhs_offset,
                   const pexmul::VectorDup<int32_t, pexmul::PerColumn>& rhs_offset,
                   const Pipeline& pipeline) {
  pexmul::DefaultKernel<Family, pexmul::DefaultL8R8BitDepthParams> kernel;
  pexmul::ThreadedGemm<Format, uint8_t, uint8_t, pexmul::DefaultL8R8BitDepthParams>(
      context, kernel, lhs, rhs, result, lhs_offset, rhs_offset, pipeline);
}

}  // namespace

// The entries are matched by position, so their order must follow the struct's fields.
const QuantizedMatMulKernels kQuantizedMatMulKernels = {
    &FakeQuantizedGemm, &DynamicRangeQuantizedGemm, &QuantizedGemmFromFloat, &QuantizedGemmUint8,
    &QuantizedGemmPerRow};

// Keeps the pointer and not a copy, so the table must outlive the products that use it.
void SetEightBitGemmCalls(const EightBitGemmCalls* calls) {
  gemm_calls = calls == nullptr ? &kPexmulCalls : calls;
}

// For -51 to 204 the width is 255 and the offset is -51, so the value 0 has code 51. At width 0
// the quotient is infinite or NaN and ends as an int32 bound or 0.
int32_t OperandOffset(float lo, float hi) {
  const float width = hi - lo;
  return RoundToInt32Saturated(lo * 256.0f / (width * kLevelRatio));
}

float ProductScale(float a_width, float b_width) {
  // One step of an operand is its width / 255, so this is the real value of one unit of code
  // product.
  return (a_width * kInverseLevelsSquared) * b_width;
}

QuantizedGemmParameters ComputeQuantizedGemmParameters(float a_min, float a_max, float b_min,
                                                       float b_max, float c_min, float c_max) {
  const float s = ProductScale(a_max - a_min, b_max - b_min);
  // C's minimum determines the offset and C's width the multiplier; both need the same s.
  return {OperandOffset(a_min, a_max), OperandOffset(b_min, b_max), ResultOffset(c_min, s),
          ResultMultiplier(s, c_max - c_min), kResultShift};
}

void QuantizedGemmUint8(bool, bool, bool, int32_t m, int32_t n, int32_t k, float,
                        const uint8_t* a, int32_t lda, const uint8_t* b, int32_t ldb, float,
                        uint8_t* c, int32_t ldc, float a_min, float a_max, float b_min,
                        float b_max, float c_min, float c_max, int32_t mode) {
  // The codes in a and b must have been made over these same ranges, or the offsets will not match
  // them.
  const QuantizedGemmParameters p =
      ComputeQuantizedGemmParameters(a_min, a_max, b_min, b_max, c_min, c_max);
  ExchangedGemm(m, n, k, a, lda, b, ldb, c, ldc, p, mode);
}

void QuantizedGemmFromFloat(bool, bool, bool, int32_t m, int32_t n, int32_t k, float,
                            const float* a, int32_t lda, const float* b, int32_t ldb, float,
                            float* c, int32_t ldc, float a_min, float a_max, float b_min,
                            float b_max, float c_min, float c_max, int32_t mode) {
  // The code buffers are sized without padding, which is why the strides have to be k, k and n.
  const int32_t a_count = ElementCount(m, k);
  const int32_t b_count = ElementCount(n, k);
  const int32_t c_count = ElementCount(m, n);
  std::vector<uint8_t> a_codes(static_cast<size_t>(a_count));
  std::vector<uint8_t> b_codes(static_cast<size_t>(b_count));
  QuantizeToUint8(a_codes.data(), a, a_count, a_min, a_max, kLevels);
  QuantizeToUint8(b_codes.data(), b, b_count, b_min, b_max, kLevels);
  std::vector<uint8_t> c_codes(static_cast<size_t>(c_count));
  // Built from the ranges used for quantising above; C's range is used again below to turn its
  // codes into floats.
  const QuantizedGemmParameters p =
      ComputeQuantizedGemmParameters(a_min, a_max, b_min, b_max, c_min, c_max);
  ExchangedGemm(m, n, k, a_codes.data(), lda, b_codes.data(), ldb, c_codes.data(), ldc, p, mode);
  DequantizeFromUint8(c, c_codes.data(), c_count, c_min, c_max, kLevels);
}

void DynamicRangeQuantizedGemm(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m,
                               int32_t n, int32_t k, float alpha, const float* a, int32_t lda,
                               const float* b, int32_t ldb, float beta, float* c, int32_t ldc,
                               int32_t mode) {
  const Range a_range = MeasureRange(a, ElementCount(m, k));
  const Range b_range = MeasureRange(b, ElementCount(n, k));
  std::vector<float> reference(static_cast<size_t>(ElementCount(m, n)));
  // A full float product is computed just to learn C's range; c itself is not written until the
  // 8-bit result is dequantised.
  FusedFloatProduct(m, n, k, a, b, reference.data());
  const Range c_range = MeasureRange(reference.data(), ElementCount(m, n));
  QuantizedGemmFromFloat(transpose_a, transpose_b, transpose_c, m, n, k, alpha, a, lda, b, ldb,
                         beta, c, ldc, a_range.min, a_range.max, b_range.min, b_range.max,
                         c_range.min, c_range.max, mode);
}

void FakeQuantizedGemm(bool, bool, bool, int32_t m, int32_t n, int32_t k, float, const float* a,
                       int32_t, const float* b, int32_t, float, float* c, int32_t) {
  const int32_t a_count = ElementCount(m, k);
  const int32_t b_count = ElementCount(n, k);
  const int32_t c_count = ElementCount(m, n);
  std::vector<float> a_rounded(static_cast<size_t>(a_count));
  std::vector<float> b_rounded(static_cast<size_t>(b_count));
  RoundToMeasuredGrid(a, a_count, a_rounded.data());
  RoundToMeasuredGrid(b, b_count, b_rounded.data());
  // The unrounded product goes into c first, since its range must be measured over all elements
  // before one can be rounded.
  FusedFloatProduct(m, n, k, a_rounded.data(), b_rounded.data(), c);
  std::vector<float> c_rounded(static_cast<size_t>(c_count));
  RoundToMeasuredGrid(c, c_count, c_rounded.data());
  // An empty vector may have a null data pointer, which memcpy must not receive even for 0 bytes.
  if (c_count > 0) std::memcpy(c, c_rounded.data(), static_cast<size_t>(c_count) * sizeof(float));
}

void QuantizedGemmPerRow(bool, bool, bool, int32_t m, int32_t n, int32_t k, float,
                         const uint8_t* a, int32_t lda, const uint8_t* b, int32_t ldb, float,
                         uint8_t* c, int32_t ldc, float a_min, float a_max,
                         const std::vector<float>& b_row_min, const std::vector<float>& b_row_max,
                         const std::vector<float>& c_row_min, const std::vector<float>& c_row_max,
                         int32_t /*mode*/) {
  // A negative n becomes 0 here, as a direct cast to size_t would give a huge row count.
  const size_t rows = n < 0 ? 0 : static_cast<size_t>(n);
  CHECK(b_row_min.size() >= rows && b_row_max.size() >= rows && c_row_min.size() >= rows &&
        c_row_max.size() >= rows)
      << "Per-row ranges for " << n << " rows of B.";
  // Creation comes before the lock and the null test after it, so a context destroyed in between
  // is noticed.
  base::RunOnce(&per_row_once, &CreatePerRowContext);
  base::MutexLock lock(&per_row_mutex);
  if (per_row_context == nullptr) return;  // the process is exiting
  per_row_context->max_threads = GetNumThreads();

  const float a_width = a_max - a_min;
  const int32_t a_offset = OperandOffset(a_min, a_max);
  std::vector<int32_t> b_offsets, result_offsets, multipliers;
  for (size_t j = 0; j < rows; ++j) {
    // The same factors are grouped as in ProductScale, so a row with the whole matrix's range gets
    // the same s.
    const float s = (b_row_max[j] - b_row_min[j]) * (a_width * kInverseLevelsSquared);
    b_offsets.push_back(OperandOffset(b_row_min[j], b_row_max[j]));
    result_offsets.push_back(ResultOffset(c_row_min[j], s));
    multipliers.push_back(ResultMultiplier(s, c_row_max[j] - c_row_min[j]));
  }
  // Returns with c untouched, also for k = 0, where the float product would write zeros.
  if (m <= 0 || n <= 0 || k <= 0) return;

  // B is the left side, so row j of B yields column j of C, and each column of the result is one
  // row of C.
  const pexmul::MatrixView<const uint8_t, pexmul::RowMajor> lhs{b, n, k, ldb};
  const pexmul::MatrixView<const uint8_t, pexmul::ColMajor> rhs{a, k, m, lda};
  const pexmul::MatrixView<uint8_t, pexmul::ColMajor> result{c, n, m, ldc};
  // The per-row vectors are passed by pointer and must stay alive and unresized until the product
  // returns.
  const pexmul::VectorMap<int32_t, pexmul::PerRow> lhs_offset{b_offsets.data(), n};
  const pexmul::VectorDup<int32_t, pexmul::PerColumn> rhs_offset{a_offset, m};
  const pexmul::OutputPipeline<pexmul::OutputStageQuantizeDownInt32ToUint8ScalePC<pexmul::PerRow>>
      pipeline{{{result_offsets.data(), n}, {multipliers.data(), n}, kResultShift}, {}};
  // A single row of A leaves one column on the right side, which the 12x1 kernel fits; wider
  // products take eight columns at a time.
  if (m == 1) {
    PerRowProduct<pexmul::Family12x1, pexmul::KernelFormat12x1>(per_row_context, lhs, rhs, result,
                                                                lhs_offset, rhs_offset, pipeline);
  } else {
    PerRowProduct<pexmul::Family12x8, pexmul::KernelFormat12x8>(per_row_context, lhs, rhs, result,
                                                                lhs_offset, rhs_offset, pipeline);
  }
}

}  // namespace nelvo
}  // namespace sorvik
