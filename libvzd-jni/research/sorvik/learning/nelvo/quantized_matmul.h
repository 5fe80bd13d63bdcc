// The kernels of matmul modes 4 to 7 (matmul.h), installed there from the
// start. Each takes the argument list of a general matrix product and is
// specified for the dispatcher's call: transposes false, true, true, alpha 1,
// beta 0, strides k, k and n (alpha and beta are not applied).
//
// The 8-bit products run in pexmul, with B and A exchanged so that its
// column-major result is the row-major C. Ranges turn into the library's
// integers as QuantizedGemmParameters says; every float-to-integer step
// saturates at the int32 bounds (NaN gives 0), so ranges of width 0 give
// finite parameters, whose codes saturate or are 0.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_QUANTIZED_MATMUL_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_QUANTIZED_MATMUL_H_

#include <cstdint>
#include <vector>

#include "research/sorvik/learning/nelvo/matmul.h"

namespace sorvik {
namespace nelvo {

// The five kernels, as matmul.cc installs them.
extern const QuantizedMatMulKernels kQuantizedMatMulKernels;

// round(lo * 256 / ((hi - lo) * 1.0039216)): the offset QuantizeToUint8
// subtracts over the same range, so that code + offset counts steps.
int32_t OperandOffset(float lo, float hi);

// The integers of one 8-bit product with one range per operand.
struct QuantizedGemmParameters {
  int32_t a_offset;
  int32_t b_offset;
  int32_t result_offset;      // -round(c_min / s)
  int32_t result_multiplier;  // round(s * 255 / (c_max - c_min) * 2^21), s the product scale
  int32_t result_shift;       // 21
};
QuantizedGemmParameters ComputeQuantizedGemmParameters(float a_min, float a_max, float b_min,
                                                       float b_max, float c_min, float c_max);

// s = (width of A * 1/65025) * width of B, in that order.
float ProductScale(float a_width, float b_width);

// Mode 4: operands and result rounded to 256 levels over their measured
// ranges, float products in between.
void FakeQuantizedGemm(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m, int32_t n,
                       int32_t k, float alpha, const float* a, int32_t lda, const float* b,
                       int32_t ldb, float beta, float* c, int32_t ldc);

// Mode 5: ranges of A, B and a float reference product measured, then
// QuantizedGemmFromFloat with them (the reference is discarded).
void DynamicRangeQuantizedGemm(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m,
                               int32_t n, int32_t k, float alpha, const float* a, int32_t lda,
                               const float* b, int32_t ldb, float beta, float* c, int32_t ldc,
                               int32_t mode);

// Float A and B quantised over their ranges, multiplied in 8 bits, the
// result dequantised over C's range into C.
void QuantizedGemmFromFloat(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m,
                            int32_t n, int32_t k, float alpha, const float* a, int32_t lda,
                            const float* b, int32_t ldb, float beta, float* c, int32_t ldc,
                            float a_min, float a_max, float b_min, float b_max, float c_min,
                            float c_max, int32_t mode);

// 8-bit A and B into 8-bit C, one range per matrix.
void QuantizedGemmUint8(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m,
                        int32_t n, int32_t k, float alpha, const uint8_t* a, int32_t lda,
                        const uint8_t* b, int32_t ldb, float beta, uint8_t* c, int32_t ldc,
                        float a_min, float a_max, float b_min, float b_max, float c_min,
                        float c_max, int32_t mode);

// As QuantizedGemmUint8 with a range per row of B and per column of C (n
// each), in a process-wide library context of its own, one product at a
// time. Nothing is written when m, n or k is 0.
void QuantizedGemmPerRow(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m,
                         int32_t n, int32_t k, float alpha, const uint8_t* a, int32_t lda,
                         const uint8_t* b, int32_t ldb, float beta, uint8_t* c, int32_t ldc,
                         float a_min, float a_max, const std::vector<float>& b_row_min,
                         const std::vector<float>& b_row_max, const std::vector<float>& c_row_min,
                         const std::vector<float>& c_row_max, int32_t mode);

// The two calls into pexmul's global product; tests replace them to see
// what is passed (null restores pexmul's).
struct EightBitGemmCalls {
  void (*set_max_threads)(int32_t max_threads);
  void (*quantized_gemm)(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m,
                         int32_t n, int32_t k, const uint8_t* a, int32_t a_offset, int32_t lda,
                         const uint8_t* b, int32_t b_offset, int32_t ldb, uint8_t* c,
                         int32_t c_offset, int32_t c_multiplier, int32_t c_shift, int32_t ldc,
                         int32_t bit_depth_setting);
};
void SetEightBitGemmCalls(const EightBitGemmCalls* calls);

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_QUANTIZED_MATMUL_H_
