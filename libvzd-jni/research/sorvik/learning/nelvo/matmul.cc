/*
 * Decides where a matrix product runs and which arithmetic it uses. MatMul picks the calling
 * thread or the threaded path, and both end in ComputeMatMul, which switches on matmul_mode; since
 * the pool's workers call ComputeMatMul for their halves, it must not go back through MatMul. The
 * mode, the thread override and the kernel table are plain process-wide variables read without a
 * lock, so they may change only while no product runs.
 */
#include "research/sorvik/learning/nelvo/matmul.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/logging.h"
#include "base/run_once.h"
#include "ovra/strings/numbers.h"
#include "research/sorvik/learning/nelvo/float_kernels.h"
#include "research/sorvik/learning/nelvo/matmul_worker_pool.h"
#include "research/sorvik/learning/nelvo/nelvo_util.h"
#include "research/sorvik/learning/nelvo/quantized_matmul.h"
#include "research/sorvik/learning/nelvo/settings.h"

namespace sorvik {
namespace nelvo {

// Read anew by each ComputeMatMul call, so the two halves of a split product read it separately.
int32_t matmul_mode = 0;
int32_t num_threads_override = 0;

namespace {

constexpr char kMatMulSource[] = "research/sorvik/learning/nelvo/matmul";

// Constant-initialised, so the kernels are there before any initialiser runs.
const QuantizedMatMulKernels* quantized_kernels = &kQuantizedMatMulKernels;

// Reached only from modes 4 to 7, so the float modes work with no kernels set.
const QuantizedMatMulKernels& Kernels() {
  CHECK_AT(kMatMulSource, 60, quantized_kernels != nullptr)
      << "No 8-bit matrix-multiply kernels are linked.";
  return *quantized_kernels;
}

// The thread counts kept for the process.
int32_t env_threads = 0;
int32_t processor_count = 0;
// Two separate words, so that the processor count is queried only once it is needed, after the
// override and the environment have both given 0.
base::OnceWord env_once{0};
base::OnceWord processor_once{0};

void ReadEnvThreads() {
  const char* text = getenv("NELVO_NUM_THREADS");
  env_threads = text == nullptr ? 0 : StrToInt32Clamped(text, nullptr, 10);
}

void ReadProcessorCount() {
  // This counts configured processors, not just those online. A failing sysconf gives -1, which
  // MatMul's "above 1" test treats as a single thread.
  processor_count = static_cast<int32_t>(sysconf(_SC_NPROCESSORS_CONF));
}

}  // namespace

void SetQuantizedMatMulKernels(const QuantizedMatMulKernels* kernels) {
  quantized_kernels = kernels;
}

void FloatGemmEigen(bool /*transpose_a*/, bool /*transpose_b*/, bool /*transpose_c*/, int32_t m,
                    int32_t n, int32_t k, float /*alpha*/, const float* a, int32_t /*lda*/,
                    const float* b, int32_t /*ldb*/, float /*beta*/, float* c, int32_t /*ldc*/) {
  ActiveFloatKernels().eigen_gemm(m, n, k, a, b, c);
}

void ComputeMatMul(MatMulOperand a, MatMulOperand b, MatMulOperand c) {
  // One read serves both the switch and the mode argument passed to the kernels, so the two agree.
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
      ActiveFloatKernels().plain_gemm(m, n, k, a.data, b.data, c.data);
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
      // A's 8-bit pointer alone chooses between float and 8-bit buffers; when it is set, B and C
      // are used through their 8-bit pointers too.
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
  // The 8-bit test comes first: such products stay whole on this thread, keep their per-row ranges
  // and skip the thread count lookup.
  if (!PreferEightBitBuffers() && GetNumThreads() > 1) {
    MatMulMultiThreaded(a, b, c);
    return;
  }
  ComputeMatMul(a, b, c);
}

int32_t GetNumThreads() {
  // Any non-zero override wins, a negative one included: -1 is returned as it is and keeps
  // products unsplit.
  if (num_threads_override != 0) return num_threads_override;
  base::RunOnce(&env_once, &ReadEnvThreads);
  if (env_threads != 0) return env_threads;
  base::RunOnce(&processor_once, &ReadProcessorCount);
  return processor_count;
}

}  // namespace nelvo
}  // namespace sorvik
