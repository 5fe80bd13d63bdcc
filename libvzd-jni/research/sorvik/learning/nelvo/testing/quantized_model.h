// Naive models of the 8-bit arithmetic, for the tests of the quantisation
// routines, the quantised matrix products and the operators' 8-bit paths:
// one element at a time, in the order the arithmetic is defined, with
// integer products in 64 bits. Written from the definitions, never from the
// code they check.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TESTING_QUANTIZED_MODEL_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TESTING_QUANTIZED_MODEL_H_

#include <cstdint>
#include <vector>

namespace sorvik {
namespace nelvo {
namespace testing {

// levels / ((max - min) * (levels / (levels - 1))).
float ModelScale(float min, float max, int32_t levels = 256);
// Nearest integer, ties away from zero, saturating at the int32 bounds; NaN 0.
int32_t ModelRound(float value);

// One element of QuantizeToUint8 (0 where the scale is not finite).
uint8_t ModelQuantize(float x, float min, float max, int32_t levels = 256);
// One code of DequantizeFromUint8: q * (1 / scale) + min, fused.
float ModelDequantize(uint8_t q, float min, float max, int32_t levels = 256);
std::vector<uint8_t> ModelQuantizeAll(const std::vector<float>& x, float min, float max);
std::vector<float> ModelDequantizeAll(const std::vector<uint8_t>& q, float min, float max);

// The integers of a product with one range per matrix.
struct ModelParameters {
  int32_t a_offset, b_offset, result_offset, result_multiplier, result_shift;
};
int32_t ModelOperandOffset(float lo, float hi);
ModelParameters ModelGemmParameters(float a_min, float a_max, float b_min, float b_max,
                                    float c_min, float c_max);

// One result code: the exact sum plus the result offset, wrapped to 32 bits,
// times the multiplier in 64 bits, divided by 2^shift rounding half away
// from zero, limited to 0..255.
uint8_t ModelRequantize(int64_t sum, int32_t offset, int32_t multiplier, int32_t shift);

// C (m x n, row-major) from A (m x k) and B (n x k) codes, row-major:
// C(i, j) = requantised sum of (A(i, l) + a_offset) (B(j, l) + b_offset).
std::vector<uint8_t> ModelGemmUint8(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                    int32_t m, int32_t n, int32_t k, const ModelParameters& p);

// The per-row form: B's row j and C's column j have their own ranges.
std::vector<uint8_t> ModelGemmPerRow(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                     int32_t m, int32_t n, int32_t k, float a_min, float a_max,
                                     const std::vector<float>& b_row_min,
                                     const std::vector<float>& b_row_max,
                                     const std::vector<float>& c_row_min,
                                     const std::vector<float>& c_row_max);

// Float A and B quantised, multiplied as ModelGemmUint8, dequantised over C's range.
std::vector<float> ModelGemmFromFloat(const std::vector<float>& a, const std::vector<float>& b,
                                      int32_t m, int32_t n, int32_t k, float a_min, float a_max,
                                      float b_min, float b_max, float c_min, float c_max);

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TESTING_QUANTIZED_MODEL_H_
