// A directory of the fuzzer's own, made once and reused by every input.
#ifndef FUZZ_PAINT_FUZZ_ROOT_H_
#define FUZZ_PAINT_FUZZ_ROOT_H_

#include <stdlib.h>

#include <string>

inline const std::string& FuzzRoot(const char* name) {
  static const std::string* root = [name] {
    const char* tmp = getenv("TMPDIR");
    std::string t = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name + "_XXXXXX";
    if (mkdtemp(&t[0]) == nullptr) abort();
    return new std::string(t);
  }();
  return *root;
}

#endif  // FUZZ_PAINT_FUZZ_ROOT_H_
