#include "research/sorvik/learning/nelvo/quantization.h"

#include <cmath>
#include <cstring>

#include "base/logging.h"

#if defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace sorvik {
namespace nelvo {

namespace {

// Where every scaled value of a range lies within +-2^30, the rounded value
// fits int32 and so does its difference with the offset: the fast lanes
// need no saturation.
constexpr float kExactLimit = 1073741824.0f;

// 32-bit signed to 0..255, as the two saturating narrowings do.
inline uint8_t NarrowToCode(int64_t value) {
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

inline float ClampToRange(float x, float min, float max) {
  if (x < min) x = min;
  if (x > max) x = max;
  return x;
}

// Add 0.5, add -1 below zero: truncation then rounds half away from zero.
inline float RoundingBias(float y) {
  float t = y + 0.5f;
  if (y < 0.0f) t = t + -1.0f;
  return t;
}

// Truncation toward zero, saturating, NaN to 0 (the lane conversion's rule).
inline int32_t TruncateToInt32Saturated(float t) {
  if (t != t) return 0;
  if (t >= 2147483648.0f) return INT32_MAX;
  if (t < -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// One range's quantisation: N lanes at a time where no value can saturate.
struct RangeQuantizer {
  float min, max, scale;
  int32_t offset;

  // Written as selects rather than branches, so that the lanes vectorise
  // (the signs of the data are not predictable); NaN stays NaN through
  // both clamps and converts to 0.
  template <int N>
  void ExactLanes(uint8_t* dst, const float* src) const {
    int32_t rounded[N];
    for (int l = 0; l < N; ++l) {
      float x = src[l];
      x = min > x ? min : x;
      x = x > max ? max : x;
      const float y = x * scale;
      const float t = (y + 0.5f) + (y < 0.0f ? -1.0f : 0.0f);
      rounded[l] = static_cast<int32_t>(t == t ? t : 0.0f);
    }
    for (int l = 0; l < N; ++l) {
      const int32_t v = rounded[l] - offset;
      dst[l] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }

  uint8_t SaturatingLane(float x) const {
    const int32_t rounded = TruncateToInt32Saturated(RoundingBias(ClampToRange(x, min, max) * scale));
    return NarrowToCode(int64_t{rounded} - offset);
  }
};

#if defined(__aarch64__)
// The lanes' own conversion truncates, saturates and turns NaN into 0, and
// the subtraction and both narrowings saturate: one path for every range.
class NeonLanes {
 public:
  explicit NeonLanes(const RangeQuantizer& q)
      : min_(vdupq_n_f32(q.min)), max_(vdupq_n_f32(q.max)), scale_(vdupq_n_f32(q.scale)),
        offset_(vdupq_n_s32(q.offset)) {}

  // Clamp (a NaN compares false and stays), scale, round, less the offset.
  int32x4_t Four(const float* src) const {
    float32x4_t x = vld1q_f32(src);
    x = vbslq_f32(vcltq_f32(x, min_), min_, x);
    x = vbslq_f32(vcgtq_f32(x, max_), max_, x);
    const float32x4_t y = vmulq_f32(x, scale_);
    const float32x4_t bias = vbslq_f32(vcltq_f32(y, vdupq_n_f32(0.0f)), vdupq_n_f32(-1.0f),
                                       vdupq_n_f32(0.0f));
    const float32x4_t t = vaddq_f32(vaddq_f32(y, vdupq_n_f32(0.5f)), bias);
    return vqsubq_s32(vcvtq_s32_f32(t), offset_);
  }

 private:
  float32x4_t min_, max_, scale_;
  int32x4_t offset_;
};

void NeonQuantize(uint8_t* dst, const float* src, int64_t count, const RangeQuantizer& q) {
  const NeonLanes lanes(q);
  int64_t i = 0;
  for (; count - i >= 16; i += 16) {
    const uint16x8_t low = vcombine_u16(vqmovun_s32(lanes.Four(src + i)),
                                        vqmovun_s32(lanes.Four(src + i + 4)));
    const uint16x8_t high = vcombine_u16(vqmovun_s32(lanes.Four(src + i + 8)),
                                         vqmovun_s32(lanes.Four(src + i + 12)));
    vst1q_u8(dst + i, vcombine_u8(vqmovn_u16(low), vqmovn_u16(high)));
  }
  for (; count - i >= 4; i += 4) {
    const uint16x4_t narrow = vqmovun_s32(lanes.Four(src + i));
    const uint8x8_t codes = vqmovn_u16(vcombine_u16(narrow, narrow));
    uint8_t four[8];
    vst1_u8(four, codes);
    std::memcpy(dst + i, four, 4);
  }
  for (; i < count; ++i) dst[i] = q.SaturatingLane(src[i]);
}
#endif

void QuantizeRange(uint8_t* dst, const float* src, int64_t count, float min, float max,
                   int32_t levels) {
  if (count <= 0) return;
  const float scale = QuantizationScale(min, max, levels);
  if (!std::isfinite(scale)) {
    std::memset(dst, 0, static_cast<size_t>(count));
    return;
  }
  const RangeQuantizer q{min, max, scale, RoundToInt32Saturated(scale * min)};
#if defined(__aarch64__)
  NeonQuantize(dst, src, count, q);
#else
  const bool exact = std::fabs(scale * min) <= kExactLimit && std::fabs(scale * max) <= kExactLimit;
  int64_t i = 0;
  if (exact) {
    for (; count - i >= 16; i += 16) q.ExactLanes<16>(dst + i, src + i);
    for (; count - i >= 4; i += 4) q.ExactLanes<4>(dst + i, src + i);
    for (; i < count; ++i) q.ExactLanes<1>(dst + i, src + i);
  } else {
    for (; i < count; ++i) dst[i] = q.SaturatingLane(src[i]);
  }
#endif
}

inline float StepOf(float min, float max, int32_t levels) {
  return 1.0f / QuantizationScale(min, max, levels);
}

}  // namespace

float QuantizationScale(float min, float max, int32_t levels) {
  const float l = static_cast<float>(levels);
  const float r = l / (l - 1.0f);
  const float s = (max - min) * r;
  return l / s;
}

int32_t RoundToInt32Saturated(float value) {
  if (value != value) return 0;
  const float rounded = std::round(value);
  if (rounded >= 2147483648.0f) return INT32_MAX;
  if (rounded < -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

void QuantizeToUint8(uint8_t* dst, const float* src, int32_t count, float min, float max,
                     int32_t levels) {
  QuantizeRange(dst, src, count, min, max, levels);
}

void QuantizeToUint8PerChannel(uint8_t* dst, const float* src, int32_t count,
                               const std::vector<float>& minima,
                               const std::vector<float>& maxima, int32_t levels) {
  CHECK_LE(minima.size(), maxima.size()) << "A channel without its maximum.";
  const int64_t channels = static_cast<int32_t>(minima.size());
  if (channels <= 0 || count <= 0) return;
  const int64_t per = count / channels;
  for (int64_t c = 0; c < channels; ++c) {
    QuantizeRange(dst + c * per, src + c * per, per, minima[c], maxima[c], levels);
  }
}

void DequantizeFromUint8(float* dst, const uint8_t* src, int32_t count, float min, float max,
                         int32_t levels) {
  const float step = StepOf(min, max, levels);
  for (int32_t i = 0; i < count; ++i) dst[i] = std::fma(static_cast<float>(src[i]), step, min);
}

void DequantizeFromUint8PerChannel(float* dst, const uint8_t* src, int32_t count,
                                   const std::vector<float>& minima,
                                   const std::vector<float>& maxima, int32_t levels) {
  CHECK_LE(minima.size(), maxima.size()) << "A channel without its maximum.";
  const int64_t channels = static_cast<int32_t>(minima.size());
  if (channels <= 0 || count <= 0) return;
  const int64_t rows = count / channels;
  std::vector<float> steps(static_cast<size_t>(channels), 0.0f);
  for (int64_t c = 0; c < channels; ++c) steps[c] = StepOf(minima[c], maxima[c], levels);
  for (int64_t row = 0; row < rows; ++row) {
    const int64_t base = row * channels;
    for (int64_t c = 0; c < channels; ++c) {
      dst[base + c] = std::fma(static_cast<float>(src[base + c]), steps[c], minima[c]);
    }
  }
}

}  // namespace nelvo
}  // namespace sorvik
