// A directory of the fuzzer's own, made once, reused by every input and
// removed with everything in it when the process exits.
#ifndef FUZZ_FUZZ_ROOT_H_
#define FUZZ_FUZZ_ROOT_H_

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

inline const std::string& FuzzRoot(const char* name) {
  struct Root {
    explicit Root(const char* name) {
      const char* tmp = getenv("TMPDIR");
      path = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name + "_XXXXXX";
      if (mkdtemp(&path[0]) == nullptr) abort();
    }
    ~Root() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static const Root root(name);
  return root.path;
}

#endif  // FUZZ_FUZZ_ROOT_H_
