// The Eigen product built for AVX2 and FMA inside a binary built for the
// baseline x86-64. Eigen is header-only: compiled here under its own
// namespace name, its instantiations cannot be merged with the baseline
// ones of other sources (same names, other instructions). Every standard
// header it uses is included first, outside the AVX2 target, so that the
// shared inline functions of the standard library stay baseline code.
#include "research/sorvik/learning/nelvo/float_kernels.h"

#if defined(__x86_64__) && !defined(__clang__)

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <queue>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2,fma")
// The target pragma does not define the instruction-set macros through
// which Eigen chooses its packets.
#define __AVX__ 1
#define __AVX2__ 1
#define __FMA__ 1
#define Eigen NelvoEigenAvx2Fma
#include <Eigen/Core>

namespace sorvik {
namespace nelvo {
namespace {
#include "research/sorvik/learning/nelvo/eigen_product_body.h"
}  // namespace

void EigenGemmAvx2Fma(int32_t m, int32_t n, int32_t k, const float* a, const float* b, float* c) {
  EigenGemm(m, n, k, a, b, c);
}

}  // namespace nelvo
}  // namespace sorvik

#undef Eigen
#undef __FMA__
#undef __AVX2__
#undef __AVX__
#pragma GCC pop_options

#elif defined(__x86_64__)

// Other compilers (the fuzzing build's) take the baseline product.
namespace sorvik {
namespace nelvo {

void EigenGemmAvx2Fma(int32_t m, int32_t n, int32_t k, const float* a, const float* b, float* c) {
  PortableFloatKernels().eigen_gemm(m, n, k, a, b, c);
}

}  // namespace nelvo
}  // namespace sorvik

#endif
