// The Eigen product built for AVX2 and FMA inside a binary built for the
// baseline x86-64 (eigen_gemm_wide.inc).
#include "research/sorvik/learning/nelvo/float_kernels.h"

#if defined(__x86_64__) && !defined(__clang__)

#include "research/sorvik/learning/nelvo/eigen_standard_headers.h"

#pragma GCC push_options
#pragma GCC target("avx2,fma")
#define NELVO_EIGEN_NAMESPACE NelvoEigenAvx2Fma
#define NELVO_EIGEN_FUNCTION EigenGemmAvx2Fma
#define NELVO_EIGEN_AVX512 0
#include "research/sorvik/learning/nelvo/eigen_gemm_wide.inc"
#pragma GCC pop_options

#elif defined(__x86_64__)

// Other compilers (the fuzzing build's) take the baseline product.
void sorvik::nelvo::EigenGemmAvx2Fma(int32_t m, int32_t n, int32_t k, const float* a, const float* b,
                                   float* c) {
  PortableFloatKernels().eigen_gemm(m, n, k, a, b, c);
}

#endif
