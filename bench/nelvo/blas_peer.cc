/*
 * Computes a row-major A x B^T with one sgemm call and builds a 3 x 3 convolution on top of it.
 * The convolution copies the nine input pixels around each output position into one row of a patch
 * matrix, then multiplies that matrix by the filters.
 */
#include "blas_peer.h"

#include <cblas.h>

#include <algorithm>

namespace nelvo_bench {
namespace {

// One thread from the start: OpenBLAS's idle workers would otherwise spin
// beside every benchmark of the binary.
const bool kOneThread = [] {
  openblas_set_num_threads(1);
  return true;
}();

}  // namespace

void BlasProductABt(int m, int n, int k, const float* a, const float* b, float* c) {
  // The leading dimensions k, k and n are the row lengths, so rows must lie without gaps. With
  // beta 0, the old contents of c do not enter the result.
  cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, m, n, k, 1.0f, a, k, b, k, 0.0f, c, n);
}

void BlasConv3x3(int side, int in_depth, int filters, const float* x, const float* w,
                 std::vector<float>* patches, float* out) {
  const int64_t k = int64_t{9} * in_depth, positions = int64_t{side} * side;
  patches->resize(static_cast<size_t>(k * positions));
  float* p = patches->data();
  for (int oy = 0; oy < side; ++oy) {
    for (int ox = 0; ox < side; ++ox) {
      for (int ky = 0; ky < 3; ++ky) {
        const int iy = oy + ky - 1;
        // p advances in the loop header, so a padded pixel fills its slot too and every row keeps
        // k floats.
        for (int kx = 0; kx < 3; ++kx, p += in_depth) {
          const int ix = ox + kx - 1;
          if (iy < 0 || iy >= side || ix < 0 || ix >= side) {
            std::fill(p, p + in_depth, 0.0f);
          } else {
            const float* from = x + (int64_t{iy} * side + ix) * in_depth;
            std::copy(from, from + in_depth, p);
          }
        }
      }
    }
  }
  BlasProductABt(static_cast<int>(positions), filters, static_cast<int>(k), patches->data(), w,
                 out);
}

}  // namespace nelvo_bench
