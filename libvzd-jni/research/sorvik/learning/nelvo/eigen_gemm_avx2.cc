// The Eigen product built for AVX2 inside a binary built for the baseline
// x86-64, for the shapes where it gives the baseline product's bits. Eigen
// is header-only: compiled under its own namespace name, its instantiations
// cannot be merged with the baseline ones of other sources (same names,
// other instructions). The standard headers it includes come first, before
// the target pragma, so that their shared inline functions stay baseline
// code.
//
// Without FMA each step stays a rounded product and a rounded sum, as in the
// baseline build. The blocked kernel then sums each output over the depth
// in order within a depth block, starting from zero, and adds the blocks
// into C in order, in both builds, as long as (a) the product takes the
// blocked path (not the small coefficient-wise or the matrix-vector one),
// (b) B's rows fill whole row steps of the wide kernel in every block of
// rows (its one-packet remainder splits the sums, and the baseline's
// narrower remainders sum across the depth) and (c) the depth is cut where
// the baseline cuts it, which this build takes from the baseline's
// blocking. Other shapes take the baseline product. How many of B's rows
// (in whole row steps) and of A's rows are packed together changes no
// output's sums, so those blocks are the wide build's own.
#include "research/sorvik/learning/nelvo/float_kernels.h"

#if defined(__x86_64__) && !defined(__clang__)

#include "research/sorvik/learning/nelvo/eigen_standard_headers.h"

#pragma GCC push_options
#pragma GCC target("avx2")
// The target pragma does not define the instruction-set macros through
// which Eigen chooses its packets.
#define __AVX__ 1
#define __AVX2__ 1
#define Eigen NelvoEigenAvx2
#include <Eigen/Core>

namespace sorvik {
namespace nelvo {
namespace {
#include "research/sorvik/learning/nelvo/eigen_product_body.h"

using Traits = Eigen::internal::gebp_traits<float, float>;

bool GivesBaselineBits(int32_t m, int32_t n, int32_t k) {
  return TakesBlockedProduct(m, n, k) && n % Traits::mr == 0;
}

// `block` rounded down to whole steps, at least one, or all of `total`.
Eigen::Index WholeSteps(Eigen::Index block, Eigen::Index step, Eigen::Index total) {
  if (block >= total) return total;
  return std::max(step, block / step * step);
}

// The wide build's own row blocks around the baseline's depth block; where
// that is longer than the wide build's own, fewer of A's rows are packed
// together, so that they take about as much cache.
ProductBlocks WideBlocks(int32_t m, int32_t n, int32_t k) {
  const ProductBlocks own = EigenBlocks(m, n, k);
  const Eigen::Index depth = BaselineEigenDepthBlock(m, n, k);
  Eigen::Index rows_of_a = own.rows_of_a;
  if (depth > own.depth) rows_of_a = rows_of_a * own.depth / depth;
  return {depth, WholeSteps(own.rows_of_b, Traits::mr, n), WholeSteps(rows_of_a, Traits::nr, m)};
}
}  // namespace

void EigenGemmAvx2(int32_t m, int32_t n, int32_t k, const float* a, const float* b, float* c) {
  if (GivesBaselineBits(m, n, k)) {
    BlockedEigenGemm(m, n, k, a, b, c, WideBlocks(m, n, k));
  } else {
    PortableFloatKernels().eigen_gemm(m, n, k, a, b, c);
  }
}

}  // namespace nelvo
}  // namespace sorvik

#undef Eigen
#undef __AVX2__
#undef __AVX__
#pragma GCC pop_options

#elif defined(__x86_64__)

// Other compilers (the fuzzing build's) take the baseline product.
void sorvik::nelvo::EigenGemmAvx2(int32_t m, int32_t n, int32_t k, const float* a,
                                  const float* b, float* c) {
  PortableFloatKernels().eigen_gemm(m, n, k, a, b, c);
}

#endif
