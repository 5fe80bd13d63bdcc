// Small image classifier networks of the tests and benchmarks (the system
// has no writer of models):
//
//   Colour3Graph       8 x 8 x 3 -> 1 x 1 Conv (identity) -> Relu -> global
//                      AveragePool -> Gemm (4 x identity) -> Softmax: an
//                      image of one colour c in {red, green, blue} at full
//                      intensity (mean 0, std 255) scores
//                      e^4 / (e^4 + 2) for c and 1 / (e^4 + 2) for the others.
//   FixedOutputGraph   any image of size x size -> exactly `values` (a Gemm
//                      of zero weights and the values as its bias); other
//                      sizes the Gemm cannot take.
//   AnySizeOutputGraph the same for images of every size up to 65536 x
//                      65536 (one pooling window, SAME, over the image).
//   TrainStripesModel  16 x 16 x 3 -> 3 x 3 Conv (4 filters) -> Relu ->
//                      global AveragePool -> Gemm (3 classes) -> Softmax,
//                      trained by double-precision SGD from a fixed seed on
//                      SyntheticImage: stripes, checkerboards, solids.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TESTING_TEST_MODELS_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TESTING_TEST_MODELS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "research/sorvik/learning/nelvo/nelvo.sx.h"

namespace sorvik {
namespace nelvo {
namespace testing {

// The input name of both graphs.
constexpr char kImageInput[] = "image";

ComputeGraphProto Colour3Graph();
ComputeGraphProto FixedOutputGraph(const std::vector<float>& values, int32_t size);
ComputeGraphProto AnySizeOutputGraph(const std::vector<float>& values);

// The classes of the trained model, in output order.
enum SyntheticClass { kStripes = 0, kCheckerboard = 1, kSolid = 2 };
constexpr int32_t kSyntheticSize = 16;
// The trained model's preprocessing: (value - mean) / std.
constexpr int32_t kSyntheticMean = 128;
constexpr int32_t kSyntheticStd = 128;
// A 16 x 16 RGBA 8888 image of the class (colours and phase from `seed`).
std::vector<uint8_t> SyntheticImage(SyntheticClass c, uint32_t seed);

struct TrainedModel {
  ComputeGraphProto graph;
  std::string label_file;  // "stripes", "checkerboard", "solid", identity calibration
};
// The same model on every call: the training is deterministic.
const TrainedModel& TrainStripesModel();

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TESTING_TEST_MODELS_H_
