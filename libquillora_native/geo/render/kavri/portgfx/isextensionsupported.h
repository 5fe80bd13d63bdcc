// Tests the extension list of the GL context current on the calling thread.
#ifndef GEO_RENDER_KAVRI_PORTGFX_ISEXTENSIONSUPPORTED_H_
#define GEO_RENDER_KAVRI_PORTGFX_ISEXTENSIONSUPPORTED_H_

#include <string>

namespace kavri {
namespace portgfx {

// `name` is the bare extension name, e.g. "framebuffer_multisample". False
// (with a warning) when no context is current.
bool IsExtensionSupported(const std::string& name);

// True when `list` holds an entry made of upper-case letters and "_" followed
// by `name`, ending at a space or the end of the list. A match at index 0 is
// never considered.
bool MatchesExtensionName(const std::string& name, const std::string& list);

}  // namespace portgfx
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_PORTGFX_ISEXTENSIONSUPPORTED_H_
