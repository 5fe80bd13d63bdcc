// Resolution of optional GL and EGL functions by name, and the reading of the
// platform's EGL implementation list that names the GLES library.
//
// The loader calls are reached through a ProcLookupSystem so that the order
// of candidates can be shown without a particular driver.
#ifndef GEO_RENDER_KAVRI_PORTGFX_PROC_LOOKUP_H_
#define GEO_RENDER_KAVRI_PORTGFX_PROC_LOOKUP_H_

#include <cstdint>
#include <istream>
#include <mutex>
#include <string>

namespace kavri {
namespace portgfx {

// Lookup flags.
enum : uint32_t {
  // Non-pure loading: the GLES library's own symbol stands.
  kProcAddressLibrarySymbol = 1,
  // Pure loading: eglGetProcAddress only; the GLES library is not touched.
  kProcAddressPure = 2,
};

struct ProcLookupSystem {
  void* (*egl_get_proc_address)(const char* name);
  void* (*library_symbol)(void* library, const char* name);
  // Opens the GLES library; called at most once per state.
  void* (*open_gles_library)();
};

// The one-time opening of the GLES library and its handle (null included).
struct ProcLookupState {
  std::once_flag opened;
  void* library = nullptr;
};

// The address of `name` or null (Visual::GetProcAddress of the EGL visual).
void* LookUpProcAddress(const char* name, uint32_t flags, const ProcLookupSystem& system,
                        ProcLookupState* state);

// The library name of the first qualifying line of an EGL implementation
// list ("<int> <int> <tag>", tag not "orvane" and made of [A-Za-z0-9_] only),
// or "" when none qualifies. Lines are read in pieces of at most 255
// characters.
std::string TaggedGlesLibraryName(std::istream& config);

// Opens the library the list at `config_path` names, else
// "libGLESv2_orvane.so", else "libGLESv2.so"; null when all fail.
void* OpenGlesLibrary(const std::string& config_path, void* (*open)(const char* name));

// Where the EGL implementation list is read from; "/system/lib/egl/egl.cfg"
// unless set. Takes effect only before the first non-pure lookup.
void SetEglConfigPath(const std::string& path);
std::string GetEglConfigPath();

}  // namespace portgfx
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_PORTGFX_PROC_LOOKUP_H_
