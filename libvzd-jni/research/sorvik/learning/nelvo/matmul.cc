#include "research/sorvik/learning/nelvo/matmul.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <Eigen/Core>

#include "base/logging.h"
#include "base/run_once.h"
#include "ovra/strings/numbers.h"
#include "research/sorvik/learning/nelvo/matmul_worker_pool.h"
#include "research/sorvik/learning/nelvo/nelvo_util.h"
#include "research/sorvik/learning/nelvo/quantized_matmul.h"
#include "research/sorvik/learning/nelvo/settings.h"

namespace sorvik {
namespace nelvo {

int32_t matmul_mode = 0;
int32_t num_threads_override = 0;

namespace {

constexpr char kMatMulSource[] = "research/sorvik/learning/nelvo/matmul";

// Constant-initialised, so the kernels are there before any initialiser runs.
const QuantizedMatMulKernels* quantized_kernels = &kQuantizedMatMulKernels;

const QuantizedMatMulKernels& Kernels() {
  CHECK_AT(kMatMulSource, 60, quantized_kernels != nullptr)
      << "No 8-bit matrix-multiply kernels are linked.";
  return *quantized_kernels;
}

// The dot product of the plain modes: a head up to B's next 16-byte
// boundary (all of it below 6 elements), four interleaved running sums, and
// a tail of 0 to 3 elements; every step after the first product is fused.
float PlainDot(const float* a, const float* b, int32_t k) {
  int32_t head = k;
  if (k >= 6) {
    const uintptr_t misalignment = reinterpret_cast<uintptr_t>(b) & 0xf;
    head = misalignment == 0 ? 0 : static_cast<int32_t>((16 - misalignment) / sizeof(float));
  }
  float sum = 0.0f;
  int32_t l = 0;
  if (head > 0) {
    sum = a[0] * b[0];
    for (l = 1; l < head; ++l) sum = std::fma(a[l], b[l], sum);
  }
  float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
  for (; k - l >= 4; l += 4) {
    s0 = std::fma(a[l], b[l], s0);
    s1 = std::fma(a[l + 1], b[l + 1], s1);
    s2 = std::fma(a[l + 2], b[l + 2], s2);
    s3 = std::fma(a[l + 3], b[l + 3], s3);
  }
  sum = sum + ((s0 + s1) + (s2 + s3));
  for (; l < k; ++l) sum = std::fma(a[l], b[l], sum);
  return sum;
}

void PlainGemm(int32_t m, int32_t n, int32_t k, const float* a, const float* b, float* c) {
  if (k <= 0) {
    for (int64_t i = 0; i < static_cast<int64_t>(m) * n; ++i) c[i] = 0.0f;
    return;
  }
  for (int32_t j = 0; j < n; ++j) {
    const float* b_row = b + static_cast<int64_t>(j) * k;
    for (int32_t i = 0; i < m; ++i) {
      c[static_cast<int64_t>(i) * n + j] = PlainDot(a + static_cast<int64_t>(i) * k, b_row, k);
    }
  }
}

// The thread counts kept for the process.
int32_t env_threads = 0;
int32_t processor_count = 0;
base::OnceWord env_once{0};
base::OnceWord processor_once{0};

void ReadEnvThreads() {
  const char* text = getenv("NELVO_NUM_THREADS");
  env_threads = text == nullptr ? 0 : StrToInt32Clamped(text, nullptr, 10);
}

void ReadProcessorCount() {
  processor_count = static_cast<int32_t>(sysconf(_SC_NPROCESSORS_CONF));
}

}  // namespace

void SetQuantizedMatMulKernels(const QuantizedMatMulKernels* kernels) {
  quantized_kernels = kernels;
}

void FloatGemmEigen(bool /*transpose_a*/, bool /*transpose_b*/, bool /*transpose_c*/, int32_t m,
                    int32_t n, int32_t k, float /*alpha*/, const float* a, int32_t /*lda*/,
                    const float* b, int32_t /*ldb*/, float /*beta*/, float* c, int32_t /*ldc*/) {
  using RowMajor = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  Eigen::Map<const RowMajor> a_map(a, m, k);
  Eigen::Map<const RowMajor> b_map(b, n, k);
  Eigen::Map<RowMajor> c_map(c, m, n);
  c_map.noalias() = a_map * b_map.transpose();
}

void ComputeMatMul(MatMulOperand a, MatMulOperand b, MatMulOperand c) {
  const int32_t mode = matmul_mode;
  const int32_t m = a.rows;
  const int32_t n = b.rows;
  const int32_t k = a.cols;
  switch (mode) {
    case 0:
    case 3:
      FloatGemmEigen(false, true, true, m, n, k, 1.0f, a.data, k, b.data, k, 0.0f, c.data, n);
      return;
    case 1:
    case 2:
      PlainGemm(m, n, k, a.data, b.data, c.data);
      return;
    case 4:
      Kernels().fake_quantized_gemm(false, true, true, m, n, k, 1.0f, a.data, k, b.data, k, 0.0f,
                                    c.data, n);
      return;
    case 5:
      Kernels().dynamic_range_quantized_gemm(false, true, true, m, n, k, 1.0f, a.data, k, b.data,
                                             k, 0.0f, c.data, n, mode);
      return;
    case 6:
    case 7:
      if (a.data_u8 == nullptr) {
        Kernels().quantized_gemm_from_float(false, true, true, m, n, k, 1.0f, a.data, k, b.data,
                                            k, 0.0f, c.data, n, a.min, a.max, b.min, b.max,
                                            c.min, c.max, mode);
      } else if (!b.row_min.empty() && !b.row_max.empty()) {
        Kernels().quantized_gemm_per_row(false, true, true, m, n, k, 1.0f, a.data_u8, k,
                                         b.data_u8, k, 0.0f, c.data_u8, n, a.min, a.max,
                                         b.row_min, b.row_max, c.row_min, c.row_max, mode);
      } else {
        Kernels().quantized_gemm_uint8(false, true, true, m, n, k, 1.0f, a.data_u8, k, b.data_u8,
                                       k, 0.0f, c.data_u8, n, a.min, a.max, b.min, b.max, c.min,
                                       c.max, mode);
      }
      return;
    default:
      return;  // no product in an unknown mode
  }
}

void MatMul(const MatMulOperand& a, const MatMulOperand& b, const MatMulOperand& c) {
  if (!PreferEightBitBuffers() && GetNumThreads() > 1) {
    MatMulMultiThreaded(a, b, c);
    return;
  }
  ComputeMatMul(a, b, c);
}

int32_t GetNumThreads() {
  if (num_threads_override != 0) return num_threads_override;
  base::RunOnce(&env_once, &ReadEnvThreads);
  if (env_threads != 0) return env_threads;
  base::RunOnce(&processor_once, &ReadProcessorCount);
  return processor_count;
}

}  // namespace nelvo
}  // namespace sorvik
