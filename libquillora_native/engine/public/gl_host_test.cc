/*
 * Checks GLHost's fixed answers and, against a real GL context, that BindScreen changes the
 * framebuffer binding.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/public/listeners.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

using GLHostTest = orv_testing::GlTest;

TEST_F(GLHostTest, AnswersSixtyFramesAndNoPlatformId) {
  GLHost host;
  host.SetTargetFPS(24);  // ignored
  EXPECT_EQ(60u, host.GetTargetFPS());
  EXPECT_EQ("", host.GetPlatformId());
}

TEST_F(GLHostTest, BindScreenMakesFramebufferZeroCurrent) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  // Moves the binding off 0 first; otherwise the final check would pass even if BindScreen did
  // nothing.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  ASSERT_EQ(static_cast<GLint>(fbo), bound);

  GLHost host;
  host.BindScreen();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(0, bound);
  EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
  glDeleteFramebuffers(1, &fbo);
}

}  // namespace
}  // namespace quillora
