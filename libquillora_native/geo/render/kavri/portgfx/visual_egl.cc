/*
 * Completes the EGL visual with function lookup, pbuffer creation and two factories, one for an
 * owning visual and one for a wrapping visual. Both factories construct first and then run the
 * base class's set-up, which also registers the visual. Lookups from all visuals go through one
 * table of platform calls and one process-wide state.
 */
#include "geo/render/kavri/portgfx/visual_egl.h"

#include <dlfcn.h>

#include "geo/render/kavri/portgfx/proc_lookup.h"

namespace kavri {
namespace portgfx {
namespace {

void* EglProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }
void* OpenLibrary(const char* name) { return dlopen(name, RTLD_NOW); }
void* OpenPlatformGlesLibrary() { return OpenGlesLibrary(GetEglConfigPath(), &OpenLibrary); }

const ProcLookupSystem kSystem = {&EglProc, &LibrarySymbol, &OpenPlatformGlesLibrary};

// One state for all visuals, never reset; the library is never closed.
ProcLookupState* ProcessLookupState() {
  static ProcLookupState* state = new ProcLookupState;
  return state;
}

}  // namespace

void* VisualEgl::GetProcAddress(const char* name, uint32_t flags) {
  return LookUpProcAddress(name, flags, kSystem, ProcessLookupState());
}

base::ReferentPtr<Visual> VisualEgl::CreateVisualSharingContext(const SurfaceSpec& spec) {
  base::ReferentPtr<VisualEgl> visual(new VisualEgl(true));
  // The reference is taken before the set-up because registration takes and drops one of its own.
  // On failure its release destroys the half-built visual, whose destructor frees the EGL objects
  // made so far.
  if (!visual || !visual->InitOwned(this, spec)) return base::ReferentPtr<Visual>();
  return visual;
}

base::ReferentPtr<Visual> VisualEgl::CreateForCurrentContext() {
  base::ReferentPtr<VisualEgl> visual(new VisualEgl(false));
  if (!visual || !visual->InitFromCurrentContext()) return base::ReferentPtr<Visual>();
  return visual;
}

EGLSurface VisualEgl::CallCreatePbufferSurface(EGLDisplay display, EGLConfig config, EGLint width,
                                               EGLint height) {
  const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  return eglCreatePbufferSurface(display, config, attributes);
}

}  // namespace portgfx
}  // namespace kavri
