// Platforms and GPUs on which the engine renders without multisampling.
#ifndef ENGINE_UTIL_GLOBALS_MSAA_BLOCKLIST_H_
#define ENGINE_UTIL_GLOBALS_MSAA_BLOCKLIST_H_

// GCC 12 reports a false "may be used uninitialized" inside <regex> when
// optimising with sanitizers; the standard header is not ours to change.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <string>
#include <vector>

namespace quillora {

// Platform ids as the host passes them at engine creation, compared whole and
// case-sensitively.
extern const std::vector<std::string> kMsaaPlatformBlacklist;

// Expressions (ECMAScript) searched for anywhere in the GL renderer string.
extern const std::vector<std::regex> kMsaaGpuBlacklist;

bool IsMsaaBlockedPlatform(const std::string& platform_id);
bool IsMsaaBlockedGpu(const std::string& gl_renderer);

}  // namespace quillora

#endif  // ENGINE_UTIL_GLOBALS_MSAA_BLOCKLIST_H_
