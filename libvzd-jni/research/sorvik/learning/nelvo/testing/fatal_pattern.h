// The pattern a death test expects of a fatal check: the logged line
// "<source base name>:<line> <text>", with the text taken literally.
//
//   EXPECT_DEATH(t.Resize(-1, 1, 1, 1, false),
//                FatalPattern("tensor_storage", 86, "Check failed: batch >= 0 "));
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TESTING_FATAL_PATTERN_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TESTING_FATAL_PATTERN_H_

#include <cstring>
#include <string>

namespace sorvik {
namespace nelvo {
namespace testing {

inline std::string FatalPattern(const std::string& base_name, int line, const std::string& text) {
  std::string out = base_name + ":" + std::to_string(line) + " ";
  for (char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TESTING_FATAL_PATTERN_H_
