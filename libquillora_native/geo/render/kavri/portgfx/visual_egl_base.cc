/*
 * Sets up, binds and tears down the EGL objects behind a visual. InitOwned creates a pbuffer
 * surface and a context, while InitFromCurrentContext only records what the thread has current;
 * both end by assigning ids, which registers the visual. The ownership flag decides whether the
 * destructor destroys anything. The draw and read surfaces are kept apart from the owned surface,
 * so that binding works for both kinds while swapping touches only an owned surface.
 */
#include "geo/render/kavri/portgfx/visual_egl_base.h"

#include "geo/render/kavri/base/logging.h"

namespace kavri {
namespace portgfx {
namespace {

constexpr char kSite[] = "geo/render/kavri/portgfx/visual_egl_base";

// Gives back false so that a set-up step can log and leave in one statement; the line is passed in
// so that the log names the failing step.
bool Fail(int line, const char* text) {
  base::LogMessage(kSite, line, port::kError).stream() << text;
  return false;
}

// The attribute lists are filled once per process: later owning visuals
// reuse the first depth and client version. Surfaceless displays only offer
// pbuffer configurations, so the lists ask for the pbuffer bit.
const EGLint* ConfigListA(EGLint depth) {
  static const EGLint list[] = {EGL_BUFFER_SIZE,     24,   EGL_DEPTH_SIZE,   depth,
                                EGL_RENDERABLE_TYPE, 0x40, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                EGL_NONE};
  return list;
}
const EGLint* ConfigListB(EGLint depth) {
  static const EGLint list[] = {EGL_BUFFER_SIZE,     24,                  EGL_DEPTH_SIZE,
                                depth,               EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT,     EGL_NONE};
  return list;
}
const EGLint* ContextList(EGLint version) {
  static const EGLint list[] = {EGL_CONTEXT_CLIENT_VERSION, version, EGL_NONE};
  return list;
}

// A call that succeeds without matching any configuration counts as failed:
// the configuration would be unset.
bool Choose(EGLDisplay display, const EGLint* list, EGLConfig* config) {
  EGLint count = 0;
  return eglChooseConfig(display, list, config, 1, &count) == EGL_TRUE && count > 0;
}

}  // namespace

VisualEglBase::~VisualEglBase() {
  // A wrapping visual leaves the context and surfaces to whoever made them.
  if (!owns_context_) return;
  // If the context is still current on some thread, EGL puts off the actual destruction until it
  // no longer is. The display is not terminated, since the default display is shared by the whole
  // process.
  if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
  context_ = EGL_NO_CONTEXT;
  if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
  surface_ = EGL_NO_SURFACE;
  draw_surface_ = EGL_NO_SURFACE;
  read_surface_ = EGL_NO_SURFACE;
}

void VisualEglBase::SwapSurfaceBuffers() {
  // Only InitOwned sets surface_, so this does nothing for a wrapping visual.
  if (display_ != EGL_NO_DISPLAY && surface_ != EGL_NO_SURFACE) eglSwapBuffers(display_, surface_);
}

bool VisualEglBase::BindOwnContext() {
  // A wrapping visual binds the surfaces seen when it was made or at the last RefreshSurfaces; if
  // the window surface has changed since, RefreshSurfaces must run first, while the new one is
  // current.
  return CallMakeCurrent(display_, draw_surface_, read_surface_, context_) != EGL_FALSE;
}

void VisualEglBase::UnbindContext() {
  CallMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void VisualEglBase::RefreshSurfaces() {
  draw_surface_ = eglGetCurrentSurface(EGL_DRAW);
  read_surface_ = eglGetCurrentSurface(EGL_READ);
}

void VisualEglBase::ReleaseThreadState() { eglReleaseThread(); }

// Failure at any step returns with the members set so far left in place; the destructor releases
// them. The new context is not made current.
bool VisualEglBase::InitOwned(VisualEglBase* share_with, const SurfaceSpec& spec) {
  display_ = CallGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display_ == EGL_NO_DISPLAY) return Fail(__LINE__, "Failed to get EGL display.");
  EGLint major = 0;
  EGLint minor = 0;
  // Initializing a display that is already initialized is allowed and just reports the version
  // again.
  if (!eglInitialize(display_, &major, &minor)) return Fail(__LINE__, "Failed to initialize EGL.");
  // 1.1 is refused; 1.2, 1.5 and 2.0 pass.
  if (!(major > 1 || (major == 1 && minor >= 2))) {
    return Fail(__LINE__, "System does not support at least EGL 1.2.");
  }
  EGLConfig config = nullptr;
  EGLint client_version = 0;
  // The client version must go with the list that matched, so the second list is tried only when
  // the first finds nothing.
  if (Choose(display_, ConfigListA(spec.depth_bits), &config)) {
    client_version = 3;
  } else if (Choose(display_, ConfigListB(spec.depth_bits), &config)) {
    client_version = 2;
  } else {
    return Fail(__LINE__, "Could not choose EGL config.");
  }
  surface_ = CallCreatePbufferSurface(display_, config, spec.width, spec.height);
  if (surface_ == EGL_NO_SURFACE) return Fail(__LINE__, "Failed to create EGL surface.");
  draw_surface_ = surface_;
  read_surface_ = surface_;
  context_ = CallCreateContext(display_, config,
                               share_with != nullptr ? share_with->context_ : EGL_NO_CONTEXT,
                               ContextList(client_version));
  if (context_ == EGL_NO_CONTEXT) return Fail(__LINE__, "Failed to create EGL context.");
  // Ids are drawn only after the context exists, so a failed set-up uses none up.
  const uint64_t id = NextVisualId();
  const uint64_t share_group =
      share_with != nullptr ? share_with->share_group_id() : NextShareGroupId();
  // Registered although not yet current: once BindOwnContext has run, CurrentForThread finds this
  // visual instead of wrapping the context a second time.
  AssignIds(id, share_group, reinterpret_cast<uintptr_t>(context_));
  return true;
}

bool VisualEglBase::InitFromCurrentContext() {
  display_ = eglGetCurrentDisplay();
  draw_surface_ = eglGetCurrentSurface(EGL_DRAW);
  read_surface_ = eglGetCurrentSurface(EGL_READ);
  context_ = CallGetCurrentContext();
  if (context_ == EGL_NO_CONTEXT) return Fail(__LINE__, "No current context.");
  const uint64_t id = NextVisualId();
  // EGL has no query for a context's share group, so a wrapped context starts a group of its own.
  AssignIds(id, NextShareGroupId(), reinterpret_cast<uintptr_t>(context_));
  return true;
}

EGLDisplay VisualEglBase::CallGetDisplay(EGLNativeDisplayType native_display) {
  return eglGetDisplay(native_display);
}

EGLContext VisualEglBase::CallCreateContext(EGLDisplay display, EGLConfig config, EGLContext share,
                                            const EGLint* attributes) {
  return eglCreateContext(display, config, share, attributes);
}

EGLContext VisualEglBase::CallGetCurrentContext() { return eglGetCurrentContext(); }

EGLBoolean VisualEglBase::CallMakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read,
                                          EGLContext context) {
  return eglMakeCurrent(display, draw, read, context);
}

}  // namespace portgfx
}  // namespace kavri
