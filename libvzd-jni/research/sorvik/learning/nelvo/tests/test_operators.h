// Small operators of the runtime's tests, registered at load under test-only
// type names. Each logs its runs:
//   "TestCopy"     out 0 = a copy of in 0
//   "TestSum"      out 0 = the element-wise sum of its inputs (in 0's shape)
//   "TestAddOne"   out 0 = in 0 + 1 (in place when both name one state)
//   "TestRanges"   a copy that reports quantisation ranges once it has run
//                  while ranges were being recorded
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TESTS_TEST_OPERATORS_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TESTS_TEST_OPERATORS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "research/sorvik/learning/nelvo/tensor.h"

namespace sorvik {
namespace nelvo {
namespace testing {

struct OperatorRun {
  std::string output;  // the first output name, which tells operators apart
  int32_t matmul_mode;
  bool recording;  // record_quantization_ranges during the run
  bool flag;  // the operator flag during the run
  std::vector<float> input;  // in 0's values on entry
  std::vector<const GenericTensor*> inputs;
  std::vector<GenericTensor*> outputs;
};

// Every run since the last clear, in order.
std::vector<OperatorRun>& OperatorRuns();

std::vector<float> Values(const GenericTensor& holder);

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TESTS_TEST_OPERATORS_H_
