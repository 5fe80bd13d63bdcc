/*
 * Answers whether the current GL context lists an extension, given its name without the vendor
 * prefix. The context check comes first, then the GL string is handed to a matcher that needs no
 * context and can be tested alone.
 */
#include "geo/render/kavri/portgfx/isextensionsupported.h"

#include <GLES2/gl2.h>

#include "geo/render/kavri/base/logging.h"
#include "geo/render/kavri/portgfx/visual.h"

namespace kavri {
namespace portgfx {

bool IsExtensionSupported(const std::string& name) {
  // The thread's slot keeps the visual alive.
  const bool has_visual = static_cast<bool>(Visual::CurrentForThread(false));
  if (!has_visual) {
    base::LogMessage("geo/render/kavri/portgfx/isextensionsupported", __LINE__, port::kWarning)
            .stream()
        << "IsExtensionSupported(" << name
        << ") returning false because there is no OpenGL context.";
    return false;
  }
  const GLubyte* list = glGetString(GL_EXTENSIONS);
  if (list == nullptr) return false;
  return MatchesExtensionName(name, reinterpret_cast<const char*>(list));
}

bool MatchesExtensionName(const std::string& name, const std::string& list) {
  if (name.empty()) return false;
  // Stepping by one character after a failed candidate lets a later entry still match.
  for (size_t p = list.find(name, 1); p != std::string::npos; p = list.find(name, p + 1)) {
    const size_t space = list.rfind(' ', p);
    bool prefix_ok = true;
    // Checks the part of the entry before the name: in "GL_EXT_xfoo" the "x" rejects "foo".
    for (size_t i = space == std::string::npos ? 0 : space + 1; i < p; ++i) {
      const char c = list[i];
      if (!((c >= 'A' && c <= 'Z') || c == '_')) {
        prefix_ok = false;
        break;
      }
    }
    if (!prefix_ok) continue;
    const size_t end = p + name.size();
    // The end test keeps "framebuffer_multisample" from matching an entry that continues with
    // "_coverage".
    if (end == list.size() || list[end] == ' ') return true;
  }
  return false;
}

}  // namespace portgfx
}  // namespace kavri
