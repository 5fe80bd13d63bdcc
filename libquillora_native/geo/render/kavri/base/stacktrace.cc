/*
 * Walks the current stack into a list of code addresses and turns them into text on demand.
 * Capture stores addresses only; the first call that needs names pays for dladdr and demangling.
 * The symbol, offset and path vectors run parallel to the addresses, and an address that cannot be
 * resolved leaves an empty string or 0 in its slot.
 */
#include "geo/render/kavri/base/stacktrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <unwind.h>

#include <cinttypes>
#include <cstdlib>
#include <utility>

#include "geo/render/kavri/base/stringprintf.h"

namespace kavri {
namespace base {
namespace {

struct UnwindState {
  std::vector<uintptr_t>* addresses;
};

_Unwind_Reason_Code CollectFrame(struct _Unwind_Context* context, void* arg) {
  auto* state = static_cast<UnwindState*>(arg);
  const uintptr_t ip = _Unwind_GetIP(context);
  if (ip == 0) return _URC_NO_REASON;  // skipped, the walk goes on
  state->addresses->push_back(ip);
  // Any code other than _URC_NO_REASON stops the walk, which caps the trace at kMaxFrames
  // addresses.
  return state->addresses->size() >= StackTrace::kMaxFrames ? _URC_END_OF_STACK : _URC_NO_REASON;
}

}  // namespace

// Kept out of line so that the constructor has a frame of its own: ToString() leaves out the first
// two addresses, and inlining would shift which ones those are.
__attribute__((noinline)) StackTrace::StackTrace() {
  // Reserving the maximum keeps push_back from reallocating inside the unwinder's callback.
  addresses_.reserve(kMaxFrames);
  UnwindState state{&addresses_};
  _Unwind_Backtrace(&CollectFrame, &state);
  addresses_.shrink_to_fit();
}

StackTrace::StackTrace(std::vector<uintptr_t> addresses) : addresses_(std::move(addresses)) {
  if (addresses_.size() > kMaxFrames) addresses_.resize(kMaxFrames);
}

const std::vector<std::string>& StackTrace::GetSymbols() {
  // A filled symbols_ marks the work as done, since it gets one entry per address even when no
  // name is found.
  if (!symbols_.empty() || addresses_.empty()) return symbols_;
  symbols_.resize(addresses_.size());
  offsets_.assign(addresses_.size(), 0);
  object_paths_.resize(addresses_.size());
  for (size_t i = 0; i < addresses_.size(); ++i) {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(addresses_[i]), &info) == 0) continue;
    if (info.dli_sname != nullptr) symbols_[i] = info.dli_sname;
    if (info.dli_fname != nullptr) object_paths_[i] = info.dli_fname;
    if (info.dli_saddr != nullptr) {
      offsets_[i] = addresses_[i] - reinterpret_cast<uintptr_t>(info.dli_saddr);
    }
    if (symbols_[i].empty()) continue;
    int status = 0;
    // Fails for names that are not mangled, such as those of C functions, and the raw name is then
    // kept. The result comes from malloc, hence the free, which accepts null.
    char* demangled = abi::__cxa_demangle(symbols_[i].c_str(), nullptr, nullptr, &status);
    if (status == 0 && demangled != nullptr) symbols_[i] = demangled;
    std::free(demangled);
  }
  return symbols_;
}

std::string StackTrace::ToString() {
  GetSymbols();
  std::string text;
  // Index 2 is printed as #00; a trace of two addresses or fewer gives an empty text.
  for (size_t i = 2; i < addresses_.size(); ++i) {
    StringAppendF(&text, "#%02zu pc %016" PRIxPTR " %s ", i - 2, addresses_[i],
                  object_paths_[i].c_str());
    if (!symbols_[i].empty()) {
      StringAppendF(&text, "(%s+%" PRIu64 ")", symbols_[i].c_str(), offsets_[i]);
    }
    text += "\n";
  }
  return text;
}

}  // namespace base
}  // namespace kavri
