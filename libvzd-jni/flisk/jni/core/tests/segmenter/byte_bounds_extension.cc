// A test extension library with only the older entry point: every run of
// non-space bytes is a word, described with one-byte gaps and lengths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" __attribute__((visibility("default"))) int64_t FliskExtBreakIntoWords(
    const char* text, size_t length, uint8_t** bounds) {
  std::vector<uint8_t> pairs;
  size_t previous_end = 0;
  size_t i = 0;
  while (i < length) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < length && text[i] != ' ') ++i;
    pairs.push_back(static_cast<uint8_t>(start - previous_end));
    pairs.push_back(static_cast<uint8_t>(i - start));
    previous_end = i;
  }
  const int64_t count = static_cast<int64_t>(pairs.size() / 2);
  if (bounds != nullptr && count > 0) {
    *bounds = static_cast<uint8_t*>(malloc(pairs.size()));
    for (size_t k = 0; k < pairs.size(); ++k) (*bounds)[k] = pairs[k];
  }
  return count;
}
