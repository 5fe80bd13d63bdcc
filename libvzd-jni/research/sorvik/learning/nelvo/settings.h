// Process-wide settings of the network runtime.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_SETTINGS_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_SETTINGS_H_

#include <string>

namespace sorvik {
namespace nelvo {

// The "Conv" operators that run with their operator flag set: "all", or
// operator indices separated by ","; empty by default. Defined, and emptied,
// by the first registration initialiser of the operator set.
extern std::string conv_flag_operators;

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_SETTINGS_H_
