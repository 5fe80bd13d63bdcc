// The matrix product of every fully connected and convolution layer:
// C = A x B^T, with A m rows of k elements, B n rows of k elements and C m
// rows of n elements, all row-major and contiguous (C(i, j) at i * n + j).
//
// The process-wide matmul_mode (settings.h) chooses the arithmetic:
//   0, 3  float, FloatGemmEigen
//   1, 2  float, plain dot-product loops in a fixed summation order
//   4     FakeQuantizedGemm     (float with 256-level operands and result)
//   5     DynamicRangeQuantizedGemm (8-bit, ranges measured on the data)
//   6, 7  8-bit with the ranges the records carry (bit-depth setting 0 or 1)
//   other nothing is computed; C is left as it was
// Modes 4 to 7 run the QuantizedMatMulKernels, the 8-bit kernels of
// quantized_matmul.h unless replaced.
// Float products that are large enough run split over a two-thread worker
// pool (matmul_worker_pool.h) when GetNumThreads() is above 1.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_MATMUL_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_MATMUL_H_

#include <cstdint>
#include <vector>

namespace sorvik {
namespace nelvo {

// One matrix of a product, described by the operator; the element arrays are
// not owned. The product's shape comes from A and B only: m = A.rows,
// n = B.rows, k = A.cols; the result is written as m x n whatever C says.
struct MatMulOperand {
  int32_t cols = 0;  // elements per row (k for A and B)
  int32_t rows = 0;  // m for A, n for B
  float* data = nullptr;
  bool has_range = false;  // min and max hold a range for 8-bit use
  float min = 0.0f;
  float max = 0.0f;
  uint8_t* data_u8 = nullptr;  // row-major 8-bit codes of the same matrix
  std::vector<float> row_min;  // per-row range ends; empty unless supplied
  std::vector<float> row_max;
};

// The kernels of modes 4 to 7 (quantized_matmul.h installs its own). Each
// takes the argument list of a general matrix product, always called as
// transposes false, true, true, alpha 1, beta 0, strides k, k and n.
struct QuantizedMatMulKernels {
  void (*fake_quantized_gemm)(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m,
                              int32_t n, int32_t k, float alpha, const float* a, int32_t lda,
                              const float* b, int32_t ldb, float beta, float* c, int32_t ldc);
  void (*dynamic_range_quantized_gemm)(bool transpose_a, bool transpose_b, bool transpose_c,
                                       int32_t m, int32_t n, int32_t k, float alpha,
                                       const float* a, int32_t lda, const float* b, int32_t ldb,
                                       float beta, float* c, int32_t ldc, int32_t mode);
  void (*quantized_gemm_from_float)(bool transpose_a, bool transpose_b, bool transpose_c,
                                    int32_t m, int32_t n, int32_t k, float alpha, const float* a,
                                    int32_t lda, const float* b, int32_t ldb, float beta, float* c,
                                    int32_t ldc, float a_min, float a_max, float b_min, float b_max,
                                    float c_min, float c_max, int32_t mode);
  void (*quantized_gemm_uint8)(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m,
                               int32_t n, int32_t k, float alpha, const uint8_t* a, int32_t lda,
                               const uint8_t* b, int32_t ldb, float beta, uint8_t* c, int32_t ldc,
                               float a_min, float a_max, float b_min, float b_max, float c_min,
                               float c_max, int32_t mode);
  void (*quantized_gemm_per_row)(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m,
                                 int32_t n, int32_t k, float alpha, const uint8_t* a, int32_t lda,
                                 const uint8_t* b, int32_t ldb, float beta, uint8_t* c,
                                 int32_t ldc, float a_min, float a_max,
                                 const std::vector<float>& b_row_min,
                                 const std::vector<float>& b_row_max,
                                 const std::vector<float>& c_row_min,
                                 const std::vector<float>& c_row_max, int32_t mode);
};

// Replaces the kernels of modes 4 to 7 (kept, not copied; null removes
// them), for tests; no product may run meanwhile. A product in one of these
// modes without kernels is fatal.
void SetQuantizedMatMulKernels(const QuantizedMatMulKernels* kernels);

// Writes A x B^T into C's float data (float modes) or 8-bit data (modes 6
// and 7 when A carries 8-bit data). Any thread may call it.
void MatMul(const MatMulOperand& a, const MatMulOperand& b, const MatMulOperand& c);

// One product on the calling thread, in the current matmul_mode.
void ComputeMatMul(MatMulOperand a, MatMulOperand b, MatMulOperand c);

// C = A x B^T through Eigen; only (false, true, true, m, n, k, 1, a, k, b,
// k, 0, c, n) is supported: strides, alpha, beta and transposes are not read.
void FloatGemmEigen(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m, int32_t n,
                    int32_t k, float alpha, const float* a, int32_t lda, const float* b,
                    int32_t ldb, float beta, float* c, int32_t ldc);

// The runtime's thread count: num_threads_override when non-zero, else
// NELVO_NUM_THREADS as strtol reads it (clamped to int32; read once per
// process) when non-zero, else the configured processor count. May be
// negative; the float products split only above 1.
int32_t GetNumThreads();

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_MATMUL_H_
