#include "research/sorvik/learning/nelvo/float_kernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <Eigen/Core>

namespace sorvik {
namespace nelvo {
namespace {

#include "research/sorvik/learning/nelvo/eigen_product_body.h"

// The product expression's bits: its blocked product over Eigen's own
// blocks (with kept packing buffers), its other products as they are.
void EigenGemm(int32_t m, int32_t n, int32_t k, const float* a, const float* b, float* c) {
  if (TakesBlockedProduct(m, n, k)) {
    BlockedEigenGemm(m, n, k, a, b, c, EigenBlocks(m, n, k));
    return;
  }
  using RowMajor = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  Eigen::Map<const RowMajor> a_map(a, m, k);
  Eigen::Map<const RowMajor> b_map(b, n, k);
  Eigen::Map<RowMajor> c_map(c, m, n);
  c_map.noalias() = a_map * b_map.transpose();
}

// Four running sums over a[l..] and b[l..], each taking every fourth
// element with fused steps while at least four remain, joined as
// (s0 + s1) + (s2 + s3); l moves past them.
template <class Index>
float FourRunningSums(const float* a, const float* b, Index k, Index* l) {
  float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
  Index i = *l;
  for (; k - i >= 4; i += 4) {
    s0 = std::fma(a[i], b[i], s0);
    s1 = std::fma(a[i + 1], b[i + 1], s1);
    s2 = std::fma(a[i + 2], b[i + 2], s2);
    s3 = std::fma(a[i + 3], b[i + 3], s3);
  }
  *l = i;
  return (s0 + s1) + (s2 + s3);
}

// The dot product of the plain modes: a head up to B's next 16-byte
// boundary (all of it below 6 elements), four interleaved running sums, and
// a tail of 0 to 3 elements; every step after the first product is fused.
float PlainDot(const float* a, const float* b, int32_t k) {
  const int32_t head = k >= 6 ? static_cast<int32_t>(ElementsBeforeBoundary(b)) : k;
  float sum = 0.0f;
  int32_t l = 0;
  if (head > 0) {
    sum = a[0] * b[0];
    for (l = 1; l < head; ++l) sum = std::fma(a[l], b[l], sum);
  }
  sum = sum + FourRunningSums(a, b, k, &l);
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

// Taps folded five, three, then one at a time; within a group the first
// product is rounded, the others fused, and the group's sum is added.
void RowMultiplierOne(const float* x, const float* w, int64_t d, int32_t taps, float* acc) {
  int32_t t = 0;
  for (; taps - t >= 5; t += 5) {
    for (int64_t c = 0; c < d; ++c) {
      float s = x[t * d + c] * w[t * d + c];
      for (int32_t j = 1; j < 5; ++j) s = std::fma(x[(t + j) * d + c], w[(t + j) * d + c], s);
      acc[c] += s;
    }
  }
  for (; taps - t >= 3; t += 3) {
    for (int64_t c = 0; c < d; ++c) {
      float s = x[t * d + c] * w[t * d + c];
      for (int32_t j = 1; j < 3; ++j) s = std::fma(x[(t + j) * d + c], w[(t + j) * d + c], s);
      acc[c] += s;
    }
  }
  for (; t < taps; ++t) {
    for (int64_t c = 0; c < d; ++c) acc[c] = std::fma(x[t * d + c], w[t * d + c], acc[c]);
  }
}

void PixelsMultiplierOne(const float* x, int64_t x_pixel_stride, int64_t x_row_stride,
                         const float* w, int64_t w_row_stride, int64_t rows, int64_t d,
                         int32_t taps, int64_t pixels, float* out) {
  for (int64_t p = 0; p < pixels; ++p) {
    float* acc = out + p * d;
    for (int64_t c = 0; c < d; ++c) acc[c] = 0.0f;
    for (int64_t r = 0; r < rows; ++r) {
      RowMultiplierOne(x + p * x_pixel_stride + r * x_row_stride, w + r * w_row_stride, d, taps,
                       acc);
    }
  }
}

void RowAnyMultiplier(const float* x, const float* w, int64_t c_in, int32_t m, int32_t taps,
                      float* acc) {
  const int64_t d = c_in * m;
  for (int32_t t = 0; t < taps; ++t) {
    const float* xt = x + t * c_in;
    const float* wt = w + t * d;
    for (int64_t c = 0; c < c_in; ++c) {
      const float v = xt[c];
      for (int32_t j = 0; j < m; ++j) acc[c * m + j] = std::fma(v, wt[c * m + j], acc[c * m + j]);
    }
  }
}

// Up to 5 channels one at a time; else a head up to x's next 16-byte
// boundary, four partial sums, and a tail.
float AddDot(const float* w, const float* x, int64_t c, float sum) {
  if (c <= 5) {
    for (int64_t i = 0; i < c; ++i) sum = std::fma(w[i], x[i], sum);
    return sum;
  }
  const int64_t head = std::min(ElementsBeforeBoundary(x), c);
  int64_t i = 0;
  for (; i < head; ++i) sum = std::fma(w[i], x[i], sum);
  sum += FourRunningSums(w, x, c, &i);
  for (; i < c; ++i) sum = std::fma(w[i], x[i], sum);
  return sum;
}

const FloatKernels kPortable = {"portable", &EigenGemm,        &PlainGemm,
                                &PixelsMultiplierOne, &RowAnyMultiplier, &AddDot};

const FloatKernels* Widest() {
  if (const FloatKernels* avx2 = Avx2FmaFloatKernels()) return avx2;
  return &kPortable;
}

std::atomic<const FloatKernels*> replacement{nullptr};

}  // namespace

const FloatKernels& PortableFloatKernels() { return kPortable; }

int64_t BaselineEigenDepthBlock(int32_t m, int32_t n, int32_t k) {
  return EigenBlocks(m, n, k).depth;
}

const FloatKernels* Avx2FmaFloatKernels() {
#if defined(__x86_64__)
  static const bool runs = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return runs ? &kAvx2FmaFloatKernels : nullptr;
#else
  return nullptr;
#endif
}

const FloatKernels& ActiveFloatKernels() {
  static const FloatKernels* const widest = Widest();
  const FloatKernels* chosen = replacement.load(std::memory_order_acquire);
  return chosen != nullptr ? *chosen : *widest;
}

void SetFloatKernels(const FloatKernels* kernels) {
  replacement.store(kernels, std::memory_order_release);
}

}  // namespace nelvo
}  // namespace sorvik
