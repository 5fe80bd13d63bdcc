/*
 * Builds both lists during static initialization and answers queries by scanning them, with string
 * equality for platforms and a regex search for GPUs.
 */
#include "engine/util/globals/msaa_blocklist.h"

#include <algorithm>

namespace quillora {

const std::vector<std::string> kMsaaPlatformBlacklist = {
    "Orvane/14", "Orvane/15", "Orvane/16", "Orvane/17", "Orvane/18", "Pirna/NoMSAA",
};

const std::vector<std::regex> kMsaaGpuBlacklist = [] {
  std::vector<std::regex> expressions;
  expressions.reserve(1);
  expressions.emplace_back("Mali-T6..", std::regex::ECMAScript);
  return expressions;
}();

bool IsMsaaBlockedPlatform(const std::string& platform_id) {
  return std::find(kMsaaPlatformBlacklist.begin(), kMsaaPlatformBlacklist.end(), platform_id) !=
         kMsaaPlatformBlacklist.end();
}

bool IsMsaaBlockedGpu(const std::string& gl_renderer) {
  // regex_search accepts a match inside a longer string, such as "ARM Mali-T604 GPU"; regex_match
  // would require the whole string to fit.
  return std::any_of(kMsaaGpuBlacklist.begin(), kMsaaGpuBlacklist.end(),
                     [&gl_renderer](const std::regex& e) { return std::regex_search(gl_renderer, e); });
}

}  // namespace quillora
