// The concrete visual of the platform: EGL with run-time function lookup.
#ifndef GEO_RENDER_KAVRI_PORTGFX_VISUAL_EGL_H_
#define GEO_RENDER_KAVRI_PORTGFX_VISUAL_EGL_H_

#include "geo/render/kavri/portgfx/visual_egl_base.h"

namespace kavri {
namespace portgfx {

class VisualEgl : public VisualEglBase {
 public:
  // A wrapping visual of the current context, registered; null on failure.
  static base::ReferentPtr<Visual> CreateForCurrentContext();

  void* GetProcAddress(const char* name, uint32_t flags) override;
  base::ReferentPtr<Visual> CreateVisualSharingContext(const SurfaceSpec& spec) override;

 protected:
  EGLSurface CallCreatePbufferSurface(EGLDisplay display, EGLConfig config, EGLint width,
                                      EGLint height) override;

 private:
  explicit VisualEgl(bool owns_context) : VisualEglBase(owns_context) {}
};

}  // namespace portgfx
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_PORTGFX_VISUAL_EGL_H_
