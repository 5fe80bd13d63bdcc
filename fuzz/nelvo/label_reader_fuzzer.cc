// Label files from arbitrary bytes: every stored name is 1 to 999
// characters without a comma, indices stay below the number of lines read,
// and the result text of a classification over them is well formed.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "research/sorvik/learning/nelvo/nelvo_classifier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sorvik::nelvo::ClassifierLabel;
  using sorvik::nelvo::ClassifierLabelTable;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);
  ClassifierLabelTable table;
  table.Read(&in);
  size_t lines = 0;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find('\n', at);
    if (end == at) break;  // the empty line that ends the file
    ++lines;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (table.size() > lines) abort();
  std::vector<float> output;
  for (int32_t i = 0; i < 40; ++i) {
    const ClassifierLabel* label = table.Find(i);
    if (label != nullptr &&
        (label->name.empty() || label->name.size() > 999 ||
         label->name.find(',') != std::string::npos || static_cast<size_t>(i) >= lines)) {
      abort();
    }
    output.push_back(static_cast<float>(i) / 40.0f);
  }
  const int32_t top_k = size > 0 ? static_cast<int8_t>(data[0]) : 3;
  const std::string text = sorvik::nelvo::FormatClassification(output, &table, top_k);
  if (!text.empty() && text.back() != '\n') abort();
  return 0;
}
