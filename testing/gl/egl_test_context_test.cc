/*
 * Checks the GL context behind the GlTest fixture: its version string, then a full and a scissored
 * clear, each read back through gl_.ReadPixels() as 64 by 64 pixels of four bytes.
 */
#include <GLES2/gl2.h>

#include <cstring>

#include "gl/egl_test_context.h"
#include "gtest/gtest.h"

namespace orv_testing {
namespace {

using EglTestContextTest = GlTest;

TEST_F(EglTestContextTest, ContextIsGles2) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  // Eleven characters end at the major version, so any minor version and trailing text pass.
  EXPECT_TRUE(std::strncmp(version, "OpenGL ES 2", 11) == 0 ||
              std::strncmp(version, "OpenGL ES 3", 11) == 0)
      << version;
}

TEST_F(EglTestContextTest, ClearColourReadsBack) {
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  auto pixels = gl_.ReadPixels();
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ASSERT_EQ(pixels.size(), 64u * 64u * 4u);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    ASSERT_EQ(pixels[i], 255) << "pixel " << i / 4;
    // 0.5 scales to 127.5 of 255, which may be stored as 127 or 128.
    ASSERT_NEAR(pixels[i + 1], 128, 1) << "pixel " << i / 4;
    ASSERT_EQ(pixels[i + 2], 0) << "pixel " << i / 4;
    ASSERT_EQ(pixels[i + 3], 255) << "pixel " << i / 4;
  }
}

TEST_F(EglTestContextTest, ScissoredClearTouchesOnlyItsRectangle) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // glClear honours the scissor box, here columns 0 to 31 of every row.
  glScissor(0, 0, 32, 64);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  auto pixels = gl_.ReadPixels();
  // at(32, 0) starts at byte 128; index 2 is blue.
  auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * 64 + x) * 4]; };
  EXPECT_EQ(at(0, 0)[2], 255);
  EXPECT_EQ(at(31, 63)[2], 255);
  EXPECT_EQ(at(32, 0)[2], 0);
  EXPECT_EQ(at(63, 63)[2], 0);
}

}  // namespace
}  // namespace orv_testing
