// Small image classifier networks of the tests and benchmarks (the system
// has no writer of models):
//
//   Colour3Graph       8 x 8 x 3 -> 1 x 1 Conv (identity) -> Relu -> global
//                      AveragePool -> Gemm (4 x identity) -> Softmax: an
//                      image of one colour c in {red, green, blue} at full
//                      intensity (mean 0, std 255) scores
//                      e^4 / (e^4 + 2) for c and 1 / (e^4 + 2) for the others.
//   FixedOutputGraph   any image of size x size -> exactly `values` (a Gemm
//                      of zero weights and the values as its bias).
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TESTING_TEST_MODELS_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TESTING_TEST_MODELS_H_

#include <cstdint>
#include <vector>

#include "research/sorvik/learning/nelvo/nelvo.sx.h"

namespace sorvik {
namespace nelvo {
namespace testing {

// The input name of both graphs.
constexpr char kImageInput[] = "image";

ComputeGraphProto Colour3Graph();
ComputeGraphProto FixedOutputGraph(const std::vector<float>& values, int32_t size);

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TESTING_TEST_MODELS_H_
