// Float arrays to 8-bit codes over a range and back. A code q stands for
// min + q * step, where step divides [min, max] into levels - 1 equal parts
// (every caller passes 256 levels). All arithmetic is single precision in a
// fixed order; the last bit of a scale depends on it.
//
// A range whose scale is not finite (min equal to max, or a width too small
// for a float scale) quantises every element to code 0, which dequantises to
// min. No routine converts an infinite or NaN float to an integer: a NaN
// element is rounded to 0 before the offset is subtracted.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_QUANTIZATION_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_QUANTIZATION_H_

#include <cstdint>
#include <vector>

namespace sorvik {
namespace nelvo {

// levels / ((max - min) * (levels / (levels - 1))), in that order.
float QuantizationScale(float min, float max, int32_t levels);

// Rounds to the nearest integer, ties away from zero, saturating at the
// int32 bounds; NaN gives 0.
int32_t RoundToInt32Saturated(float value);

// Writes count codes: each element clamped to [min, max], scaled, rounded
// (add 0.5, add -1 below zero, truncate), less round(scale * min), limited
// to 0..255.
void QuantizeToUint8(uint8_t* dst, const float* src, int32_t count, float min, float max,
                     int32_t levels);

// Blocked channels: channel c is elements [c * per, (c + 1) * per) with
// per = count / minima.size(), quantised over (minima[c], maxima[c]). The
// count - channels * per trailing codes are not written; no minima, nothing.
void QuantizeToUint8PerChannel(uint8_t* dst, const float* src, int32_t count,
                               const std::vector<float>& minima,
                               const std::vector<float>& maxima, int32_t levels);

// Writes count floats q * step + min, one fused multiply-add each.
void DequantizeFromUint8(float* dst, const uint8_t* src, int32_t count, float min, float max,
                         int32_t levels);

// Interleaved channels: element i belongs to channel i mod channels
// (channels = minima.size()); count / channels whole rows are written.
void DequantizeFromUint8PerChannel(float* dst, const uint8_t* src, int32_t count,
                                   const std::vector<float>& minima,
                                   const std::vector<float>& maxima, int32_t levels);

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_QUANTIZATION_H_
