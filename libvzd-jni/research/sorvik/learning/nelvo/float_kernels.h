// The float inner loops of the products and window operators, in one form
// per instruction set: portable C++ everywhere (fused steps through fmaf,
// which is one instruction on aarch64) and, on x86-64, AVX2 with FMA.
// The runtime picks the widest form the processor runs, once.
//
// Every form gives the bits of the portable one: hardware FMA rounds as
// fmaf and each output keeps its summation order; only the lanes that
// compute different outputs at once differ. The Eigen product is built for
// AVX2 without FMA and used only for the shapes where it sums as the
// baseline build does (eigen_gemm_avx2.cc).
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_FLOAT_KERNELS_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_FLOAT_KERNELS_H_

#include <cstdint>

namespace sorvik {
namespace nelvo {

struct FloatKernels {
  const char* name;
  // C = A x B^T (A m x k, B n x k, C m x n, row-major) through Eigen.
  void (*eigen_gemm)(int32_t m, int32_t n, int32_t k, const float* a, const float* b, float* c);
  // The same in the plain modes' loops and summation order (matmul.h).
  void (*plain_gemm)(int32_t m, int32_t n, int32_t k, const float* a, const float* b, float* c);
  // A run of depthwise output pixels with multiplier 1 whose windows cover
  // the same filter taps: for pixel p (x moving on by x_pixel_stride, the
  // result at out + p * d) the d values are set to 0, then for each of
  // `rows` filter rows (x and w moving on by their row strides) the channel
  // vectors of `taps` taps (d values each) are folded in, five, three, then
  // one tap at a time.
  void (*depthwise_pixels_multiplier_one)(const float* x, int64_t x_pixel_stride,
                                          int64_t x_row_stride, const float* w,
                                          int64_t w_row_stride, int64_t rows, int64_t d,
                                          int32_t taps, int64_t pixels, float* out);
  // One filter row for multiplier m: input channel c against its m filter
  // values, folded into acc[0..c_in * m).
  void (*depthwise_row_any_multiplier)(const float* x, const float* w, int64_t c_in, int32_t m,
                                       int32_t taps, float* acc);
  // sum plus the dot product of c values, in the locally connected order.
  float (*locally_connected_add_dot)(const float* w, const float* x, int64_t c, float sum);
};

// The portable form.
const FloatKernels& PortableFloatKernels();
// The AVX2 and FMA form; null off x86-64 or on a processor without them.
const FloatKernels* Avx2FmaFloatKernels();
// The form in use: the one SetFloatKernels gave, else the widest one.
const FloatKernels& ActiveFloatKernels();
// Replaces the choice (kept, not copied; null restores it), for tests; no
// operator may run meanwhile.
void SetFloatKernels(const FloatKernels* kernels);

// The elements before p's next 16-byte boundary (0 to 3): the head of the
// plain and locally connected dot products.
inline int64_t ElementsBeforeBoundary(const float* p) {
  const uintptr_t misalignment = reinterpret_cast<uintptr_t>(p) & 0xf;
  return misalignment == 0 ? 0 : static_cast<int64_t>((16 - misalignment) / sizeof(float));
}

// The depth block length of the portable form's Eigen product.
int64_t BaselineEigenDepthBlock(int32_t m, int32_t n, int32_t k);

// The x86-64 forms, defined only there.
void EigenGemmAvx2(int32_t m, int32_t n, int32_t k, const float* a, const float* b, float* c);
extern const FloatKernels kAvx2FmaFloatKernels;

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_FLOAT_KERNELS_H_
