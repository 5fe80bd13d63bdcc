/*
 * Turns the three run-time storage flags into one of eight compile-time instantiations of
 * QuantizedGemmForLayout and runs it under one process-wide mutex. SetMaxThreads takes the same
 * mutex, so a new limit cannot land in the middle of a product, and callers on different threads
 * get their products one after another.
 */
#include "pexmul/pexmul.h"

#include <pthread.h>

namespace pexmul {
namespace {

// Statically initialised and never destroyed, like the context it guards.
pthread_mutex_t global_mutex = PTHREAD_MUTEX_INITIALIZER;

// Copying is deleted because a copy would unlock the mutex a second time when it is destroyed.
class GlobalLock {
 public:
  GlobalLock() { pthread_mutex_lock(&global_mutex); }
  ~GlobalLock() { pthread_mutex_unlock(&global_mutex); }
  GlobalLock(const GlobalLock&) = delete;
  GlobalLock& operator=(const GlobalLock&) = delete;
};

}  // namespace

ExecutionContext* GetGlobalContext() {
  static ExecutionContext* const context = new ExecutionContext();
  return context;
}

void SetMaxThreads(int32_t max_threads) {
  GlobalLock lock;
  GetGlobalContext()->max_threads = max_threads;
}

void QuantizedGemm(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m, int32_t n,
                   int32_t k, const uint8_t* a, int32_t a_offset, int32_t lda, const uint8_t* b,
                   int32_t b_offset, int32_t ldb, uint8_t* c, int32_t c_offset,
                   int32_t c_multiplier, int32_t c_shift, int32_t ldc, int32_t bit_depth_setting) {
  GlobalLock lock;
  ExecutionContext* context = GetGlobalContext();
  // A is bit 2, B bit 1 and C bit 0, matching the case order below: row-major A and C with
  // column-major B give 4 | 0 | 1 = 5, the (RowMajor, ColMajor, RowMajor) case.
  const int layout = (transpose_a ? 4 : 0) | (transpose_b ? 2 : 0) | (transpose_c ? 1 : 0);
#define PEXMUL_LAYOUT(index, lhs, rhs, res)                                                     \
  case index:                                                                                \
    QuantizedGemmForLayout<lhs, rhs, res>(context, m, n, k, a, a_offset, lda, b, b_offset, ldb, \
                                          c, c_offset, c_multiplier, c_shift, ldc,             \
                                          bit_depth_setting);                                  \
    break;
  switch (layout) {
    PEXMUL_LAYOUT(0, ColMajor, ColMajor, ColMajor)
    PEXMUL_LAYOUT(1, ColMajor, ColMajor, RowMajor)
    PEXMUL_LAYOUT(2, ColMajor, RowMajor, ColMajor)
    PEXMUL_LAYOUT(3, ColMajor, RowMajor, RowMajor)
    PEXMUL_LAYOUT(4, RowMajor, ColMajor, ColMajor)
    PEXMUL_LAYOUT(5, RowMajor, ColMajor, RowMajor)
    PEXMUL_LAYOUT(6, RowMajor, RowMajor, ColMajor)
    PEXMUL_LAYOUT(7, RowMajor, RowMajor, RowMajor)
  }
#undef PEXMUL_LAYOUT
}

}  // namespace pexmul
