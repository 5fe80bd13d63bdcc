// The float products' general-purpose peer: OpenBLAS sgemm on one thread.
#ifndef BENCH_NELVO_BLAS_PEER_H_
#define BENCH_NELVO_BLAS_PEER_H_

#include <cstdint>
#include <vector>

namespace nelvo_bench {

// C = A x B^T, all row-major: A m x k, B n x k, C m x n (the runtime's
// product). The first call pins OpenBLAS to one thread.
void BlasProductABt(int m, int n, int k, const float* a, const float* b, float* c);

// A 3 x 3 SAME convolution of one side x side x in_depth item into
// `filters` channels by im2col (zero padding) and BlasProductABt; `patches`
// is the caller's scratch, kept between calls.
void BlasConv3x3(int side, int in_depth, int filters, const float* x, const float* w,
                 std::vector<float>* patches, float* out);

}  // namespace nelvo_bench

#endif  // BENCH_NELVO_BLAS_PEER_H_
