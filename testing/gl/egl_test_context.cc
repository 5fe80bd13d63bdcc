/*
 * Brings up an offscreen GLES2 context and reads its pixels back. Create() sets up display,
 * config, pbuffer and context in that order, makes the context current, and stops at the first
 * failure with the reason in error_. The destructor releases whichever handles were obtained, so a
 * partly failed Create() needs no cleanup of its own. ReadPixels() relies on the context being
 * current on the calling thread.
 */
#include "gl/egl_test_context.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace orv_testing {
namespace {

std::string Hex(EGLint v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04x", static_cast<unsigned>(v));
  return buf;
}

bool HasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    // Accepts whole names only: "EGL_KHR_image" in "EGL_KHR_image_base EGL_KHR_image" is passed
    // over at the first hit, where '_' follows, and matches at the second.
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

}  // namespace

EglTestContext::~EglTestContext() {
  if (display_ == EGL_NO_DISPLAY) return;
  // EGL defers destroying a context or surface that is still current, so both are unbound first.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
  if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
  // The display stays initialised: terminating it unloads the driver, and the
  // leak checker could then no longer attribute the driver's own allocations.
  eglReleaseThread();
}

bool EglTestContext::Fail(const std::string& what) {
  // The code is read straight after the failing call, since another EGL call would replace it.
  error_ = what + " failed, EGL error " + Hex(eglGetError());
  return false;
}

bool EglTestContext::Create(int width, int height, int depth_bits) {
  width_ = width;
  height_ = height;
  // Client extensions are queried without a display; a null list counts as the extension not being
  // offered.
  const char* client_ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(client_ext, "EGL_MESA_platform_surfaceless")) {
    error_ = "EGL_MESA_platform_surfaceless is not offered";
    return false;
  }
  auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (get_platform_display == nullptr) {
    error_ = "eglGetPlatformDisplayEXT is missing";
    return false;
  }
  display_ = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display_ == EGL_NO_DISPLAY) return Fail("eglGetPlatformDisplayEXT");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display_, &major, &minor)) return Fail("eglInitialize");
  const EGLint config_attribs[] = {
      EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
      EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
      EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, depth_bits,
      EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display_, config_attribs, &config_, 1, &count)) {
    return Fail("eglChooseConfig");
  }
  // eglChooseConfig succeeds even when nothing matches, so an empty result is tested separately
  // and has no EGL error to report.
  if (count == 0) {
    error_ = "no RGBA8 GLES2 pbuffer config";
    return false;
  }
  const EGLint surface_attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  surface_ = eglCreatePbufferSurface(display_, config_, surface_attribs);
  if (surface_ == EGL_NO_SURFACE) return Fail("eglCreatePbufferSurface");
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return Fail("eglBindAPI");
  const EGLint context_attribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, context_attribs);
  if (context_ == EGL_NO_CONTEXT) return Fail("eglCreateContext");
  if (!eglMakeCurrent(display_, surface_, surface_, context_)) return Fail("eglMakeCurrent");
  glViewport(0, 0, width, height);
  return true;
}

std::vector<uint8_t> EglTestContext::ReadPixels() const {
  std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4);
  // Rows must be unpadded to fit the vector: at width 3 a row takes 12 bytes, but a pack alignment
  // of 8 would stretch it to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace orv_testing
