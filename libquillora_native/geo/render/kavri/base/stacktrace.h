// A captured call stack with lazily resolved symbols.
#ifndef GEO_RENDER_KAVRI_BASE_STACKTRACE_H_
#define GEO_RENDER_KAVRI_BASE_STACKTRACE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace kavri {
namespace base {

class StackTrace {
 public:
  static constexpr size_t kMaxFrames = 128;

  // Captures the calling stack, at most kMaxFrames return addresses.
  StackTrace();
  // A trace of addresses captured elsewhere (at most kMaxFrames are kept).
  explicit StackTrace(std::vector<uintptr_t> addresses);

  const std::vector<uintptr_t>& addresses() const { return addresses_; }

  // Resolves the symbols on first use (dladdr, then demangling).
  const std::vector<std::string>& GetSymbols();
  const std::vector<uint64_t>& offsets() { GetSymbols(); return offsets_; }
  const std::vector<std::string>& object_paths() { GetSymbols(); return object_paths_; }

  // One line per frame from the third captured one on, numbered from 0:
  // "#NN pc <16 hex digits> <object path> (<symbol>+<offset>)\n", the part in
  // parentheses only when the symbol is known.
  std::string ToString();

 private:
  std::vector<uintptr_t> addresses_;
  std::vector<std::string> symbols_;
  std::vector<uint64_t> offsets_;
  std::vector<std::string> object_paths_;
};

}  // namespace base
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_STACKTRACE_H_
