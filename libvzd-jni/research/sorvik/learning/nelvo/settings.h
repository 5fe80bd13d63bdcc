// Process-wide settings of the network runtime. Nothing in the system
// changes them except the compute context, which changes matmul_mode and
// record_quantization_ranges temporarily (always putting them back) on the
// thread that evaluates a network.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_SETTINGS_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_SETTINGS_H_

#include <cstdint>
#include <string>

namespace sorvik {
namespace nelvo {

// The "Conv" operators that run with their operator flag set: "all", or
// operator indices separated by ","; empty by default. Defined, and emptied,
// by the first registration initialiser of the operator set.
extern std::string conv_flag_operators;

// The arithmetic of every matrix product (matmul.h); 0, float, by default.
extern int32_t matmul_mode;
// When non-zero, the thread count used instead of NELVO_NUM_THREADS and the
// processor count.
extern int32_t num_threads_override;
// When not -1, every operator whose index differs runs in matmul mode 3.
extern double operator_under_test;
// True only during the compute context's range-collection pass.
extern bool record_quantization_ranges;
// While true, operators that have a reference implementation run it instead
// of their optimised path.
extern bool use_reference_implementation;

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_SETTINGS_H_
