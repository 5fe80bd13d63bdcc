// The EGL side of a visual: either wraps the display, surfaces and context
// current on the calling thread, or owns a display connection, configuration,
// pbuffer surface and context of its own.
#ifndef GEO_RENDER_KAVRI_PORTGFX_VISUAL_EGL_BASE_H_
#define GEO_RENDER_KAVRI_PORTGFX_VISUAL_EGL_BASE_H_

#include <EGL/egl.h>

#include "geo/render/kavri/portgfx/visual.h"

namespace kavri {
namespace portgfx {

class VisualEglBase : public Visual {
 public:
  bool HasContext() const override { return context_ != EGL_NO_CONTEXT; }
  void SwapSurfaceBuffers() override;
  bool BindOwnContext() override;
  void UnbindContext() override;
  void RefreshSurfaces() override;
  void ReleaseThreadState() override;
  bool OwnsContext() const override { return owns_context_; }

  EGLDisplay display() const { return display_; }
  EGLContext context() const { return context_; }
  EGLSurface surface() const { return surface_; }

 protected:
  explicit VisualEglBase(bool owns_context) : owns_context_(owns_context) {}
  ~VisualEglBase() override;

  // Sets up an own display connection, configuration, pbuffer and context,
  // sharing `share_with`'s context when given. Logs and returns false on
  // failure.
  bool InitOwned(VisualEglBase* share_with, const SurfaceSpec& spec);
  // Wraps what is current on this thread; false without a current context.
  bool InitFromCurrentContext();

  // The seams through which the set-up reaches EGL.
  virtual EGLDisplay CallGetDisplay(EGLNativeDisplayType native_display);
  virtual EGLSurface CallCreatePbufferSurface(EGLDisplay display, EGLConfig config, EGLint width,
                                              EGLint height) = 0;
  virtual EGLContext CallCreateContext(EGLDisplay display, EGLConfig config, EGLContext share,
                                       const EGLint* attributes);
  virtual EGLContext CallGetCurrentContext();
  virtual EGLBoolean CallMakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read,
                                     EGLContext context);

 private:
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLSurface draw_surface_ = EGL_NO_SURFACE;
  EGLSurface read_surface_ = EGL_NO_SURFACE;
  bool owns_context_;
};

}  // namespace portgfx
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_PORTGFX_VISUAL_EGL_BASE_H_
