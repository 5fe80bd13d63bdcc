// The AVX2 and FMA forms of the float kernels (float_kernels.h). Vector
// lanes hold different outputs, or the four running sums of one dot product
// that the portable form keeps in four variables, so every output sees the
// portable form's operations in its order, each rounded alike. Built with
// target attributes rather than flags, so that nothing else in the binary
// can pick up an AVX2 copy of a shared inline function.
#include "research/sorvik/learning/nelvo/float_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#define NELVO_AVX2_FMA __attribute__((target("avx2,fma")))

namespace sorvik {
namespace nelvo {
namespace {

NELVO_AVX2_FMA inline float Fma(float a, float b, float c) { return __builtin_fmaf(a, b, c); }

// (s0 + s1) + (s2 + s3) of the four running sums in lanes 0 to 3.
NELVO_AVX2_FMA inline float CombineSums(__m128 s) {
  alignas(16) float v[4];
  _mm_store_ps(v, s);
  return (v[0] + v[1]) + (v[2] + v[3]);
}

// The plain modes' dot products of R rows of A (`stride` apart) with one
// row of B, whose head length all of them share.
template <int R>
NELVO_AVX2_FMA inline void PlainDots(const float* a, int64_t stride, const float* b, int32_t k,
                                     int32_t head, float* dots) {
  float sum[R];
  __m128 s[R];
  for (int r = 0; r < R; ++r) {
    sum[r] = 0.0f;
    s[r] = _mm_setzero_ps();
  }
  int32_t l = 0;
  if (head > 0) {
    for (int r = 0; r < R; ++r) {
      const float* ar = a + r * stride;
      sum[r] = ar[0] * b[0];
      for (int32_t h = 1; h < head; ++h) sum[r] = Fma(ar[h], b[h], sum[r]);
    }
    l = head;
  }
  for (; k - l >= 4; l += 4) {
    const __m128 bv = _mm_loadu_ps(b + l);
    for (int r = 0; r < R; ++r) s[r] = _mm_fmadd_ps(_mm_loadu_ps(a + r * stride + l), bv, s[r]);
  }
  for (int r = 0; r < R; ++r) {
    const float* ar = a + r * stride;
    float v = sum[r] + CombineSums(s[r]);
    for (int32_t t = l; t < k; ++t) v = Fma(ar[t], b[t], v);
    dots[r] = v;
  }
}

NELVO_AVX2_FMA void PlainGemm(int32_t m, int32_t n, int32_t k, const float* a, const float* b,
                              float* c) {
  if (k <= 0) {
    for (int64_t i = 0; i < static_cast<int64_t>(m) * n; ++i) c[i] = 0.0f;
    return;
  }
  constexpr int kRows = 8;  // independent chains enough to hide the FMA latency
  float dots[kRows];
  for (int32_t j = 0; j < n; ++j) {
    const float* b_row = b + static_cast<int64_t>(j) * k;
    const int32_t head = k >= 6 ? static_cast<int32_t>(ElementsBeforeBoundary(b_row)) : k;
    int32_t i = 0;
    for (; m - i >= kRows; i += kRows) {
      PlainDots<kRows>(a + static_cast<int64_t>(i) * k, k, b_row, k, head, dots);
      for (int r = 0; r < kRows; ++r) c[static_cast<int64_t>(i + r) * n + j] = dots[r];
    }
    for (; i < m; ++i) {
      PlainDots<1>(a + static_cast<int64_t>(i) * k, k, b_row, k, head, dots);
      c[static_cast<int64_t>(i) * n + j] = dots[0];
    }
  }
}

// One tap group's sum for V vectors of 8 channels: the first product
// rounded, the others fused, then added to the pixel's sums.
template <int G, int V>
NELVO_AVX2_FMA inline void AddTapGroup(const float* x, const float* w, int64_t d, __m256* acc) {
  __m256 s[V];
  for (int v = 0; v < V; ++v) s[v] = _mm256_mul_ps(_mm256_loadu_ps(x + 8 * v), _mm256_loadu_ps(w + 8 * v));
  for (int j = 1; j < G; ++j) {
    for (int v = 0; v < V; ++v) {
      s[v] = _mm256_fmadd_ps(_mm256_loadu_ps(x + j * d + 8 * v), _mm256_loadu_ps(w + j * d + 8 * v),
                             s[v]);
    }
  }
  for (int v = 0; v < V; ++v) acc[v] = _mm256_add_ps(acc[v], s[v]);
}

// 8 x V channels of one pixel, over every row, kept in registers.
template <int V>
NELVO_AVX2_FMA inline void PixelChannels(const float* x, int64_t x_row_stride, const float* w,
                                         int64_t w_row_stride, int64_t rows, int64_t d,
                                         int32_t taps, float* out) {
  __m256 acc[V];
  for (int v = 0; v < V; ++v) acc[v] = _mm256_setzero_ps();
  for (int64_t r = 0; r < rows; ++r) {
    const float* xr = x + r * x_row_stride;
    const float* wr = w + r * w_row_stride;
    int32_t t = 0;
    for (; taps - t >= 5; t += 5) AddTapGroup<5, V>(xr + t * d, wr + t * d, d, acc);
    for (; taps - t >= 3; t += 3) AddTapGroup<3, V>(xr + t * d, wr + t * d, d, acc);
    for (; t < taps; ++t) {
      for (int v = 0; v < V; ++v) {
        acc[v] = _mm256_fmadd_ps(_mm256_loadu_ps(xr + t * d + 8 * v),
                                 _mm256_loadu_ps(wr + t * d + 8 * v), acc[v]);
      }
    }
  }
  for (int v = 0; v < V; ++v) _mm256_storeu_ps(out + 8 * v, acc[v]);
}

// The channels below a multiple of 8, one at a time.
NELVO_AVX2_FMA void PixelChannelTail(const float* x, int64_t x_row_stride, const float* w,
                                     int64_t w_row_stride, int64_t rows, int64_t d, int64_t c,
                                     int32_t taps, float* out) {
  for (; c < d; ++c) {
    float a = 0.0f;
    for (int64_t r = 0; r < rows; ++r) {
      const float* xr = x + r * x_row_stride + c;
      const float* wr = w + r * w_row_stride + c;
      int32_t t = 0;
      for (; taps - t >= 5; t += 5) {
        float s = xr[t * d] * wr[t * d];
        for (int j = 1; j < 5; ++j) s = Fma(xr[(t + j) * d], wr[(t + j) * d], s);
        a += s;
      }
      for (; taps - t >= 3; t += 3) {
        float s = xr[t * d] * wr[t * d];
        for (int j = 1; j < 3; ++j) s = Fma(xr[(t + j) * d], wr[(t + j) * d], s);
        a += s;
      }
      for (; t < taps; ++t) a = Fma(xr[t * d], wr[t * d], a);
    }
    out[c] = a;
  }
}

// Three taps over kRows rows for 8 channels of a run of pixels, the
// 3 x kRows weight vectors held in registers across the run.
template <int kRows>
NELVO_AVX2_FMA inline void ThreeTapRun(const float* x, int64_t x_pixel_stride,
                                       int64_t x_row_stride, const float* w, int64_t w_row_stride,
                                       int64_t d, int64_t pixels, float* out) {
  __m256 wv[kRows][3];
  for (int r = 0; r < kRows; ++r) {
    for (int t = 0; t < 3; ++t) wv[r][t] = _mm256_loadu_ps(w + r * w_row_stride + t * d);
  }
  for (int64_t p = 0; p < pixels; ++p, x += x_pixel_stride, out += d) {
    __m256 acc = _mm256_setzero_ps();
    for (int r = 0; r < kRows; ++r) {
      const float* xr = x + r * x_row_stride;
      __m256 s = _mm256_mul_ps(_mm256_loadu_ps(xr), wv[r][0]);
      s = _mm256_fmadd_ps(_mm256_loadu_ps(xr + d), wv[r][1], s);
      s = _mm256_fmadd_ps(_mm256_loadu_ps(xr + 2 * d), wv[r][2], s);
      acc = _mm256_add_ps(acc, s);
    }
    _mm256_storeu_ps(out, acc);
  }
}

NELVO_AVX2_FMA void PixelsMultiplierOne(const float* x, int64_t x_pixel_stride,
                                        int64_t x_row_stride, const float* w,
                                        int64_t w_row_stride, int64_t rows, int64_t d,
                                        int32_t taps, int64_t pixels, float* out) {
  if (taps == 3 && rows >= 1 && rows <= 3) {  // a 3 x 3 filter's windows
    int64_t c = 0;
    for (; d - c >= 8; c += 8) {
      if (rows == 3) {
        ThreeTapRun<3>(x + c, x_pixel_stride, x_row_stride, w + c, w_row_stride, d, pixels, out + c);
      } else if (rows == 2) {
        ThreeTapRun<2>(x + c, x_pixel_stride, x_row_stride, w + c, w_row_stride, d, pixels, out + c);
      } else {
        ThreeTapRun<1>(x + c, x_pixel_stride, x_row_stride, w + c, w_row_stride, d, pixels, out + c);
      }
    }
    if (c < d) {
      for (int64_t p = 0; p < pixels; ++p) {
        PixelChannelTail(x + p * x_pixel_stride, x_row_stride, w, w_row_stride, rows, d, c, taps,
                         out + p * d);
      }
    }
    return;
  }
  for (int64_t p = 0; p < pixels; ++p) {
    const float* xp = x + p * x_pixel_stride;
    float* op = out + p * d;
    int64_t c = 0;
    for (; d - c >= 32; c += 32) {
      PixelChannels<4>(xp + c, x_row_stride, w + c, w_row_stride, rows, d, taps, op + c);
    }
    for (; d - c >= 8; c += 8) {
      PixelChannels<1>(xp + c, x_row_stride, w + c, w_row_stride, rows, d, taps, op + c);
    }
    PixelChannelTail(xp, x_row_stride, w, w_row_stride, rows, d, c, taps, op);
  }
}

NELVO_AVX2_FMA void RowAnyMultiplier(const float* x, const float* w, int64_t c_in, int32_t m,
                                     int32_t taps, float* acc) {
  const int64_t d = c_in * m;
  for (int32_t t = 0; t < taps; ++t) {
    const float* xt = x + t * c_in;
    const float* wt = w + t * d;
    for (int64_t c = 0; c < c_in; ++c) {
      const float v = xt[c];
      const __m256 vv = _mm256_set1_ps(v);
      float* a = acc + c * m;
      const float* f = wt + c * m;
      int32_t j = 0;
      for (; m - j >= 8; j += 8) {
        _mm256_storeu_ps(a + j, _mm256_fmadd_ps(vv, _mm256_loadu_ps(f + j), _mm256_loadu_ps(a + j)));
      }
      for (; j < m; ++j) a[j] = Fma(v, f[j], a[j]);
    }
  }
}

NELVO_AVX2_FMA float AddDot(const float* w, const float* x, int64_t c, float sum) {
  if (c <= 5) {
    for (int64_t i = 0; i < c; ++i) sum = Fma(w[i], x[i], sum);
    return sum;
  }
  const int64_t head = ElementsBeforeBoundary(x) < c ? ElementsBeforeBoundary(x) : c;
  int64_t i = 0;
  for (; i < head; ++i) sum = Fma(w[i], x[i], sum);
  __m128 s = _mm_setzero_ps();
  for (; c - i >= 4; i += 4) s = _mm_fmadd_ps(_mm_loadu_ps(w + i), _mm_loadu_ps(x + i), s);
  sum += CombineSums(s);
  for (; i < c; ++i) sum = Fma(w[i], x[i], sum);
  return sum;
}

}  // namespace

const FloatKernels kAvx2FmaFloatKernels = {"avx2-fma", &EigenGemmAvx2, &PlainGemm,
                                           &PixelsMultiplierOne, &RowAnyMultiplier, &AddDot};

}  // namespace nelvo
}  // namespace sorvik

#endif  // defined(__x86_64__)
