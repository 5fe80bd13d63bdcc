// A GLES2 context on Mesa's surfaceless EGL platform for tests that draw and
// read pixels back. Nothing is shown on screen: drawing goes to a pbuffer.
#ifndef ORV_TESTING_GL_EGL_TEST_CONTEXT_H_
#define ORV_TESTING_GL_EGL_TEST_CONTEXT_H_

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace orv_testing {

class EglTestContext {
 public:
  EglTestContext() = default;
  ~EglTestContext();
  EglTestContext(const EglTestContext&) = delete;
  EglTestContext& operator=(const EglTestContext&) = delete;

  // Opens the display, picks an RGBA8 GLES2 config with a depth buffer of at
  // least `depth_bits` (0: none) and a pbuffer of the given size and makes a
  // context current on this thread. On failure returns false and says why in
  // error().
  bool Create(int width, int height, int depth_bits = 16);

  // Reads the whole pbuffer as tightly packed RGBA bytes, bottom row first.
  std::vector<uint8_t> ReadPixels() const;

  EGLDisplay display() const { return display_; }
  EGLConfig config() const { return config_; }
  EGLContext context() const { return context_; }
  EGLSurface surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& what);

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLConfig config_ = nullptr;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLSurface surface_ = EGL_NO_SURFACE;
  int width_ = 0;
  int height_ = 0;
  std::string error_;
};

// Fixture with a current 64x64 context.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gl_.Create(64, 64)) << gl_.error(); }
  EglTestContext gl_;
};

}  // namespace orv_testing

#endif  // ORV_TESTING_GL_EGL_TEST_CONTEXT_H_
