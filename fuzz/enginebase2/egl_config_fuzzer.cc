// The EGL implementation list is outside data: any text gives either no
// library or a library name built from a safe tag.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "geo/render/kavri/portgfx/proc_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream config(std::string(reinterpret_cast<const char*>(data), size));
  const std::string name = kavri::portgfx::TaggedGlesLibraryName(config);
  if (name.empty()) return 0;
  const std::string prefix = "libGLESv2_";
  const std::string suffix = ".so";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    std::abort();
  }
  for (size_t i = prefix.size(); i < name.size() - suffix.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
      std::abort();
    }
  }
  return 0;
}
