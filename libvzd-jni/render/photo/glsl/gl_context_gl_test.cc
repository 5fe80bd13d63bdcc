/*
 * Runs the GL-backed context against a real driver: one test builds programs from good and bad
 * shader sources, the other compares the reported extension list with the driver's own string.
 * Both take their current GL context from the fixture, so GlContext may only be made inside a test
 * body.
 */
#include <GLES2/gl2.h>

#include <string>

#include "gl/egl_test_context.h"
#include "gtest/gtest.h"
#include "render/photo/glsl/context.h"

namespace carmo_shared_glsl {
namespace {

using GlContextTest = orv_testing::GlTest;

const char kVertex[] = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
const char kFragment[] = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";

// A build can fail at compiling either stage or at linking. In the last case both stages compile,
// but the fragment stage reads a varying that the vertex stage never declares.
TEST_F(GlContextTest, CreateProgramIsZeroOnAnyFailure) {
  GlContext context;
  struct Case {
    const char* what;
    std::string vertex, fragment;
    bool built;
  } cases[] = {
      {"good", kVertex, kFragment, true},
      {"bad vertex", "void main() { nonsense; }", kFragment, false},
      {"bad fragment", kVertex, "void main() { gl_FragColor = 1; }", false},
      {"varying never written", kVertex,
       "precision mediump float; varying float q; void main() { gl_FragColor = vec4(q); }", false},
  };
  for (const Case& c : cases) {
    const uint32_t program = context.CreateProgram(c.vertex, c.fragment);
    EXPECT_EQ(program != 0, c.built) << c.what;
    if (program != 0) {
      EXPECT_EQ(context.GetAttribLocation(program, "p"), 0) << c.what;
      EXPECT_EQ(context.GetUniformLocation(program, "missing"), -1) << c.what;
      context.DeleteProgram(program);
    }
  }
  // The failed builds must not leave an error behind for later glGetError calls.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlContextTest, ExtensionsOfTheDriverAndNoPrefixMatches) {
  GlContext context;
  ASSERT_FALSE(context.extensions().empty());
  const std::string first = context.extensions().front();
  EXPECT_TRUE(context.HasExtension(first));
  // Cutting the last character leaves a mere prefix, which a plain substring search would wrongly
  // accept.
  EXPECT_FALSE(context.HasExtension(first.substr(0, first.size() - 1)));
  EXPECT_FALSE(context.HasExtension(""));
  const std::string all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  EXPECT_EQ(context.extensions(), SplitExtensions(all.c_str()));
}

}  // namespace
}  // namespace carmo_shared_glsl
